#pragma once

#include <QString>

// The origin of an http or https address as reported in diagnostics: "scheme://host", followed by
// ":port" when the port is not the scheme's default ("http://10.0.0.5:8080", "https://example.org").
// Anything else - another scheme, no host, text that is no address - gives an empty string. Paths,
// queries and credentials never appear in it.
QString hostOrigin(const QString &url);

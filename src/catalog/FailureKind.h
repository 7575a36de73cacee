#pragma once

#include <QString>

#include <exception>

// The kind of a failure, sent to the panel as a diagnostic code and shown by the player:
// "timeout", "dns", "auth", "format", "network", "http", "invalid" or "unknown".
using PlaybackErrorKind = QString;

// Derived from the failure's text alone; never fails.
PlaybackErrorKind classifyFailure(const QString &text);
// The text of a Failure, or what() of any other exception.
PlaybackErrorKind classifyFailure(const std::exception &failure);

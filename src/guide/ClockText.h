#pragma once

#include <QDateTime>
#include <QString>

// An instant as local 24-hour time: "07:05", "21:30".
QString clockText(const QDateTime &instant);

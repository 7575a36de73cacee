#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <string>
#include <string_view>

// Text form of a JSON number, the same whichever reader read it: an integer written in the
// answer stays exactly those digits over the signed and the unsigned 64-bit range; any other
// number whose value is whole and fits the signed range is written as that integer; the rest
// in the shortest form that reads back as the same double (0.1 stays 0.1).

// From the number's token as the answer wrote it (a valid JSON number, maybe followed by blanks).
std::string jsonNumberText(std::string_view token);

// From a number held as a double.
std::string jsonDoubleText(double number);

// QJsonDocument::fromJson, except that an integer beyond the signed 64-bit range and within the
// unsigned one is read as a string of its digits: a JSON value holds such a number only as a
// double, which loses digits, and the text form of an id that large must keep every one.
QJsonDocument readJsonKeepingIntegers(const QByteArray &utf8, QJsonParseError *error);

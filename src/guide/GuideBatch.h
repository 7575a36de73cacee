#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// The texts and times of the programmes of one guide: titles and descriptions as UTF-8 in one
// buffer, channels once each, one small row per programme.
class GuideBatch
{
public:
    struct Channel
    {
        QString id;
        QString name;
    };

    struct Row
    {
        qint64 start; // seconds since 1970-01-01 00:00 UTC
        qint64 stop;
        qsizetype titleOffset; // into `text`
        qsizetype descriptionOffset;
        qint32 titleLength;
        qint32 descriptionLength;
        qint32 channel; // index into `channels`
    };

    QByteArray text;
    QList<Channel> channels;
    std::vector<Row> rows;
};

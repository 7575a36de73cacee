#include "DemoGuide.h"

#include <QJsonArray>
#include <QXmlStreamWriter>

namespace demo {
namespace {

constexpr qint64 slotSeconds = programmeMinutes * 60;

QString xmltvTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

QString xtreamTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

DemoGuide::DemoGuide(const DemoCatalog &catalog)
    : m_catalog(catalog)
{
}

QString DemoGuide::guideId(const Channel &channel)
{
    return channel.epgId.isEmpty() ? QStringLiteral("orvo.") + channel.slug : channel.epgId;
}

QList<Programme> DemoGuide::programmes(const Channel &channel, const QDateTime &from, const QDateTime &to) const
{
    QList<Programme> list;
    if (channel.programmes.isEmpty())
        return list;
    const qint64 first = from.toSecsSinceEpoch() / slotSeconds;
    const qint64 last = to.toSecsSinceEpoch() / slotSeconds;
    for (qint64 slot = first; slot <= last; ++slot) {
        const QString &title = channel.programmes[(slot + channel.id) % channel.programmes.size()];
        list.append({ title,
            title + QStringLiteral(": emissão de demonstração de ") + channel.name + QLatin1Char('.'),
            QDateTime::fromSecsSinceEpoch(slot * slotSeconds, Qt::UTC),
            QDateTime::fromSecsSinceEpoch((slot + 1) * slotSeconds, Qt::UTC) });
    }
    return list;
}

QByteArray DemoGuide::xmltv(const QDateTime &now, const QString &base) const
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("tv"));
    xml.writeAttribute(QStringLiteral("generator-info-name"), QStringLiteral("orvo-demo"));
    for (const Channel &channel : m_catalog.channels) {
        if (channel.programmes.isEmpty())
            continue;
        xml.writeStartElement(QStringLiteral("channel"));
        xml.writeAttribute(QStringLiteral("id"), guideId(channel));
        xml.writeTextElement(QStringLiteral("display-name"), channel.name);
        xml.writeEmptyElement(QStringLiteral("icon"));
        xml.writeAttribute(QStringLiteral("src"), base + QStringLiteral("/media/logos/") + channel.slug + QStringLiteral(".png"));
        xml.writeEndElement();
    }
    const QDateTime from = now.addSecs(-2 * 3600);
    const QDateTime to = now.addSecs(24 * 3600);
    for (const Channel &channel : m_catalog.channels) {
        for (const Programme &programme : programmes(channel, from, to)) {
            xml.writeStartElement(QStringLiteral("programme"));
            xml.writeAttribute(QStringLiteral("start"), xmltvTime(programme.start));
            xml.writeAttribute(QStringLiteral("stop"), xmltvTime(programme.stop));
            xml.writeAttribute(QStringLiteral("channel"), guideId(channel));
            xml.writeStartElement(QStringLiteral("title"));
            xml.writeAttribute(QStringLiteral("lang"), QStringLiteral("pt"));
            xml.writeCharacters(programme.title);
            xml.writeEndElement();
            xml.writeStartElement(QStringLiteral("desc"));
            xml.writeAttribute(QStringLiteral("lang"), QStringLiteral("pt"));
            xml.writeCharacters(programme.description);
            xml.writeEndElement();
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

QJsonObject DemoGuide::shortEpg(const Channel &channel, const QDateTime &now, int limit) const
{
    QJsonArray listings;
    const QList<Programme> list = programmes(channel, now, now.addSecs(qint64(limit) * slotSeconds));
    for (const Programme &programme : list) {
        if (listings.size() >= limit)
            break;
        const qint64 start = programme.start.toSecsSinceEpoch();
        listings.append(QJsonObject {
            { QStringLiteral("id"), QString::number(channel.id * 100000 + (start / slotSeconds) % 100000) },
            { QStringLiteral("epg_id"), QString::number(channel.id) },
            { QStringLiteral("title"), base64(programme.title) },
            { QStringLiteral("lang"), QStringLiteral("pt") },
            { QStringLiteral("start"), xtreamTime(programme.start) },
            { QStringLiteral("end"), xtreamTime(programme.stop) },
            { QStringLiteral("description"), base64(programme.description) },
            { QStringLiteral("channel_id"), guideId(channel) },
            { QStringLiteral("start_timestamp"), QString::number(start) },
            { QStringLiteral("stop_timestamp"), QString::number(programme.stop.toSecsSinceEpoch()) },
            { QStringLiteral("now_playing"), programme.start <= now && now < programme.stop ? 1 : 0 },
            { QStringLiteral("has_archive"), 0 },
        });
    }
    return { { QStringLiteral("epg_listings"), listings } };
}

} // namespace demo

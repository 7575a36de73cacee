/*
 * Computes the programme guide from the clock alone and writes it out as XMLTV or as JSON
 * listings. programmes() derives the titles and times in a window from the number of half hours
 * since the epoch, so nothing is stored and overlapping windows agree with each other. xmltv() and
 * shortEpg() choose a window, call programmes() and format the result. XMLTV times are written in
 * UTC, while the listings give the server zone's clock text beside epoch seconds.
 */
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

// Whole hours since the epoch, rounded down also before 1970.
qint64 hourOf(qint64 seconds)
{
    // Plain division rounds towards zero and would put second -1 into hour 0. Here -1 gives -(3600
    // / 3600) = -1, and -3600 gives -(7199 / 3600) = -1 as well.
    return seconds >= 0 ? seconds / 3600 : -((-seconds + 3599) / 3600);
}

// The text is encoded as UTF-8 first, so accented letters survive, and the Base64 result is plain
// ASCII.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

QTimeZone serverTimeZone()
{
    return QTimeZone(serverTimeZoneName.toLatin1());
}

// The text carries no offset, so in the hour repeated in autumn two instants read the same. The
// listings' epoch timestamps still tell them apart.
QString serverClockText(const QDateTime &instant)
{
    return instant.toTimeZone(serverTimeZone()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

DemoGuide::DemoGuide(const DemoCatalog &catalog)
    : m_catalog(catalog)
{
}

QString DemoGuide::guideId(const Channel &channel)
{
    return channel.epgId.isEmpty() ? QStringLiteral("orvo.") + channel.slug : channel.epgId;
}

// Walks whole hours and splits each into half-hour slots numbered from the epoch. Channel 101
// keeps an archive, and in hour 1 (1 + 101) % 3 is 0, so slot 2 becomes one programme from second
// 3600 to 7200 with title (2 + 101) % 5 = 3. Hour 2 has two programmes, slots 4 and 5, with titles
// 0 and 1.
QList<Programme> DemoGuide::programmes(const Channel &channel, const QDateTime &from, const QDateTime &to) const
{
    QList<Programme> list;
    // Radio stations have no titles. Returning here also keeps the remainder below from dividing
    // by zero.
    if (channel.programmes.isEmpty())
        return list;
    const qint64 first = from.toSecsSinceEpoch();
    const qint64 last = to.toSecsSinceEpoch();
    const qint64 titles = channel.programmes.size();
    for (qint64 hour = hourOf(first); hour <= hourOf(last); ++hour) {
        // Every third hour of a channel with an archive is one programme; the others are two.
        const qint64 slots = channel.archiveDays > 0 && ((hour + channel.id) % 3 + 3) % 3 == 0 ? 2 : 1;
        for (qint64 slot = 2 * hour; slot < 2 * hour + 2; slot += slots) {
            const qint64 start = slot * slotSeconds;
            const qint64 stop = start + slots * slotSeconds;
            // The hours at both ends may hold programmes outside the window. One that stops
            // exactly at `from` is already over and is left out, while one that starts exactly at
            // `to` is kept.
            if (stop <= first || start > last)
                continue;
            // Adding the count before the second remainder keeps the index from being negative for
            // slots before 1970: with 5 titles, -1 becomes (-1 + 5) % 5 = 4.
            const int index = int(((slot + channel.id) % titles + titles) % titles);
            const QString &title = channel.programmes[index];
            list.append({ title,
                title + QStringLiteral(": emissão de demonstração de ") + channel.name + QLatin1Char('.'),
                QDateTime::fromSecsSinceEpoch(start, Qt::UTC), QDateTime::fromSecsSinceEpoch(stop, Qt::UTC),
                index });
        }
    }
    return list;
}

// Writes the channels first and the programmes after them, as XMLTV orders them. Both use
// guideId(), which ties a programme to its channel.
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
        // An empty element closes itself once its attributes are written, so the writeEndElement()
        // after it closes the channel.
        xml.writeEmptyElement(QStringLiteral("icon"));
        xml.writeAttribute(QStringLiteral("src"), base + QStringLiteral("/media/logos/") + channel.slug + QStringLiteral(".png"));
        xml.writeEndElement();
    }
    const QDateTime to = now.addSecs(24 * 3600);
    for (const Channel &channel : m_catalog.channels) {
        const QDateTime from
            = channel.archiveDays > 0 ? now.addDays(-channel.archiveDays) : now.addSecs(-2 * 3600);
        // Stations without titles need no test here, because programmes() gives an empty list for
        // them.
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
    // No programme is longer than an hour, so `limit` hours hold at least `limit` programmes.
    for (const Programme &programme : programmes(channel, now, now.addSecs(qint64(limit) * 3600))) {
        // The window usually holds more than is wanted: with a limit of 4, its four hours may
        // bring eight or nine half-hour programmes. A limit of 0 still finds the programme on now,
        // and this test drops it.
        if (listings.size() >= limit)
            break;
        listings.append(listing(channel, programme, now, false));
    }
    return { { QStringLiteral("epg_listings"), listings } };
}

QJsonObject DemoGuide::listing(
    const Channel &channel, const Programme &programme, const QDateTime &now, bool archived)
{
    const qint64 start = programme.start.toSecsSinceEpoch();
    return {
        { QStringLiteral("id"), QString::number(channel.id * 100000 + (start / slotSeconds) % 100000) },
        { QStringLiteral("epg_id"), QString::number(channel.id) },
        { QStringLiteral("title"), base64(programme.title) },
        { QStringLiteral("lang"), QStringLiteral("pt") },
        { QStringLiteral("start"), serverClockText(programme.start) },
        { QStringLiteral("end"), serverClockText(programme.stop) },
        { QStringLiteral("description"), base64(programme.description) },
        { QStringLiteral("channel_id"), guideId(channel) },
        { QStringLiteral("start_timestamp"), QString::number(start) },
        { QStringLiteral("stop_timestamp"), QString::number(programme.stop.toSecsSinceEpoch()) },
        { QStringLiteral("now_playing"), programme.start <= now && now < programme.stop ? 1 : 0 },
        { QStringLiteral("has_archive"), archived ? 1 : 0 },
    };
}

} // namespace demo

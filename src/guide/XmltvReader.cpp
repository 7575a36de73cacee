#include "guide/XmltvReader.h"

#include "guide/GuideBatch.h"
#include "guide/XmltvScanner.h"
#include "guide/XmltvTime.h"
#include "net/Failure.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr qint64 windowMilliseconds = 86400 * 1000LL;
constexpr std::string_view defaultTitle = "Programa";

// The channels and the programmes of the window, taken from the scanner's reports. A channel's
// name is the text of its first "display-name" child, a programme's title and description those of
// its first "title" and "desc" children; channels and programmes may stand anywhere, even inside
// each other, and are taken in the order of their start tags.
class GuideCollector final : public XmltvScanner::Handler
{
public:
    struct Programme
    {
        qint64 start;
        qint64 stop;
        qsizetype title = -1; // offset into `texts`; -1: none
        qsizetype titleLength = 0;
        qsizetype description = -1;
        qsizetype descriptionLength = 0;
        qint32 channel; // index into `channelIds`
    };

    GuideCollector(qint64 nowMilliseconds, qint64 pastMilliseconds)
        : m_now(nowMilliseconds)
        , m_past(pastMilliseconds)
    { }

    void attach(XmltvScanner &scanner) { m_scanner = &scanner; }

    bool elementStarted(std::string_view name) override
    {
        ++m_depth;
        m_started = Kind::Other;
        if (name == "channel" || name == "programme") {
            m_started = name == "channel" ? Kind::Channel : Kind::Programme;
            m_id.clear();
            m_start.clear();
            m_stop.clear();
            m_seen = 0;
            return true;
        }
        // A direct child of the innermost channel or programme.
        if (m_frames.empty() || m_frames.back().depth != m_depth - 1)
            return false;
        Frame &parent = m_frames.back();
        if (parent.kind == Kind::Channel && name == "display-name" && !parent.named) {
            parent.named = true;
            m_started = Kind::DisplayName;
        } else if (parent.kind == Kind::Programme && parent.index >= 0) {
            if (name == "title" && !parent.titled) {
                parent.titled = true;
                m_started = Kind::Title;
            } else if (name == "desc" && !parent.described) {
                parent.described = true;
                m_started = Kind::Description;
            }
        }
        return false;
    }

    QByteArray *attributeTarget(std::string_view name) override
    {
        // The first attribute of each name counts.
        auto first = [this](unsigned bit, QByteArray &value) -> QByteArray * {
            if (m_seen & bit)
                return nullptr;
            m_seen |= bit;
            return &value;
        };
        if (m_started == Kind::Channel)
            return name == "id" ? first(1, m_id) : nullptr;
        if (name == "start")
            return first(2, m_start);
        if (name == "stop")
            return first(4, m_stop);
        if (name == "channel")
            return first(1, m_id);
        return nullptr;
    }

    void startTagEnded() override
    {
        switch (m_started) {
        case Kind::Channel:
            m_frames.push_back({ m_depth, Kind::Channel, qint32(channelNames.size()) });
            channelNames.emplace_back(
                m_id.toStdString(), m_id.toStdString()); // named by its id until a display name comes
            break;
        case Kind::Programme:
            m_frames.push_back({ m_depth, Kind::Programme, addProgramme() });
            break;
        case Kind::DisplayName:
        case Kind::Title:
        case Kind::Description:
            m_captures.push_back({ m_depth, m_started, qint32(m_frames.size() - 1), texts.size() });
            m_scanner->setTextSink(&texts);
            break;
        case Kind::Other:
            break;
        }
    }

    void elementEnded() override
    {
        if (!m_captures.empty() && m_captures.back().depth == m_depth)
            endCapture();
        if (!m_frames.empty() && m_frames.back().depth == m_depth)
            m_frames.pop_back();
        --m_depth;
    }

    // Channel ids and names in the order of their start tags (a later one replaces the name).
    std::vector<std::pair<std::string, std::string>> channelNames;
    // The ids named by kept programmes, each once, in the order they first came.
    std::vector<std::string> channelIds;
    std::vector<Programme> programmes;
    // Titles and descriptions in document order; they become the batch's text as they are. A
    // QByteArray grows by realloc, which moves large blocks without copying them.
    QByteArray texts;

private:
    enum class Kind : quint8 { Other, Channel, Programme, DisplayName, Title, Description };

    struct Frame
    {
        qsizetype depth;
        Kind kind;
        qint32 index; // channelNames for a channel; programmes for a programme, -1 when not kept
        bool named = false;
        bool titled = false;
        bool described = false;
    };

    // A text being gathered into `texts`, from `begin` on: the text of an element inside it is
    // part of it, so nested ones share their bytes.
    struct Capture
    {
        qsizetype depth;
        Kind kind;
        qint32 frame;
        qsizetype begin;
    };

    qint32 addProgramme()
    {
        const std::optional<qint64> start = parseXmltvSeconds(m_start.constData(), m_start.size());
        const std::optional<qint64> stop = parseXmltvSeconds(m_stop.constData(), m_stop.size());
        if (!start || !stop || *stop * 1000 < m_now - m_past || *start * 1000 > m_now + windowMilliseconds)
            return -1;
        auto [known, added] = m_channelIndex.try_emplace(m_id.toStdString(), qint32(channelIds.size()));
        if (added)
            channelIds.push_back(known->first);
        programmes.push_back({ *start, *stop, -1, 0, -1, 0, known->second });
        return qint32(programmes.size() - 1);
    }

    void endCapture()
    {
        const Capture capture = m_captures.back();
        m_captures.pop_back();
        const qsizetype length = texts.size() - capture.begin;
        const Frame &frame = m_frames[size_t(capture.frame)];
        if (capture.kind == Kind::DisplayName) {
            channelNames[size_t(frame.index)].second.assign(
                texts.constData() + capture.begin, size_t(length));
        } else {
            Programme &programme = programmes[size_t(frame.index)];
            if (capture.kind == Kind::Title) {
                programme.title = capture.begin;
                programme.titleLength = length;
            } else {
                programme.description = capture.begin;
                programme.descriptionLength = length;
            }
        }
        if (m_captures.empty())
            m_scanner->setTextSink(nullptr);
    }

    const qint64 m_now;
    const qint64 m_past; // programmes that ended this long before now are kept too
    XmltvScanner *m_scanner = nullptr;
    qsizetype m_depth = 0;
    Kind m_started = Kind::Other;
    unsigned m_seen = 0; // attributes already read of the element being started
    QByteArray m_id; // "id" of a channel, "channel" of a programme
    QByteArray m_start;
    QByteArray m_stop;
    std::vector<Frame> m_frames; // open channels and programmes
    std::vector<Capture> m_captures;
    std::unordered_map<std::string, qint32> m_channelIndex;
};

GuideProgrammeList sortedProgrammes(GuideCollector &collected)
{
    std::unordered_map<std::string_view, std::string_view> names;
    names.reserve(collected.channelNames.size());
    for (const auto &[id, name] : collected.channelNames)
        names.insert_or_assign(id, name);

    QList<GuideBatch::Channel> channels;
    channels.reserve(qsizetype(collected.channelIds.size()));
    for (const std::string &id : collected.channelIds) {
        const auto named = names.find(id);
        const std::string_view name = named != names.end() ? named->second : std::string_view(id);
        channels.append({ QString::fromUtf8(id.data(), qsizetype(id.size())),
            QString::fromUtf8(name.data(), qsizetype(name.size())) });
    }
    names.clear();
    collected.channelNames.clear();

    // Channels in order of their names (UTF-16 code units); equal names share a rank.
    std::vector<qint32> byName(size_t(channels.size()));
    for (qint32 i = 0; i < qint32(byName.size()); ++i)
        byName[size_t(i)] = i;
    std::sort(byName.begin(), byName.end(),
        [&](qint32 a, qint32 b) { return channels.at(a).name < channels.at(b).name; });
    std::vector<qint32> rank(byName.size());
    for (size_t i = 0; i < byName.size(); ++i)
        rank[size_t(byName[i])] = i > 0 && channels.at(byName[i]).name == channels.at(byName[i - 1]).name
            ? rank[size_t(byName[i - 1])]
            : qint32(i);

    const std::vector<GuideCollector::Programme> &pending = collected.programmes;
    std::vector<qint32> order(pending.size());
    for (qint32 i = 0; i < qint32(order.size()); ++i)
        order[size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
        const GuideCollector::Programme &left = pending[size_t(a)];
        const GuideCollector::Programme &right = pending[size_t(b)];
        const qint32 leftRank = rank[size_t(left.channel)];
        const qint32 rightRank = rank[size_t(right.channel)];
        return leftRank != rightRank ? leftRank < rightRank : left.start < right.start;
    });

    auto batch = std::make_shared<GuideBatch>();
    batch->text = std::move(collected.texts);
    const qsizetype defaultTitleOffset = batch->text.size();
    batch->text.append(defaultTitle.data(), qsizetype(defaultTitle.size()));
    batch->rows.reserve(pending.size());
    for (const qint32 index : order) {
        const GuideCollector::Programme &item = pending[size_t(index)];
        const bool titled = item.title >= 0;
        batch->rows.push_back({ item.start, item.stop, titled ? item.title : defaultTitleOffset,
            item.description < 0 ? 0 : item.description,
            qint32(titled ? item.titleLength : qsizetype(defaultTitle.size())),
            qint32(item.descriptionLength), item.channel });
    }
    batch->channels = std::move(channels);

    GuideProgrammeList programmes;
    programmes.reserve(qsizetype(batch->rows.size()));
    const std::shared_ptr<const GuideBatch> shared = std::move(batch);
    for (qsizetype row = 0; row < qsizetype(shared->rows.size()); ++row)
        programmes.append(GuideProgramme(shared, row));
    return programmes;
}

[[noreturn]] void xmlError(qint64 offset, const char *text)
{
    throw Failure(QStringLiteral("XML error at offset %1: %2").arg(offset).arg(QString::fromUtf8(text)));
}

} // namespace

// Feeds the scanner so that it never sees the document's last byte before the end: the last byte
// is read as the end of the document, as the in-place parser reads it. The few bytes the scanner
// leaves unread at the end of a piece wait in `m_tail` for the next one.
class XmltvStreamReader::Reading
{
public:
    Reading(const QDateTime &now, TextEncoding encoding, qint64 pastSeconds)
        : m_collector(now.toMSecsSinceEpoch(), std::max<qint64>(0, pastSeconds) * 1000)
        , m_scanner(m_collector, encoding == TextEncoding::Latin1)
    {
        m_collector.attach(m_scanner);
    }

    bool failed() const { return m_scanner.failed(); }

    void feed(const char *data, std::size_t size)
    {
        if (size == 0)
            return;
        m_length += qint64(size);
        m_lastByte = data[size - 1];
        if (m_scanner.failed() || m_scanner.stoppedAtNul())
            return;
        if (!m_tail.empty()) {
            // Enough of the new piece joins the tail for the scanner to get past it.
            const std::size_t taken = std::min<std::size_t>(size, 4 * XmltvScanner::maxLookahead);
            m_tail.append(data, taken);
            data += taken;
            size -= taken;
            if (size == 0) {
                const std::size_t read = m_scanner.scanPiece(m_tail.data(), m_tail.size() - 1);
                keepTail(m_tail.data() + read, m_tail.size() - read);
                return;
            }
            const std::size_t read = m_scanner.scanPiece(m_tail.data(), m_tail.size());
            if (m_scanner.failed())
                return;
            if (m_scanner.stoppedAtNul()) {
                keepTail(m_tail.data() + read, m_tail.size() - read);
                return;
            }
            const std::size_t unread = m_tail.size() - read; // fewer than `taken`
            m_tail.clear();
            data -= unread;
            size += unread;
        }
        const std::size_t read = m_scanner.scanPiece(data, size - 1);
        keepTail(data + read, size - read);
    }

    GuideProgrammeList finish()
    {
        if (m_length == 0)
            xmlError(0, "No document element found");
        if (!m_scanner.failed()) {
            if (!m_scanner.stoppedAtNul())
                m_tail.back() = '\0'; // the last byte
            m_tail.append(XmltvScanner::maxLookahead, '\0');
            m_scanner.scanFinal(m_tail.data(), m_tail.size(), m_lastByte);
        }
        if (m_scanner.failed()) {
            qint64 offset = m_scanner.errorOffset();
            if (offset > 0 && offset == m_length - 1 && m_lastByte == 0)
                --offset;
            xmlError(offset, m_scanner.errorText());
        }
        if (m_lastByte == '<')
            xmlError(m_length - 1, "Could not determine tag type");
        if (!m_scanner.sawElement())
            xmlError(m_length - 1, "No document element found");
        return sortedProgrammes(m_collector);
    }

private:
    // After a NUL byte nothing more is read: the tail ends there.
    void keepTail(const char *from, std::size_t size)
    {
        std::string kept(from, size);
        if (m_scanner.stoppedAtNul() && kept.find('\0') != std::string::npos)
            kept.resize(kept.find('\0') + 1);
        m_tail = std::move(kept);
    }

    GuideCollector m_collector;
    XmltvScanner m_scanner;
    std::string m_tail;
    qint64 m_length = 0;
    char m_lastByte = 0;
};

XmltvStreamReader::XmltvStreamReader(const QDateTime &now, TextEncoding encoding, qint64 pastSeconds)
    : m_reading(std::make_unique<Reading>(now, encoding, pastSeconds))
{ }

XmltvStreamReader::~XmltvStreamReader() = default;

void XmltvStreamReader::feed(const char *data, qsizetype size)
{
    m_reading->feed(data, std::size_t(size));
}

GuideProgrammeList XmltvStreamReader::finish()
{
    return m_reading->finish();
}

bool XmltvStreamReader::failed() const
{
    return m_reading->failed();
}

GuideProgrammeList parseXmltv(const QByteArray &document, TextEncoding encoding, const QDateTime &now,
                              qint64 pastSeconds)
{
    XmltvStreamReader reader(now, encoding, pastSeconds);
    reader.feed(document.constData(), document.size());
    return reader.finish();
}

GuideProgrammeList parseXmltv(const QString &text, const QDateTime &now)
{
    return parseXmltv(text.toUtf8(), TextEncoding::Utf8, now);
}

// The guide reader as it was before it read in pieces: pugixml's in-place document tree, walked
// without recursion. The stream reader must read every UTF-8 document exactly as this one does.
#include "TreeGuideReader.h"

#include "guide/GuideBatch.h"
#include "guide/XmltvTime.h"
#include "net/Failure.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr qint64 windowMilliseconds = 86400 * 1000LL;
constexpr std::string_view defaultTitle = "Programa";

// The document is parsed in place; text of an element that is its first child is kept in the
// element itself, which saves one node per title and description. Character data that is only
// white space is kept too: in "A <b>x</b> <i>y</i>" the blank between the two elements is text.
// The parser is lenient on purpose: a stray "&" stays as written and text after the root element
// is ignored, so viewers get their guide where a strict reader would show none.
constexpr unsigned parseOptions = pugi::parse_default | pugi::parse_embed_pcdata | pugi::parse_ws_pcdata;

std::string_view viewOf(const char *text)
{
    return text ? std::string_view(text) : std::string_view();
}

// Appends the text and CDATA inside `root` at any depth, in document order. The walk keeps no
// stack of its own: a guide may nest elements a million deep.
void appendTextContent(pugi::xml_node root, std::string &out)
{
    pugi::xml_node node = root;
    for (;;) {
        switch (node.type()) {
        case pugi::node_element: // its first piece of text is embedded in it
        case pugi::node_pcdata:
        case pugi::node_cdata:
            out.append(node.value());
            break;
        default:
            break;
        }
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node == root)
            return;
        node = node.next_sibling();
    }
}

// Text content of an element: all text and CDATA inside it at any depth, in document order. The
// usual element holds one piece of text, which is returned without copying.
class TextContent
{
public:
    std::string_view of(pugi::xml_node node)
    {
        const pugi::xml_node child = node.first_child();
        if (!child)
            return viewOf(node.value());
        if (!*node.value() && !child.next_sibling()
            && (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata))
            return viewOf(child.value());
        std::string &composed = m_composed.emplace_back();
        appendTextContent(node, composed);
        return composed;
    }

private:
    std::deque<std::string> m_composed; // stable addresses
};

struct Pending
{
    qint64 start;
    qint64 stop;
    std::string_view title;
    std::string_view description;
    qint32 channel;
};

pugi::xml_node firstChildElement(pugi::xml_node node, const char *name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child;
    return {};
}

} // namespace

GuideProgrammeList parseXmltvWithTree(QByteArray document, const QDateTime &now)
{
    document.detach();

    auto xml = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result parsed = xml->load_buffer_inplace(
        document.data(), size_t(document.size()), parseOptions, pugi::encoding_utf8);
    if (!parsed)
        throw Failure(QStringLiteral("XML error at offset %1: %2")
                          .arg(qint64(parsed.offset))
                          .arg(QString::fromUtf8(parsed.description())));

    // Channels and programmes anywhere in the document, in document order.
    std::vector<pugi::xml_node> channelNodes;
    std::vector<pugi::xml_node> programmeNodes;
    for (pugi::xml_node node = xml->first_child(); node;) {
        if (node.type() == pugi::node_element) {
            const char *name = node.name();
            if (std::strcmp(name, "programme") == 0)
                programmeNodes.push_back(node);
            else if (std::strcmp(name, "channel") == 0)
                channelNodes.push_back(node);
        }
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }

    TextContent textContent;
    std::unordered_map<std::string_view, std::string_view> channelNames;
    channelNames.reserve(channelNodes.size());
    for (const pugi::xml_node channel : channelNodes) {
        const pugi::xml_attribute id = channel.attribute("id");
        const pugi::xml_node displayName = firstChildElement(channel, "display-name");
        channelNames.insert_or_assign(
            viewOf(id.value()), displayName ? textContent.of(displayName) : viewOf(id.value()));
    }

    const qint64 nowMs = now.toMSecsSinceEpoch();
    QList<GuideBatch::Channel> channels;
    std::unordered_map<std::string_view, qint32> channelIndex;
    std::vector<Pending> pending;
    for (const pugi::xml_node programme : programmeNodes) {
        const char *startText = nullptr;
        const char *stopText = nullptr;
        const char *channelText = nullptr;
        for (pugi::xml_attribute attribute = programme.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char *name = attribute.name();
            if (!startText && std::strcmp(name, "start") == 0)
                startText = attribute.value();
            else if (!stopText && std::strcmp(name, "stop") == 0)
                stopText = attribute.value();
            else if (!channelText && std::strcmp(name, "channel") == 0)
                channelText = attribute.value();
        }
        const std::optional<qint64> start
            = parseXmltvSeconds(startText, startText ? qsizetype(std::strlen(startText)) : 0);
        const std::optional<qint64> stop
            = parseXmltvSeconds(stopText, stopText ? qsizetype(std::strlen(stopText)) : 0);
        if (!start || !stop)
            continue;
        if (*stop * 1000 < nowMs || *start * 1000 > nowMs + windowMilliseconds)
            continue;

        const std::string_view channelId = viewOf(channelText);
        auto [known, added] = channelIndex.try_emplace(channelId, qint32(channels.size()));
        if (added) {
            const auto named = channelNames.find(channelId);
            const std::string_view name = named != channelNames.end() ? named->second : channelId;
            channels.append({ QString::fromUtf8(channelId.data(), qsizetype(channelId.size())),
                QString::fromUtf8(name.data(), qsizetype(name.size())) });
        }

        std::string_view title = defaultTitle;
        std::string_view description;
        bool titleFound = false;
        bool descriptionFound = false;
        for (pugi::xml_node child = programme.first_child(); child && !(titleFound && descriptionFound);
             child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const char *name = child.name();
            if (!titleFound && std::strcmp(name, "title") == 0) {
                title = textContent.of(child);
                titleFound = true;
            } else if (!descriptionFound && std::strcmp(name, "desc") == 0) {
                description = textContent.of(child);
                descriptionFound = true;
            }
        }
        pending.push_back({ *start, *stop, title, description, known->second });
    }
    channelNodes.clear();
    programmeNodes.clear();
    channelNames.clear();
    // The node tree is no longer needed: the kept texts point into the buffer or the composed ones.
    xml.reset();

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

    std::vector<qint32> order(pending.size());
    for (qint32 i = 0; i < qint32(order.size()); ++i)
        order[size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
        const Pending &left = pending[size_t(a)];
        const Pending &right = pending[size_t(b)];
        const qint32 leftRank = rank[size_t(left.channel)];
        const qint32 rightRank = rank[size_t(right.channel)];
        return leftRank != rightRank ? leftRank < rightRank : left.start < right.start;
    });

    auto batch = std::make_shared<GuideBatch>();
    qsizetype textSize = 0;
    for (const Pending &item : pending)
        textSize += qsizetype(item.title.size() + item.description.size());
    batch->text.reserve(textSize);
    batch->rows.reserve(pending.size());
    for (const qint32 index : order) {
        const Pending &item = pending[size_t(index)];
        const qsizetype titleOffset = batch->text.size();
        batch->text.append(item.title.data(), qsizetype(item.title.size()));
        const qsizetype descriptionOffset = batch->text.size();
        batch->text.append(item.description.data(), qsizetype(item.description.size()));
        batch->rows.push_back({ item.start, item.stop, titleOffset, descriptionOffset,
            qint32(item.title.size()), qint32(item.description.size()), item.channel });
    }
    batch->channels = std::move(channels);

    GuideProgrammeList programmes;
    programmes.reserve(qsizetype(batch->rows.size()));
    const std::shared_ptr<const GuideBatch> shared = std::move(batch);
    for (qsizetype row = 0; row < qsizetype(shared->rows.size()); ++row)
        programmes.append(GuideProgramme(shared, row));
    return programmes;
}

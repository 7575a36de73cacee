/*
 * Checks direct stream addresses and builds the stream and API addresses of a playlist entry. A
 * direct source first goes through a byte-by-byte test that needs no `QUrl`; text that fails it is
 * parsed by `QUrl` and, if accepted, returned in encoded form. Built addresses take host, username
 * and password from the entry through `jsonText`, so a missing member turns into the text "null".
 * The credentials are percent-encoded, while the host is inserted as it stands and has to bring
 * its own scheme.
 */
#include "catalog/StreamAddress.h"

#include "net/Failure.h"

#include <QJsonArray>

#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

// Works on UTF-8 bytes, so one character can give several escapes: "á" becomes "%C3%A1". `keep`
// must accept ASCII bytes only, because a kept byte is appended as a character of its own.
// `spaceAsPlus` has an effect only if `keep` refuses the space.
template<typename Keep>
QString percentEncode(const QString &text, Keep keep, bool spaceAsPlus)
{
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte)) {
            out.append(QLatin1Char(c));
        } else if (spaceAsPlus && byte == ' ') {
            out.append(QLatin1Char('+'));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hexDigits[byte >> 4]));
            out.append(QLatin1Char(hexDigits[byte & 15]));
        }
    }
    return out;
}

bool isAsciiAlnum(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QString pathSegment(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Vod:
        return QStringLiteral("movie");
    case ItemKind::Series:
        return QStringLiteral("series");
    // Radio has no path of its own and shares the one for live streams.
    case ItemKind::Live:
    case ItemKind::Radio:
        break;
    }
    return QStringLiteral("live");
}

// Characters QUrl writes back as they are in a path or query.
constexpr auto plainUrlChars = [] {
    std::array<bool, 256> table {};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = table[c - 32] = true;
    // '%' and '#' are left out, so an address with escapes or a fragment fails the quick test and
    // is left to `QUrl`.
    for (const char c : std::string_view("-._~!$&'()*+,;=:@/?"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// Characters of a host name's labels as QUrl keeps them.
constexpr auto hostLabelChars = [] {
    // Upper-case letters are left out because `QUrl` lower-cases a host, so such an address would
    // not come back unchanged.
    std::array<bool, 256> table {};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = true;
    table['-'] = true;
    return table;
}();

#ifdef __SSE2__
// Whether sixteen bytes are all plain characters other than '?' and '.', the two that the path
// check must look at one by one.
bool isPlainBlock(const char *bytes)
{
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    // Printable ASCII: bytes from 0x80 up are negative as signed numbers.
    __m128i plain = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(0x20)), _mm_cmplt_epi8(block, _mm_set1_epi8(0x7F)));
    // Apart from '?' and '.', these are the printable characters missing from `plainUrlChars`. The
    // two lists must change together, or a character's treatment would depend on whether it falls
    // in a full block.
    for (const char c : std::string_view("\"#%<>[\\]^`{|}?."))
        plain = _mm_andnot_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(c)), plain);
    // The mask has one bit per byte, so 0xFFFF means that all sixteen passed.
    return _mm_movemask_epi8(plain) == 0xFFFF;
}
#endif

// A dotted quad in its canonical decimal form.
bool isCanonicalIpv4(std::string_view host)
{
    int labels = 0;
    size_t i = 0;
    while (true) {
        const size_t start = i;
        int value = 0;
        while (i < host.size() && host[i] >= '0' && host[i] <= '9') {
            value = value * 10 + (host[i] - '0');
            ++i;
            // Stopping at the fourth digit keeps `value` small however long the run of digits is.
            if (i - start > 3)
                return false;
        }
        const size_t length = i - start;
        // Refuses "256" by value, "01" by its leading zero, and an empty label such as the one
        // after a final dot.
        if (length == 0 || value > 255 || (length > 1 && host[start] == '0'))
            return false;
        ++labels;
        if (i == host.size())
            break;
        if (host[i] != '.')
            return false;
        ++i;
    }
    return labels == 4;
}

} // namespace

bool isStreamScheme(QStringView scheme)
{
    // The comparison is exact; `QUrl` gives a scheme in lower case.
    return scheme == u"http" || scheme == u"https" || scheme == u"rtsp" || scheme == u"rtmp" || scheme == u"udp"
        || scheme == u"rtp";
}

// True means that `QUrl` would leave the text as it is; false only means that the text needs its
// full parsing. `path` is written on success alone and is a view into `url`, without the query.
bool isCanonicalStreamUrl(std::string_view url, std::string_view *path)
{
    static constexpr std::string_view schemes[] = { "http://", "https://", "rtsp://", "rtmp://", "udp://", "rtp://" };
    size_t i = 0;
    for (const std::string_view scheme : schemes) {
        if (url.size() >= scheme.size() && url[0] == scheme[0] && url.substr(0, scheme.size()) == scheme) {
            i = scheme.size();
            break;
        }
    }
    if (i == 0)
        return false;

    // Host: labels of lower-case letters, digits and inner hyphens, or a canonical dotted quad.
    const size_t hostStart = i;
    size_t lastLabel = i;
    while (true) {
        const size_t labelStart = i;
        while (i < url.size() && hostLabelChars[static_cast<unsigned char>(url[i])])
            ++i;
        // QUrl refuses a label of more than 63 characters.
        if (i == labelStart || i - labelStart > 63 || url[labelStart] == '-' || url[i - 1] == '-')
            return false;
        lastLabel = labelStart;
        if (i < url.size() && url[i] == '.') {
            ++i;
            continue;
        }
        break;
    }
    const std::string_view host = url.substr(hostStart, i - hostStart);
    // A last label that starts with a digit makes the host a number or close to one, so only a
    // full dotted quad passes: "10.1" is refused, while "cdn1.tv" is not put to this test.
    if (url[lastLabel] >= '0' && url[lastLabel] <= '9' && !isCanonicalIpv4(host))
        return false;

    if (i < url.size() && url[i] == ':') {
        const size_t portStart = ++i;
        long port = 0;
        // At most five digits are read. In "123456" the 6 is left over and fails the check for '/'
        // or '?' below.
        while (i < url.size() && url[i] >= '0' && url[i] <= '9' && i - portStart < 5)
            port = port * 10 + (url[i++] - '0');
        if (i == portStart || url[portStart] == '0' || port > 65535)
            return false;
    }
    // This also refuses user information, since an '@' may not follow the host.
    if (i < url.size() && url[i] != '/' && url[i] != '?')
        return false;

    // One pass over the path and query: every character must stay as it is, and the path may hold
    // no dot segment ("/./", "/../", a final "/." or "/.."), which QUrl would remove.
    const size_t pathStart = i;
    size_t pathEnd = url.size();
    // Starting with `blockEnd` equal to `i` makes the first step try a block.
    for (size_t blockEnd = i; i < url.size(); ++i) {
#ifdef __SSE2__
        // Runs of plain characters pass sixteen at a time; a block with anything else is read
        // character by character.
        if (i >= blockEnd) {
            while (i + 16 <= url.size() && isPlainBlock(url.data() + i))
                i += 16;
            // The block that stopped the run, or a tail shorter than sixteen, is now read singly
            // before blocks are tried again. A plain path of 40 characters without dots passes as
            // two blocks and eight single characters.
            blockEnd = i + 16;
            // Without this exit, a text that ends exactly on a block would be read past its end.
            if (i == url.size())
                break;
        }
#endif
        const char c = url[i];
        if (!plainUrlChars[static_cast<unsigned char>(c)])
            return false;
        // Dot segments matter only in the path, so after the '?' just the character check remains.
        // Blocks never skip the '?', because `isPlainBlock` refuses it.
        if (pathEnd != url.size())
            continue;
        if (c == '?') {
            pathEnd = i;
        } else if (c == '.' && url[i - 1] == '/') {
            // Looks past one or two dots: "/./" and "/.." are refused, while "/.a" and "/..." pass
            // because another character follows the dots.
            size_t after = i + 1;
            if (after < url.size() && url[after] == '.')
                ++after;
            if (after == url.size() || url[after] == '/' || url[after] == '?')
                return false;
        }
    }
    if (path)
        *path = url.substr(pathStart, pathEnd - pathStart);
    return true;
}

std::optional<QString> validDirectSourceText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    if (isCanonicalStreamUrl(std::string_view(utf8.constData(), size_t(utf8.size()))))
        return text;
    // `QUrl` parses tolerantly here, so a space in the path is accepted and comes back as "%20".
    const QUrl url(text);
    if (!url.isValid() || !isStreamScheme(url.scheme()) || url.host().isEmpty())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QString> validDirectSource(const QJsonValue &value)
{
    // A null or missing value becomes the text "null", which has no scheme and is therefore
    // refused.
    return validDirectSourceText(jsonText(value));
}

QString encodeUriComponent(const QString &text)
{
    return percentEncode(
        text,
        [](unsigned char c) {
            // These are the characters that JavaScript's `encodeURIComponent` keeps. A '/' becomes
            // "%2F", so a value cannot spill into another path segment.
            return isAsciiAlnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\''
                || c == '(' || c == ')';
        },
        false);
}

QString encodeFormComponent(const QString &text)
{
    // A space becomes '+', so a real '+' must be escaped: "a b+c" gives "a+b%2Bc".
    return percentEncode(
        text, [](unsigned char c) { return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }, true);
}

QString streamUrlPrefix(const PlaylistEntry &entry, ItemKind kind)
{
    return jsonText(entry.value(QLatin1String("host"))) % u'/' % pathSegment(kind) % u'/'
        % encodeUriComponent(jsonText(entry.value(QLatin1String("username")))) % u'/'
        % encodeUriComponent(jsonText(entry.value(QLatin1String("password")))) % u'/';
}

QString streamUrl(const PlaylistEntry &entry, ItemKind kind, const QString &streamId, const QString &extension)
{
    // Id "42" with extension "ts" ends the address in "42.ts"; the extension is not encoded.
    return streamUrlPrefix(entry, kind) % encodeUriComponent(streamId) % u'.' % extension;
}

QString streamUrl(const PlaylistEntry &entry, const QString &kind, const QString &streamId, const QString &extension)
{
    // A kind name that is not recognised is treated as live.
    return streamUrl(entry, kindFromName(kind).value_or(ItemKind::Live), streamId, extension);
}

QStringList hostList(const PlaylistEntry &entry)
{
    QStringList hosts;
    const QJsonValue host = entry.value(QLatin1String("host"));
    // A host that is not a string is left out here, although the address builders would turn it
    // into text.
    if (host.isString())
        hosts.append(host.toString());
    const QJsonValue more = entry.value(QLatin1String("hosts"));
    if (more.isArray()) {
        const QJsonArray list = more.toArray();
        // Only the first five entries are looked at, repeats included, so the result holds six
        // hosts at most. A non-string among them fails the whole call; one further on goes
        // unnoticed.
        for (qsizetype i = 0; i < qMin<qsizetype>(list.size(), 5); ++i) {
            if (!list.at(i).isString())
                throw Failure(QStringLiteral("Lista de endereços do servidor inválida."));
            const QString text = list.at(i).toString();
            if (!hosts.contains(text))
                hosts.append(text);
        }
    }
    return hosts;
}

namespace {

QUrl apiUri(const PlaylistEntry &entry, const QueryParameters &parameters)
{
    QUrl url(jsonText(entry.value(QLatin1String("host"))) + QStringLiteral("/player_api.php"));
    QString query;
    for (const auto &[name, value] : parameters) {
        if (!query.isEmpty())
            query += u'&';
        query += encodeFormComponent(name) % u'=' % encodeFormComponent(value);
    }
    // The names and values are already encoded, so strict mode keeps `QUrl` from correcting the
    // query as if it were typed text.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace

QUrl playerApiUri(const PlaylistEntry &entry, const QString &action, const QueryParameters &extra)
{
    QueryParameters parameters {
        { QStringLiteral("username"), jsonText(entry.value(QLatin1String("username"))) },
        { QStringLiteral("password"), jsonText(entry.value(QLatin1String("password"))) },
        { QStringLiteral("action"), action },
    };
    for (const auto &parameter : extra) {
        // An extra parameter with a known name replaces the value in place, so even `action` can
        // be overridden and no name is sent twice. If `extra` repeats a name, its last value wins.
        auto existing = std::find_if(parameters.begin(), parameters.end(),
                                     [&](const auto &known) { return known.first == parameter.first; });
        if (existing != parameters.end())
            existing->second = parameter.second;
        else
            parameters.append(parameter);
    }
    return apiUri(entry, parameters);
}

QUrl accountInfoUri(const PlaylistEntry &entry)
{
    // No `action` is sent, only the two credentials.
    return apiUri(entry, {
                             { QStringLiteral("username"), jsonText(entry.value(QLatin1String("username"))) },
                             { QStringLiteral("password"), jsonText(entry.value(QLatin1String("password"))) },
                         });
}

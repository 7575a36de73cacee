// The floors the readers are measured against: the least work that reads the same file the same
// way, each as a whole process so that bench/compare/run times it like orvo-cli. Prints a count
// (lines, programmes or objects) so that the work cannot be left out.
//
//   bench_floors m3u-qt FILE        QString::fromUtf8 of the file, then its lines
//   bench_floors m3u-memchr FILE    the lines found with memchr, nothing decoded
//   bench_floors xmltv FILE         pugixml parse, then every programme's attributes and texts
//   bench_floors xmltv-gzip FILE    the same after inflating the gzip file with zlib
//   bench_floors json FILE          simdjson parse, then every object's members
#include <QFile>
#include <QString>
#include <QStringTokenizer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <zlib.h>

namespace {

QByteArray readAll(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_floors: cannot read %s\n", path);
        std::exit(1);
    }
    return file.readAll();
}

long long qtLines(const char *path)
{
    const QString text = QString::fromUtf8(readAll(path));
    long long lines = 0;
    qsizetype characters = 0;
    for (QStringView line : QStringTokenizer(text, u'\n', Qt::SkipEmptyParts)) {
        characters += line.size(); // each line is looked at, as a reader would
        ++lines;
    }
    return characters > 0 ? lines : 0;
}

long long memchrLines(const char *path)
{
    const QByteArray text = readAll(path);
    const char *at = text.constData();
    const char *end = at + text.size();
    long long lines = 0;
    while (at < end) {
        const void *newline = std::memchr(at, '\n', size_t(end - at));
        if (!newline)
            break;
        at = static_cast<const char *>(newline) + 1;
        ++lines;
    }
    return lines;
}

std::string inflateGzip(const char *path)
{
    gzFile file = gzopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "bench_floors: cannot read %s\n", path);
        std::exit(1);
    }
    gzbuffer(file, 1 << 17);
    std::string text;
    size_t used = 0;
    for (;;) {
        if (text.size() - used < (1 << 20))
            text.resize(text.size() + std::max<size_t>(1 << 22, text.size()));
        const int read = gzread(file, text.data() + used, unsigned(text.size() - used));
        if (read <= 0)
            break;
        used += size_t(read);
    }
    gzclose(file);
    text.resize(used);
    return text;
}

// Everything a guide reader takes from a programme: three attributes and the texts of its
// children.
long long walkGuide(char *text, size_t size)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer_inplace(text, size);
    if (!result) {
        std::fprintf(stderr, "bench_floors: %s\n", result.description());
        std::exit(1);
    }
    long long programmes = 0;
    size_t characters = 0;
    for (pugi::xml_node node : document.child("tv").children()) {
        if (std::strcmp(node.name(), "programme") != 0)
            continue;
        ++programmes;
        characters += std::strlen(node.attribute("start").value())
            + std::strlen(node.attribute("stop").value()) + std::strlen(node.attribute("channel").value());
        for (pugi::xml_node child : node.children())
            characters += std::strlen(child.child_value());
    }
    return characters > 0 ? programmes : 0;
}

long long guide(const char *path)
{
    QByteArray text = readAll(path);
    return walkGuide(text.data(), size_t(text.size()));
}

long long gzipGuide(const char *path)
{
    std::string text = inflateGzip(path);
    return walkGuide(text.data(), text.size());
}

// Every member of every object of the top array, strings and numbers read.
long long json(const char *path)
{
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (const auto error = parser.load(path).get(document)) {
        std::fprintf(stderr, "bench_floors: %s\n", simdjson::error_message(error));
        std::exit(1);
    }
    long long objects = 0;
    size_t characters = 0;
    for (simdjson::dom::element element : document.get_array()) {
        ++objects;
        for (simdjson::dom::key_value_pair member : element.get_object()) {
            characters += member.key.size();
            if (member.value.is_string())
                characters += std::string_view(member.value).size();
        }
    }
    return characters > 0 ? objects : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_floors m3u-qt|m3u-memchr|xmltv|xmltv-gzip|json FILE\n");
        return 2;
    }
    const std::string_view mode = argv[1];
    long long count = -1;
    if (mode == "m3u-qt")
        count = qtLines(argv[2]);
    else if (mode == "m3u-memchr")
        count = memchrLines(argv[2]);
    else if (mode == "xmltv")
        count = guide(argv[2]);
    else if (mode == "xmltv-gzip")
        count = gzipGuide(argv[2]);
    else if (mode == "json")
        count = json(argv[2]);
    if (count < 0) {
        std::fprintf(stderr, "bench_floors: unknown floor %s\n", argv[1]);
        return 2;
    }
    std::printf("%lld\n", count);
    return 0;
}

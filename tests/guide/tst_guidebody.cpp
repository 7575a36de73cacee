/*
 * Feeds guide bodies held in memory to readGuideBody and inflateGzip, and checks either the
 * programmes that come back or the text of the Failure thrown. guideDocument supplies the XML,
 * while gzipOf and zeroBomb supply gzip data, so no network is involved. The cases cover the
 * choice between UTF-8 and Latin-1, damaged gzip data and the bound on the inflated size.
 */
#include "guide/GuideBody.h"
#include "guide/GzipInflate.h"
#include "net/Failure.h"
#include "support/GzipData.h"

#include <QTest>

#include <zlib.h>

namespace {

const QDateTime noon = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

// gzip data of `mebibytes` MiB of zeros, in about a thousandth of that: one fully flushed
// deflate block of 1 MiB of zeros, repeated.
QByteArray zeroBomb(int mebibytes)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream stream {};
    // Negative window bits give raw deflate data without header or trailer, so both are written by
    // hand further down.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2");
    QByteArray block(1 << 16, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef *>(block.data());
    stream.avail_out = uInt(block.size());
    // A full flush ends on a byte boundary and drops the history, so the block refers to nothing
    // before it and can be repeated. It is not marked as the last block, so inflating goes on
    // after it.
    deflate(&stream, Z_FULL_FLUSH);
    block.resize(block.size() - qsizetype(stream.avail_out));
    QByteArray last(64, Qt::Uninitialized);
    stream.next_out = reinterpret_cast<Bytef *>(last.data());
    stream.avail_out = uInt(last.size());
    // No input is left here, so this yields just the end of the deflate stream.
    deflate(&stream, Z_FINISH);
    last.resize(last.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);

    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    uLong crc = 0;
    // The length is given because the header holds zero bytes, where a plain C string would end.
    QByteArray out("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
    for (int i = 0; i < mebibytes; ++i) {
        out += block;
        // Joins the checksums of two adjacent runs from their values and the second run's length,
        // so 600 MiB never have to be built or read. The starting 0 is the checksum of no data.
        crc = crc32_combine(crc, blockCrc, zeros.size());
    }
    out += last;
    // The trailer keeps the size modulo 2^32. The shift is done in 64 bits because an int would
    // overflow from 2048 MiB on.
    const quint32 size = quint32(quint64(mebibytes) << 20);
    for (const quint32 word : { quint32(crc), size })
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char((word >> shift) & 0xFF));
    return out;
}

// The title goes in as raw, unescaped bytes and the declaration names no encoding, so the caller
// decides which encoding the document is in.
QByteArray guideDocument(const QByteArray &title)
{
    return QByteArray("<?xml version=\"1.0\"?><tv><channel id=\"c\"><display-name>Canal</display-name></channel>"
                      "<programme start=\"20250601120000\" stop=\"20250601130000\" channel=\"c\"><title>")
        + title + QByteArray("</title></programme></tv>");
}

// Returns a null string when the work throws no Failure, so comparing with a non-empty text also
// catches a missing failure. Other exceptions pass through.
QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Failure &failure) {
        return failure.text();
    }
    return QString();
}

} // namespace

class TestGuideBody : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gzipGuideReadsLikeThePlainOne()
    {
        // The literal is split because c and a are hex digits and would be taken into the escape
        // before them.
        const QByteArray plain = guideDocument("Not\xC3\xAD" "cias");
        const GuideProgrammeList fromPlain = readGuideBody(plain, noon);
        const GuideProgrammeList fromGzip = readGuideBody(gzipOf(plain), noon);
        QCOMPARE(fromGzip.size(), 1);
        QCOMPARE(fromGzip.first().title(), u"Notícias"_qs);
        QCOMPARE(fromGzip.first().title(), fromPlain.first().title());
        QCOMPARE(fromGzip.first().channelName(), u"Canal"_qs);
    }

    void severalGzipMembersFollowEachOther()
    {
        const QByteArray plain = guideDocument("T");
        const qsizetype half = plain.size() / 2;
        QCOMPARE(inflateGzip(gzipOf(plain.left(half)) + gzipOf(plain.mid(half)), maxInflatedGuideBytes), plain);
    }

    void latin1GuideKeepsItsAccents()
    {
        const GuideProgrammeList programmes = readGuideBody(guideDocument("Informa\xE7\xE3" "o"), noon);
        QCOMPARE(programmes.first().title(), u"Informação"_qs);
        // An encoded surrogate is not strict UTF-8 either.
        QCOMPARE(readGuideBody(guideDocument("a\xED\xA0\x80"), noon).first().title(), u"a\u00ED\u00A0\u0080"_qs);
    }

    void twoByteBodyIsNotTestedForGzip()
    {
        const QString text = failureOf([] { readGuideBody(QByteArray("\x1F\x8B"), noon); });
        QVERIFY2(text.startsWith(u"XML error"_qs), qPrintable(text));
    }

    void damagedGzipFailsWithTheDecompressorsError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = gzipOf(guideDocument("T"));
        QByteArray corrupt = good;
        // A gzip header without optional fields takes 10 bytes, so these two lie in the compressed
        // data.
        corrupt[12] = char(0xFF);
        corrupt[13] = char(0xFF);
        QByteArray badChecksum = good;
        // The last 8 bytes are the checksum and then the size, so this is the checksum's first
        // byte. XOR with a non-zero value is sure to change it.
        badChecksum[badChecksum.size() - 8] = char(badChecksum[badChecksum.size() - 8] ^ 0x55);
        QTest::newRow("truncated") << good.left(good.size() - 20);
        QTest::newRow("corrupt block") << corrupt;
        QTest::newRow("bad checksum") << badChecksum;
        QTest::newRow("header only") << QByteArray("\x1F\x8B\x08\x00", 4);
    }
    void damagedGzipFailsWithTheDecompressorsError()
    {
        QFETCH(QByteArray, bytes);
        const QString text = failureOf([&] { readGuideBody(bytes, noon); });
        QVERIFY2(text.startsWith(u"gzip data could not be decompressed: "_qs), qPrintable(text));
    }

    // The bound is inclusive and counts the output of all members together: 10000 bytes pass at
    // 10000 and fail at 9999, and three members reach 30000, crossing 25000 only in the third.
    void inflationStopsAtTheBound()
    {
        const QByteArray zeros(10000, '\0');
        const QByteArray gzip = gzipOf(zeros);
        QCOMPARE(inflateGzip(gzip, 10000), zeros);
        QCOMPARE(failureOf([&] { inflateGzip(gzip, 9999); }), u"EPG indisponível."_qs);

        // The size in the trailer may lie: the bound holds while inflating.
        QByteArray lying = gzip;
        // 10000 is 0x2710, stored low byte first as 10 27 00 00. Overwriting the two low bytes
        // makes the trailer claim 10 bytes, well under the bound of 5000.
        lying[lying.size() - 4] = 10;
        lying[lying.size() - 3] = 0;
        QCOMPARE(failureOf([&] { inflateGzip(lying, 5000); }), u"EPG indisponível."_qs);
        // So does a chain of small members.
        QCOMPARE(failureOf([&] { inflateGzip(gzip + gzip + gzip, 25000); }), u"EPG indisponível."_qs);
    }

    // The inflater hands the reader 256 KiB at a time: a character cut between two pieces is still
    // one character, and a byte that is not UTF-8 in a later piece makes the whole guide Latin-1.
    void encodingAcrossInflatedPieces_data()
    {
        QTest::addColumn<QByteArray>("character");
        QTest::addColumn<int>("before"); // bytes of the character in the first piece
        QTest::addColumn<QString>("expected");
        QTest::newRow("2 bytes, cut after 1") << QByteArray("\xC3\xA7") << 1 << u"\u00E7"_qs;
        QTest::newRow("3 bytes, cut after 1") << QByteArray("\xE2\x82\xAC") << 1 << u"\u20AC"_qs;
        QTest::newRow("3 bytes, cut after 2") << QByteArray("\xE2\x82\xAC") << 2 << u"\u20AC"_qs;
        QTest::newRow("4 bytes, cut after 3") << QByteArray("\xF0\x9F\x98\x80") << 3 << u"\U0001F600"_qs;
        QTest::newRow("surrogate, cut after 1") << QByteArray("\xED\xA0\x80") << 1 << u"\u00ED\u00A0\u0080"_qs;
        // The next piece begins with the < of the closing tag, which cannot continue the
        // character, so the guide turns out to be Latin-1.
        QTest::newRow("unfinished at the end of a piece") << QByteArray("\xC3") << 1 << u"\u00C3"_qs;
    }
    void encodingAcrossInflatedPieces()
    {
        QFETCH(QByteArray, character);
        QFETCH(int, before);
        QFETCH(QString, expected);
        // Must equal the inflater's piece size, or the character no longer lies across the cut.
        constexpr qsizetype piece = 256 * 1024;
        const QByteArray head = "<tv><programme start=\"20250601120000\" stop=\"20250601130000\" channel=\"c\"><title>";
        // Fills the first piece up to the cut: the head has 79 bytes, so with 1 byte before the
        // cut the padding is 262064 and the character starts at offset 262143, the last of the
        // piece.
        const QByteArray padding(piece - head.size() - before, 'a');
        const QByteArray document = head + padding + character + "</title></programme></tv>";
        const GuideProgrammeList programmes = readGuideBody(gzipOf(document), noon);
        QCOMPARE(programmes.size(), 1);
        QCOMPARE(programmes.first().title(), QString::fromLatin1(padding) + expected);
    }

    void latin1ByteInALaterPieceMakesTheWholeGuideLatin1()
    {
        // The title is valid UTF-8, and 300 KiB of blanks push the lone E9 beyond the first piece.
        // The title must still come out as two Latin-1 characters, so the first piece alone cannot
        // settle the encoding.
        const QByteArray document = guideDocument("\xC3\xA9") + QByteArray(300 * 1024, ' ') + "<!-- \xE9 -->";
        const GuideProgrammeList programmes = readGuideBody(gzipOf(document), noon);
        QCOMPARE(programmes.first().title(), u"\u00C3\u00A9"_qs);
        QCOMPARE(readGuideBody(document, noon).first().title(), u"\u00C3\u00A9"_qs);
        // Read as UTF-8 when the later piece is.
        const QByteArray utf8 = guideDocument("\xC3\xA9") + QByteArray(300 * 1024, ' ') + "<!-- \xC3\xA9 -->";
        QCOMPARE(readGuideBody(gzipOf(utf8), noon).first().title(), u"\u00E9"_qs);
    }

    void gzipBombIsRefused()
    {
        // Shows that zeroBomb makes valid gzip data, so the refusal below is due to size and not
        // to a bad checksum or trailer.
        QCOMPARE(inflateGzip(zeroBomb(3), maxInflatedGuideBytes), QByteArray(3 << 20, '\0'));
        const QByteArray bomb = zeroBomb(600);
        QVERIFY(bomb.size() < 1024 * 1024);
        QCOMPARE(failureOf([&] { readGuideBody(bomb, noon); }), u"EPG indisponível."_qs);
    }
};

QTEST_GUILESS_MAIN(TestGuideBody)
#include "tst_guidebody.moc"

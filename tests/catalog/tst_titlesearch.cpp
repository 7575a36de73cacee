/*
 * Searches a fixed list of titles with TitleSearch and compares the positions it returns, which
 * are indexes into the list given to its constructor.
 */
#include "catalog/TitleSearch.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The title doubles as the id, so an item can be made from one string.
QList<CatalogItem> titled(const QStringList &titles)
{
    QList<CatalogItem> items;
    for (const QString &title : titles)
        items.append(CatalogItem(CatalogItem::Fields { .id = title, .title = title }));
    return items;
}

} // namespace

class TestTitleSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsLowerCaseSubstringsWithinOneTitle()
    {
        const TitleSearch search(titled({ u"RTP 1"_s, u"SIC Notícias"_s, u"rtp 2"_s, u"Ab"_s, u"cd"_s, u"ÉVORA tv"_s, u""_s }));
        QCOMPARE(search.matches(u"RTP"_s), (QList<qsizetype> { 0, 2 }));
        QCOMPARE(search.matches(u"notíc"_s), (QList<qsizetype> { 1 }));
        QCOMPARE(search.matches(u"NOTÍCIAS"_s), (QList<qsizetype> { 1 }));
        QCOMPARE(search.matches(u"évora"_s), (QList<qsizetype> { 5 }));
        QCOMPARE(search.matches(u"bc"_s), QList<qsizetype>()); // never across two titles
        // The space counts as part of the text: "p " is found in "RTP 1" and in "rtp 2".
        QCOMPARE(search.matches(u"p "_s), (QList<qsizetype> { 0, 2 }));
        QCOMPARE(search.matches(u"noticias"_s), QList<qsizetype>()); // accents compared as they are
        // An empty text matches all seven titles, the empty one too.
        QCOMPARE(search.matches(QString()).size(), 7);
        QCOMPARE(TitleSearch().matches(u"a"_s), QList<qsizetype>());
    }
};

QTEST_GUILESS_MAIN(TestTitleSearch)
#include "tst_titlesearch.moc"

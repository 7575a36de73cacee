#include "player/TrackMatching.h"

#include <QTest>

namespace {

// Tracks written as "id|language|title", with "-" for a missing value; the pseudo-tracks "auto"
// and "no" lead every list, as the engine gives them.
MediaTrackList tracks(const QStringList &rows)
{
    // Neither pseudo-track has a title or a language, so a row without real tracks still hands
    // matchTrack two entries, not an empty list.
    MediaTrackList list { { QStringLiteral("auto"), std::nullopt, std::nullopt },
        { QStringLiteral("no"), std::nullopt, std::nullopt } };
    for (const auto &row : rows) {
        const QStringList parts = row.split(u'|');
        // A "-" becomes nullopt. A field left out altogether would become an empty string instead,
        // because QStringList::value gives a default past the end, so rows spell out all three
        // fields.
        const auto value = [&](int i) -> std::optional<QString> {
            return parts.value(i) == QLatin1String("-") ? std::nullopt
                                                        : std::optional<QString>(parts.value(i));
        };
        // The track takes its title before its language, the reverse of the text. "2|por|Legendas"
        // gives id "2", title "Legendas" and language "por"; swapping the two indices would test
        // languages as titles.
        list.append({ parts.value(0), value(2), value(1) });
    }
    return list;
}

} // namespace

class TestTrackMatching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizesLanguage()
    {
        // A missing language becomes an empty string, so callers can compare the result without
        // testing for a value first.
        QCOMPARE(normalizeLanguage(std::nullopt), QString());
        // Letters go to lower case and "_" becomes "-", so that "EN_us" and "en-US" end up as the
        // same text.
        QCOMPARE(normalizeLanguage(QStringLiteral("EN_us")), QStringLiteral("en-us"));
        QCOMPARE(normalizeLanguage(QStringLiteral("pt_PT")), QStringLiteral("pt-pt"));
    }

    void matches_data()
    {
        QTest::addColumn<QStringList>("trackTexts");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("expected"); // "<none>" for nothing

        const QString none = QStringLiteral("<none>");
        QTest::newRow("off") << QStringList { QStringLiteral("1|por|-") } << QStringLiteral("off")
                             << QStringLiteral("no");
        // "off" gives "no" even when there is nothing to turn off, unlike a language preference
        // with no real tracks, which gives no result.
        QTest::newRow("off without tracks")
            << QStringList {} << QStringLiteral("off") << QStringLiteral("no");
        QTest::newRow("auto never sets")
            << QStringList { QStringLiteral("1|por|-") } << QStringLiteral("auto") << none;
        QTest::newRow("no real tracks") << QStringList {} << QStringLiteral("pt-PT") << none;
        // For pt-PT a list with real tracks but no suitable one gives "no": a Brazilian track is
        // not an acceptable substitute. Compare "pt-BR nothing" below, where a miss gives no
        // result.
        QTest::newRow("pt-PT among eng and pt-BR: off")
            << QStringList { QStringLiteral("1|eng|-"), QStringLiteral("2|pt-BR|-") }
            << QStringLiteral("pt-PT") << QStringLiteral("no");
        // Plain "por" is good enough for pt-PT unless the title marks it as Brazilian, so track 1
        // is passed over and track 2 is taken.
        QTest::newRow("pt-PT skips a Brazilian title")
            << QStringList { QStringLiteral("1|por|Portuguese (Brazil)"), QStringLiteral("2|por|-") }
            << QStringLiteral("pt-PT") << QStringLiteral("2");
        QTest::newRow("pt-PT skips pt-br in the title")
            << QStringList { QStringLiteral("1|pt|Legendas PT-BR"), QStringLiteral("2|portuguese|Oficial") }
            << QStringLiteral("pt-PT") << QStringLiteral("2");
        // "pt" and "br" joined by any one character are Brazilian.
        for (const char *title : { "Legendas PT_BR", "PT BR", "pt.br", "Legendas pt-br" }) {
            // The title goes into the row name, so a failure shows which joining character was
            // missed.
            QTest::addRow("pt-PT skips \"%s\"", title) << QStringList {
                QStringLiteral("1|por|") + QLatin1String(title), QStringLiteral("2|por|Legendas")
            } << QStringLiteral("pt-PT") << QStringLiteral("2");
        }
        QTest::newRow("pt-PT: only Brazilian titles, off")
            << QStringList { QStringLiteral("1|por|PT_BR"), QStringLiteral("2|pt|pt br") }
            << QStringLiteral("pt-PT") << QStringLiteral("no");
        // An exact region beats a plain "por" that stands earlier in the list: order decides only
        // between equally good tracks.
        QTest::newRow("pt-PT by pt_PT language")
            << QStringList { QStringLiteral("1|por|-"), QStringLiteral("2|pt_PT|-") }
            << QStringLiteral("pt-PT") << QStringLiteral("2");
        // A title naming Portugal also beats the earlier plain "por", even though the track has no
        // language.
        QTest::newRow("pt-PT by title without language")
            << QStringList { QStringLiteral("1|por|-"), QStringLiteral("2|-|Português (Portugal)") }
            << QStringLiteral("pt-PT") << QStringLiteral("2");
        QTest::newRow("pt-PT by por-pt")
            << QStringList { QStringLiteral("1|eng|-"), QStringLiteral("2|POR_PT|-") }
            << QStringLiteral("pt-PT") << QStringLiteral("2");
        // For pt-BR the region has to be stated, by language here and by title in the next row;
        // the plain "por" ahead of it is not taken.
        QTest::newRow("pt-BR by language")
            << QStringList { QStringLiteral("1|por|-"), QStringLiteral("2|pt_br|-") }
            << QStringLiteral("pt-BR") << QStringLiteral("2");
        QTest::newRow("pt-BR by title")
            << QStringList { QStringLiteral("1|por|-"), QStringLiteral("2|-|BRASIL") }
            << QStringLiteral("pt-BR") << QStringLiteral("2");
        QTest::newRow("pt-BR nothing")
            << QStringList { QStringLiteral("1|por|-") } << QStringLiteral("pt-BR") << none;
        // Without a region in the preference, list order decides, and a Brazilian track counts as
        // much as one from Portugal.
        QTest::newRow("pt takes the first pt")
            << QStringList { QStringLiteral("1|pt-BR|-"), QStringLiteral("2|pt-PT|-") }
            << QStringLiteral("pt") << QStringLiteral("1");
        QTest::newRow("pt takes por") << QStringList { QStringLiteral("1|eng|-"), QStringLiteral("2|por|-") }
                                      << QStringLiteral("pt") << QStringLiteral("2");
        QTest::newRow("en matches EN_us")
            << QStringList { QStringLiteral("1|por|-"), QStringLiteral("2|EN_us|-") } << QStringLiteral("en")
            << QStringLiteral("2");
        QTest::newRow("es spa") << QStringList { QStringLiteral("1|spa|-") } << QStringLiteral("es")
                                << QStringLiteral("1");
        // French has two three-letter codes, "fre" and "fra", and both must lead to "fr".
        QTest::newRow("fr fre") << QStringList { QStringLiteral("1|fre|-") } << QStringLiteral("fr")
                                << QStringLiteral("1");
        QTest::newRow("fr fra") << QStringList { QStringLiteral("1|fra|-") } << QStringLiteral("fr")
                                << QStringLiteral("1");
        // Only the track's language is normalized. The preference is compared as given, so "EN"
        // does not find "en".
        QTest::newRow("preference as stored, case and all")
            << QStringList { QStringLiteral("1|en|-") } << QStringLiteral("EN") << none;
        QTest::newRow("no match leaves the engine")
            << QStringList { QStringLiteral("1|deu|-") } << QStringLiteral("en") << none;
    }

    void matches()
    {
        QFETCH(QStringList, trackTexts);
        QFETCH(QString, preference);
        QFETCH(QString, expected);
        const auto result = matchTrack(tracks(trackTexts), preference);
        QCOMPARE(result.value_or(QStringLiteral("<none>")), expected);
    }
};

QTEST_GUILESS_MAIN(TestTrackMatching)
#include "tst_trackmatching.moc"

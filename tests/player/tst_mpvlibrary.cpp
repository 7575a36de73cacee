// libmpv opened at run time: a program linked with the player's code has not loaded it before a
// player needs it; the system's library opens and runs a core; a file that is missing or is not
// libmpv gives a text that names the file and what is wrong, and no entry points.
#include "player/MpvLibrary.h"

#include <QTest>
#include <link.h>

using namespace Qt::StringLiterals;

namespace {

bool processHasLoaded(const char *name)
{
    struct Search
    {
        const char *name;
        bool found = false;
    } search { name };
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *search = static_cast<Search *>(data);
            if (info->dlpi_name && QByteArrayView(info->dlpi_name).contains(search->name))
                search->found = true;
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

class TestMpvLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First: nothing in the process may have opened it yet.
    void notLoadedAtStart() { QVERIFY(!processHasLoaded("libmpv.so")); }

    void systemLibraryRunsACore()
    {
        const MpvLibrary *library = MpvLibrary::system();
        QVERIFY2(library, qPrintable(MpvLibrary::systemError()));
        QVERIFY(processHasLoaded("libmpv.so"));
        QCOMPARE(library->clientApiVersion() >> 16, MPV_CLIENT_API_VERSION >> 16);
        mpv_handle *core = library->create();
        QVERIFY(core);
        QCOMPARE(library->setOptionString(core, "vo", "null"), 0);
        QCOMPARE(library->setOptionString(core, "ao", "null"), 0);
        QCOMPARE(library->initialize(core), 0);
        QCOMPARE(
            QByteArray(library->errorString(MPV_ERROR_PROPERTY_NOT_FOUND)), QByteArray("property not found"));
        library->terminateDestroy(core);
        // Opened once for the whole run.
        QCOMPARE(MpvLibrary::system(), library);
    }

    void unusableFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("errorNames");

        QTest::newRow("missing") << "/nonexistent/libmpv.so.2"
                                 << QStringList { u"libmpv cannot be loaded"_s,
                                        u"/nonexistent/libmpv.so.2"_s };
        QTest::newRow("another library")
            << "libz.so.1" << QStringList { u"is not libmpv"_s, u"libz.so.1"_s, u"mpv_client_api_version"_s };
        QTest::newRow("not a library") << QFINDTESTDATA(
            "tst_mpvlibrary.cpp") << QStringList { u"libmpv cannot be loaded"_s, u"tst_mpvlibrary.cpp"_s };
    }

    void unusableFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, errorNames);

        QString error;
        QVERIFY(!MpvLibrary::open(fileName, &error));
        for (const QString &name : errorNames)
            QVERIFY2(error.contains(name), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestMpvLibrary)
#include "tst_mpvlibrary.moc"

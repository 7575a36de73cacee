#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real orvo-demo executable on a free port of 127.0.0.1, with a data folder of its own (so no
// device is known at start) and the build tree's shared media cache (made once, then reused).
// End-to-end tests of the player, the screens and orvo-cli run against it; the process is ended
// when the object goes.
class DemoServerProcess
{
public:
    DemoServerProcess();
    ~DemoServerProcess();

    // Starts the server and waits for its "ready" line. `arguments` are added to the command line
    // (for example --config). False, with the output so far in `output()`, when it does not come up.
    bool start(const QStringList &arguments = {}, int timeoutMs = 180000);
    void stop();

    QString base() const { return m_base; }         // "http://127.0.0.1:<port>"
    QString deadHost() const { return m_deadHost; } // the Xtream account's first host, where nothing listens
    QString dataFolder() const { return m_data.path(); }
    QString username() const { return QStringLiteral("demo"); }
    QString password() const { return QStringLiteral("orvo-demo"); }

    // Everything the server printed so far, one request a line.
    QStringList output();
    // Waits (running the event loop) until a line printed from line number `from` on matches;
    // returns it, or an empty string.
    QString waitForLine(const QRegularExpression &pattern, int timeoutMs = 10000, qsizetype from = 0);

    // $ORVO_DEMO_BINARY, else the orvo-demo of this build tree.
    static QString binary();
    // $ORVO_DEMO_CACHE, else tests/demo-media in this build tree.
    static QString cacheFolder();

private:
    void readOutput();

    QTemporaryDir m_data;
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
    QString m_base;
    QString m_deadHost;
};

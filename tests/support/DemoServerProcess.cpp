/*
 * Runs the demo server as a child process and turns its output into lines a test can search.
 * start() ends an earlier run, launches the binary and takes both addresses from the ready line.
 * Output read on a signal or by polling goes through readOutput(), which fills the list that
 * waitForLine() scans.
 */
#include "DemoServerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

DemoServerProcess::DemoServerProcess()
{
    // Puts standard error into the same stream, so one read gets both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] { readOutput(); });
}

DemoServerProcess::~DemoServerProcess()
{
    stop();
}

QString DemoServerProcess::binary()
{
    const QString configured = qEnvironmentVariable("ORVO_DEMO_BINARY");
    if (!configured.isEmpty())
        return configured;
    // Test executables live in build/tests/<folder>/, the tool in build/tools/orvo-demo/.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../../tools/orvo-demo/orvo-demo"));
}

QString DemoServerProcess::cacheFolder()
{
    const QString configured = qEnvironmentVariable("ORVO_DEMO_CACHE");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../demo-media"));
}

bool DemoServerProcess::start(const QStringList &arguments, int timeoutMs)
{
    stop();
    m_lines.clear();
    m_partial.clear();
    m_process.start(binary(),
        QStringList { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_data.path(),
            QStringLiteral("--cache"), cacheFolder() }
            + arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // Group 1 becomes m_base and group 2 m_deadHost; a ready line without a host marked down does
    // not match.
    static const QRegularExpression ready(
        QStringLiteral("^orvo-demo: ready on (http://127\\.0\\.0\\.1:\\d+) .*Xtream hosts (http://127\\.0\\.0\\.1:\\d+) \\(down\\)"));
    const QString line = waitForLine(ready, timeoutMs);
    if (line.isEmpty())
        return false;
    const auto match = ready.match(line);
    m_base = match.captured(1);
    m_deadHost = match.captured(2);
    return true;
}

void DemoServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A server that ignores the polite request for five seconds is killed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    readOutput();
}

void DemoServerProcess::readOutput()
{
    m_partial += m_process.readAll();
    qsizetype end;
    // Splits off complete lines: "ab\ncd" yields "ab" and keeps "cd" for the next read. Decoding
    // whole lines keeps a UTF-8 character from being cut between chunks.
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_partial.left(end)));
        m_partial.remove(0, end + 1);
    }
}

QStringList DemoServerProcess::output()
{
    QCoreApplication::processEvents();
    readOutput();
    return m_lines;
}

QString DemoServerProcess::waitForLine(const QRegularExpression &pattern, int timeoutMs, qsizetype from)
{
    QDeadlineTimer deadline(timeoutMs);
    qsizetype checked = from;
    while (true) {
        readOutput();
        for (; checked < m_lines.size(); ++checked) {
            if (pattern.match(m_lines[checked]).hasMatch())
                return m_lines[checked];
        }
        // Tested after the scan, so a line printed just before the process exited is still found.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return {};
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_process.waitForReadyRead(20);
    }
}

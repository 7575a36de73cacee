#pragma once

#include "update/InstallerDownload.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <QCoroTask>

#include <optional>

class ProcessLauncher;

// The update screen's state for one offer: it downloads and verifies the installer, then on the
// viewer's word hands over to it. The view calls `begin` after its first frame, so the download
// starts without a tap; while `busy` the screen cannot be left.
class UpdateScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap offer READ offer WRITE setOffer NOTIFY offerChanged)
    Q_PROPERTY(QString title READ title NOTIFY offerChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool downloaded READ downloaded NOTIFY stateChanged)
    Q_PROPERTY(QVariant progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString actionText READ actionText NOTIFY stateChanged)

public:
    explicit UpdateScreen(QObject *parent = nullptr);
    ~UpdateScreen() override;

    QVariantMap offer() const { return m_offer.toVariantMap(); }
    void setOffer(const QVariantMap &offer);
    QString title() const;
    bool busy() const { return m_busy; }
    bool downloaded() const { return m_downloaded; }
    QVariant progress() const { return m_progress ? QVariant(*m_progress) : QVariant(); }
    QString progressText() const;
    QString status() const { return m_status; }
    QString actionText() const;
    QString installerFile() const { return m_installerFile; }

    // What the download and the hand-off use (tests pass their own).
    void setDownloadOptions(InstallerDownloadOptions options) { m_options = std::move(options); }
    void setProcessLauncher(ProcessLauncher *launcher);

    // The first frame is on screen: starts the download, once.
    Q_INVOKABLE void begin();
    // The viewer went back without installing: a downloaded installer and its folder are removed.
    Q_INVOKABLE void leave();
    // The action button: installs when a verified installer waits, downloads again otherwise.
    Q_INVOKABLE void act();
    // Nothing happens while busy; otherwise downloads, or with `install` starts the installer.
    QCoro::Task<void> start(bool install);

Q_SIGNALS:
    void offerChanged();
    void stateChanged();

private:
    void setProgress(std::optional<int> percent);

    QJsonObject m_offer;
    bool m_begun = false;
    bool m_busy = false;
    bool m_downloaded = false;
    bool m_handedOver = false; // the installer was started: it stays
    std::optional<int> m_progress;
    QString m_installerFile;
    QString m_status;
    InstallerDownloadOptions m_options;
    ProcessLauncher *m_launcher;
};

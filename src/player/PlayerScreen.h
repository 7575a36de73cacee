#pragma once

#include "catalog/CatalogItem.h"
#include "guide/GuideProgramme.h"
#include "library/ParentalPinDialog.h"
#include "platform/WakeLock.h"
#include "player/ChannelListModel.h"
#include "player/ControllerActivity.h"
#include "player/MediaEngine.h"
#include "player/PictureFit.h"
#include "player/PlaybackSession.h"
#include "player/PreviewProgrammeModel.h"
#include "player/TrackListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqml.h>
#include <memory>

class AppController;
class CatalogService;
class ScreenStack;
struct MediaEngineConfig;

// The player: plays one item of a list at a time, full screen, and lets the viewer step through
// the list. The attempts at the item's addresses live in PlaybackSession; this screen adds what
// the viewer sees and does: the two layouts (the live preview with its channel list, and the full
// controls), the hide timer, volume, picture format, tracks, the guide lines of a live channel,
// the parental guard and the history. Its view (PlayerScreenView.qml) lays out and binds.
class PlayerScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened with an item to play.")
    Q_PROPERTY(MediaEngine *engine READ engine CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString category READ category NOTIFY changed)
    Q_PROPERTY(bool live READ isLive NOTIFY changed)
    Q_PROPERTY(bool fullControls READ fullControls NOTIFY changed)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY changed)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool blocked READ isBlocked NOTIFY changed)
    Q_PROPERTY(bool protectedPage READ showsProtectedPage NOTIFY changed)
    Q_PROPERTY(double position READ position NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(bool seekable READ isSeekable NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(double restoreVolume READ restoreVolume NOTIFY changed)
    Q_PROPERTY(PictureFit::Value fit READ fit NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QStringList guideLines READ guideLines NOTIFY changed)
    Q_PROPERTY(bool guideLoading READ guideLoading NOTIFY changed)
    Q_PROPERTY(QString bufferText READ bufferText NOTIFY changed)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY changed)
    Q_PROPERTY(double subtitleSize READ subtitleSize NOTIFY changed)
    Q_PROPERTY(ChannelListModel *channels READ channels CONSTANT)
    Q_PROPERTY(PreviewProgrammeModel *programmes READ programmes CONSTANT)
    Q_PROPERTY(bool replay READ isReplay NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(TrackListModel *audioTracks READ audioTracks CONSTANT)
    Q_PROPERTY(TrackListModel *subtitleTracks READ subtitleTracks CONSTANT)
    Q_PROPERTY(ParentalPinDialog *pinDialog READ pinDialog CONSTANT)

public:
    static constexpr auto viewFile = "player/PlayerScreenView.qml";
    static constexpr std::chrono::milliseconds hideDelay { 7000 };
    static constexpr std::chrono::milliseconds noticeDuration { 4000 };
    static constexpr auto protectedText = "Conteúdo protegido. Volta à lista e introduz o PIN.";
    static constexpr auto archiveUnavailableText
        = "Não foi possível carregar os programas anteriores deste canal.";
    static constexpr qint64 minCacheMegabytes = 16;
    static constexpr qint64 maxCacheMegabytes = 128;

    struct Options
    {
        std::unique_ptr<MediaEngine> engine; // a libmpv engine configured from the settings when null
        PlaybackTimings timings;
    };

    PlayerScreen(AppController &controller, CatalogItem item, QList<CatalogItem> itemList,
        Options options = {}, QObject *parent = nullptr);
    ~PlayerScreen() override;

    // The libmpv engine's settings: the buffer setting (bounded) and the stored volume.
    static MediaEngineConfig engineConfig(const AppController &controller);
    static qint64 cacheMegabytes(qint64 setting);

    // Shows the player on `screens` and starts it; ends, with the screen closed, once the viewer
    // has left it (at once without a stack).
    static QCoro::Task<void> present(QPointer<ScreenStack> screens, PlayerScreen &player);

    // Before the start: the first item is a past programme of `channel`'s archive (an item of kind
    // "replay"), `programme` long. Its channel's protection applies, and "Voltar" leaves the player.
    void setReplayOf(CatalogItem channel, const GuideProgramme &programme);

    // Screen start: volume, subscriptions, the first item and the guide refresh.
    void start();
    // Screen close, once: the activity record is told, timers and the engine stop. `closed` follows.
    Q_INVOKABLE void close();
    bool isClosed() const { return m_closed; }

    // --- State ---
    MediaEngine *engine() const { return m_engine.get(); }
    PlaybackSession &session() { return *m_session; }
    const CatalogItem &currentItem() const { return m_item; }
    QString title() const { return currentItem().title(); }
    QString category() const { return currentItem().category(); }
    bool isLive() const { return currentItem().kind() == QLatin1String("live"); }
    // A past programme of a channel's archive plays.
    bool isReplay() const { return currentItem().kind() == QLatin1String("replay"); }
    // "Voltar" returns to the channel the replay was chosen on, in the live preview.
    bool returnsToChannel() const { return isReplay() && m_replay && m_replay->returnsToChannel; }
    QString notice() const { return m_notice; }
    bool fullControls() const { return m_fullControls; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool hideTimerActive() const { return m_hideTimer.isActive(); }
    bool isBuffering() const { return m_session->isBuffering(); }
    bool isPlaying() const { return m_session->isPlaying(); }
    bool isBlocked() const { return m_session->isBlocked(); }
    bool showsProtectedPage() const;
    double position() const { return m_session->position(); }
    double duration() const { return m_session->duration(); }
    QString positionText() const;
    QString durationText() const;
    bool isSeekable() const { return duration() >= 1 && !isLive(); }
    double volume() const { return m_volume; }
    double restoreVolume() const { return m_restoreVolume; }
    PictureFit::Value fit() const { return m_fit; }
    QString errorText() const { return m_session->errorText().value_or(QString()); }
    bool hasError() const { return m_session->errorText().has_value(); }
    QStringList guideLines() const { return m_guideLines; }
    bool guideLoading() const { return m_guideLoading; }
    QString bufferText() const;
    QString subtitleText() const { return m_session->subtitleText(); }
    double subtitleSize() const;
    ChannelListModel *channels() { return &m_channels; }
    PreviewProgrammeModel *programmes() { return &m_programmes; }
    TrackListModel *audioTracks() { return &m_audioTracks; }
    TrackListModel *subtitleTracks() { return &m_subtitleTracks; }
    ParentalPinDialog *pinDialog() { return &m_pinDialog; }
    bool holdsWakeLock() const { return m_wakeLock.isHeld(); }

    // --- Operations (PlayerControls.cpp) ---
    // Starts an item; completes when its first attempt has finished, or at once when refused.
    QCoro::Task<void> playItem(CatalogItem item);
    Q_INVOKABLE void playRow(int row);
    // OK on a row of the live preview's programmes: a past one the archive holds plays from its
    // start, in the full controls; others do nothing.
    Q_INVOKABLE void playProgrammeRow(int row);
    QCoro::Task<void> playReplay(GuideProgramme programme);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void showControls();
    // A tap on the picture: hidden controls show, shown ones hide at once.
    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void switchItem(int delta);
    // The live channel of the list with this number (its own, or its place in the list); false
    // when none has it.
    Q_INVOKABLE bool switchToChannelNumber(int number);
    // Back to the item that played before the current one; false when there is none.
    Q_INVOKABLE bool returnToPreviousItem();
    bool hasPreviousItem() const { return m_previousItem.has_value(); }
    Q_INVOKABLE void cycleFit();
    // "Ecrã inteiro" and a tap on the preview.
    Q_INVOKABLE void enterFullControls();
    // The system back action (Escape): false when refused (a live channel returns to the preview).
    Q_INVOKABLE bool back();
    // "Voltar" of the error card.
    Q_INVOKABLE void errorBack();
    // "Voltar" of the top bar and of the preview header.
    Q_INVOKABLE void leave();
    // A key of the full-controls layout that its focused control left; true when handled.
    Q_INVOKABLE bool handleKey(int key);
    // The remote's media and channel keys, in either layout: play, pause, play/pause, stop
    // (leaves), channel up and down (previous and next item), the recall key and R (the item
    // played before); true when handled.
    Q_INVOKABLE bool handleRemoteKey(int key);
    // Track sheets: opening stops the hide timer, closing shows the controls.
    Q_INVOKABLE void trackSheetOpened();
    Q_INVOKABLE void trackSheetClosed();
    Q_INVOKABLE void chooseAudioTrack(const QString &id);
    Q_INVOKABLE void chooseSubtitleTrack(const QString &id);
    Q_INVOKABLE void disableSubtitles();
    // Stores the subtitle size; `subtitleSizeStored` follows.
    Q_INVOKABLE void setSubtitleSize(double size);
    Q_INVOKABLE static QString timeText(double seconds);

Q_SIGNALS:
    void changed();
    void closed();
    void subtitleSizeStored();
    // The first attempt of an item has finished and its history entry is written (tests wait).
    void itemStarted(const QString &id);

private:
    // Where a replay came from.
    struct ReplayOrigin
    {
        CatalogItem channel;
        double length = 0; // the programme's length in seconds
        bool returnsToChannel = false;
    };

    void controllerChanged();
    void sessionChanged();
    // A programme's length in seconds, for a replay until the engine knows its duration.
    static double lengthOf(const GuideProgramme &programme)
    {
        return double(qMax<qint64>(0, programme.stopSeconds() - programme.startSeconds()));
    }
    void returnToChannel();
    void showNotice(const QString &text);
    QCoro::Task<void> loadGuideLines(CatalogItem item, bool announceFailure = false);
    QCoro::Task<void> storeVolume(double volume);
    QCoro::Task<void> storeSubtitleSize(double size);

    QPointer<AppController> m_controller;
    std::unique_ptr<MediaEngine> m_engine;
    ControllerActivity m_activity;
    std::unique_ptr<PlaybackSession> m_session;
    std::shared_ptr<CatalogService> m_guideService;
    ChannelListModel m_channels;
    PreviewProgrammeModel m_programmes;
    TrackListModel m_audioTracks { TrackListModel::Kind::Audio };
    TrackListModel m_subtitleTracks { TrackListModel::Kind::Subtitles };
    ParentalPinDialog m_pinDialog;
    WakeLock m_wakeLock;
    CatalogItem m_item;
    std::optional<CatalogItem> m_previousItem;
    std::optional<ReplayOrigin> m_replay;
    bool m_openingReplay = false;
    QString m_notice;
    QTimer m_noticeTimer;
    QMetaObject::Connection m_controllerListener;
    QTimer m_hideTimer;
    QTimer m_guideTimer;
    bool m_started = false;
    bool m_closed = false;
    bool m_fullControls = true;
    bool m_controlsVisible = true;
    bool m_guideLoading = false;
    QStringList m_guideLines;
    double m_volume = 100;
    double m_restoreVolume = 100;
    PictureFit::Value m_fit = PictureFit::Contain;
};

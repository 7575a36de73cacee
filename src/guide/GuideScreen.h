#pragma once

#include "app/ScreenStack.h"
#include "catalog/PlaylistEntry.h"
#include "guide/GuideProgramme.h"
#include "guide/GuideProgrammeModel.h"
#include "guide/GuideScreenArchive.h"
#include "guide/GuideSearchIndex.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqml.h>
#include <memory>

class AppController;
class CatalogService;

// The programme guide of one playlist for the coming 24 hours: a searchable list with the
// programmes on the air marked, and a dialog with a programme's description. It loads when it
// starts (once the view has set its playlist) and when the viewer asks for a refresh; it keeps
// nothing between openings. Given the playlist's live channels, it also lists the past
// programmes of those with an archive, before the present ones, and plays the ones the archive
// holds in the player.
class GuideScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QJsonObject playlist READ playlist WRITE setPlaylist NOTIFY playlistChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(GuideProgrammeModel *programmes READ programmes CONSTANT)
    Q_PROPERTY(bool programmeOpen READ isProgrammeOpen NOTIFY programmeChanged)
    Q_PROPERTY(QString programmeTitle READ programmeTitle NOTIFY programmeChanged)
    Q_PROPERTY(QString programmeText READ programmeText NOTIFY programmeChanged)
    Q_PROPERTY(QVariant liveItems READ liveItemsValue WRITE setLiveItemsValue NOTIFY liveItemsChanged)
    Q_PROPERTY(bool findLiveItems READ findsLiveItems WRITE setFindLiveItems NOTIFY liveItemsChanged)
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY openersChanged)
    Q_PROPERTY(ScreenStack *screens READ screens WRITE setScreens NOTIFY openersChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    // What fills the area below the search field.
    enum class Content { Loading, Error, Empty, List };
    Q_ENUM(Content)

    static constexpr auto unavailableText
        = "O guia do fornecedor não está disponível neste momento. Tenta atualizar a lista.";
    static constexpr auto emptyText = "Sem programação disponível neste período.";
    static constexpr std::chrono::milliseconds messageDuration { 4000 };

    explicit GuideScreen(QObject *parent = nullptr);
    ~GuideScreen() override;

    PlaylistEntry playlist() const { return m_playlist; }
    void setPlaylist(const PlaylistEntry &playlist); // before the start; later changes are ignored
    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    // The playlist's live channels (before the start; later changes are ignored): those with an
    // archive bring their past programmes into the guide.
    const QList<CatalogItem> &liveItems() const { return m_liveItems; }
    void setLiveItems(const QList<CatalogItem> &items);
    QVariant liveItemsValue() const { return QVariant::fromValue(m_liveItems); }
    void setLiveItemsValue(const QVariant &items);
    // The opener has no live channels at hand (it shows another section): the guide loads the
    // playlist's own before the guide, once (before the start; later changes are ignored).
    bool findsLiveItems() const { return m_findLiveItems; }
    void setFindLiveItems(bool find);
    // Where a past programme plays: the controller and the stack the player is shown on.
    QObject *controller() const;
    void setController(QObject *controller);
    ScreenStack *screens() const { return m_screens; }
    void setScreens(ScreenStack *screens);
    // A short message at the bottom of the screen, for 4 seconds.
    QString message() const { return m_message; }
    Content content() const;
    GuideProgrammeModel *programmes() { return &m_model; }

    // The source of the current time for the on-the-air marks (UTC); the system clock by default.
    void setClock(GuideProgrammeModel::Clock clock) { m_model.setClock(std::move(clock)); }

    // Starts a load ("Atualizar EPG"). A load already running is abandoned: its download is aborted
    // and its result never shown.
    Q_INVOKABLE void reload();
    // The load itself, for callers that wait for it.
    QCoro::Task<void> load();

    // OK on a shown row: a past programme the archive holds plays; any other opens its dialog.
    Q_INVOKABLE void activate(int row);
    // Plays a shown past programme in the player; ends when the viewer has left the player.
    QCoro::Task<void> playReplay(int row);
    bool isReplayOpen() const { return m_replayOpen; }
    // The programme dialog of a shown row.
    Q_INVOKABLE void openProgramme(int row);
    Q_INVOKABLE void closeProgramme();
    bool isProgrammeOpen() const { return m_programmeOpen; }
    QString programmeTitle() const { return m_programmeTitle; }
    QString programmeText() const { return m_programmeText; }

    // The dialog's text: channel, start and end times, and the description after a blank line.
    static QString programmeDetails(const GuideProgramme &programme);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void playlistChanged();
    void loadingChanged();
    void errorTextChanged();
    void queryChanged();
    void contentChanged();
    void programmeChanged();
    void liveItemsChanged();
    void openersChanged();
    void messageChanged();
    // The player of a past programme was shown, and closed again.
    void replayOpened();
    void replayClosed();

private:
    void showMessage(const QString &text);
    void setLoading(bool loading);
    void setErrorText(const QString &text);
    void showMatches();
    void updateContent();

    PlaylistEntry m_playlist;
    QList<CatalogItem> m_liveItems;
    bool m_findLiveItems = false;
    GuideArchiveChannels m_archiveChannels;
    QPointer<AppController> m_controller;
    QPointer<ScreenStack> m_screens;
    bool m_replayOpen = false;
    QString m_message;
    QTimer m_messageTimer;
    bool m_started = false;
    // Shared with the loads in flight, which keep it alive until they end.
    std::shared_ptr<CatalogService> m_service;
    GuideProgrammeList m_programmeList;
    QList<GuideProgrammeModel::Archived> m_archived;
    GuideSearchIndex m_index;
    GuideProgrammeModel m_model;
    bool m_loading = true;
    QString m_errorText;
    QString m_query;
    Content m_content = Content::Loading;
    bool m_programmeOpen = false;
    QString m_programmeTitle;
    QString m_programmeText;
};

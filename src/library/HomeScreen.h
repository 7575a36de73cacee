#pragma once

#include "app/ScreenStack.h"
#include "catalog/CatalogItem.h"
#include "catalog/PlaylistEntry.h"
#include "library/HomeScreenOpener.h"
#include "library/LibraryIndex.h"
#include "library/LibraryItemModel.h"
#include "library/ParentalPinDialog.h"
#include "library/PaymentRequestDialog.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringListModel>
#include <QTimer>
#include <QtQml/qqml.h>
#include <functional>
#include <memory>
#include <optional>

class AppController;
class CatalogService;

// The library screen: playlist, section, category, search and filter choices over the catalogue
// of the browsed playlist, loaded afresh on every change. Its view lays out and binds; everything
// it decides is here.
//
// Loads may overlap: `loadGeneration` lets only the most recent one write the state, run the
// expiring-list check and the resume of the last channel. Every await re-checks that the screen
// is still there.
class HomeScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString section READ section NOTIFY stateChanged)
    Q_PROPERTY(int sectionIndex READ sectionIndex NOTIFY stateChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY stateChanged)
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY stateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY stateChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString contentState READ contentState NOTIFY stateChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY stateChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(bool hasPlaylists READ hasPlaylists NOTIFY stateChanged)
    Q_PROPERTY(QStringList playlistNames READ playlistNames NOTIFY stateChanged)
    Q_PROPERTY(int selectedPlaylistIndex READ selectedPlaylistIndex NOTIFY stateChanged)
    Q_PROPERTY(QString deviceMac READ deviceMac NOTIFY stateChanged)
    Q_PROPERTY(QStringListModel *categories READ categories CONSTANT)
    Q_PROPERTY(LibraryItemModel *items READ itemModel CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool onTop READ onTop WRITE setOnTop NOTIFY onTopChanged)
    Q_PROPERTY(ParentalPinDialog *pinDialog READ pinDialog CONSTANT)
    Q_PROPERTY(PaymentRequestDialog *paymentDialog READ paymentDialog NOTIFY controllerChanged)
    Q_PROPERTY(ScreenStack *screens READ screens WRITE setScreens NOTIFY screensChanged)

public:
    static constexpr std::chrono::milliseconds resumeInterval { 500 };
    static constexpr std::chrono::milliseconds messageDuration { 4000 };
    // The views this screen shows over itself (files of the module).
    static constexpr auto episodeListView = "library/EpisodeListScreenView.qml";
    static constexpr auto guideView = "guide/GuideScreenView.qml";
    // Opened by "Definições" once the module holds it; until then the button does nothing.
    static constexpr auto settingsView = "settings/SettingsScreenView.qml";
    static inline const QString loadFailureText
        = QStringLiteral("Não foi possível carregar a lista. Confirma os dados no painel e tenta novamente.");

    explicit HomeScreen(QObject *parent = nullptr);
    ~HomeScreen() override;

    // Without a view: give the controller, then start.
    void setController(AppController *controller);
    void setController(QObject *controller);
    QObject *controller() const;
    // Subscribes to the controller and runs the first playlist check (once).
    void start();
    // The clock of the expiring-list check and the PIN dialog (tests pass their own).
    void setClock(std::function<QDateTime()> clock);

    void classBegin() override { }
    void componentComplete() override { start(); }

    // --- State ---
    QString section() const { return m_section; }
    // The position of `section` in the section bar.
    int sectionIndex() const;
    QString selectedCategory() const { return m_selectedCategory; }
    int selectedCategoryIndex() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText.value_or(QString()); }
    std::optional<QString> errorTextValue() const { return m_errorText; }
    // "loading", "error", "grid" or "empty", in that order of precedence.
    QString contentState() const;
    QString emptyTitle() const;
    QString emptyText() const;
    bool hasPlaylists() const;
    QStringList playlistNames() const;
    int selectedPlaylistIndex() const;
    std::optional<QString> selectedPlaylistId() const { return m_selectedPlaylistId; }
    QString deviceMac() const;
    int loadGeneration() const { return m_loadGeneration; }
    const QList<CatalogItem> &items() const { return m_index->items(); }
    QStringList categoryList() const { return m_categories.stringList(); }
    QStringListModel *categories() { return &m_categories; }
    LibraryItemModel *itemModel() { return &m_itemModel; }
    // The items the grid shows, in their order.
    QList<CatalogItem> visibleItems() const;
    QString message() const { return m_message; }
    bool onTop() const { return m_onTop; }
    void setOnTop(bool onTop);
    bool resumePending() const { return m_resumeTimer.isActive(); }
    ParentalPinDialog *pinDialog() { return &m_pinDialog; }
    PaymentRequestDialog *paymentDialog() const { return m_paymentDialog; }
    CatalogService *catalogService() const { return m_service; }
    const QSet<QString> &checkedPlaylistIds() const { return m_checkedPlaylistIds; }

    // --- Operations ---
    Q_INVOKABLE void selectSection(const QString &key);
    Q_INVOKABLE void selectPlaylist(int index);
    // A category entry was chosen: an adult one asks for the PIN first.
    Q_INVOKABLE void chooseCategory(const QString &name);
    QCoro::Task<void> selectCategory(QString name);
    Q_INVOKABLE void openRow(int row);
    // The grid row of the live channel with this number (its own, or its place in the grid); -1
    // when none has it or the grid shows no live channels.
    Q_INVOKABLE int rowOfChannelNumber(int number) const;
    Q_INVOKABLE void toggleFavoriteRow(int row);
    // "Atualizar lista": the configuration refresh, then a load.
    Q_INVOKABLE void refresh();
    QCoro::Task<void> refreshAndLoad();
    // "Tentar novamente".
    Q_INVOKABLE void retry() { load(); }
    Q_INVOKABLE void openGuide();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void showMessage(const QString &text);

    QCoro::Task<void> load();
    // Opens a tile's item: protection, then the player, the episode list or the external player.
    QCoro::Task<void> openItem(CatalogItem item);
    // Shows the player over this screen with the item and the list it steps through; ends when
    // the viewer has left it.
    QCoro::Task<void> openPlayer(CatalogItem item, QList<CatalogItem> itemList);
    // Where the screen shows the views it opens (the shell's stack); without one nothing opens.
    ScreenStack *screens() const { return m_screens; }
    void setScreens(ScreenStack *screens);
    // The end-date check of one playlist (at most once per playlist for the life of the screen).
    QCoro::Task<void> checkExpiry(PlaylistEntry entry);

Q_SIGNALS:
    void controllerChanged();
    void stateChanged();
    void messageChanged();
    void onTopChanged();
    void screensChanged();
    // The view opens these screens.
    void guideRequested(const QJsonObject &playlist);
    void settingsRequested();
    // A newer load or the loading flag changed (tests wait for it).
    void loadFinished(int generation);

private:
    friend class HomeScreenOpener;
    bool alive() const { return !m_disposed; }
    void playlistCheck();
    void redraw();
    void setIndex(QList<CatalogItem> items);
    void maybeResume(int generation);
    void resumeTick(int generation, const CatalogItem &item);
    void applicationStateChanged(Qt::ApplicationState state);

    QPointer<AppController> m_controller;
    QMetaObject::Connection m_listener;
    CatalogService *m_service = nullptr;
    std::function<QDateTime()> m_clock;
    bool m_started = false;
    bool m_disposed = false;

    QString m_section = QStringLiteral("live");
    QString m_selectedCategory = QStringLiteral("Todos");
    QString m_searchText;
    QString m_filter = QStringLiteral("all");
    QString m_playlistsSignature;
    std::optional<QString> m_selectedPlaylistId;
    std::unique_ptr<LibraryIndex> m_index;
    std::optional<QString> m_errorText;
    bool m_loading = false;
    int m_loadGeneration = 0;
    QSet<QString> m_checkedPlaylistIds;
    QTimer m_resumeTimer;

    QStringListModel m_categories;
    LibraryItemModel m_itemModel;
    ParentalPinDialog m_pinDialog;
    PaymentRequestDialog *m_paymentDialog = nullptr;
    QString m_message;
    QTimer m_messageTimer;
    bool m_onTop = true;
    QPointer<ScreenStack> m_screens;
    HomeScreenOpener m_opener { *this };
};

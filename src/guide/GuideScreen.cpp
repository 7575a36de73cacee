#include "guide/GuideScreen.h"

#include "catalog/CatalogService.h"
#include "catalog/OffLoop.h"
#include "guide/ClockText.h"

#include <QPointer>

namespace {

struct LoadedGuide
{
    GuideProgrammeList programmes;
    GuideSearchIndex index;
};

} // namespace

namespace {

std::shared_ptr<CatalogService> newService()
{
    // Deleted on the event loop: the last load to end may release it from inside a reply's signal.
    return std::shared_ptr<CatalogService>(new CatalogService, [](CatalogService *service) { service->deleteLater(); });
}

} // namespace

GuideScreen::GuideScreen(QObject *parent)
    : QObject(parent)
    , m_service(newService())
{
}

GuideScreen::~GuideScreen()
{
    m_service->close();
}

void GuideScreen::setPlaylist(const PlaylistEntry &playlist)
{
    if (m_started || playlist == m_playlist)
        return;
    m_playlist = playlist;
    Q_EMIT playlistChanged();
}

void GuideScreen::componentComplete()
{
    reload();
}

void GuideScreen::reload()
{
    m_started = true;
    load();
}

QCoro::Task<void> GuideScreen::load()
{
    m_started = true;
    const QPointer<GuideScreen> self(this);
    // A newer load abandons the one before it: its download is aborted and its result dropped.
    m_service->close();
    m_service = newService();
    const std::shared_ptr<CatalogService> service = m_service;
    const auto current = [&] { return self && service == m_service; };
    setErrorText({});
    setLoading(true);

    try {
        GuideProgrammeList programmes = co_await service->loadGuide(m_playlist);
        if (!current())
            co_return;
        // The search text of 40,000 programmes is built beside the event loop.
        auto indexing = runOffLoop([programmes = std::move(programmes)] {
            return LoadedGuide { programmes, GuideSearchIndex(programmes) };
        });
        LoadedGuide loaded = co_await std::move(indexing);
        if (!current())
            co_return;
        m_programmeList = std::move(loaded.programmes);
        m_index = std::move(loaded.index);
        setErrorText({});
        showMatches();
    } catch (const std::exception &) {
        // Every failure (no guide address, an unavailable guide, a time-out, a malformed document)
        // reads the same to the viewer.
        if (!current())
            co_return;
        setErrorText(QString::fromUtf8(unavailableText));
    }
    if (current())
        setLoading(false);
}

void GuideScreen::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    showMatches();
}

GuideScreen::Content GuideScreen::content() const
{
    return m_content;
}

void GuideScreen::showMatches()
{
    m_model.show(m_programmeList, m_index.match(m_query));
    updateContent();
}

void GuideScreen::updateContent()
{
    const Content before = m_content;
    m_content = m_loading            ? Content::Loading
        : !m_errorText.isEmpty()     ? Content::Error
        : m_model.count() == 0       ? Content::Empty
                                     : Content::List;
    if (m_content != before)
        Q_EMIT contentChanged();
}

void GuideScreen::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
    updateContent();
}

void GuideScreen::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
    updateContent();
}

void GuideScreen::openProgramme(int row)
{
    const GuideProgramme programme = m_model.programmeAt(row);
    if (programme.isNull())
        return;
    m_programmeTitle = programme.title();
    m_programmeText = programmeDetails(programme);
    m_programmeOpen = true;
    Q_EMIT programmeChanged();
    m_model.redraw();
}

void GuideScreen::closeProgramme()
{
    if (!m_programmeOpen)
        return;
    m_programmeOpen = false;
    Q_EMIT programmeChanged();
    m_model.redraw();
}

QString GuideScreen::programmeDetails(const GuideProgramme &programme)
{
    QString text = programme.channelName() + QLatin1Char('\n') + clockText(programme.start()) + QStringLiteral(" – ")
        + clockText(programme.stop());
    const QString description = programme.description();
    if (!description.isEmpty())
        text += QStringLiteral("\n\n") + description;
    return text;
}

/*
 * Tracks pushed views by id, from the request to the shell until the view is gone. A push emits
 * pushRequested and waits, the shell answers through viewShown, and the view's destruction leads
 * to finish, whose viewGone wakes the push.
 */
#include "app/ScreenStack.h"

#include "app/NextEmission.h"

#include <QFile>

ScreenStack::~ScreenStack()
{
    // Waiting pushes stay suspended: nothing is left for them to come back to.
    for (const QPointer<QObject> &view : std::as_const(m_shown)) {
        if (view)
            view->disconnect(this);
    }
}

QUrl ScreenStack::viewUrl(const QString &view)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Orvo/") + view);
}

bool ScreenStack::hasView(const QString &view)
{
    return QFile::exists(QStringLiteral(":/qt/qml/Orvo/") + view);
}

QCoro::Task<void> ScreenStack::push(QString view, QVariantMap properties)
{
    const int id = ++m_nextId;
    if (!hasView(view))
        co_return;
    QPointer<ScreenStack> self(this);
    // Registered before the signal, because viewShown may be called during the emission and
    // ignores ids that are not pending.
    m_pending.insert(id, true);
    Q_EMIT pushRequested(id, viewUrl(view), properties);
    // The shell answered at once (viewShown), or it is not there at all.
    while (self && m_pending.contains(id)) {
        // Any push ending emits this signal, so the id decides whether to wait on.
        const auto [gone] = co_await nextEmission(this, &ScreenStack::viewGone);
        if (gone == id)
            break;
    }
}

void ScreenStack::viewShown(int id, QObject *view)
{
    if (!m_pending.contains(id))
        return;
    if (!view) {
        finish(id);
        return;
    }
    m_shown.insert(id, view);
    connect(view, &QObject::destroyed, this, [this, id] { finish(id); });
    Q_EMIT depthChanged();
}

void ScreenStack::close(int id)
{
    // Only asks the shell; the push ends when the view is destroyed.
    if (m_shown.contains(id))
        Q_EMIT popRequested(id);
}

void ScreenStack::finish(int id)
{
    // Both maps are updated before signalling, so listeners see the new depth.
    const bool wasShown = m_shown.remove(id) > 0;
    m_pending.remove(id);
    if (wasShown)
        Q_EMIT depthChanged();
    Q_EMIT viewGone(id);
}

#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <QCoroTask>

// The screens shown over the home screen, one above the other. A screen's C++ side pushes a view
// of the module and awaits its closing; the shell (AppShell.qml) makes the view, shows it and
// takes it away again when the view emits `closed()`, pops itself, or the viewer presses Escape
// on a view that does not handle it.
class ScreenStack : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    using QObject::QObject;
    ~ScreenStack() override;

    // True when the module holds the view, a path below the module such as
    // "player/PlayerScreenView.qml".
    static bool hasView(const QString &view);
    static QUrl viewUrl(const QString &view);

    // Shows the view with the given initial properties and ends once it has been taken away (or
    // could not be made). Objects given in `properties` must outlive the wait.
    QCoro::Task<void> push(QString view, QVariantMap properties);
    // The id the next push will have (for `close`).
    int nextId() const { return m_nextId + 1; }
    // Takes the view of a push (and any view above it) away.
    void close(int id);
    // Views shown at the moment, not counting the home screen.
    int depth() const { return int(m_shown.size()); }
    // The view of a push while it is shown.
    QObject *view(int id) const { return m_shown.value(id); }

    // --- Called by the shell ---
    // The view of push `id` exists (null: it could not be made).
    Q_INVOKABLE void viewShown(int id, QObject *view);

Q_SIGNALS:
    // The shell makes the view from `source` with `properties` and calls `viewShown`.
    void pushRequested(int id, const QUrl &source, const QVariantMap &properties);
    // The shell takes the view of `id` away (and the ones above it).
    void popRequested(int id);
    void depthChanged();
    // Push `id` has ended.
    void viewGone(int id);

private:
    void finish(int id);

    int m_nextId = 0;
    QHash<int, QPointer<QObject>> m_shown;
    QHash<int, bool> m_pending;
};

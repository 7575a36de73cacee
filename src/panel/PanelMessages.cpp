/*
 * Reports a message as read to the panel, then records it in the local list. A failed request
 * throws before the list is touched.
 */
#include "app/AppController.h"
#include "net/Failure.h"
#include "panel/PanelPaths.h"

#include <QDateTime>
#include <QPointer>

QCoro::Task<void> AppController::markMessageRead(QString messageId)
{
    const QString path = messageReadPath(deviceMac, messageId);
    if (path.isEmpty())
        throw Failure(QStringLiteral("Falha na ligação ao painel."));
    const QPointer<AppController> self(this);
    const JsonBody emptyObject;
    co_await panelRequest(path, emptyObject);
    if (!self)
        co_return;
    const QString readAt = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    // The list is searched only after the wait, by id, since positions may have changed meanwhile.
    for (QJsonObject &message : messages) {
        const QJsonValue id = message.value(QStringLiteral("id"));
        if (id.isString() && id.toString() == messageId)
            message.insert(QStringLiteral("read_at"), readAt);
    }
}

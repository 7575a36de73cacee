#include "app/AppController.h"
#include "net/Failure.h"
#include "panel/PanelPaths.h"

#include <QDateTime>

QCoro::Task<void> AppController::markMessageRead(QString messageId)
{
    const QString path = messageReadPath(deviceMac, messageId);
    if (path.isEmpty())
        throw Failure(QStringLiteral("Falha na ligação ao painel."));
    co_await panelRequest(path, JsonBody());
    const QString readAt = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    for (QJsonObject &message : messages) {
        const QJsonValue id = message.value(QStringLiteral("id"));
        if (id.isString() && id.toString() == messageId)
            message.insert(QStringLiteral("read_at"), readAt);
    }
}

/*
 * Asks the panel for payment details, for one playlist or for none in particular, and accepts only
 * an object as the answer.
 */
#include "app/AppController.h"
#include "net/Failure.h"
#include "panel/PanelPaths.h"

QCoro::Task<QJsonObject> AppController::requestPaymentDetails(QJsonValue playlistId)
{
    JsonBody body;
    if (!playlistId.isUndefined() && !playlistId.isNull())
        body.add(QStringLiteral("playlistId"), playlistId);
    const QString path = devicePath(deviceMac, QStringLiteral("/payment-request"));
    // Even an empty body is passed on, because its presence makes the request a POST.
    const QJsonValue answer = co_await panelRequest(path, body);
    if (!answer.isObject())
        throw Failure(QStringLiteral("Resposta inválida do painel."));
    co_return answer.toObject();
}

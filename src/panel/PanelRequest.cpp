#include "app/AppController.h"
#include "catalog/PlaylistEntry.h"
#include "net/HttpTransport.h"
#include "panel/PanelAnswer.h"

namespace {

constexpr std::chrono::milliseconds panelDeadline { 12000 };
// Panel answers are small JSON documents; this bound only keeps a broken panel from filling memory.
constexpr qint64 panelBodyLimit = 8 * 1024 * 1024;

} // namespace

HttpTransport &AppController::panelTransport()
{
    if (!httpClient)
        httpClient = new HttpTransport(this);
    return *httpClient;
}

QCoro::Task<QJsonValue> AppController::panelRequest(QString path, std::optional<JsonBody> data)
{
    HttpRequest request;
    request.url = QUrl(panelUrl + path);
    request.method = data ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
    request.headers = { { "Content-Type", "application/json" },
                        { "Authorization", QByteArray("Bearer ") + deviceSecret.toUtf8() } };
    if (data)
        request.body = data->toJson();
    request.deadline = panelDeadline;
    request.maxBodyBytes = panelBodyLimit;
    // The bearer secret must never follow a redirect to another origin or to plain http.
    request.redirectPolicy = RedirectPolicy::SameOriginOnly;

    const HttpResponse response = co_await panelTransport().send(std::move(request));

    const std::optional<QJsonValue> decoded = decodePanelAnswer(response.body);
    if (!decoded)
        throw Failure(QStringLiteral("Resposta inválida do painel."));
    const QJsonValue value = *decoded;

    if (response.status == 200)
        co_return value;
    const QJsonValue message = value.toObject().value(QStringLiteral("error"));
    if (message.isUndefined() || message.isNull())
        throw Failure(QStringLiteral("Falha na ligação ao painel."));
    throw Failure(jsonText(message));
}

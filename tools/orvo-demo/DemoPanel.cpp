/*
 * Answers the requests that devices send under /api/device: registration, configuration, activity
 * reports, read notices and payment requests. A caller asks handles() first, since handle() relies
 * on the path length it checks. Apart from registration, a request must first be matched to a
 * Device by its address and bearer secret, and the matching method then reads or changes that
 * registry object. What a device receives is put together from the shared configuration and its
 * own state, so a read mark or a payment reply shows up in the next configuration answer. Changes
 * to read marks and payment requests are followed by a save of the registry.
 */
#include "DemoPanel.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace demo {
namespace {

// Whole texts only: "$" alone would also accept a final line break.
const QRegularExpression macForm(
    QRegularExpression::anchoredPattern(QStringLiteral("(?:[A-F0-9]{2}:){5}[A-F0-9]{2}")));
// Lower-case hexadecimal only, while the address form above accepts upper case only.
const QRegularExpression recoveryForm(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{64}")));

// Gives the secret from the authorization header, or an empty text when the header is missing or
// uses another scheme.
QString bearerSecret(const Request &request)
{
    const QByteArray value = request.header("authorization");
    // "bearer " is 7 characters long and its case does not matter. A value of that length or
    // shorter has no room for a secret.
    if (value.size() <= 7 || value.left(7).toLower() != "bearer ")
        return {};
    return QString::fromUtf8(value.mid(7).trimmed());
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

// One answer for both causes, because authenticate() gives just a null pointer and does not tell
// them apart.
Response unauthorized(const QString &mac)
{
    Response response = Response::error(401, QStringLiteral("Dispositivo não autorizado."));
    response.note = QStringLiteral("refused %1: unknown device or wrong secret").arg(mac);
    return response;
}

QString shortId(const QString &id)
{
    return id.size() > 8 ? id.left(8) + QStringLiteral("…") : id;
}

// Makes readable text from a JSON value of any type, since the fields of a report come from the
// device and may not have the expected type. Numbers are written with at most six significant
// digits.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    // A JSON document holds an array or an object at its top, so the value is wrapped in an array
    // and the brackets are cut off again: true becomes "[true]" and then "true".
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

DemoPanel::DemoPanel(const DemoConfig &config, DeviceRegistry &registry)
    : m_config(config)
    , m_registry(registry)
{
}

// The third part is either "register" or the device's address, so a path without it is not taken
// here.
bool DemoPanel::handles(const Request &request)
{
    return request.segments.size() >= 3 && request.segments[0] == QLatin1String("api")
        && request.segments[1] == QLatin1String("device");
}

// Checks go from general to specific: method and body, then registration, then the device's
// credentials, then the action. A POST with a malformed body is therefore answered with 400 even
// for an unknown device.
Response DemoPanel::handle(const Request &request)
{
    const QStringList &path = request.segments;
    QJsonObject body;
    if (request.method == "POST") {
        const QJsonDocument document = QJsonDocument::fromJson(request.body);
        if (!document.isObject())
            return Response::error(400, QStringLiteral("O corpo do pedido tem de ser um objeto JSON."));
        body = document.object();
    } else if (request.method != "GET") {
        return Response::error(405, QStringLiteral("Método não suportado."));
    }
    // Registration has to come before authentication, because a new device is not in the registry
    // yet.
    if (path.size() == 3 && path[2] == QLatin1String("register") && request.method == "POST")
        return registerDevice(request);

    const QString mac = path[2];
    // The pointer leads to the registry's own entry, so what the methods below change through it
    // is kept there.
    Device *device = m_registry.authenticate(mac, bearerSecret(request));
    if (!device)
        return unauthorized(mac);
    if (path.size() == 4 && path[3] == QLatin1String("config") && request.method == "GET")
        return configuration(*device);
    if (path.size() == 4 && path[3] == QLatin1String("activity") && request.method == "POST")
        return activity(*device, body);
    // The path is api/device/<mac>/messages/<id>/read, which makes six parts with the message id
    // at index 4.
    if (path.size() == 6 && path[3] == QLatin1String("messages") && path[5] == QLatin1String("read")
        && request.method == "POST")
        return messageRead(*device, path[4]);
    if (path.size() == 4 && path[3] == QLatin1String("payment-request") && request.method == "POST")
        return paymentRequest(*device, body);
    // Reached only with valid credentials. Without them an unknown action is answered with 401.
    return Response::error(404, QStringLiteral("Pedido desconhecido."));
}

// Checks the form of the fields before asking the registry, which then decides whether the device
// is new, known, recovered or refused.
Response DemoPanel::registerDevice(const Request &request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString mac = body.value(QStringLiteral("mac")).toString();
    const QString secret = body.value(QStringLiteral("secret")).toString();
    const QJsonValue recovery = body.value(QStringLiteral("recoveryKey"));
    // A missing address, or one that is not text, reads as an empty string and fails here too.
    if (!macForm.match(mac).hasMatch())
        return Response::error(400, QStringLiteral("\"mac\" tem de ter a forma AA:BB:CC:DD:EE:FF."));
    if (secret.size() < 16)
        return Response::error(400, QStringLiteral("\"secret\" em falta ou demasiado curto."));
    // The recovery key may be left out, but null does not count as left out: it reads as an empty
    // text and is refused.
    if (!recovery.isUndefined() && !recoveryForm.match(recovery.toString()).hasMatch())
        return Response::error(400, QStringLiteral("\"recoveryKey\" inválida."));
    // The secret arrives twice, in the header and in the body, and both must agree before anything
    // is registered. A missing header gives an empty text, which cannot equal a secret of 16
    // characters or more.
    if (bearerSecret(request) != secret) {
        Response refused = Response::error(401, QStringLiteral("O segredo do cabeçalho não coincide com o do registo."));
        refused.note = QStringLiteral("register %1 refused: header and body secrets differ").arg(mac);
        return refused;
    }
    const QString platform = body.value(QStringLiteral("platform")).toString();
    const QString version = body.value(QStringLiteral("version")).toString();
    const auto registration = m_registry.registerDevice(mac, secret, recovery.toString(), platform, version);
    if (registration.outcome == DeviceRegistry::Outcome::WrongSecret) {
        Response refused = Response::error(403, QStringLiteral("Este MAC já está registado com outro segredo."));
        refused.note = QStringLiteral("register %1 refused: registered before with another secret").arg(mac);
        return refused;
    }
    // Indexed by the number of the outcome, so the texts must stay in the order of
    // DeviceRegistry::Outcome.
    static const char *const outcomes[] = { "new device", "known device", "recovered", "" };
    // The address returned is the registry's, which can differ from the one sent when an earlier
    // identity is given back. The note mentions it in that case.
    Response response = Response::json(200, QJsonObject { { QStringLiteral("mac"), registration.mac } });
    // One arg() call with all the texts fills the places in a single pass, so a "%1" inside the
    // platform or version sent by the device is not taken for a place.
    response.note = QStringLiteral("register %1 · %2 · %3 %4%5")
                        .arg(mac, QLatin1String(outcomes[int(registration.outcome)]), platform, version,
                            registration.mac == mac ? QString() : QStringLiteral(" · identifier given back: ") + registration.mac);
    return response;
}

// Lists the messages assigned by the configuration first and the device's own after them, each
// with its read time. The results are copies, so the configuration and the device stay unchanged.
// Assigned ids without a message are skipped.
QJsonArray DemoPanel::messagesOf(const Device &device) const
{
    QJsonArray messages;
    QJsonArray candidates;
    for (const QString &id : m_config.assignment(device.mac).messages) {
        const QJsonObject message = m_config.message(id);
        if (!message.isEmpty())
            candidates.append(message);
    }
    for (const QJsonValue &own : device.ownMessages)
        candidates.append(own);
    for (const QJsonValue &candidate : std::as_const(candidates)) {
        QJsonObject message = candidate.toObject();
        // The device's record decides, so a "read_at" already in the message is overwritten. For
        // an unread message the looked-up value is undefined, and inserting that removes the key.
        message.insert(QStringLiteral("read_at"), device.readAt.value(message.value(QStringLiteral("id")).toString()));
        // Puts the key back as null, so every message carries "read_at". configuration() counts
        // exactly these nulls as unread.
        if (message.value(QStringLiteral("read_at")).isUndefined())
            message.insert(QStringLiteral("read_at"), QJsonValue::Null);
        messages.append(message);
    }
    return messages;
}

// Looks everything up again on each request, so a payment reply or a read mark made since the last
// one is included. The device itself is not changed.
Response DemoPanel::configuration(Device &device)
{
    const QJsonArray playlists = m_config.playlistsFor(m_config.assignment(device.mac));
    const QJsonArray messages = messagesOf(device);
    int unread = 0;
    for (const QJsonValue &message : messages)
        unread += message.toObject().value(QStringLiteral("read_at")).isNull() ? 1 : 0;
    Response response = Response::json(200,
        QJsonObject {
            { QStringLiteral("mac"), device.mac },
            { QStringLiteral("playlists"), playlists },
            { QStringLiteral("messages"), messages },
            { QStringLiteral("update"), m_config.update() },
            { QStringLiteral("vpn"), m_config.vpn() },
            { QStringLiteral("promotion"), m_config.promotion() },
        });
    response.note = QStringLiteral("config %1 · %2 playlist(s) · %3 message(s), %4 unread")
                        .arg(device.mac)
                        .arg(playlists.size())
                        .arg(messages.size())
                        .arg(unread);
    return response;
}

// Keeps the latest report and sums it up in the response's note. The new report replaces the
// earlier one as a whole, so fields it lacks are not carried over. The registry is not saved here,
// unlike after a read notice or a payment request.
Response DemoPanel::activity(Device &device, const QJsonObject &body)
{
    device.lastActivity = body;
    // Inserted after the copy, so the server's time wins over a field of the same name in the
    // report.
    device.lastActivity.insert(QStringLiteral("receivedAt"), nowText());
    QString note = QStringLiteral("activity %1 · %2").arg(device.mac, textOf(body.value(QStringLiteral("state"))));
    const QString title = body.value(QStringLiteral("title")).toString();
    // Title, playback and diagnostic are optional and add to the note only when present. State and
    // session are always written, a missing state as "null".
    if (!title.isEmpty())
        note += QStringLiteral(" · %1 “%2”").arg(body.value(QStringLiteral("kind")).toString(), title);
    const QString playback = body.value(QStringLiteral("playback")).toString();
    if (!playback.isEmpty())
        note += QStringLiteral(" · playback ") + shortId(playback);
    note += QStringLiteral(" · session ") + shortId(body.value(QStringLiteral("session")).toString());
    // A diagnostic that is not an object is left out of the note but stays in the stored report.
    const QJsonValue diagnostic = body.value(QStringLiteral("diagnostic"));
    if (diagnostic.isObject()) {
        const QJsonObject d = diagnostic.toObject();
        note += QStringLiteral(" · diagnostic %1 (%2) host %3 attempt %4 playlist %5")
                    .arg(textOf(d.value(QStringLiteral("code"))), textOf(d.value(QStringLiteral("stage"))),
                        textOf(d.value(QStringLiteral("host"))), textOf(d.value(QStringLiteral("attempt"))),
                        textOf(d.value(QStringLiteral("playlist"))));
    }
    Response response = Response::json(200, QJsonObject { { QStringLiteral("ok"), true } });
    response.note = note;
    return response;
}

// Accepts only an id that messagesOf() lists for this device, so a message assigned to another
// device alone is answered with 404 and leaves no mark.
Response DemoPanel::messageRead(Device &device, const QString &messageId)
{
    bool known = false;
    for (const QJsonValue &message : messagesOf(device))
        known = known || message.toObject().value(QStringLiteral("id")).toString() == messageId;
    if (!known) {
        Response response = Response::error(404, QStringLiteral("Mensagem desconhecida."));
        response.note = QStringLiteral("read notice %1 · unknown message %2").arg(device.mac, messageId);
        return response;
    }
    const QString readAt = nowText();
    // A repeated notice replaces the earlier time with the new one.
    device.readAt.insert(messageId, readAt);
    m_registry.save();
    Response response = Response::json(200, QJsonObject { { QStringLiteral("ok"), true }, { QStringLiteral("read_at"), readAt } });
    response.note = QStringLiteral("read notice %1 · message “%2”").arg(device.mac, messageId);
    return response;
}

Response DemoPanel::paymentRequest(Device &device, const QJsonObject &body)
{
    const QString playlistId = body.value(QStringLiteral("playlistId")).toString();
    // Counts every request, including those already answered, and the count also serves to number
    // the reply below.
    ++device.paymentRequests;
    // The first request is answered with a message at the next refresh; later requests learn
    // that the answer is there already.
    QJsonValue answered = QJsonValue::Null;
    // The "payment-" prefix is what marks a reply among the device's own messages. It must match
    // the id made below, or each further request would add another reply.
    for (const QJsonValue &own : std::as_const(device.ownMessages)) {
        if (own.toObject().value(QStringLiteral("id")).toString().startsWith(QLatin1String("payment-")))
            answered = own.toObject().value(QStringLiteral("sentAt"));
    }
    // On the first request the count becomes 1, the reply "payment-1" is added, and "answered"
    // stays null in the response. The second makes the count 2, finds that reply, returns its
    // "sentAt" and adds nothing.
    if (answered.isNull()) {
        // When "paymentReply" is missing from the configuration this is an empty object, so the
        // message gets the default title and an empty body.
        const QJsonObject reply = m_config.paymentReply();
        device.ownMessages.append(QJsonObject {
            { QStringLiteral("id"), QString(QStringLiteral("payment-") + QString::number(device.paymentRequests)) },
            { QStringLiteral("title"), reply.value(QStringLiteral("title")).toString(QStringLiteral("Dados de pagamento")) },
            { QStringLiteral("body"), reply.value(QStringLiteral("body")).toString() },
            { QStringLiteral("sentAt"), nowText() },
        });
    }
    // Saved on repeated requests as well, because the count has changed even when no message was
    // added.
    m_registry.save();
    Response response = Response::json(200, QJsonObject { { QStringLiteral("ok"), true }, { QStringLiteral("answered"), answered } });
    response.note = QStringLiteral("payment request %1 · playlist %2 · %3")
                        .arg(device.mac, playlistId.isEmpty() ? QStringLiteral("(none)") : playlistId,
                            answered.isNull() ? QStringLiteral("answer sent as a message") : QStringLiteral("answered before"));
    return response;
}

// Gives a view of all registered devices, with the last activity as it was reported plus its time
// of receipt. The devices' own messages are not included.
Response DemoPanel::status() const
{
    QJsonArray devices;
    for (const Device *device : m_registry.devices()) {
        devices.append(QJsonObject {
            { QStringLiteral("mac"), device->mac },
            { QStringLiteral("platform"), device->platform },
            { QStringLiteral("version"), device->version },
            { QStringLiteral("registeredAt"), device->registeredAt.toString(Qt::ISODate) },
            { QStringLiteral("readAt"), device->readAt },
            { QStringLiteral("paymentRequests"), device->paymentRequests },
            { QStringLiteral("lastActivity"), device->lastActivity },
        });
    }
    return Response::json(200, QJsonObject { { QStringLiteral("devices"), devices } });
}

} // namespace demo

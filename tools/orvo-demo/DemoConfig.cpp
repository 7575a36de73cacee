/*
 * Turns the demo's JSON text into account data, playlists, messages and assignments per device,
 * and answers what a given device should receive. load() checks and stores the sections, then
 * resolve() replaces the placeholders in the stored JSON, and only after that are the texts ready
 * to be sent. The lookups join the parts by id: assignment() gives a device's id lists, and
 * playlistsFor() and message() turn such ids into the stored objects.
 */
#include "DemoConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace demo {
namespace {

// Walks the value recursively and returns a copy with the words replaced in its strings, at
// whatever depth. Object keys stay as they are, and numbers, booleans and null pass through
// unchanged.
QJsonValue substitute(const QJsonValue &value, const QHash<QString, QString> &words)
{
    if (value.isString()) {
        QString text = value.toString();
        // Each word is replaced wherever it occurs, so one string may hold several, as in
        // "{base}/x/{username}/{password}".
        for (auto it = words.cbegin(); it != words.cend(); ++it)
            text.replace(it.key(), it.value());
        return text;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(substitute(element, words));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = substitute(it.value(), words);
        return object;
    }
    return value;
}

// A missing or null list counts as an empty one and succeeds. After false the output may already
// hold the elements before the bad one, so the caller has to drop it.
bool stringList(const QJsonValue &value, QStringList *out)
{
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray())
        return false;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return false;
        out->append(element.toString());
    }
    return true;
}

} // namespace

QByteArray DemoConfig::builtInText()
{
    // The ":/" prefix reads from the Qt resources built into the program, so the default needs no
    // file on disk.
    QFile file(QStringLiteral(":/orvo-demo/default-config.json"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Members are set section by section, so after false the object may hold a part of the new text.
// The error is written only on failure.
bool DemoConfig::load(const QByteArray &text, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("the configuration must be a JSON object");
        return false;
    }
    const QJsonObject root = document.object();

    // A missing "account", or a value of the wrong type, falls back to the defaults given here. An
    // empty text is still a text, so it gets past the default and is refused below.
    const QJsonObject account = root.value(QStringLiteral("account")).toObject();
    m_username = account.value(QStringLiteral("username")).toString(QStringLiteral("demo"));
    m_password = account.value(QStringLiteral("password")).toString(QStringLiteral("orvo-demo"));
    m_daysLeft = account.value(QStringLiteral("daysLeft")).toInt(4);
    if (m_username.isEmpty() || m_password.isEmpty()) {
        *error = QStringLiteral("\"account\" needs a non-empty username and password");
        return false;
    }

    // Playlists are required, so a missing list is an error here, while missing or null messages
    // are accepted below.
    const QJsonValue playlists = root.value(QStringLiteral("playlists"));
    if (!playlists.isArray()) {
        *error = QStringLiteral("\"playlists\" must be a list of objects");
        return false;
    }
    for (const QJsonValue &playlist : playlists.toArray()) {
        if (!playlist.isObject() || !playlist.toObject().value(QStringLiteral("id")).isString()) {
            *error = QStringLiteral("every playlist must be an object with a text \"id\"");
            return false;
        }
    }
    m_playlists = playlists.toArray();

    const QJsonValue messages = root.value(QStringLiteral("messages"));
    if (!messages.isUndefined() && !messages.isNull() && !messages.isArray()) {
        *error = QStringLiteral("\"messages\" must be a list of objects");
        return false;
    }
    // For missing or null messages toArray() gives an empty array, so the loop does nothing and
    // the stored list becomes empty.
    for (const QJsonValue &message : messages.toArray()) {
        if (!message.isObject() || !message.toObject().value(QStringLiteral("id")).isString()) {
            *error = QStringLiteral("every message must be an object with a text \"id\"");
            return false;
        }
    }
    m_messages = messages.toArray();

    const QJsonObject devices = root.value(QStringLiteral("devices")).toObject();
    // Without this, devices from an earlier load would stay beside the new ones.
    m_devices.clear();
    for (auto it = devices.constBegin(); it != devices.constEnd(); ++it) {
        Assignment assignment;
        const QJsonObject device = it.value().toObject();
        // The test for an object is needed on its own: toObject() turns a wrong value into an
        // empty object, whose missing lists would pass as valid.
        if (!it.value().isObject() || !stringList(device.value(QStringLiteral("playlists")), &assignment.playlists)
            || !stringList(device.value(QStringLiteral("messages")), &assignment.messages)) {
            *error = QStringLiteral("device \"%1\" must be an object with lists of ids").arg(it.key());
            return false;
        }
        // Keys are stored in upper case because assignment() looks them up that way. The key "*"
        // is not changed by this.
        m_devices.insert(it.key().toUpper(), assignment);
    }

    // The three optional objects share one check. Missing and null both end as JSON null, which
    // keeps the key in the device's configuration, whereas an undefined value would drop it.
    for (const auto &[name, target] : { std::pair { "promotion", &m_promotion }, std::pair { "update", &m_update },
             std::pair { "vpn", &m_vpn } }) {
        const QJsonValue value = root.value(QLatin1String(name));
        if (!value.isUndefined() && !value.isNull() && !value.isObject()) {
            *error = QStringLiteral("\"%1\" must be an object or null").arg(QLatin1String(name));
            return false;
        }
        *target = value.isObject() ? value : QJsonValue(QJsonValue::Null);
    }
    m_paymentReply = root.value(QStringLiteral("paymentReply")).toObject();
    return true;
}

// Has to run after load(), because the account words come from the loaded values. The texts are
// replaced in place, so a second call with another base finds no placeholders left until the
// configuration is loaded again.
void DemoConfig::resolve(const QString &base, const QString &deadHost)
{
    const QHash<QString, QString> words = {
        { QStringLiteral("{base}"), base },
        { QStringLiteral("{deadHost}"), deadHost },
        { QStringLiteral("{username}"), m_username },
        { QStringLiteral("{password}"), m_password },
    };
    m_playlists = substitute(m_playlists, words).toArray();
    m_messages = substitute(m_messages, words).toArray();
    m_promotion = substitute(m_promotion, words);
    m_update = substitute(m_update, words);
    m_vpn = substitute(m_vpn, words);
    m_paymentReply = substitute(m_paymentReply, words).toObject();
}

Assignment DemoConfig::assignment(const QString &mac) const
{
    // A device's own entry replaces the "*" entry as a whole, and the two are not merged. An own
    // entry with empty lists therefore gives the device nothing.
    return m_devices.value(mac.toUpper(), m_devices.value(QStringLiteral("*")));
}

// The result follows the order of the assigned ids, not that of the configuration. Ids without a
// playlist are skipped silently, and an id assigned twice yields its playlist twice.
QJsonArray DemoConfig::playlistsFor(const Assignment &assignment) const
{
    QJsonArray chosen;
    for (const QString &id : assignment.playlists) {
        for (const QJsonValue &playlist : m_playlists) {
            if (playlist.toObject().value(QStringLiteral("id")).toString() == id)
                chosen.append(playlist);
        }
    }
    return chosen;
}

QJsonObject DemoConfig::message(const QString &id) const
{
    for (const QJsonValue &message : m_messages) {
        if (message.toObject().value(QStringLiteral("id")).toString() == id)
            return message.toObject();
    }
    return {};
}

} // namespace demo

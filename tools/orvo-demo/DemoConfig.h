#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace demo {

// What one device is given: playlist ids and message ids of the configuration.
struct Assignment
{
    QStringList playlists;
    QStringList messages;
};

// The demo's configuration, from a JSON file or the built-in default (default-config.json).
// Strings may hold {base} (this server), {deadHost} (an address where nothing listens),
// {username} and {password} (the demo account); they are replaced once the port is known.
class DemoConfig
{
public:
    static QByteArray builtInText();
    // Reads and checks the text; false with a message naming what is wrong.
    bool load(const QByteArray &text, QString *error);
    void resolve(const QString &base, const QString &deadHost);

    QString username() const { return m_username; }
    QString password() const { return m_password; }
    int daysLeft() const { return m_daysLeft; }

    Assignment assignment(const QString &mac) const; // the device's own, else "*", else nothing
    QJsonArray playlistsFor(const Assignment &assignment) const;
    QJsonObject message(const QString &id) const; // empty when unknown
    QJsonValue promotion() const { return m_promotion; }
    QJsonValue update() const { return m_update; }
    QJsonValue vpn() const { return m_vpn; }
    QJsonObject paymentReply() const { return m_paymentReply; }

private:
    QString m_username;
    QString m_password;
    int m_daysLeft = 4;
    QJsonArray m_playlists;
    QHash<QString, Assignment> m_devices;
    QJsonArray m_messages;
    QJsonValue m_promotion;
    QJsonValue m_update;
    QJsonValue m_vpn;
    QJsonObject m_paymentReply;
};

} // namespace demo

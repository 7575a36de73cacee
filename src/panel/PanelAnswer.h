#pragma once

#include "catalog/PlaylistEntry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The body of a panel answer as one JSON value: strict UTF-8, then JSON text that holds exactly
// one value of any kind (a top-level scalar such as "true" included). Nothing for anything else.
std::optional<QJsonValue> decodePanelAnswer(const QByteArray &body);

// What one configuration answer gives the controller. The members are read in the order in which
// the controller applies them; the first one that cannot be read stops the reading. The members
// before it are read, and applied; it and those after it are not, so the controller keeps what it
// had for them.
struct DeviceConfiguration
{
    enum class Member { Promotion, Playlists, Messages, Update, Vpn };
    static constexpr int memberCount = 5;

    bool isObject = false; // the answer is a JSON object: only then is anything read
    int readMembers = 0;   // how many members, in the order of `Member`, were read
    std::optional<QJsonObject> promotion; // an object; any other value, or none, gives nothing
    QList<PlaylistEntry> playlists;       // required: a list of objects
    QList<QJsonObject> messages;          // a list of objects; absent or null: none
    std::optional<QJsonObject> update;    // an object; absent or null: nothing
    std::optional<QJsonObject> vpn;       // an object; absent or null: nothing
    QString failure;                      // why the reading stopped; empty when it did not

    bool has(Member member) const { return readMembers > int(member); }
    bool complete() const { return readMembers == memberCount; }
};

// Never throws. The failure texts name the member for the record; the viewer never sees them.
DeviceConfiguration readDeviceConfiguration(const QJsonValue &answer);

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

// The program's method channel to its native host ("pt.orvo/device"). The program calls; the host
// answers or fails. `call` answers the host's value (an invalid QVariant when the host answers
// nothing) and throws Failure when the host lacks the channel or the method, or fails. Callers
// judge the shape of every answer themselves: a host is outside input.
//
// Methods: "stableIdentity" (no arguments; a map with text "recoveryKey" and "mac", or nothing),
// "isTV" (no arguments; a bool), "externalPlayer" ("url", "title", "mime"; a bool, true when a
// player was opened).
class DeviceChannel
{
public:
    static constexpr auto channelName = "pt.orvo/device";

    virtual ~DeviceChannel() = default;

    virtual QCoro::Task<QVariant> call(QString method, QVariantMap arguments = {}) = 0;
};

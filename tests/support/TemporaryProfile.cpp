/*
 * Makes folders under one temporary root and points the process environment at them, for libraries
 * that look up user folders afterwards.
 */
#include "TemporaryProfile.h"

#include <QDir>
#include <QFile>

TemporaryProfile::TemporaryProfile()
{
    const QString root = m_dir.path();
    const QString runtime = root + QStringLiteral("/runtime");
    for (const auto sub : {"/config", "/cache", "/data", "/home"})
        QDir().mkpath(root + QLatin1String(sub));
    QDir().mkpath(runtime);
    // XDG requires the runtime folder to be its owner's alone, mode 0700.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    // D-Bus clients may then try XDG_RUNTIME_DIR for a socket; that folder is empty.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// m_dir removes the folders; the variables keep their values.
TemporaryProfile::~TemporaryProfile() = default;

QString TemporaryProfile::configFolder() const
{
    return m_dir.path() + QStringLiteral("/config");
}

QString TemporaryProfile::settingsFile() const
{
    return configFolder() + QStringLiteral("/Orvo/OrvoPlayer.conf");
}

#pragma once

#include <QTemporaryDir>

// A throw-away user profile for one test process: settings, caches, runtime folder and HOME all
// point into a temporary folder, and no session bus is reachable, so a test never reads or writes
// the real user's preferences or secrets. Create it before anything touches QSettings or QtKeychain.
class TemporaryProfile
{
public:
    TemporaryProfile();
    ~TemporaryProfile();

    QString path() const { return m_dir.path(); }
    QString configFolder() const; // $XDG_CONFIG_HOME
    QString settingsFile() const; // $XDG_CONFIG_HOME/Orvo/OrvoPlayer.conf

private:
    QTemporaryDir m_dir;
};

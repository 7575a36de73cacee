#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The five choice controls of the settings screen: their titles, and per option the value stored
// and the label shown, in the order shown.
struct SettingsOption
{
    QVariant value; // text, or a number for the subtitle size and the buffer
    QString label;
};

enum class SettingsChoice { Mode, Subtitle, SubtitleSize, Audio, Buffer };

QString choiceTitle(SettingsChoice choice);
const QList<SettingsOption> &choiceOptions(SettingsChoice choice);

#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// What a live channel's source says about its archive of past programmes: how a past programme
// is addressed and how many days back the archive reaches. Xtream streams give "tv_archive" 1 and
// "tv_archive_duration" (days); M3U channels give "catchup" (the form), "catchup-source" (an
// address template) and "catchup-days".
struct ArchiveInfo
{
    enum class Form : quint8 {
        None,
        Xtream, // {host}/timeshift/{user}/{password}/{minutes}/{YYYY-MM-DD:HH-MM}/{stream}.ts
        Default, // the source template is the whole address
        Append, // the source template is appended to the channel's address
        Shift, // utc=<start>&lutc=<now> appended to the channel's address
        Flussonic // the channel's address rewritten to its archive form
    };

    Form form = Form::None;
    int days = 0; // how far back the archive reaches, whole days
    QString source; // the address template (M3U), placeholders unreplaced

    // An archive the player can use: a known form and at least one day.
    bool isUsable() const { return form != Form::None && days > 0; }

    // The compact text form kept beside an item ("form days source"); empty when there is none.
    QString toText() const;
    static ArchiveInfo fromText(QStringView text);

    // The form named by an M3U "catchup" value ("default", "append", "shift", "flussonic" or
    // "fs", any letter case); None for anything else.
    static Form formFromName(QStringView name);
    // The days of "catchup-days" or "tv_archive_duration": a number from 0, fractions cut, at most
    // `maxDays`; nothing for anything else.
    static std::optional<int> daysFromText(QStringView text);
    static constexpr int maxDays = 366;

    friend bool operator==(const ArchiveInfo &, const ArchiveInfo &) = default;
};

#pragma once

#include "player/MediaTrack.h"

#include <optional>

// The language tag in lower case with every "_" turned into "-"; "" when there is none.
QString normalizeLanguage(const std::optional<QString> &language);

// The track to choose for a language preference, from tracks in the engine's order: a track id,
// "no" (switch off), or nothing (leave the engine's own choice). Preferences: "off", "auto",
// "pt-PT", "pt-BR", or a language prefix such as "pt", "en", "es", "fr".
std::optional<QString> matchTrack(const MediaTrackList &tracks, const QString &preference);

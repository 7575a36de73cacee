#pragma once

#include "catalog/CatalogItem.h"
#include "library/ItemOpenerHost.h"

#include <QVariantMap>

#include <QCoroTask>

// Texts shown by `openItem`.
inline constexpr auto noExternalPlayerText = "Instala um leitor externo compatível, como VLC ou MX Player.";
inline constexpr auto externalPlayerFailedText = "Não foi possível abrir o leitor externo.";
inline constexpr auto episodesFailedText = "Não foi possível carregar os episódios.";

// Opens a catalogue item from the home screen: asks for the PIN when the item is protected, then
// plays it (in the built-in player with the visible items to step through, or in the host's
// external player), or, for a series without its own address, loads its episodes and shows them
// while the home screen's progress indicator stays behind. Ends when the opened screen has closed
// again, or, for an external hand-off, when the host has answered.
QCoro::Task<void> openItem(ItemOpenerHost &host, CatalogItem item);

// The "externalPlayer" request for an item: its address, its title, "audio/*" for radio and
// "video/*" for everything else.
QVariantMap externalPlayerRequest(const CatalogItem &item);

#pragma once

#include "catalog/CatalogItem.h"

#include <QByteArray>
#include <QList>

// The episode items of a series from its "get_series_info" answer: seasons in the order of the
// members of "episodes", episodes in array order. Episodes share the series item's playlist (the
// same copy) and are protected when the series is. Throws Failure("Não há episódios
// disponíveis.") when the answer has no "episodes" object, and fails when an episode is not an
// object; a season that is not an array is skipped.
// `answer` is the answer's JSON text, which keeps the seasons' order.
QList<CatalogItem> buildEpisodes(const CatalogItem &series, const QByteArray &answer);

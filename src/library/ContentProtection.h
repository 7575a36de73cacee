#pragma once

#include "catalog/AdultCategory.h"
#include "catalog/CatalogItem.h"

#include <QString>

// Protected content: an item flagged adult by its loader (episodes of a protected series) or
// filed under an adult category.
bool isProtected(const CatalogItem &item);

// A parental PIN is exactly four decimal digits.
bool isPinText(const QString &text);

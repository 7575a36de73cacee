/*
 * Tells protected items from open ones and checks the form of a PIN, keeping no state.
 */
#include "library/ContentProtection.h"

bool isProtected(const CatalogItem &item)
{
    return item.adult() || isAdultCategory(item.category());
}

bool isPinText(const QString &text)
{
    if (text.size() != 4)
        return false;
    for (const QChar c : text) {
        // Only ASCII 0 to 9 pass; digits of other scripts fail.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

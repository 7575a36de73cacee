/*
 * Supplies the panel address as a literal fixed at build time.
 */
#include "app/DefaultPanel.h"

QString defaultPanelUrl()
{
    return QStringLiteral(ORVO_DEFAULT_PANEL_URL);
}

/*
 * Closes the tunnel if one is set, counts the call and notifies listeners regardless.
 */
#include "vpn/VpnController.h"

VpnController &VpnController::instance()
{
    static VpnController controller;
    return controller;
}

void VpnController::disconnect()
{
    if (m_tunnel)
        m_tunnel->disconnect();
    m_state = State::Disconnected;
    ++m_disconnectCount;
    Q_EMIT changed();
}

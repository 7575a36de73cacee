#pragma once

#include <QObject>

// The control channel of a platform VPN plug-in. A desktop build has no such plug-in, so nothing
// ever sets one; the controller keeps the seam for a host that provides it.
class VpnTunnel
{
public:
    virtual ~VpnTunnel() = default;
    // Sends "disconnect" on the plug-in's control channel without waiting for an answer, and stops
    // the plug-in's status polling.
    virtual void disconnect() = 0;
};

// The state of the VPN tunnel, one instance for the whole run. The only operation is closing the
// tunnel, done whenever a configuration arrives without a VPN profile.
class VpnController : public QObject
{
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected };
    Q_ENUM(State)

    static VpnController &instance(); // created on first use

    VpnTunnel *tunnel() const { return m_tunnel; }
    void setTunnel(VpnTunnel *tunnel) { m_tunnel = tunnel; }
    State state() const { return m_state; }
    int disconnectCount() const { return m_disconnectCount; } // calls to `disconnect` in this run

    // Asks the tunnel, when there is one, to disconnect; then the state is Disconnected and
    // listeners are notified. Never fails.
    void disconnect();

Q_SIGNALS:
    void changed();

private:
    VpnController() = default;

    VpnTunnel *m_tunnel = nullptr;
    State m_state = State::Disconnected;
    int m_disconnectCount = 0;
};

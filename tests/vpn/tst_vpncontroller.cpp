/*
 * Checks that the process-wide VpnController counts and announces a disconnect, with or without a
 * tunnel to pass it on to.
 */
#include "vpn/VpnController.h"

#include <QSignalSpy>
#include <QTest>

namespace {
class RecordingTunnel : public VpnTunnel
{
public:
    void disconnect() override { ++calls; }
    int calls = 0;
};
} // namespace

class TestVpnController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void disconnectNotifiesAndAsksTheTunnel()
    {
        VpnController &vpn = VpnController::instance();
        QCOMPARE(&vpn, &VpnController::instance());
        QCOMPARE(vpn.state(), VpnController::State::Disconnected);
        QSignalSpy changed(&vpn, &VpnController::changed);

        vpn.disconnect(); // no plug-in on a desktop: only the state and the listeners
        QCOMPARE(changed.count(), 1);
        QCOMPARE(vpn.state(), VpnController::State::Disconnected);
        // Expects 1, so nothing in this process may have disconnected earlier.
        QCOMPARE(vpn.disconnectCount(), 1);

        RecordingTunnel tunnel;
        vpn.setTunnel(&tunnel);
        vpn.disconnect();
        QCOMPARE(tunnel.calls, 1);
        QCOMPARE(changed.count(), 2);
        // The controller outlives this function but the tunnel does not, so the pointer is taken
        // back.
        vpn.setTunnel(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestVpnController)
#include "tst_vpncontroller.moc"

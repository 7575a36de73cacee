#pragma once

#include "DemoConfig.h"
#include "DeviceRegistry.h"
#include "HttpMessage.h"

namespace demo {

// The operator's panel: registration, the device configuration, activity reports, message read
// notices and payment requests under /api/device/, each after the device's bearer secret.
class DemoPanel
{
public:
    DemoPanel(const DemoConfig &config, DeviceRegistry &registry);

    static bool handles(const Request &request);
    Response handle(const Request &request);
    Response status() const; // what the panel knows of its devices, without any secret

private:
    Response registerDevice(const Request &request);
    Response configuration(Device &device);
    Response activity(Device &device, const QJsonObject &body);
    Response messageRead(Device &device, const QString &messageId);
    Response paymentRequest(Device &device, const QJsonObject &body);
    QJsonArray messagesOf(const Device &device) const;

    const DemoConfig &m_config;
    DeviceRegistry &m_registry;
};

} // namespace demo

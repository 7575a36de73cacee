#include "panel/PanelPaths.h"

#include <QUrl>

QString uriComponent(const QString &text)
{
    // The characters a URI component keeps as they are; everything else is percent-encoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!'()*"));
}

QString devicePath(const QString &deviceMac, const QString &suffix)
{
    return QStringLiteral("/api/device/") + uriComponent(deviceMac) + suffix;
}

QString messageReadPath(const QString &deviceMac, const QString &messageId)
{
    // "." and ".." survive percent-encoding and would be read as path steps by the server.
    if (messageId.isEmpty() || messageId == QLatin1String(".") || messageId == QLatin1String(".."))
        return {};
    return devicePath(deviceMac, QStringLiteral("/messages/") + uriComponent(messageId) + QStringLiteral("/read"));
}

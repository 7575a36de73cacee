/*
 * Builds the origin up from scheme, host and port instead of cutting parts off the address, so
 * nothing else can slip through.
 */
#include "net/HostOrigin.h"

#include <QUrl>

QString hostOrigin(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    const QString scheme = parsed.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || parsed.host().isEmpty())
        return {};
    QString host = parsed.host(QUrl::FullyEncoded).toLower();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString origin = scheme + QStringLiteral("://") + host;
    const int port = parsed.port(defaultPort);
    if (port != defaultPort)
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

#include "app/SecureStore.h"

#include "net/Failure.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template <typename Job> std::unique_ptr<Job, LaterDeleter> makeJob()
{
    std::unique_ptr<Job, LaterDeleter> job(new Job(QString::fromLatin1(SecureStore::serviceName)));
    job->setAutoDelete(false);
    // Never let the keychain library write the value in clear somewhere of its own choosing: where
    // there is no keychain, our own owner-only file takes over.
    job->setInsecureFallback(false);
    return job;
}

// The job's error once it has finished; OtherError when it did not finish within `deadline` (a
// secret service waiting for a prompt that no one can see must not keep the program at its
// waiting screen for ever). The job is then left to delete itself whenever it ends.
template <typename Job>
QCoro::Task<QKeychain::Error> finished(
    std::unique_ptr<Job, LaterDeleter> &job, std::chrono::milliseconds deadline)
{
    const auto result = co_await qCoro(job.get(), &QKeychain::Job::finished, deadline);
    if (result)
        co_return job->error();
    job->setAutoDelete(true);
    job.release();
    co_return QKeychain::OtherError;
}

// Whether any keychain service can answer here. On Linux the keychain is a service on the session
// bus: without a bus, or with no secret service on it (running or startable), there is none, and a
// first start keeps its secrets in the file. Elsewhere the keychain library says so itself.
bool keychainServiceExists()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // A bus is only used when the session names one: the bus library would otherwise try to start
    // a private one of its own.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QStringList services { QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("org.kde.kwalletd6"), QStringLiteral("org.kde.kwalletd5"),
        QStringLiteral("org.kde.kwalletd") };
    const QStringList startable = bus.interface()->activatableServiceNames().value();
    for (const QString &service : services) {
        if (startable.contains(service) || bus.interface()->isServiceRegistered(service).value())
            return true;
    }
    return false;
#else
    return true;
#endif
}

} // namespace

SecureStore::SecureStore(Location location, QString fallbackFile)
    : m_location(location)
    , m_fallbackFile(fallbackFile.isEmpty() ? defaultFallbackFile() : std::move(fallbackFile))
{ }

QString SecureStore::defaultFallbackFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Orvo/OrvoPlayer.secrets");
}

QCoro::Task<SecureStore::KeychainRead> SecureStore::readKeychain(QString key)
{
    if (!keychainServiceExists())
        co_return KeychainRead { KeychainState::Absent, std::nullopt };
    auto job = makeJob<QKeychain::ReadPasswordJob>();
    job->setKey(key);
    job->start();
    const QKeychain::Error error = co_await finished(job, m_keychainDeadline);
    switch (error) {
    case QKeychain::NoError:
        co_return KeychainRead { KeychainState::Answered, job->textData() };
    case QKeychain::EntryNotFound:
        co_return KeychainRead { KeychainState::Answered, std::nullopt };
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        co_return KeychainRead { KeychainState::Absent, std::nullopt };
    default:
        co_return KeychainRead { KeychainState::Failed, std::nullopt };
    }
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    if (m_location == Location::Keychain) {
        const KeychainRead answer = co_await readKeychain(key);
        if (answer.state != KeychainState::Answered)
            throw Failure(QStringLiteral("the keychain cannot be read"));
        if (answer.value)
            co_return answer.value;
    }
    const QJsonObject values = fileValues();
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return std::nullopt;
    if (!it->isString())
        throw Failure(QStringLiteral("the secrets file holds a value that is not text"));
    co_return it->toString();
}

QCoro::Task<void> SecureStore::copyToKeychain(QString key, QString value)
{
    if (!keychainServiceExists())
        throw Failure(QStringLiteral("no keychain service exists here"));
    auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setKey(key);
    job->setTextData(value);
    job->start();
    const QKeychain::Error error = co_await finished(job, m_keychainDeadline);
    if (!job)
        throw Failure(QStringLiteral("the keychain did not answer in time"));
    if (error != QKeychain::NoError)
        throw Failure(QStringLiteral("the keychain refused to write: ") + job->errorString());
}

QCoro::Task<void> SecureStore::write(QString key, QString value)
{
    if (m_location == Location::Keychain) {
        co_await copyToKeychain(key, value);
        // The keychain holds it now: no copy stays behind in the file.
        if (QFile::exists(m_fallbackFile)) {
            QJsonObject values = fileValues();
            if (values.contains(key)) {
                values.remove(key);
                writeFallback(values);
            }
        }
        co_return;
    }
    QJsonObject values = fileValues();
    values.insert(key, value);
    writeFallback(values);
}

void SecureStore::removeFile() const
{
    QFile::remove(m_fallbackFile);
}

QJsonObject SecureStore::fileValues() const
{
    QFile file(m_fallbackFile);
    if (!file.exists())
        return {};
    // A file that others could read is closed to them before anything else.
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & others)
        file.setPermissions(ownerOnly);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("the secrets file cannot be read"));
    const QByteArray bytes = file.read(1 << 20);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Failure(QStringLiteral("the secrets file is damaged"));
    return document.object();
}

void SecureStore::writeFallback(const QJsonObject &values) const
{
    QDir().mkpath(QFileInfo(m_fallbackFile).absolutePath());
    QSaveFile file(m_fallbackFile);
    // Owner-only before the first byte is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly))
        throw Failure(QStringLiteral("the secrets file cannot be written"));
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw Failure(QStringLiteral("the secrets file cannot be written"));
}

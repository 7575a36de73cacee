#include "app/SecureStore.h"

#include "net/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename Job>
std::unique_ptr<Job, LaterDeleter> makeJob()
{
    std::unique_ptr<Job, LaterDeleter> job(new Job(QString::fromLatin1(SecureStore::serviceName)));
    job->setAutoDelete(false);
    // Never let the keychain library write the value in clear somewhere of its own choosing: where
    // there is no keychain, our own owner-only file takes over.
    job->setInsecureFallback(false);
    return job;
}

// How long a keychain may take to answer. One that never answers (a secret service waiting for a
// prompt that no one can see) must not keep the program at its waiting screen for ever.
constexpr std::chrono::seconds keychainDeadline { 20 };

// The job's error once it has finished; OtherError when it did not finish in time (the job is
// then left to delete itself whenever it ends).
template<typename Job>
QCoro::Task<QKeychain::Error> finished(std::unique_ptr<Job, LaterDeleter> &job)
{
    const auto result = co_await qCoro(job.get(), &QKeychain::Job::finished, keychainDeadline);
    if (result)
        co_return job->error();
    job->setAutoDelete(true);
    job.release();
    co_return QKeychain::OtherError;
}

// No keychain service answers here (no session bus, no secret service, none on this platform).
bool keychainUnavailable(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError;
}

} // namespace

SecureStore::SecureStore(QString fallbackFile)
    : m_fallbackFile(fallbackFile.isEmpty() ? defaultFallbackFile() : std::move(fallbackFile))
{
}

QString SecureStore::defaultFallbackFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Orvo/OrvoPlayer.secrets");
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    if (!m_keychainUnavailable) {
        auto job = makeJob<QKeychain::ReadPasswordJob>();
        job->setKey(key);
        job->start();
        const QKeychain::Error error = co_await finished(job);
        if (error == QKeychain::NoError)
            co_return job->textData();
        if (keychainUnavailable(error))
            m_keychainUnavailable = true;
        else if (error != QKeychain::EntryNotFound)
            throw Failure(QStringLiteral("the keychain refused to read: ") + job->errorString());
    }
    const QJsonObject values = readFallback();
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return std::nullopt;
    if (!it->isString())
        throw Failure(QStringLiteral("the secrets file holds a value that is not text"));
    co_return it->toString();
}

QCoro::Task<void> SecureStore::write(QString key, QString value)
{
    if (!m_keychainUnavailable) {
        auto job = makeJob<QKeychain::WritePasswordJob>();
        job->setKey(key);
        job->setTextData(value);
        job->start();
        const QKeychain::Error error = co_await finished(job);
        if (error == QKeychain::NoError) {
            // The keychain holds it now: no copy stays behind in the file.
            if (QFile::exists(m_fallbackFile)) {
                QJsonObject values = readFallback();
                if (values.contains(key)) {
                    values.remove(key);
                    writeFallback(values);
                }
            }
            co_return;
        }
        if (!keychainUnavailable(error))
            throw Failure(QStringLiteral("the keychain refused to write: ") + job->errorString());
        m_keychainUnavailable = true;
    }
    QJsonObject values = readFallback();
    values.insert(key, value);
    writeFallback(values);
}

QJsonObject SecureStore::readFallback() const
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

#pragma once

#include "net/Failure.h"
#include "platform/DeviceChannel.h"

#include <QHash>
#include <QStringList>

#include <functional>

// A host channel whose answers a test chooses: per method a value, or a Failure, or (for methods
// without an answer) the failure of a host that lacks the method. Every call is recorded.
class FakeDeviceChannel : public DeviceChannel
{
public:
    using Answer = std::function<QVariant(const QVariantMap &arguments)>;

    void answer(const QString &method, QVariant value)
    {
        m_answers.insert(method, [value](const QVariantMap &) { return value; });
    }
    void answerWith(const QString &method, Answer answer) { m_answers.insert(method, std::move(answer)); }
    void fail(const QString &method)
    {
        m_answers.insert(method, [](const QVariantMap &) -> QVariant { throw Failure(QStringLiteral("host error")); });
    }

    QCoro::Task<QVariant> call(QString method, QVariantMap arguments = {}) override
    {
        m_calls.append(method);
        const auto it = m_answers.constFind(method);
        if (it == m_answers.constEnd())
            throw Failure(QStringLiteral("method not implemented"));
        co_return (*it)(arguments);
    }

    const QStringList &calls() const { return m_calls; }

private:
    QHash<QString, Answer> m_answers;
    QStringList m_calls;
};

#pragma once

#include "net/Failure.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>
#include <type_traits>

// How an awaited task ended: its value, or the text of the Failure it threw.
template<typename T>
struct TaskOutcome
{
    std::optional<T> value;
    std::optional<QString> failure;
    bool ok() const { return !failure.has_value(); }
};

template<>
struct TaskOutcome<void>
{
    std::optional<QString> failure;
    bool ok() const { return !failure.has_value(); }
};

namespace detail {
template<typename T>
QCoro::Task<> collectOutcome(QCoro::Task<T> task, TaskOutcome<T> &outcome, QEventLoop &loop, bool &done)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome.value.emplace(co_await std::move(task));
    } catch (const Failure &failure) {
        outcome.failure = failure.text();
    }
    done = true;
    loop.quit();
}
} // namespace detail

// Runs the event loop until `task` ends. A task still running after `limit` ends the test process:
// its frame refers to this function's locals, so there is no safe way to walk away from it.
template<typename T>
TaskOutcome<T> awaitTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    TaskOutcome<T> outcome;
    QEventLoop loop;
    bool done = false;
    auto collector = detail::collectOutcome(std::move(task), outcome, loop, done);
    if (!done) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [] { qFatal("awaitTask: the task never ended"); });
        guard.start(limit);
        loop.exec();
    }
    return outcome;
}

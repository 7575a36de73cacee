#pragma once

#include "net/Failure.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include <optional>
#include <type_traits>

// Runs pure, heavy work (decoding, parsing, building items) on Qt's thread pool and resumes on
// the caller's event loop with its result. A Failure thrown by the work is thrown again here; any
// other exception becomes a Failure with its text.
template<typename Work>
auto runOffLoop(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    struct Outcome
    {
        std::optional<Result> value;
        std::optional<QString> failure;
    };
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() -> Outcome {
        try {
            return Outcome { work(), std::nullopt };
        } catch (const Failure &failure) {
            return Outcome { std::nullopt, failure.text() };
        } catch (const std::exception &other) {
            return Outcome { std::nullopt, QString::fromUtf8(other.what()) };
        }
    });
    Outcome outcome = co_await future;
    if (outcome.failure)
        throw Failure(*outcome.failure);
    co_return std::move(*outcome.value);
}

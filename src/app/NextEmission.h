#pragma once

#include <QObject>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

// `co_await nextEmission(object, &Type::signal)` suspends until the signal's next emission and
// resumes from the event loop with its arguments (a tuple). It connects for that one emission
// only: an awaiter that stays connected gets one queued resumption per emission, so a signal
// emitted twice before the loop turns would resume, the second time, a coroutine that has moved
// on or ended. The object must outlive the wait; a coroutine whose object is destroyed first is
// never resumed.
template <typename T, typename... Args> auto nextEmission(T *object, void (T::*signal)(Args...))
{
    using Result = std::tuple<std::decay_t<Args>...>;
    struct Awaiter
    {
        T *object;
        void (T::*signal)(Args...);
        std::shared_ptr<std::optional<Result>> result = std::make_shared<std::optional<Result>>();

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            QObject::connect(
                object, signal, object,
                [waiting, result = result](Args... args) {
                    result->emplace(args...);
                    waiting.resume();
                },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        }
        Result await_resume() { return std::move(**result); }
    };
    return Awaiter { object, signal };
}

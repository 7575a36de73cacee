#pragma once

#include <QCoroTask>
#include <QTest>

#include <exception>

// Runs a task to its end inside the test's event loop and hands back what it raised, if anything.
// (A task that finishes before its first wait is handled too.)
inline std::exception_ptr awaitTask(QCoro::Task<void> task, int timeoutMs = 15000)
{
    bool done = false;
    std::exception_ptr raised;
    auto runner = [](QCoro::Task<void> t, bool &finished, std::exception_ptr &error) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    }(std::move(task), done, raised);
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        qFatal("a task did not finish in time");
    return raised;
}

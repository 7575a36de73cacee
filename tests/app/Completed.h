#pragma once

#include "support/AwaitTask.h"

// Runs `task` to its end and answers its value; a Failure of the task is thrown again, so a test
// that expects success fails with the task's own text.
inline void completed(QCoro::Task<void> task)
{
    const TaskOutcome<void> outcome = awaitTask(std::move(task));
    if (!outcome.ok())
        throw Failure(*outcome.failure);
}

template<typename T>
T completed(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome = awaitTask(std::move(task));
    if (!outcome.ok())
        throw Failure(*outcome.failure);
    return std::move(*outcome.value);
}

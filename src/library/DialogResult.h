#pragma once

#include <coroutine>
#include <vector>

// What work waiting on a dialog awaits: `co_await result.wait()` resumes, with the value given to
// `resolve`, when the dialog closes. The waiters resume inside `resolve`, while the dialog (which
// owns this object) is still there for them to read.
template<typename T>
class DialogResult
{
public:
    struct Awaiter
    {
        DialogResult *owner;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { owner->m_waiting.push_back(waiting); }
        T await_resume() const { return owner->m_value; }
    };

    Awaiter wait() { return Awaiter { this }; }

    void resolve(const T &value)
    {
        m_value = value;
        std::vector<std::coroutine_handle<>> waiting;
        waiting.swap(m_waiting);
        for (std::coroutine_handle<> handle : waiting)
            handle.resume();
    }

private:
    std::vector<std::coroutine_handle<>> m_waiting;
    T m_value {};
};

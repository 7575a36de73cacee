#pragma once

#include <QFuture>
#include <functional>
#include <memory>

struct mpv_handle;

// Shared ownership of one libmpv core. The engine and the picture renderer each hold a reference:
// the renderer frees its render context on the render thread before it lets go, so the core always
// outlives it. When the last reference goes, the core is shut down on a worker thread, because
// mpv_terminate_destroy waits for the core to finish and must never hold up the user interface.
class MpvHandle
{
public:
    // Creates a core and sets it up with `setUp` (options, then mpv_initialize; false on failure)
    // on the worker thread, after every shutdown queued before. The decoding library sends its log
    // lines to the oldest core alive, and to standard error once that core is gone: a new core is
    // set up only after the old ones have finished, so that it receives the lines that name why a
    // stream fails. The result is null when libmpv cannot start (or cannot be loaded: see MpvLibrary).
    static QFuture<std::shared_ptr<MpvHandle>> create(std::function<bool(mpv_handle *)> setUp);

    ~MpvHandle();
    MpvHandle(const MpvHandle &) = delete;
    MpvHandle &operator=(const MpvHandle &) = delete;

    mpv_handle *get() const { return m_handle; }

    // Opens libmpv on the worker thread, ahead of the first core, so that the first player does
    // not wait for it.
    static void preload();

    // Waits until every core handed to the worker so far has been shut down (tests).
    static void waitForShutdowns();

private:
    explicit MpvHandle(mpv_handle *handle)
        : m_handle(handle)
    { }
    mpv_handle *m_handle;
};

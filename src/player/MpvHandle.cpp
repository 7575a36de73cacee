/*
 * Runs the creation and shutdown of libmpv cores, and the early loading of the library, as tasks
 * on a single worker thread. That queue is what orders them: a core requested after a handle was
 * destroyed is created once the old one has ended.
 */
#include "player/MpvHandle.h"

#include "player/MpvLibrary.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <mutex>

namespace {

// One thread, so creations and shutdowns run strictly in the order they were asked for.
QThreadPool &coreThread()
{
    // The pool is never deleted, so no destructor waits for its tasks at exit.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

} // namespace

QFuture<std::shared_ptr<MpvHandle>> MpvHandle::create(std::function<bool(mpv_handle *)> setUp)
{
    return QtConcurrent::run(&coreThread(), [setUp = std::move(setUp)]() -> std::shared_ptr<MpvHandle> {
        const MpvLibrary *library = MpvLibrary::system();
        if (!library) {
            static std::once_flag warned;
            std::call_once(warned, [] {
                qWarning(
                    "orvo-player: the media engine cannot start: %s", qPrintable(MpvLibrary::systemError()));
            });
            return nullptr;
        }
        mpv_handle *handle = library->create();
        if (!handle)
            return nullptr;
        // No MpvHandle owns the core yet, so a failed set-up must shut it down here.
        if (!setUp(handle)) {
            library->terminateDestroy(handle);
            return nullptr;
        }
        return std::shared_ptr<MpvHandle>(new MpvHandle(handle));
    });
}

MpvHandle::~MpvHandle()
{
    // Copied out because the task may run after this object is gone.
    mpv_handle *handle = m_handle;
    coreThread().start([handle] { mpv().terminateDestroy(handle); });
}

void MpvHandle::preload()
{
    coreThread().start([] { MpvLibrary::system(); });
}

void MpvHandle::waitForShutdowns()
{
    coreThread().waitForDone();
}

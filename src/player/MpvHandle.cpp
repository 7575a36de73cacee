#include "player/MpvHandle.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <mpv/client.h>

namespace {

// One thread, so creations and shutdowns run strictly in the order they were asked for.
QThreadPool &coreThread()
{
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
        mpv_handle *handle = mpv_create();
        if (!handle)
            return nullptr;
        if (!setUp(handle)) {
            mpv_terminate_destroy(handle);
            return nullptr;
        }
        return std::shared_ptr<MpvHandle>(new MpvHandle(handle));
    });
}

MpvHandle::~MpvHandle()
{
    mpv_handle *handle = m_handle;
    coreThread().start([handle] { mpv_terminate_destroy(handle); });
}

void MpvHandle::waitForShutdowns()
{
    coreThread().waitForDone();
}

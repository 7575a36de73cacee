/*
 * Loads libmpv by file name, fills a table of function pointers from it and accepts the table only
 * when it is complete and of the right major version. The system's copy is opened once, on first
 * use, and its result, success or failure, is shared by system() and systemError().
 */
#include "player/MpvLibrary.h"

#include <QLibrary>
#include <type_traits>

namespace {

// The library of the client interface this program is built against: libmpv.so.2 on Linux.
QString systemFileName()
{
    // The major version sits above the low 16 bits: 0x20003 gives 2, hence "libmpv.so.2".
    constexpr unsigned long major = MPV_CLIENT_API_VERSION >> 16;
#ifdef Q_OS_WIN
    return QStringLiteral("libmpv-%1").arg(major);
#else
    return QStringLiteral("libmpv.so.%1").arg(major);
#endif
}

// Either the library is set or the error says why it is not.
struct SystemLibrary
{
    std::optional<MpvLibrary> library;
    QString error;
};

const SystemLibrary &systemLibrary()
{
    // A static local is initialised once even when several threads arrive together; the others
    // wait. A failure is kept too, so later calls do not try again.
    static const SystemLibrary loaded = [] {
        SystemLibrary result;
        result.library = MpvLibrary::open(systemFileName(), &result.error);
        return result;
    }();
    return loaded;
}

} // namespace

std::optional<MpvLibrary> MpvLibrary::open(const QString &fileName, QString *error)
{
    // Never unloaded: cores and their threads live until the end of the run.
    QLibrary library(fileName);
    if (!library.load()) {
        *error = QStringLiteral("libmpv cannot be loaded: ") + library.errorString();
        return std::nullopt;
    }
    MpvLibrary entries {};
    bool complete = true;
    // The type to cast to comes from the field passed in. Only the first missing name is reported,
    // as `complete` is already false for later ones.
    const auto resolve = [&](auto &entry, const char *name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(library.resolve(name));
        if (!entry && complete) {
            complete = false;
            *error = QStringLiteral("%1 is not libmpv: it has no %2")
                         .arg(library.fileName(), QString::fromLatin1(name));
        }
    };
    // The names are plain strings, so the compiler cannot notice a field paired with the wrong
    // function; such a pair would be called with the wrong signature.
    resolve(entries.clientApiVersion, "mpv_client_api_version");
    resolve(entries.create, "mpv_create");
    resolve(entries.initialize, "mpv_initialize");
    resolve(entries.terminateDestroy, "mpv_terminate_destroy");
    resolve(entries.errorString, "mpv_error_string");
    resolve(entries.setOption, "mpv_set_option");
    resolve(entries.setOptionString, "mpv_set_option_string");
    resolve(entries.setPropertyAsync, "mpv_set_property_async");
    resolve(entries.commandAsync, "mpv_command_async");
    resolve(entries.observeProperty, "mpv_observe_property");
    resolve(entries.requestLogMessages, "mpv_request_log_messages");
    resolve(entries.setPropertyString, "mpv_set_property_string");
    resolve(entries.getProperty, "mpv_get_property");
    resolve(entries.freeNodeContents, "mpv_free_node_contents");
    resolve(entries.hookAdd, "mpv_hook_add");
    resolve(entries.hookContinue, "mpv_hook_continue");
    resolve(entries.setWakeupCallback, "mpv_set_wakeup_callback");
    resolve(entries.waitEvent, "mpv_wait_event");
    resolve(entries.renderContextCreate, "mpv_render_context_create");
    resolve(entries.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback");
    resolve(entries.renderContextRender, "mpv_render_context_render");
    resolve(entries.renderContextFree, "mpv_render_context_free");
    // Must come before the version check, which calls through one of these pointers.
    if (!complete)
        return std::nullopt;
    const unsigned long version = entries.clientApiVersion();
    // Only the major parts are compared: for a program built against 2.3, a library with 2.1
    // passes and 1.109 does not.
    if (version >> 16 != MPV_CLIENT_API_VERSION >> 16) {
        *error = QStringLiteral("%1 speaks client interface %2.%3; this program needs %4.x")
                     .arg(library.fileName())
                     .arg(version >> 16)
                     .arg(version & 0xffff)
                     .arg(MPV_CLIENT_API_VERSION >> 16);
        return std::nullopt;
    }
    // The pointers stay valid after `library` goes out of scope, because QLibrary's destructor
    // does not unload.
    return entries;
}

const MpvLibrary *MpvLibrary::system()
{
    const SystemLibrary &loaded = systemLibrary();
    // Points into the static result, so callers may keep it and must not delete it.
    return loaded.library ? &*loaded.library : nullptr;
}

QString MpvLibrary::systemError()
{
    return systemLibrary().error;
}

#pragma once

#include <QString>
#include <mpv/client.h>
#include <mpv/render.h>
#include <optional>

// The entry points of libmpv the player uses, resolved from the library at run time. The library
// is opened when a player first needs it (or in the background once start-up has settled), never
// at process start: with the two hundred decoding, output and protocol libraries it pulls in,
// loading and relocating it would hold up the first frame of the home screen.
struct MpvLibrary
{
    decltype(&mpv_client_api_version) clientApiVersion;
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_terminate_destroy) terminateDestroy;
    decltype(&mpv_error_string) errorString;
    decltype(&mpv_set_option) setOption;
    decltype(&mpv_set_option_string) setOptionString;
    decltype(&mpv_set_property_async) setPropertyAsync;
    decltype(&mpv_command_async) commandAsync;
    decltype(&mpv_observe_property) observeProperty;
    decltype(&mpv_request_log_messages) requestLogMessages;
    decltype(&mpv_set_property_string) setPropertyString;
    decltype(&mpv_get_property) getProperty;
    decltype(&mpv_free_node_contents) freeNodeContents;
    decltype(&mpv_hook_add) hookAdd;
    decltype(&mpv_hook_continue) hookContinue;
    decltype(&mpv_set_wakeup_callback) setWakeupCallback;
    decltype(&mpv_wait_event) waitEvent;
    decltype(&mpv_render_context_create) renderContextCreate;
    decltype(&mpv_render_context_set_update_callback) renderContextSetUpdateCallback;
    decltype(&mpv_render_context_render) renderContextRender;
    decltype(&mpv_render_context_free) renderContextFree;

    // Opens the library `fileName` (a path, or a name the system's loader looks up) and resolves
    // every entry point. Fails, with `error` saying why, when the file cannot be loaded, lacks an
    // entry point or speaks another major version of the client interface than this program.
    static std::optional<MpvLibrary> open(const QString &fileName, QString *error);

    // The system's libmpv, opened on the first call from any thread and kept for the whole run;
    // null when it cannot be opened, with the reason in `systemError()`.
    static const MpvLibrary *system();
    static QString systemError();
};

// The system's libmpv, for code that holds a core made through it.
inline const MpvLibrary &mpv()
{
    return *MpvLibrary::system();
}

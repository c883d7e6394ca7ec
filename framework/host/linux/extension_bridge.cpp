#include "framework/host/linux/extension_bridge.hpp"

#include "framework/host/linux/bridge_wire.hpp"
#include "framework/host/panic.hpp"
#include "orv_generated/relay_script.hpp"

#include <gio/gunixfdlist.h>
#include <gmodule.h>

#include <unistd.h>

#include <memory>
#include <new>
#include <optional>

namespace orv::host::linux_gtk {
namespace {

ipc::BodyKind body_kind(std::string_view kind)
{
    if (kind == "json")
        return ipc::BodyKind::Json;
    if (kind == "bytes")
        return ipc::BodyKind::Bytes;
    return ipc::BodyKind::Unknown;
}

// Nothing may unwind into WebKit. Running out of memory ends the process;
// any other failure leaves the call unanswered and the shell running.
template <class Body>
void without_unwinding(Body&& body) noexcept
{
    try {
        body();
    } catch (const std::bad_alloc&) {
        rt::panic_and_exit("memory allocation failed");
    } catch (const std::exception& error) {
        g_warning("command bridge: %s", error.what());
    } catch (...) {
        g_warning("command bridge: unknown failure");
    }
}

// A text for the web process: inline when small, else in one sealed memory
// file. Sets `fds` for the latter; false when no memory file could be made.
bool text_for_message(const std::string& text, GVariant*& inline_text, GUnixFDList*& fds)
{
    if (text.size() <= INLINE_LIMIT) {
        inline_text = byte_string(text);
        return true;
    }
    int fd = memory_file_with(text.data(), text.size());
    if (fd < 0)
        return false;
    inline_text = byte_string({});
    fds = g_unix_fd_list_new_from_array(&fd, 1); // takes the descriptor
    return true;
}

// The reply to one call; the body stays in its memory file until the bridge
// has decided the call from its head.
struct PendingReply {
    WebKitUserMessage* message;

    explicit PendingReply(WebKitUserMessage* m)
        : message(WEBKIT_USER_MESSAGE(g_object_ref(m)))
    {
    }
    ~PendingReply() { g_object_unref(message); }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void drop() const { webkit_user_message_send_reply(message, webkit_user_message_new(DROP_MESSAGE, nullptr)); }

    void answer(ipc::AnswerKind kind, const std::string& text) const
    {
        GVariant* inline_text = nullptr;
        GUnixFDList* fds = nullptr;
        if (!text_for_message(text, inline_text, fds)) {
            kind = ipc::AnswerKind::Error;
            text_for_message("the command bridge could not carry the answer: no memory file for it", inline_text, fds);
        }
        webkit_user_message_send_reply(message, webkit_user_message_new_with_fd_list(ANSWER_MESSAGE,
            answer_parameters(static_cast<std::uint8_t>(kind), inline_text), fds));
        if (fds)
            g_object_unref(fds);
    }
};

void handle_call(BridgeEndpoint& endpoint, WebKitUserMessage* message)
{
    auto reply = std::make_shared<PendingReply>(message);
    auto fields = read_call_parameters(webkit_user_message_get_parameters(message));
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (!fields || (fds && g_unix_fd_list_get_length(fds) != 1)) {
        reply->drop();
        return;
    }
    ipc::CallHead head;
    head.invoke_key = std::move(fields->key);
    if (!fields->origin.empty())
        head.origin = std::move(fields->origin);
    head.command = std::move(fields->command);
    head.body_kind = body_kind(fields->kind);
    ipc::DocumentRef caller = endpoint.documents->caller(fields->document_nonce);
    head.window_label = std::move(caller.window_label);
    head.webview_label = std::move(caller.webview_label);
    head.document_id = caller.document_id;
    head.push = std::move(caller.push);

    std::string& inline_body = fields->inline_body;
    auto read_body = [fds, &inline_body] {
        if (!fds)
            return std::move(inline_body);
        int fd = g_unix_fd_list_get(fds, 0, nullptr);
        if (fd < 0)
            return std::string {};
        auto body = read_whole_file(fd);
        close(fd);
        return body.value_or(std::string {});
    };
    ipc::Resolver resolver([reply](ipc::AnswerKind kind, std::string text) { reply->answer(kind, text); });
    if (endpoint.bridge->handle(head, read_body, std::move(resolver)) == ipc::CallOutcome::Dropped)
        reply->drop();
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data)
{
    if (g_strcmp0(webkit_user_message_get_name(message), CALL_MESSAGE) != 0)
        return FALSE;
    auto& endpoint = *static_cast<BridgeEndpoint*>(data);
    without_unwinding([&] { handle_call(endpoint, message); });
    return TRUE;
}

// A new top-level document replaces the old one at the commit; its calls
// come after it, on the same connection.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    auto& endpoint = *static_cast<BridgeEndpoint*>(data);
    without_unwinding([&] { endpoint.documents->current_gone(); });
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    auto& endpoint = *static_cast<BridgeEndpoint*>(data);
    without_unwinding([&] { endpoint.documents->current_gone(); });
}

void send_push(GWeakRef* view_ref, std::uint64_t nonce, std::uint32_t callback, const std::string& json)
{
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(view_ref));
    if (!view)
        return;
    GVariant* inline_json = nullptr;
    GUnixFDList* fds = nullptr;
    if (text_for_message(json, inline_json, fds)) {
        WebKitUserMessage* message
            = webkit_user_message_new_with_fd_list(PUSH_MESSAGE, push_parameters(nonce, callback, inline_json), fds);
        webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
        if (fds)
            g_object_unref(fds);
    } else {
        g_warning("command bridge: a push of %zu bytes was dropped: no memory file for it", json.size());
    }
    g_object_unref(view);
}

std::optional<std::string> executable_folder()
{
    gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
    if (!exe)
        return std::nullopt;
    gchar* dir = g_path_get_dirname(exe);
    std::string folder(dir);
    g_free(dir);
    g_free(exe);
    return folder;
}

bool holds_extension(const std::string& folder, const std::string& file_name)
{
    gchar* file = g_build_filename(folder.c_str(), file_name.c_str(), nullptr);
    bool found = g_file_test(file, G_FILE_TEST_IS_REGULAR);
    g_free(file);
    return found;
}

} // namespace

void install_relay(WebKitUserContentManager* manager, const std::string& world)
{
    WebKitUserScript* relay = webkit_user_script_new_for_world(generated::RELAY_SCRIPT,
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr,
        nullptr);
    webkit_user_content_manager_add_script(manager, relay);
    webkit_user_script_unref(relay);
}

void install_extension_bridge(WebKitWebView* view, BridgeEndpoint& endpoint)
{
    // Lives as long as the endpoint, which outlives the webview.
    auto* view_ref = new GWeakRef;
    g_weak_ref_init(view_ref, view);
    const ipc::Bridge* bridge = endpoint.bridge;
    endpoint.documents = std::make_unique<ipc::DocumentRegistry>(endpoint.window_label, endpoint.webview_label,
        [view_ref](std::uint64_t nonce, std::uint32_t callback, std::string json) {
            send_push(view_ref, nonce, callback, json);
        },
        [bridge](const ipc::DocumentRef& gone) { bridge->document_gone(gone); });
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), &endpoint);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &endpoint);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &endpoint);
}

ExtensionSearch find_bridge_extension(const std::string& file_name)
{
    ExtensionSearch search;
    auto exe = executable_folder();
    if (!exe) {
        search.looked_in = "nowhere: the executable's folder is unknown";
        return search;
    }
    for (const char* relative : { ORV_BRIDGE_EXTENSION_BUILD_DIR, ORV_BRIDGE_EXTENSION_INSTALL_DIR }) {
        gchar* joined = g_build_filename(exe->c_str(), relative, nullptr);
        gchar* canonical = g_canonicalize_filename(joined, nullptr);
        std::string folder(canonical);
        g_free(canonical);
        g_free(joined);
        if (!search.looked_in.empty())
            search.looked_in += " and ";
        search.looked_in += folder;
        if (holds_extension(folder, file_name)) {
            search.folder = folder;
            return search;
        }
    }
    return search;
}

std::string bridge_extension_load_error(const std::string& folder, const std::string& file_name)
{
    gchar* file = g_build_filename(folder.c_str(), file_name.c_str(), nullptr);
    std::string error;
    // The web process loads it the same way; a file that does not link or
    // lacks the entry point is found here, before any window opens.
    GModule* module = g_module_open(file, static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    gpointer entry = nullptr;
    if (!module)
        error = g_module_error();
    else if (!g_module_symbol(module, "webkit_web_extension_initialize_with_user_data", &entry) || !entry)
        error = std::string(file) + " has no webkit_web_extension_initialize_with_user_data";
    if (module)
        g_module_close(module);
    g_free(file);
    return error;
}

} // namespace orv::host::linux_gtk

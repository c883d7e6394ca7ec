#include "framework/host/linux/script_bridge.hpp"

#include "framework/host/linux/bridge_relay.hpp"
#include "framework/host/linux/bridge_wire.hpp"
#include "framework/host/panic.hpp"

#include <gio/gunixfdlist.h>

#include <unistd.h>

#include <memory>
#include <new>
#include <optional>

namespace orv::host::linux_gtk {
namespace {

// The relay's message: [key, origin, command, kind, body].
enum MessageField : unsigned { KEY = 0, ORIGIN = 1, COMMAND = 2, KIND = 3, BODY = 4 };

std::optional<std::string> string_field(JSCValue* message, unsigned index)
{
    JSCValue* value = jsc_value_object_get_property_at_index(message, index);
    std::optional<std::string> text;
    if (jsc_value_is_string(value)) {
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        text.emplace(data ? data : "", size);
        g_bytes_unref(bytes);
    }
    g_object_unref(value);
    return text;
}

ipc::BodyKind body_kind(std::string_view kind)
{
    if (kind == "json")
        return ipc::BodyKind::Json;
    if (kind == "bytes")
        return ipc::BodyKind::Bytes;
    return ipc::BodyKind::Unknown;
}

JSCValue* js_string(JSCContext* context, std::string text)
{
    auto* owned = new std::string(std::move(text));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
        [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
}

// The way back to the relay: a JSON text as a string for success, the error
// text in a one-element array for failure.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;

    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r))
        , context(JSC_CONTEXT(g_object_ref(c)))
    {
    }
    ~PendingReply()
    {
        g_object_unref(context);
        webkit_script_message_reply_unref(reply);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void send(ipc::AnswerKind kind, std::string text) const
    {
        JSCValue* value = js_string(context, std::move(text));
        if (kind == ipc::AnswerKind::Error) {
            GPtrArray* items = g_ptr_array_new();
            g_ptr_array_add(items, value);
            JSCValue* array = jsc_value_new_array_from_garray(context, items);
            g_ptr_array_unref(items);
            g_object_unref(value);
            value = array;
        }
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }
};

void drop(WebKitScriptMessageReply* reply)
{
    webkit_script_message_reply_return_error_message(reply, "");
}

void handle_message(const BridgeEndpoint& endpoint, JSCValue* message, WebKitScriptMessageReply* reply)
{
    if (!jsc_value_is_array(message)) {
        drop(reply);
        return;
    }
    auto key = string_field(message, KEY);
    auto origin = string_field(message, ORIGIN);
    auto command = string_field(message, COMMAND);
    auto kind = string_field(message, KIND);
    if (!key || !command || !kind) {
        drop(reply);
        return;
    }

    ipc::CallHead head;
    head.invoke_key = std::move(*key);
    head.origin = std::move(origin);
    head.command = std::move(*command);
    head.body_kind = body_kind(*kind);
    head.window_label = endpoint.window_label;
    head.webview_label = endpoint.webview_label;

    auto read_body = [message] { return string_field(message, BODY).value_or(std::string {}); };
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    ipc::Resolver resolver([pending](ipc::AnswerKind answer, std::string text) { pending->send(answer, std::move(text)); });

    if (endpoint.bridge->handle(head, read_body, std::move(resolver)) == ipc::CallOutcome::Dropped)
        drop(reply);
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

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    const auto& endpoint = *static_cast<const BridgeEndpoint*>(data);
    without_unwinding([&] { handle_message(endpoint, message, reply); });
    return TRUE;
}

// Calls from the bridge extension: the body stays in its memory file until
// the bridge has decided the call from its head.
struct PendingUserReply {
    WebKitUserMessage* message;

    explicit PendingUserReply(WebKitUserMessage* m)
        : message(WEBKIT_USER_MESSAGE(g_object_ref(m)))
    {
    }
    ~PendingUserReply() { g_object_unref(message); }
    PendingUserReply(const PendingUserReply&) = delete;
    PendingUserReply& operator=(const PendingUserReply&) = delete;

    void send(const char* name, const std::string* text) const
    {
        GUnixFDList* fds = nullptr;
        GVariant* inline_text = nullptr;
        if (text && text->size() <= INLINE_LIMIT) {
            inline_text = byte_string(*text);
        } else if (text) {
            int fd = memory_file_with(text->data(), text->size());
            if (fd < 0)
                name = ANSWER_DROP;
            else
                fds = g_unix_fd_list_new_from_array(&fd, 1);
        }
        webkit_user_message_send_reply(message, webkit_user_message_new_with_fd_list(name, inline_text, fds));
        if (fds)
            g_object_unref(fds);
    }
};

void handle_user_message(const BridgeEndpoint& endpoint, WebKitUserMessage* message)
{
    auto reply = std::make_shared<PendingUserReply>(message);
    auto fields = read_call_parameters(webkit_user_message_get_parameters(message));
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (!fields || (fds && g_unix_fd_list_get_length(fds) != 1)) {
        reply->send(ANSWER_DROP, nullptr);
        return;
    }
    auto& [key, origin, command, kind, inline_body] = *fields;
    ipc::CallHead head { std::move(key), std::move(origin), std::move(command), body_kind(kind), endpoint.window_label,
        endpoint.webview_label, 0, nullptr };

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
    ipc::Resolver resolver([reply](ipc::AnswerKind answer, std::string text) {
        reply->send(answer == ipc::AnswerKind::Success ? ANSWER_OK : ANSWER_ERROR, &text);
    });
    if (endpoint.bridge->handle(head, read_body, std::move(resolver)) == ipc::CallOutcome::Dropped)
        reply->send(ANSWER_DROP, nullptr);
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data)
{
    if (g_strcmp0(webkit_user_message_get_name(message), CALL_MESSAGE) != 0)
        return FALSE;
    const auto& endpoint = *static_cast<const BridgeEndpoint*>(data);
    without_unwinding([&] { handle_user_message(endpoint, message); });
    return TRUE;
}

} // namespace

void install_extension_bridge(WebKitWebView* view, const BridgeEndpoint& endpoint)
{
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), const_cast<BridgeEndpoint*>(&endpoint));
}

void install_script_bridge(WebKitUserContentManager* manager, const BridgeEndpoint& endpoint, const std::string& world)
{
    std::string signal = std::string("script-message-with-reply-received::") + BRIDGE_HANDLER;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_script_message), const_cast<BridgeEndpoint*>(&endpoint));
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, BRIDGE_HANDLER, world.c_str());

    WebKitUserScript* relay = webkit_user_script_new_for_world(BRIDGE_RELAY_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, relay);
    webkit_user_script_unref(relay);
}

} // namespace orv::host::linux_gtk

namespace orv::host::linux_gtk {

std::optional<std::string> bridge_extension_folder(const std::string& file_name)
{
    auto holds_extension = [&file_name](const std::string& folder) {
        gchar* file = g_build_filename(folder.c_str(), file_name.c_str(), nullptr);
        bool found = g_file_test(file, G_FILE_TEST_IS_REGULAR);
        g_free(file);
        return found;
    };
    if (gchar* exe = g_file_read_link("/proc/self/exe", nullptr)) {
        gchar* dir = g_path_get_dirname(exe);
        std::string beside = std::string(dir) + "/webext";
        g_free(dir);
        g_free(exe);
        if (holds_extension(beside))
            return beside;
    }
    if (holds_extension(ORV_BRIDGE_EXTENSION_DIR))
        return std::string(ORV_BRIDGE_EXTENSION_DIR);
    return std::nullopt;
}

} // namespace orv::host::linux_gtk

// The bridge's way out of the web process. Loaded into every web process of
// the shell's web context, it gives the relay (in the bridge's script world
// of the top frame, where page scripts cannot reach) one function,
// shellNativeCall(key, origin, command, kind, bodyBytes, done), that carries
// the call to the window host as a user message and calls
// done(form, buffer, start, length) with the answer's UTF-8 text in those
// bytes of an ArrayBuffer, or never for a dropped call.
#include "framework/host/linux/bridge_relay.hpp"
#include "framework/host/linux/bridge_wire.hpp"

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace orv::host::linux_gtk {
namespace {

struct PendingCall {
    JSCValue* done;
};

std::string text_of(JSCValue* value)
{
    if (!jsc_value_is_string(value))
        return {};
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

// The body arrives as the relay's TextEncoder made it: a Uint8Array.
std::string_view body_bytes(JSCValue* body)
{
    if (!jsc_value_is_typed_array(body) || jsc_value_typed_array_get_type(body) != JSC_TYPED_ARRAY_UINT8)
        return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(jsc_value_typed_array_get_data(body, &size));
    return std::string_view(data ? data : "", data ? size : 0);
}

// How the relay is to read an answer's text: an error text, a JSON text,
// or a JSON string with nothing escaped in it, whose characters between
// the quotes are the value itself (a snapshot's base64 text), so that the
// page need not parse tens of MiB to learn that.
enum AnswerForm { ERROR_TEXT = 0, JSON_TEXT = 1, PLAIN_STRING = 2 };

bool has_no_escape(const unsigned char* data, std::size_t size)
{
    // Branch-free in blocks, so that the compiler can widen the loop.
    constexpr std::size_t block = 4096;
    for (std::size_t at = 0; at < size; at += block) {
        std::size_t end = std::min(size, at + block);
        unsigned found = 0;
        for (std::size_t i = at; i < end; ++i) {
            unsigned char c = data[i];
            found |= static_cast<unsigned>(c < 0x20) | static_cast<unsigned>(c == '"') | static_cast<unsigned>(c == '\\');
        }
        if (found)
            return false;
    }
    return true;
}

bool is_plain_string(const char* text, std::size_t size)
{
    return size >= 2 && text[0] == '"' && text[size - 1] == '"'
        && has_no_escape(reinterpret_cast<const unsigned char*>(text) + 1, size - 2);
}

// Calls done(form, buffer, start, length): the relay's TextDecoder makes
// one string of those bytes, far faster than the engine's C string
// conversion does.
void hand_over(JSCValue* done, bool ok, JSCValue* buffer, const char* text, std::size_t size)
{
    JSCContext* context = jsc_value_get_context(done);
    bool plain = ok && is_plain_string(text, size);
    int form = !ok ? ERROR_TEXT : plain ? PLAIN_STRING : JSON_TEXT;
    JSCValue* kind = jsc_value_new_number(context, form);
    JSCValue* start = jsc_value_new_number(context, plain ? 1 : 0);
    JSCValue* length = jsc_value_new_number(context, static_cast<double>(plain ? size - 2 : size));
    JSCValue* result = jsc_value_function_call(done, JSC_TYPE_VALUE, kind, JSC_TYPE_VALUE, buffer, JSC_TYPE_VALUE, start,
        JSC_TYPE_VALUE, length, G_TYPE_NONE);
    if (result)
        g_object_unref(result);
    g_object_unref(length);
    g_object_unref(start);
    g_object_unref(kind);
}

constexpr const char* ANSWER_BUFFER_KEY = "orvinel-answer-buffer";

// The ArrayBuffer an answer of `size` bytes is copied into: the one kept on
// the context from an earlier answer when it is large enough, else a new one
// that is kept in its place. The relay decodes the bytes before done()
// returns, so the buffer is free again for the next answer, and a large
// answer does not pay for mapping and zeroing a fresh buffer of tens of MiB.
// (An ArrayBuffer over memory of our own, such as the mapped memory file,
// is refused by the engine: its buffers must live in its own cage.)
JSCValue* answer_buffer(JSCContext* context, std::size_t size)
{
    auto* kept = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(context), ANSWER_BUFFER_KEY));
    if (kept && jsc_value_array_buffer_get_size(kept) >= size)
        return JSC_VALUE(g_object_ref(kept));
    JSCValue* constructor = jsc_context_get_value(context, "ArrayBuffer");
    JSCValue* length = jsc_value_new_number(context, static_cast<double>(size));
    JSCValue* buffer = jsc_value_constructor_call(constructor, JSC_TYPE_VALUE, length, G_TYPE_NONE);
    g_object_unref(length);
    g_object_unref(constructor);
    if (buffer && jsc_value_is_array_buffer(buffer))
        g_object_set_data_full(G_OBJECT(context), ANSWER_BUFFER_KEY, g_object_ref(buffer), g_object_unref);
    return buffer;
}

// Copies the answer's text into the answer buffer by `fill` and hands it over.
template <class Fill>
void deliver(JSCValue* done, bool ok, std::size_t size, Fill fill)
{
    JSCValue* buffer = answer_buffer(jsc_value_get_context(done), size);
    gsize got = 0;
    auto* data = static_cast<char*>(buffer ? jsc_value_array_buffer_get_data(buffer, &got) : nullptr);
    if (buffer && got >= size && (size == 0 || fill(data, size)))
        hand_over(done, ok, buffer, data, size);
    if (buffer)
        g_object_unref(buffer);
}

void on_answer(GObject* page, GAsyncResult* result, gpointer data)
{
    auto* pending = static_cast<PendingCall*>(data);
    WebKitUserMessage* answer = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr);
    try {
        const char* name = answer ? webkit_user_message_get_name(answer) : ANSWER_DROP;
        bool ok = g_strcmp0(name, ANSWER_OK) == 0;
        GUnixFDList* fds = answer ? webkit_user_message_get_fd_list(answer) : nullptr;
        GVariant* inline_text = answer ? webkit_user_message_get_parameters(answer) : nullptr;
        bool answered = ok || g_strcmp0(name, ANSWER_ERROR) == 0;
        if (answered && fds && g_unix_fd_list_get_length(fds) == 1) {
            int fd = g_unix_fd_list_get(fds, 0, nullptr);
            struct stat info {};
            if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size >= 0)
                deliver(pending->done, ok, static_cast<std::size_t>(info.st_size),
                    [fd](char* data, std::size_t size) { return read_into(fd, data, size); });
            if (fd >= 0)
                close(fd);
        } else if (answered && inline_text && g_variant_is_of_type(inline_text, G_VARIANT_TYPE_BYTESTRING)) {
            gsize size = 0;
            const auto* text = static_cast<const char*>(g_variant_get_fixed_array(inline_text, &size, 1));
            deliver(pending->done, ok, size, [text](char* data, std::size_t n) {
                std::memcpy(data, text, n);
                return true;
            });
        }
    } catch (const std::bad_alloc&) {
        g_error("bridge extension: out of memory");
    }
    if (answer)
        g_object_unref(answer);
    g_object_unref(pending->done);
    delete pending;
}

void native_call(GPtrArray* args, gpointer page)
{

    if (args->len != 6)
        return;
    auto arg = [args](guint i) { return static_cast<JSCValue*>(g_ptr_array_index(args, i)); };
    JSCValue* done = arg(5);
    if (!jsc_value_is_function(done))
        return;
    try {
        std::string_view body = body_bytes(arg(4));
        GUnixFDList* fds = nullptr;
        std::string inline_body;
        if (body.size() > INLINE_LIMIT) {
            int fd = memory_file_with(body.data(), body.size());
            if (fd < 0)
                return;
            fds = g_unix_fd_list_new_from_array(&fd, 1); // takes the descriptor
        } else {
            inline_body = body;
        }
        GVariant* parameters = call_parameters(
            { text_of(arg(0)), text_of(arg(1)), text_of(arg(2)), text_of(arg(3)), std::move(inline_body) });
        WebKitUserMessage* message = webkit_user_message_new_with_fd_list(CALL_MESSAGE, parameters, fds);
        if (fds)
            g_object_unref(fds);
        auto* pending = new PendingCall { JSC_VALUE(g_object_ref(done)) };
        webkit_web_page_send_message_to_view(WEBKIT_WEB_PAGE(page), message, nullptr, on_answer, pending);
    } catch (const std::bad_alloc&) {
        g_error("bridge extension: out of memory");
    }
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    if (!webkit_frame_is_main_frame(frame))
        return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* function = jsc_value_new_function_variadic(context, "shellNativeCall", G_CALLBACK(native_call), page,
        nullptr, G_TYPE_NONE);
    jsc_context_set_value(context, "shellNativeCall", function);
    g_object_unref(function);
    g_object_unref(context);
}

} // namespace
} // namespace orv::host::linux_gtk

// The user data is the name of the bridge's script world, which the window
// host gives every web process it starts.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension*, const GVariant* data)
{
    using namespace orv::host::linux_gtk;
    auto* name = const_cast<GVariant*>(data);
    if (!name || !g_variant_is_of_type(name, G_VARIANT_TYPE_STRING))
        return;
    WebKitScriptWorld* world = webkit_script_world_new_with_name(g_variant_get_string(name, nullptr));
    g_signal_connect(world, "window-object-cleared", G_CALLBACK(on_window_object_cleared), nullptr);
}

// The bridge's way out of the web process, loaded into every web process of
// the shell's web context. The wire is described in bridge_wire.hpp.
//
// For every new window object of the top frame it draws a document nonce and
// gives the page's script world the client object (call, listen), bound to
// that document: a script of an earlier document that still holds it cannot
// make calls as the new one, and pushes reach only the document they were
// meant for.
#include "framework/host/idle_release.hpp"
#include "framework/host/linux/bridge_wire.hpp"

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>

namespace orv::host::linux_gtk {
namespace {

constexpr const char* PAGE_STATE_KEY = "bridge-page-state";
constexpr const char* TEXT_BUFFER_KEY = "bridge-text-buffer";
// A text buffer up to this size is kept for good; a larger one only until no
// text has needed it for TEXT_BUFFER_IDLE_MS, then the collector may give it
// back.
constexpr std::size_t TEXT_BUFFER_KEPT = 1 << 20;
constexpr guint TEXT_BUFFER_IDLE_MS = 1000;

constexpr std::uint8_t ERROR_KIND = 0;
constexpr const char* PAGE_GONE = "the command bridge cannot carry the call: its document has gone";
constexpr const char* NOT_SENT = "the command bridge could not carry the call: ";
constexpr const char* DROPPED = "the command bridge dropped the call";
constexpr const char* BAD_CALL = "the command bridge was given a call it cannot read";

WebKitScriptWorld* bridge_world = nullptr;

// What the extension knows of the top frame's current document.
struct PageState {
    std::uint64_t nonce { 0 };
    JSCValue* receiver { nullptr }; // the client's push receiver
    JSCValue* origin_of { nullptr }; // the relay's origin function

    ~PageState()
    {
        clear(receiver);
        clear(origin_of);
    }
    static void clear(JSCValue*& value)
    {
        if (value)
            g_object_unref(value);
        value = nullptr;
    }
};

PageState* state_of(WebKitWebPage* page)
{
    return static_cast<PageState*>(g_object_get_data(G_OBJECT(page), PAGE_STATE_KEY));
}

// What each client function is bound to: its page, held weakly, and the
// document it was made for.
struct DocumentSlot {
    GWeakRef page;
    std::uint64_t nonce;

    DocumentSlot(WebKitWebPage* p, std::uint64_t n)
        : nonce(n)
    {
        g_weak_ref_init(&page, p);
    }
    ~DocumentSlot() { g_weak_ref_clear(&page); }
    DocumentSlot(const DocumentSlot&) = delete;
    DocumentSlot& operator=(const DocumentSlot&) = delete;

    static void free(gpointer data) { delete static_cast<DocumentSlot*>(data); }

    // The page, referenced, while this slot's document is its current one.
    WebKitWebPage* current_page()
    {
        auto* found = static_cast<WebKitWebPage*>(g_weak_ref_get(&page));
        if (!found)
            return nullptr;
        PageState* state = state_of(found);
        if (!state || state->nonce != nonce) {
            g_object_unref(found);
            return nullptr;
        }
        return found;
    }
};

std::uint64_t new_nonce()
{
    // Nonces tell documents apart, they guard nothing: a page script never
    // sees them.
    return (static_cast<std::uint64_t>(g_random_int()) << 32) | g_random_int();
}

std::string text_of(JSCValue* value)
{
    if (!value || !jsc_value_is_string(value))
        return {};
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

// The client hands texts over as its TextEncoder made them: Uint8Arrays.
std::optional<std::string_view> bytes_in(JSCValue* value)
{
    if (!jsc_value_is_typed_array(value) || jsc_value_typed_array_get_type(value) != JSC_TYPED_ARRAY_UINT8)
        return std::nullopt;
    gsize size = 0;
    const auto* data = static_cast<const char*>(jsc_value_typed_array_get_data(value, &size));
    return std::string_view(data ? data : "", data ? size : 0);
}

// The calls and pushes of this web process, for letting large text buffers
// go once they have stopped.
IdleRelease text_buffer_release;

struct PlannedRelease {
    GWeakRef context;
    GWeakRef page;
    std::uint64_t ticket;

    static void free(gpointer data)
    {
        auto* planned = static_cast<PlannedRelease*>(data);
        g_weak_ref_clear(&planned->context);
        g_weak_ref_clear(&planned->page);
        delete planned;
    }
};

// Tells the engine that much of its heap has just become garbage (the
// buffer, the client's, the texts of the calls): without it the memory
// stays until a collection that allocation would start, which an idle page
// may not see for a long time.
void hint_collection(WebKitWebPage* page)
{
    if (!page)
        return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSGlobalContextRef global = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (global)
        JSGarbageCollect(global);
    g_object_unref(page);
}

gboolean release_text_buffer(gpointer data)
{
    auto* planned = static_cast<PlannedRelease*>(data);
    if (auto* context = static_cast<JSCContext*>(g_weak_ref_get(&planned->context))) {
        if (text_buffer_release.may_release(planned->ticket)) {
            g_object_set_data(G_OBJECT(context), TEXT_BUFFER_KEY, nullptr);
            hint_collection(static_cast<WebKitWebPage*>(g_weak_ref_get(&planned->page)));
        }
        g_object_unref(context);
    }
    return G_SOURCE_REMOVE;
}

// After a text was given: a large buffer kept on the context goes when
// nothing has used it for TEXT_BUFFER_IDLE_MS and no call is on the way.
void plan_text_buffer_release(WebKitWebPage* page, JSCContext* context)
{
    auto* kept = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(context), TEXT_BUFFER_KEY));
    auto ticket = text_buffer_release.plan();
    if (!kept || jsc_value_array_buffer_get_size(kept) <= TEXT_BUFFER_KEPT || !ticket)
        return;
    auto* planned = new PlannedRelease { {}, {}, *ticket };
    g_weak_ref_init(&planned->context, context);
    g_weak_ref_init(&planned->page, page);
    g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, TEXT_BUFFER_IDLE_MS, release_text_buffer, planned, PlannedRelease::free);
}

// The ArrayBuffer a text of `size` bytes is copied into: the one kept on the
// context from an earlier text when it is large enough, else a new one that
// is kept in its place. The client decodes the bytes before anything else
// runs, so the buffer is free again for the next text, and a large answer
// does not pay for mapping and zeroing a fresh buffer of tens of MiB; a large
// one is let go once the large texts have stopped. (An
// ArrayBuffer over memory of our own, such as the mapped memory file, is
// refused by the engine: its buffers must live in its own cage.)
JSCValue* text_buffer(JSCContext* context, std::size_t size)
{
    auto* kept = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(context), TEXT_BUFFER_KEY));
    if (kept && jsc_value_array_buffer_get_size(kept) >= size)
        return JSC_VALUE(g_object_ref(kept));
    JSCValue* constructor = jsc_context_get_value(context, "ArrayBuffer");
    JSCValue* length = jsc_value_new_number(context, static_cast<double>(size));
    JSCValue* buffer = jsc_value_constructor_call(constructor, JSC_TYPE_VALUE, length, G_TYPE_NONE);
    g_object_unref(length);
    g_object_unref(constructor);
    if (buffer && jsc_value_is_array_buffer(buffer))
        g_object_set_data_full(G_OBJECT(context), TEXT_BUFFER_KEY, g_object_ref(buffer), g_object_unref);
    return buffer;
}

// Calls target(first, bytes) with `size` bytes that `fill` writes into the
// context's text buffer; false when no buffer could be had or filled.
template <class Fill>
bool call_with_text(JSCValue* target, double first, std::size_t size, Fill fill)
{
    JSCContext* context = jsc_value_get_context(target);
    JSCValue* buffer = text_buffer(context, size);
    if (!buffer)
        return false;
    gsize got = 0;
    auto* data = static_cast<char*>(jsc_value_array_buffer_get_data(buffer, &got));
    bool filled = data && got >= size && (size == 0 || fill(data, size));
    if (filled) {
        JSCValue* view = jsc_value_new_typed_array_with_buffer(buffer, JSC_TYPED_ARRAY_UINT8, 0,
            static_cast<gssize>(size));
        JSCValue* number = jsc_value_new_number(context, first);
        JSCValue* result = jsc_value_function_call(target, JSC_TYPE_VALUE, number, JSC_TYPE_VALUE, view, G_TYPE_NONE);
        if (result)
            g_object_unref(result);
        g_object_unref(number);
        g_object_unref(view);
    }
    g_object_unref(buffer);
    return filled;
}

void give_text(JSCValue* target, double first, std::string_view text)
{
    call_with_text(target, first, text.size(), [text](char* data, std::size_t size) {
        std::memcpy(data, text.data(), size);
        return true;
    });
}

// Hands a message's text (inline, or in its one memory file) to target.
bool give_message_text(JSCValue* target, double first, GVariant* inline_text, GUnixFDList* fds)
{
    if (fds) {
        if (g_unix_fd_list_get_length(fds) != 1)
            return false;
        int fd = g_unix_fd_list_get(fds, 0, nullptr);
        struct stat info {};
        bool given = fd >= 0 && fstat(fd, &info) == 0 && info.st_size >= 0
            && call_with_text(target, first, static_cast<std::size_t>(info.st_size),
                [fd](char* data, std::size_t size) { return read_into(fd, data, size); });
        if (fd >= 0)
            close(fd);
        return given;
    }
    gsize size = 0;
    const auto* text = static_cast<const char*>(g_variant_get_fixed_array(inline_text, &size, 1));
    give_text(target, first, std::string_view(text ? text : "", text ? size : 0));
    return true;
}

struct PendingCall {
    JSCValue* done;
};

void on_answer(GObject* page, GAsyncResult* result, gpointer data)
{
    auto* pending = static_cast<PendingCall*>(data);
    GError* error = nullptr;
    WebKitUserMessage* answer = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
    // Ended before its answer is given: the page may start the next call
    // from there.
    text_buffer_release.call_ended();
    try {
        if (!answer) {
            give_text(pending->done, ERROR_KIND, std::string(NOT_SENT) + (error ? error->message : "no reply"));
        } else if (g_strcmp0(webkit_user_message_get_name(answer), ANSWER_MESSAGE) != 0) {
            give_text(pending->done, ERROR_KIND, DROPPED);
        } else {
            GVariant* parameters = webkit_user_message_get_parameters(answer);
            bool given = false;
            if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(ANSWER_PARAMETERS))) {
                guint8 kind = 0;
                g_variant_get_child(parameters, 0, "y", &kind);
                GVariant* inline_text = g_variant_get_child_value(parameters, 1);
                given = give_message_text(pending->done, kind, inline_text, webkit_user_message_get_fd_list(answer));
                g_variant_unref(inline_text);
            }
            if (!given)
                give_text(pending->done, ERROR_KIND, std::string(NOT_SENT) + "its answer could not be read");
        }
        plan_text_buffer_release(WEBKIT_WEB_PAGE(page), jsc_value_get_context(pending->done));
    } catch (const std::bad_alloc&) {
        g_error("bridge extension: out of memory");
    }
    if (error)
        g_error_free(error);
    if (answer)
        g_object_unref(answer);
    g_object_unref(pending->done);
    delete pending;
}

std::string origin_of_document(PageState& state)
{
    if (!state.origin_of)
        return {}; // no origin: the access check refuses the call
    JSCValue* origin = jsc_value_function_call(state.origin_of, G_TYPE_NONE);
    std::string text = text_of(origin);
    if (origin)
        g_object_unref(origin);
    return text;
}

// call(key, kind, commandBytes, bodyBytes, done)
void client_call(GPtrArray* args, gpointer data)
{
    auto* slot = static_cast<DocumentSlot*>(data);
    auto arg = [args](guint i) { return i < args->len ? static_cast<JSCValue*>(g_ptr_array_index(args, i)) : nullptr; };
    JSCValue* done = arg(4);
    if (!done || !jsc_value_is_function(done))
        return;
    try {
        auto command = bytes_in(arg(2));
        auto body = bytes_in(arg(3));
        if (args->len != 5 || !jsc_value_is_string(arg(0)) || !jsc_value_is_string(arg(1)) || !command || !body) {
            give_text(done, ERROR_KIND, BAD_CALL);
            return;
        }
        WebKitWebPage* page = slot->current_page();
        if (!page) {
            give_text(done, ERROR_KIND, PAGE_GONE);
            return;
        }
        GUnixFDList* fds = nullptr;
        std::string inline_body;
        if (body->size() > INLINE_LIMIT) {
            int fd = memory_file_with(body->data(), body->size());
            if (fd < 0) {
                g_object_unref(page);
                give_text(done, ERROR_KIND, std::string(NOT_SENT) + "no memory file for its body");
                return;
            }
            fds = g_unix_fd_list_new_from_array(&fd, 1); // takes the descriptor
        } else {
            inline_body = *body;
        }
        GVariant* parameters = call_parameters({ slot->nonce, text_of(arg(0)), origin_of_document(*state_of(page)),
            std::string(*command), text_of(arg(1)), std::move(inline_body) });
        WebKitUserMessage* message = webkit_user_message_new_with_fd_list(CALL_MESSAGE, parameters, fds);
        if (fds)
            g_object_unref(fds);
        auto* pending = new PendingCall { JSC_VALUE(g_object_ref(done)) };
        text_buffer_release.call_started();
        webkit_web_page_send_message_to_view(page, message, nullptr, on_answer, pending);
        g_object_unref(page);
    } catch (const std::bad_alloc&) {
        g_error("bridge extension: out of memory");
    }
}

// listen(receiver)
void client_listen(JSCValue* receiver, gpointer data)
{
    auto* slot = static_cast<DocumentSlot*>(data);
    if (!jsc_value_is_function(receiver))
        return;
    WebKitWebPage* page = slot->current_page();
    if (!page)
        return;
    PageState* state = state_of(page);
    PageState::clear(state->receiver);
    state->receiver = JSC_VALUE(g_object_ref(receiver));
    g_object_unref(page);
}

// The relay's shellRelayOrigin(fn): fn() gives the document's origin.
void relay_origin(JSCValue* origin_of, gpointer data)
{
    auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
    if (!page)
        return;
    PageState* state = state_of(page);
    if (state && jsc_value_is_function(origin_of) && !state->origin_of)
        state->origin_of = JSC_VALUE(g_object_ref(origin_of));
    g_object_unref(page);
}

void free_weak_ref(gpointer data)
{
    auto* ref = static_cast<GWeakRef*>(data);
    g_weak_ref_clear(ref);
    delete ref;
}

void set_function(JSCContext* context, JSCValue* object, const char* name, GCallback callback, gpointer data,
    GDestroyNotify free_data, bool variadic)
{
    JSCValue* function = variadic
        ? jsc_value_new_function_variadic(context, name, callback, data, free_data, G_TYPE_NONE)
        : jsc_value_new_function(context, name, callback, data, free_data, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
    if (object)
        jsc_value_object_set_property(object, name, function);
    else
        jsc_context_set_value(context, name, function);
    g_object_unref(function);
}

void on_page_world_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    if (!webkit_frame_is_main_frame(frame))
        return;
    PageState* state = state_of(page);
    if (!state)
        return;
    state->nonce = new_nonce();
    PageState::clear(state->receiver);

    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
    set_function(context, object, "call", G_CALLBACK(client_call), new DocumentSlot(page, state->nonce),
        DocumentSlot::free, true);
    set_function(context, object, "listen", G_CALLBACK(client_listen), new DocumentSlot(page, state->nonce),
        DocumentSlot::free, false);
    jsc_context_set_value(context, CLIENT_GLOBAL, object);
    g_object_unref(object);
    g_object_unref(context);
}

void on_bridge_world_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    if (!webkit_frame_is_main_frame(frame))
        return;
    PageState* state = state_of(page);
    if (!state)
        return;
    PageState::clear(state->origin_of);
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    auto* ref = new GWeakRef;
    g_weak_ref_init(ref, page);
    set_function(context, nullptr, RELAY_GLOBAL, G_CALLBACK(relay_origin), ref, free_weak_ref, false);
    g_object_unref(context);
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer)
{
    if (g_strcmp0(webkit_user_message_get_name(message), PUSH_MESSAGE) != 0)
        return FALSE;
    try {
        PageState* state = state_of(page);
        GVariant* parameters = webkit_user_message_get_parameters(message);
        if (!state || !state->receiver || !parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(PUSH_PARAMETERS)))
            return TRUE;
        std::uint64_t nonce = 0;
        std::uint32_t callback = 0;
        g_variant_get_child(parameters, 0, "t", &nonce);
        g_variant_get_child(parameters, 1, "u", &callback);
        // A push meant for a document that has gone reaches nobody.
        if (nonce != state->nonce)
            return TRUE;
        GVariant* inline_json = g_variant_get_child_value(parameters, 2);
        JSCValue* receiver = JSC_VALUE(g_object_ref(state->receiver));
        give_message_text(receiver, callback, inline_json, webkit_user_message_get_fd_list(message));
        text_buffer_release.used();
        plan_text_buffer_release(page, jsc_value_get_context(receiver));
        g_object_unref(receiver);
        g_variant_unref(inline_json);
    } catch (const std::bad_alloc&) {
        g_error("bridge extension: out of memory");
    }
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_object_set_data_full(G_OBJECT(page), PAGE_STATE_KEY, new PageState,
        [](gpointer data) { delete static_cast<PageState*>(data); });
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

} // namespace
} // namespace orv::host::linux_gtk

// The user data is the name of the bridge's script world, which the window
// host gives every web process it starts.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
    const GVariant* data)
{
    using namespace orv::host::linux_gtk;
    auto* name = const_cast<GVariant*>(data);
    if (!name || !g_variant_is_of_type(name, G_VARIANT_TYPE_STRING))
        return;
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_page_world_cleared),
        nullptr);
    bridge_world = webkit_script_world_new_with_name(g_variant_get_string(name, nullptr));
    g_signal_connect(bridge_world, "window-object-cleared", G_CALLBACK(on_bridge_world_cleared), nullptr);
}

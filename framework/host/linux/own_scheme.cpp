#include "framework/host/linux/own_scheme.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <strings.h>

namespace orv::host::linux_gtk {
namespace {

GInputStream* stream_of(std::string body)
{
    // One buffer handed over whole: WebKit reads it without another copy.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
        [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    return stream;
}

void answer(WebKitURISchemeRequest* request, OwnOriginResponse response)
{
    auto length = static_cast<gint64>(response.body.size());
    GInputStream* stream = stream_of(std::move(response.body));
    WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, length);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), nullptr);

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
        if (strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(reply, value.c_str());
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reply, headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, reply);
    g_object_unref(reply);
}

void on_own_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    const auto& setup = *static_cast<const HostSetup*>(data);
    try {
        answer(request, setup.serve_own_origin(webkit_uri_scheme_request_get_uri(request)));
    } catch (const std::exception& error) {
        GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, error.what());
        webkit_uri_scheme_request_finish_error(request, failure);
        g_error_free(failure);
    }
}

} // namespace

void register_own_scheme(WebKitWebContext* context, const HostSetup& setup)
{
    webkit_web_context_register_uri_scheme(context, setup.own_scheme.c_str(), on_own_scheme_request,
        const_cast<HostSetup*>(&setup), nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
        setup.own_scheme.c_str());
}

} // namespace orv::host::linux_gtk

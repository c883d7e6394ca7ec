#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv::host::linux_gtk {

struct NavigationRules {
    std::string own_origin;
    // The origin of a document at a URL; nothing when it is opaque.
    std::function<std::optional<std::string>(std::string_view url)> document_origin;
    // Whether this webview's top-level document may come from a URL.
    std::function<bool(std::string_view url)> top_level_allowed;
};

// Decides where the webview's documents may go: frames load what their pages
// ask for, but the top-level document only comes from an origin that
// `rules` allow, and a document of another origin than the top-level one
// moves it only with the user's activation. Refusals are logged; the window
// stays where it is. The rules live as long as the view.
void install_navigation_policy(WebKitWebView* view, NavigationRules rules);

// Loads a URL, or a page of the host's own, into the top-level document as
// the host itself: neither comes from a document, so neither is held to what
// documents may do.
void load_uri_as_host(WebKitWebView* view, const std::string& uri);
void load_html_as_host(WebKitWebView* view, const char* html);

} // namespace orv::host::linux_gtk

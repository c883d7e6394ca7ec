#pragma once

#include "framework/host/host.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace orv::host::linux_gtk {

// Decides where the webview's documents may go: frames load what their pages
// ask for, but the top-level document only comes from an origin that
// `setup` allows for the labelled window, and a document of another origin
// than the top-level one moves it only with the user's activation. Refusals
// are logged; the window stays where it is. `setup` must outlive the view.
void install_navigation_policy(WebKitWebView* view, const HostSetup& setup, const std::string& window_label);

// Loads a URL, or a page of the host's own, into the top-level document as
// the host itself: neither comes from a document, so neither is held to what
// documents may do.
void load_uri_as_host(WebKitWebView* view, const std::string& uri);
void load_html_as_host(WebKitWebView* view, const char* html);

} // namespace orv::host::linux_gtk

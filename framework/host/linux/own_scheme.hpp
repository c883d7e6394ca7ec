#pragma once

#include "framework/host/host.hpp"

#include <webkit2/webkit2.h>

namespace orv::host::linux_gtk {

// Serves the application's own scheme from `setup.serve_own_origin`; the
// setup must outlive the context.
void register_own_scheme(WebKitWebContext* context, const HostSetup& setup);

} // namespace orv::host::linux_gtk

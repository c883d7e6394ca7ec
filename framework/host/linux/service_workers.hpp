#pragma once

#include <webkit2/webkit2.h>

namespace orv::host::linux_gtk {

// The shell's webviews run no service worker: a worker once registered by
// whatever served a granted origin would otherwise answer that origin's
// pages, the start page's hop to the shop included, in every later run.
void switch_off_service_workers(WebKitSettings* settings);

// Removes the registrations that an earlier run may have left in the
// context's data folder.
void forget_service_workers(WebKitWebContext* context);

} // namespace orv::host::linux_gtk

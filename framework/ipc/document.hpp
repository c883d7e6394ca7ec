#pragma once

// Who made a call, and the way from native code back to that caller's
// document. Plugins that answer later or more than once (events, channels)
// keep a DocumentRef; the transport says when its document goes away.

#include <cstdint>
#include <memory>
#include <string>

namespace orv::ipc {

// Sends to one document of one webview. The page's callback `callback` (a
// number the client registered) is called with one argument, the value of
// `json` (compact JSON text). Messages reach the page in the order they were
// pushed; a push to a document that has gone does nothing.
class PagePush {
public:
    virtual ~PagePush() = default;
    virtual void push(std::uint32_t callback, std::string json) = 0;
};

struct DocumentRef {
    std::string window_label;
    std::string webview_label;
    // New for every document a webview loads (navigation, reload); never
    // reused in a run. 0 only where no transport made the call (unit tests).
    std::uint64_t document_id { 0 };
    // Null where the transport has no way back (unit tests).
    std::shared_ptr<PagePush> push;
};

} // namespace orv::ipc

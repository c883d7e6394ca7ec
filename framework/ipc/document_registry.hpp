#pragma once

// The documents of one webview, as the transport sees them. The web process
// marks every call with a nonce of the document that made it; the registry
// turns each nonce into a document id that is never reused in the run, gives
// the call a PagePush bound to that document, and says once when a document
// has gone: when a call of a new document arrives, or the transport reports
// a navigation or the loss of the web process.

#include "framework/ipc/document.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace orv::ipc {

class DocumentRegistry {
public:
    // Sends a push to the document of `nonce` (the transport's own mark).
    using Send = std::function<void(std::uint64_t nonce, std::uint32_t callback, std::string json)>;
    using Gone = std::function<void(const DocumentRef& gone)>;

    DocumentRegistry(std::string window_label, std::string webview_label, Send send, Gone gone);

    // Who made a call that carries `nonce`. A call of a document that has
    // gone (it can still arrive late) keeps that document's id, and its push
    // does nothing.
    DocumentRef caller(std::uint64_t nonce);

    // The current document has gone (a navigation committed, the web process
    // ended); nothing when there is none.
    void current_gone();

    struct State; // shared, weakly, with the pushes it gave out, which may outlive it

private:
    std::shared_ptr<State> m_state;
};

} // namespace orv::ipc

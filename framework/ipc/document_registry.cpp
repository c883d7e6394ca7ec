#include "framework/ipc/document_registry.hpp"

namespace orv::ipc {

struct DocumentRegistry::State {
    std::string window_label;
    std::string webview_label;
    Send send;
    Gone gone;
    std::uint64_t next_id { 1 };
    // The current document: its nonce and id; nonce 0 when there is none.
    std::uint64_t current_nonce { 0 };
    std::uint64_t current_id { 0 };
    // Documents that have gone, for the calls they may still have on the way.
    std::unordered_map<std::uint64_t, std::uint64_t> gone_ids;
};

namespace {

class BoundPush final : public PagePush {
public:
    BoundPush(std::weak_ptr<DocumentRegistry::State> registry, std::uint64_t nonce)
        : m_registry(std::move(registry))
        , m_nonce(nonce)
    {
    }

    void push(std::uint32_t callback, std::string json) override;

private:
    std::weak_ptr<DocumentRegistry::State> m_registry;
    std::uint64_t m_nonce;
};

} // namespace

// Defined here, where State is complete.
void BoundPush::push(std::uint32_t callback, std::string json)
{
    auto registry = m_registry.lock();
    if (!registry || registry->current_nonce != m_nonce || !registry->send)
        return;
    registry->send(m_nonce, callback, std::move(json));
}

DocumentRegistry::DocumentRegistry(std::string window_label, std::string webview_label, Send send, Gone gone)
    : m_state(std::make_shared<State>())
{
    m_state->window_label = std::move(window_label);
    m_state->webview_label = std::move(webview_label);
    m_state->send = std::move(send);
    m_state->gone = std::move(gone);
}

DocumentRef DocumentRegistry::caller(std::uint64_t nonce)
{
    State& state = *m_state;
    std::uint64_t id = 0;
    if (nonce != 0 && nonce == state.current_nonce) {
        id = state.current_id;
    } else if (auto found = state.gone_ids.find(nonce); nonce != 0 && found != state.gone_ids.end()) {
        id = found->second;
    } else {
        current_gone();
        id = state.next_id++;
        // A nonce of 0 is no document of the transport's: it never becomes
        // current, so nothing can push to it.
        if (nonce != 0) {
            state.current_nonce = nonce;
            state.current_id = id;
        }
    }
    return DocumentRef { state.window_label, state.webview_label, id,
        std::make_shared<BoundPush>(std::weak_ptr<State>(m_state), nonce) };
}

void DocumentRegistry::current_gone()
{
    State& state = *m_state;
    if (state.current_nonce == 0)
        return;
    DocumentRef gone { state.window_label, state.webview_label, state.current_id,
        std::make_shared<BoundPush>(std::weak_ptr<State>(m_state), state.current_nonce) };
    state.gone_ids.emplace(state.current_nonce, state.current_id);
    state.current_nonce = 0;
    state.current_id = 0;
    if (state.gone)
        state.gone(gone);
}

} // namespace orv::ipc

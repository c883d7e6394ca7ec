#include "framework/host/close_guard.hpp"

#include <nlohmann/json.hpp>

namespace orv::host {

CloseGuard::CloseGuard(const WindowDirectory& windows, Hooks hooks)
    : m_windows(windows)
    , m_hooks(std::move(hooks))
{
}

bool CloseGuard::close_requested(std::string_view window_label)
{
    WindowControl* window = m_windows.find(window_label);
    if (!window)
        return false;
    auto& state = m_state[std::string(window_label)];
    if (!m_hooks.page_listens || !m_hooks.page_listens(window_label) || window->web_process_gone() || state.close_next)
        return false;
    auto now = m_hooks.now();
    if (state.pending && state.pending->web_process_ends != window->web_process_ends()) {
        // The page that was asked has gone with its process: no one is
        // deciding, and a page that listens now was never told.
        state.pending.reset();
        return false;
    }
    if (state.pending)
        // Still within its time the page is deciding: the request it has
        // stands for this close too.
        return now - state.pending->asked < ANSWER_TIME;

    state.pending = Pending { m_hooks.new_request_id(), now, window->web_process_ends() };
    nlohmann::json payload { { "requestId", state.pending->id } };
    m_hooks.emit(window_label, window_event::CLOSE_REQUESTED, payload.dump());
    return true;
}

Result<void> CloseGuard::answer(std::string_view window_label, std::string_view request_id, bool go_on)
{
    auto found = m_state.find(window_label);
    if (found == m_state.end() || !found->second.pending || found->second.pending->id != request_id)
        return make_error("no close request `" + std::string(request_id) + "` is pending for window `"
            + std::string(window_label) + "`");
    WindowCloseState& state = found->second;
    bool late = m_hooks.now() - state.pending->asked >= ANSWER_TIME;
    state.pending.reset();
    if (go_on) {
        if (WindowControl* window = m_windows.find(window_label))
            window->close();
        return {};
    }
    // A page that keeps its window has to keep to the time, or lose the
    // next close.
    state.close_next = late;
    return {};
}

void CloseGuard::forget(std::string_view window_label)
{
    if (auto found = m_state.find(window_label); found != m_state.end())
        m_state.erase(found);
}

} // namespace orv::host

#pragma once

// Holding a user's close of a window while its page decides. When a page of
// the window listens for close requests, the close is held and the page is
// told, with an id that stands for this one request; the page answers with
// that id, going on (the window closes) or keeping the window. The answer is
// no permission to close: it settles the request it names and nothing else.
//
// A page cannot keep the window open by saying nothing: when a request has
// waited ANSWER_TIME without an answer, or its answer came late, or the
// webview's web process is gone, the next close closes the window. A web
// process that ended while a request waited took the page that was asked
// with it: the next close closes even when a new process shows the page
// again and it listens once more.

#include "base/result.hpp"
#include "framework/host/window_control.hpp"
#include "framework/host/window_events.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orv::host {

class CloseGuard {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration ANSWER_TIME = std::chrono::seconds(5);

    struct Hooks {
        // True when a page of the window listens for CLOSE_REQUESTED.
        std::function<bool(std::string_view window_label)> page_listens;
        WindowEventSink emit;
        // A fresh request id that cannot be guessed.
        std::function<std::string()> new_request_id;
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
    };

    CloseGuard(const WindowDirectory& windows, Hooks hooks);

    // A close of the window by the user: true when the window stays open
    // because its page has been asked.
    bool close_requested(std::string_view window_label);

    // The page's answer to the request `request_id` of its window.
    Result<void> answer(std::string_view window_label, std::string_view request_id, bool go_on);

    // The window is gone: its requests with it.
    void forget(std::string_view window_label);

private:
    struct Pending {
        std::string id;
        Clock::time_point asked;
        std::uint64_t web_process_ends; // the window's count when the page was asked
    };
    struct WindowCloseState {
        std::optional<Pending> pending;
        bool close_next { false };
    };

    const WindowDirectory& m_windows;
    Hooks m_hooks;
    std::map<std::string, WindowCloseState, std::less<>> m_state;
};

} // namespace orv::host

#include "framework/host/close_guard.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orv::host {
namespace {

using namespace std::chrono_literals;

class FakeWindow final : public WindowControl {
public:
    std::string label() const override { return "main"; }
    std::string title() const override { return {}; }
    double scale_factor() const override { return 1; }
    Position inner_position() const override { return {}; }
    Position outer_position() const override { return {}; }
    Size inner_size() const override { return {}; }
    Size outer_size() const override { return {}; }
    bool is_fullscreen() const override { return false; }
    bool is_minimized() const override { return false; }
    bool is_maximized() const override { return false; }
    bool is_focused() const override { return false; }
    bool is_decorated() const override { return true; }
    bool is_resizable() const override { return true; }
    bool is_maximizable() const override { return true; }
    bool is_minimizable() const override { return true; }
    bool is_closable() const override { return true; }
    bool is_visible() const override { return true; }
    bool is_enabled() const override { return true; }
    bool is_always_on_top() const override { return false; }
    Theme theme() const override { return Theme::Light; }
    std::optional<Monitor> current_monitor() const override { return {}; }
    std::optional<Monitor> primary_monitor() const override { return {}; }
    std::optional<Monitor> monitor_from_point(double, double) const override { return {}; }
    std::vector<Monitor> available_monitors() const override { return {}; }
    std::pair<double, double> cursor_position() const override { return {}; }
    void toggle_maximize() override { }
    void close() override { ++closed; }
    bool web_process_gone() const override { return gone; }
    std::uint64_t web_process_ends() const override { return ends; }
    std::string webview_label() const override { return "main"; }
    Position webview_position() const override { return {}; }
    Size webview_size() const override { return {}; }

    int closed { 0 };
    bool gone { false };
    std::uint64_t ends { 0 };
};

// One step of a scenario, and what it must give.
struct Step {
    enum Kind { UserCloses, Answers, AnswersWithOtherId, AnswersFromOtherWindow, Waits, ProcessEnds, ProcessRecovers, StopsListening } kind;
    bool expect { true }; // UserCloses: held; Answers*: accepted
    bool go_on { false };
    CloseGuard::Clock::duration wait { 0 };
};

struct Scenario {
    const char* name;
    bool listens;
    std::vector<Step> steps;
    int told; // requests the page was told of
    int closed; // closes the page's answers made
};

Step closes(bool held) { return { Step::UserCloses, held }; }
Step answers(bool go_on, bool accepted = true) { return { Step::Answers, accepted, go_on }; }
Step waits(CloseGuard::Clock::duration time) { return { Step::Waits, true, false, time }; }

class CloseGuardTest : public testing::TestWithParam<Scenario> { };

TEST_P(CloseGuardTest, HoldsAndLetsGo)
{
    const Scenario& scenario = GetParam();
    FakeWindow window;
    WindowDirectory windows;
    windows.add(window);
    bool listens = scenario.listens;
    auto now = CloseGuard::Clock::time_point {} + 1h;
    std::vector<std::string> ids;
    int counter = 0;

    CloseGuard::Hooks hooks;
    hooks.page_listens = [&](std::string_view label) { return listens && label == "main"; };
    hooks.emit = [&](std::string_view label, std::string_view event, std::string payload) {
        EXPECT_EQ(label, "main");
        EXPECT_EQ(event, window_event::CLOSE_REQUESTED);
        ids.push_back(nlohmann::json::parse(payload).at("requestId").get<std::string>());
    };
    hooks.new_request_id = [&] { return "id-" + std::to_string(++counter); };
    hooks.now = [&] { return now; };
    CloseGuard guard(windows, std::move(hooks));

    for (std::size_t at = 0; at < scenario.steps.size(); ++at) {
        const Step& step = scenario.steps[at];
        std::string last = ids.empty() ? "id-none" : ids.back();
        SCOPED_TRACE("step " + std::to_string(at));
        switch (step.kind) {
        case Step::UserCloses:
            EXPECT_EQ(guard.close_requested("main"), step.expect);
            break;
        case Step::Answers:
            EXPECT_EQ(guard.answer("main", last, step.go_on).has_value(), step.expect);
            break;
        case Step::AnswersWithOtherId:
            EXPECT_EQ(guard.answer("main", last + "x", step.go_on).has_value(), step.expect);
            break;
        case Step::AnswersFromOtherWindow:
            EXPECT_EQ(guard.answer("other", last, step.go_on).has_value(), step.expect);
            break;
        case Step::Waits:
            now += step.wait;
            break;
        case Step::ProcessEnds:
            window.gone = true;
            ++window.ends;
            break;
        case Step::ProcessRecovers:
            window.gone = false;
            break;
        case Step::StopsListening:
            listens = false;
            break;
        }
    }
    EXPECT_EQ(static_cast<int>(ids.size()), scenario.told);
    EXPECT_EQ(window.closed, scenario.closed);
}

const Scenario scenarios[] = {
    { "no_listener_closes", false, { closes(false) }, 0, 0 },
    { "listener_holds_and_is_told", true, { closes(true) }, 1, 0 },
    { "go_on_closes", true, { closes(true), answers(true) }, 1, 1 },
    { "kept_then_held_again", true, { closes(true), answers(false), closes(true), answers(true) }, 2, 1 },
    { "second_close_while_deciding_is_the_same_request", true, { closes(true), waits(4900ms), closes(true) }, 1, 0 },
    { "no_answer_in_time_next_closes", true, { closes(true), waits(5s), closes(false) }, 1, 0 },
    { "prevented_then_silent_closes_on_second", true,
        { closes(true), answers(false), closes(true), waits(6s), closes(false) }, 2, 0 },
    { "late_keep_does_not_hold_next", true, { closes(true), waits(6s), answers(false), closes(false) }, 1, 0 },
    { "late_go_on_still_closes", true, { closes(true), waits(6s), answers(true) }, 1, 1 },
    { "other_id_refused", true,
        { closes(true), { Step::AnswersWithOtherId, false, true }, answers(true) }, 1, 1 },
    { "other_window_refused", true, { closes(true), { Step::AnswersFromOtherWindow, false, true } }, 1, 0 },
    { "answer_without_request_refused", true, { answers(true, false) }, 0, 0 },
    { "answer_counts_once", true, { closes(true), answers(false), answers(true, false) }, 1, 0 },
    { "web_process_gone_closes", true, { closes(true), { Step::ProcessEnds }, closes(false) }, 1, 0 },
    // The page came back in a new process and listens again; the one asked is gone.
    { "process_ended_while_asked_closes_after_recovery", true,
        { closes(true), { Step::ProcessEnds }, { Step::ProcessRecovers }, closes(false) }, 1, 0 },
    { "after_recovery_a_new_request_holds", true,
        { closes(true), answers(false), { Step::ProcessEnds }, { Step::ProcessRecovers }, closes(true) }, 2, 0 },
    { "listener_gone_closes", true, { closes(true), { Step::StopsListening }, closes(false) }, 1, 0 },
};

INSTANTIATE_TEST_SUITE_P(Scenarios, CloseGuardTest, testing::ValuesIn(scenarios),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CloseGuard, UnknownWindowClosesAndForgetDropsRequests)
{
    FakeWindow window;
    WindowDirectory windows;
    windows.add(window);
    CloseGuard::Hooks hooks;
    hooks.page_listens = [](std::string_view) { return true; };
    hooks.emit = [](std::string_view, std::string_view, std::string) { };
    hooks.new_request_id = [] { return std::string("only"); };
    CloseGuard guard(windows, std::move(hooks));

    EXPECT_FALSE(guard.close_requested("other"));
    EXPECT_TRUE(guard.close_requested("main"));
    guard.forget("main");
    EXPECT_FALSE(guard.answer("main", "only", true).has_value());
    EXPECT_EQ(window.closed, 0);
}

} // namespace
} // namespace orv::host

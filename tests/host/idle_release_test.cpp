#include "framework/host/idle_release.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Steps: 's' a call starts, 'e' a call ends, 'u' a push is delivered, 'p' a
// release is planned (its ticket kept when there is one). The release is
// then asked about.
struct Row {
    std::string name;
    std::string steps;
    bool planned;
    bool releases;
};

const std::vector<Row> ROWS = {
    { "after a call that ended", "sep", true, true },
    { "a call started since", "sepse", true, false },
    { "a call on the way at the time", "seps", true, false },
    { "nothing planned while a call is on the way", "sp", false, false },
    { "one of two calls still on the way", "sses", false, false },
    { "both of two calls ended", "ssseeep", true, true },
    { "a push since", "sepu", true, false },
    { "a push alone", "up", true, true },
    { "an end with no start does not go below zero", "esp", false, false },
};

TEST(IdleRelease, LetsGoOnlyWhenNothingHappenedSince)
{
    for (const auto& row : ROWS) {
        orv::host::IdleRelease release;
        std::optional<std::uint64_t> ticket;
        for (char step : row.steps) {
            switch (step) {
            case 's': release.call_started(); break;
            case 'e': release.call_ended(); break;
            case 'u': release.used(); break;
            case 'p': ticket = release.plan(); break;
            }
        }
        EXPECT_EQ(ticket.has_value(), row.planned) << row.name;
        EXPECT_EQ(ticket && release.may_release(*ticket), row.releases) << row.name;
    }
}

} // namespace

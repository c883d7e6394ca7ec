#pragma once

// When a buffer kept for large calls may be let go: once no call is on the
// way and nothing has happened since the release was planned. A large call
// takes longer than the quiet time a release waits for, so a clock alone
// would drop the buffer in the middle of a run of calls and make the next
// one map and fill a fresh buffer of tens of MiB again.

#include <cstdint>
#include <optional>

namespace orv::host {

class IdleRelease {
public:
    void call_started()
    {
        ++m_in_flight;
        ++m_events;
    }
    void call_ended()
    {
        if (m_in_flight > 0)
            --m_in_flight;
        ++m_events;
    }
    // A use outside a call (a push delivered through the buffer).
    void used() { ++m_events; }

    // A ticket for a release planned now; nothing while a call is on the
    // way, whose end plans one instead.
    [[nodiscard]] std::optional<std::uint64_t> plan() const
    {
        if (m_in_flight > 0)
            return std::nullopt;
        return m_events;
    }
    // At the planned time: true when nothing happened since `ticket`.
    [[nodiscard]] bool may_release(std::uint64_t ticket) const { return m_in_flight == 0 && ticket == m_events; }

private:
    std::uint64_t m_in_flight { 0 };
    std::uint64_t m_events { 0 };
};

} // namespace orv::host

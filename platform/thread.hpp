#pragma once

// Threads started with a name and an explicit stack size. Only the shell's
// runtime starts them, and it is built on Linux alone: there is no Windows
// implementation yet.

#include "base/result.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orv::platform {

// The longest thread name the system keeps, in bytes.
inline constexpr std::size_t MAX_THREAD_NAME = 15;

class Thread {
public:
    Thread(Thread&&) noexcept;
    Thread& operator=(Thread&&) noexcept;
    // Waits for the thread if nobody has: its state must live until it ends.
    ~Thread();

    // Waits for the thread to end; at most once has any effect.
    void join();

    struct State;

private:
    friend Result<Thread> start_thread(std::string, std::size_t, std::function<void()>);
    explicit Thread(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

// Starts `body` on a new thread with exactly `stack_size` bytes of stack,
// named `name`; the system's error text when the name is too long or the
// thread cannot be created. `body` must not throw.
[[nodiscard]] Result<Thread> start_thread(std::string name, std::size_t stack_size, std::function<void()> body);

// The name the calling thread was started with; empty for a thread that
// start_thread did not start, the process's first thread among them.
[[nodiscard]] std::string_view current_thread_name();

} // namespace orv::platform

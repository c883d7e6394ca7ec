#pragma once

// Threads of the runtime: the platform's threads, with a panic (or any
// exception) in the body reported and collected by join.

#include "base/result.hpp"
#include "platform/thread.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orv::rt {

struct ThreadOptions {
    std::string name;
    std::size_t stack_size { 0 };
};

class JoinHandle;

// Starts `body` on a new thread with exactly the given stack and name; the
// system's error text when the thread cannot be created.
Result<JoinHandle> spawn_thread(ThreadOptions options, std::function<void()> body);

enum class JoinResult { Finished, Panicked };

class JoinHandle {
public:
    JoinHandle(JoinHandle&&) noexcept;
    JoinHandle& operator=(JoinHandle&&) noexcept;
    ~JoinHandle();

    // Waits for the thread. Panicked when a panic (or any exception, which
    // is reported as one) left its body.
    JoinResult join();

    struct State;

private:
    friend Result<JoinHandle> spawn_thread(ThreadOptions, std::function<void()>);
    explicit JoinHandle(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace orv::rt

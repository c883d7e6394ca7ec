#pragma once

// Threads of the runtime: started with a name and an explicit stack size,
// joined for their result or the report that they panicked.

#include "base/result.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orv::rt {

// The longest thread name the system keeps, in bytes.
inline constexpr std::size_t MAX_THREAD_NAME = 15;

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

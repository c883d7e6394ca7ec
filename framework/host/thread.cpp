#include "framework/host/thread.hpp"

#include "framework/host/panic.hpp"

#include <exception>

namespace orv::rt {

struct JoinHandle::State {
    // Written by the thread, read after it has been joined.
    std::shared_ptr<bool> panicked;
    platform::Thread thread;
};

std::string_view current_thread_name()
{
    std::string_view name = platform::current_thread_name();
    return name.empty() ? "main" : name;
}

Result<JoinHandle> spawn_thread(ThreadOptions options, std::function<void()> body)
{
    auto panicked = std::make_shared<bool>(false);
    auto guarded = [panicked, body = std::move(body)] {
        try {
            body();
        } catch (const PanicUnwind&) {
            *panicked = true;
        } catch (const std::exception& error) {
            report_panic(error.what(), std::source_location::current());
            *panicked = true;
        } catch (...) {
            report_panic("unknown exception", std::source_location::current());
            *panicked = true;
        }
    };
    auto thread = platform::start_thread(std::move(options.name), options.stack_size, std::move(guarded));
    if (!thread)
        return make_error(std::move(thread.error()));
    return JoinHandle(std::make_unique<JoinHandle::State>(JoinHandle::State { std::move(panicked), std::move(*thread) }));
}

JoinHandle::JoinHandle(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

JoinHandle::JoinHandle(JoinHandle&&) noexcept = default;
JoinHandle& JoinHandle::operator=(JoinHandle&&) noexcept = default;
JoinHandle::~JoinHandle() = default;

JoinResult JoinHandle::join()
{
    m_state->thread.join();
    return *m_state->panicked ? JoinResult::Panicked : JoinResult::Finished;
}

} // namespace orv::rt

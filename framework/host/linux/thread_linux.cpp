#include "framework/host/panic.hpp"
#include "framework/host/thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>

namespace orv::rt {

struct JoinHandle::State {
    pthread_t thread {};
    bool joined { false };
    ThreadOptions options;
    std::function<void()> body;
    bool panicked { false };
};

namespace {

thread_local char t_thread_name[MAX_THREAD_NAME + 1] = "";

void* thread_main(void* raw)
{
    auto* state = static_cast<JoinHandle::State*>(raw);
    std::strncpy(t_thread_name, state->options.name.c_str(), MAX_THREAD_NAME);
    pthread_setname_np(pthread_self(), t_thread_name);
    try {
        state->body();
    } catch (const PanicUnwind&) {
        state->panicked = true;
    } catch (const std::exception& error) {
        report_panic(error.what(), std::source_location::current());
        state->panicked = true;
    } catch (...) {
        report_panic("unknown exception", std::source_location::current());
        state->panicked = true;
    }
    return nullptr;
}

std::string os_error_text(int code)
{
    char buffer[256] = "";
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(code) + ")";
}

} // namespace

std::string_view current_thread_name()
{
    if (t_thread_name[0] != '\0')
        return t_thread_name;
    return "main";
}

Result<JoinHandle> spawn_thread(ThreadOptions options, std::function<void()> body)
{
    if (options.name.size() > MAX_THREAD_NAME)
        return make_error("thread name longer than " + std::to_string(MAX_THREAD_NAME) + " bytes");
    auto state = std::make_unique<JoinHandle::State>();
    state->options = std::move(options);
    state->body = std::move(body);

    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes))
        return make_error(os_error_text(error));
    int error = pthread_attr_setstacksize(&attributes, state->options.stack_size);
    if (!error)
        error = pthread_create(&state->thread, &attributes, thread_main, state.get());
    pthread_attr_destroy(&attributes);
    if (error)
        return make_error(os_error_text(error));
    return JoinHandle(std::move(state));
}

JoinHandle::JoinHandle(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

JoinHandle::JoinHandle(JoinHandle&&) noexcept = default;
JoinHandle& JoinHandle::operator=(JoinHandle&&) noexcept = default;

JoinHandle::~JoinHandle()
{
    // A handle dropped without join detaches nothing: the thread's state
    // must live until it ends.
    if (m_state && !m_state->joined)
        join();
}

JoinResult JoinHandle::join()
{
    if (!m_state->joined) {
        pthread_join(m_state->thread, nullptr);
        m_state->joined = true;
    }
    return m_state->panicked ? JoinResult::Panicked : JoinResult::Finished;
}

} // namespace orv::rt

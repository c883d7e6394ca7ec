#include "platform/thread.hpp"

#include "platform/io_error.hpp"

#include <pthread.h>

#include <cstring>

namespace orv::platform {

struct Thread::State {
    pthread_t thread {};
    bool joined { false };
    std::string name;
    std::function<void()> body;
};

namespace {

thread_local char t_thread_name[MAX_THREAD_NAME + 1] = "";

void* thread_main(void* raw)
{
    auto* state = static_cast<Thread::State*>(raw);
    std::strncpy(t_thread_name, state->name.c_str(), MAX_THREAD_NAME);
    pthread_setname_np(pthread_self(), t_thread_name);
    state->body();
    return nullptr;
}

} // namespace

std::string_view current_thread_name()
{
    return t_thread_name;
}

Result<Thread> start_thread(std::string name, std::size_t stack_size, std::function<void()> body)
{
    if (name.size() > MAX_THREAD_NAME)
        return make_error("thread name longer than " + std::to_string(MAX_THREAD_NAME) + " bytes");
    auto state = std::make_unique<Thread::State>();
    state->name = std::move(name);
    state->body = std::move(body);

    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes))
        return make_error(io_error_to_text(os_error(error)));
    int error = pthread_attr_setstacksize(&attributes, stack_size);
    if (!error)
        error = pthread_create(&state->thread, &attributes, thread_main, state.get());
    pthread_attr_destroy(&attributes);
    if (error)
        return make_error(io_error_to_text(os_error(error)));
    return Thread(std::move(state));
}

Thread::Thread(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

Thread::Thread(Thread&&) noexcept = default;
Thread& Thread::operator=(Thread&&) noexcept = default;

Thread::~Thread()
{
    if (m_state)
        join();
}

void Thread::join()
{
    if (!m_state->joined) {
        pthread_join(m_state->thread, nullptr);
        m_state->joined = true;
    }
}

} // namespace orv::platform

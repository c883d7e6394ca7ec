#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace orv::testing {

// What a function run in a child process gave: its text when it returned,
// else the signal that ended the process; and everything it wrote to
// standard error (the log).
struct ChildOutcome {
    bool returned { false };
    std::string text;
    int signal { 0 };
    std::string log;
};

struct ChildLimits {
    // An address-space limit, so that a read that allocates without bound
    // fails fast instead of taking the machine's memory; 0: none.
    rlim_t address_space { 0 };
    // A watchdog: a call that waits for ever ends with SIGALRM. Generous, so
    // that it never fires on a slow machine for a call that merely works.
    unsigned alarm_seconds { 120 };
};

namespace detail {

inline std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace detail

inline ChildOutcome run_in_child(const std::function<std::string()>& body, ChildLimits limits = {})
{
    int answer[2];
    int log[2];
    if (::pipe(answer) != 0 || ::pipe(log) != 0)
        return {};
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        ::close(log[0]);
        ::dup2(log[1], STDERR_FILENO);
#if !defined(__SANITIZE_ADDRESS__)
        if (limits.address_space != 0) {
            rlimit limit { limits.address_space, limits.address_space };
            ::setrlimit(RLIMIT_AS, &limit);
        }
#endif
        ::alarm(limits.alarm_seconds);
        std::string text = body();
        ssize_t ignored = ::write(answer[1], text.data(), text.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(answer[1]);
    ::close(log[1]);
    ChildOutcome outcome;
    outcome.text = detail::read_all(answer[0]);
    outcome.log = detail::read_all(log[0]);
    ::close(answer[0]);
    ::close(log[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.returned = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

// How often `part` stands in `text`.
inline int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace orv::testing

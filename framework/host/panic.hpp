#pragma once

// Start-up failures. A panic writes the report "thread 'NAME' panicked at
// FILE:LINE:COLUMN:" and the message to standard error, then unwinds to the
// thread's start routine, which turns it into exit code 101. It never unwinds
// through a toolkit callback: code inside the event loop uses
// panic_and_exit instead.

#include <source_location>
#include <string_view>

namespace orv::rt {

inline constexpr int PANIC_EXIT_CODE = 101;

// Thrown after the report has been written; not a std::exception, so no
// ordinary handler swallows it.
struct PanicUnwind { };

void report_panic(std::string_view message, std::source_location where);

[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

// For failures inside the event loop: the report, then the process ends with
// 101 after the runtime's clean-up.
[[noreturn]] void panic_and_exit(std::string_view message,
    std::source_location where = std::source_location::current());

// Runs the program's main routine: 0 when it returns, 101 when a panic (or
// any other exception, reported as a panic) escapes it.
int start(void (*main_routine)());

// The calling thread's name as the system keeps it ("main" for the process's
// first thread).
std::string_view current_thread_name();

} // namespace orv::rt

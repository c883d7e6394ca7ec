#include "framework/host/panic.hpp"

#include "framework/host/thread.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace orv::rt {
namespace {

// The build names source files relative to the project (-fmacro-prefix-map).
// A compiler run that is handed paths relative to its build folder instead
// (ccache does so under a base folder) leaves "../" in front of them.
std::string_view project_relative(std::string_view file)
{
    while (file.starts_with("../"))
        file.remove_prefix(3);
    return file;
}

} // namespace

void report_panic(std::string_view message, std::source_location where)
{
    std::string report = "thread '";
    report += current_thread_name();
    report += "' panicked at ";
    report += project_relative(where.file_name());
    report += ':' + std::to_string(where.line()) + ':' + std::to_string(where.column()) + ":\n";
    report += message;
    report += '\n';
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
}

void panic(std::string_view message, std::source_location where)
{
    report_panic(message, where);
    throw PanicUnwind {};
}

void panic_and_exit(std::string_view message, std::source_location where)
{
    report_panic(message, where);
    std::exit(PANIC_EXIT_CODE);
}

int start(void (*main_routine)())
{
    try {
        main_routine();
        return 0;
    } catch (const PanicUnwind&) {
        return PANIC_EXIT_CODE;
    } catch (const std::exception& error) {
        report_panic(error.what(), std::source_location::current());
        return PANIC_EXIT_CODE;
    } catch (...) {
        report_panic("unknown exception", std::source_location::current());
        return PANIC_EXIT_CODE;
    }
}

} // namespace orv::rt

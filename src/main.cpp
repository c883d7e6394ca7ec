#include "framework/host/panic.hpp"
#include "platform/process.hpp"
#include "src/lib.hpp"

int main(int, char**)
{
    orv::platform::prepare_process_for_file_writes();
    return orv::rt::start(orv::shell_main);
}

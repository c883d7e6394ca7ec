#include "platform/process.hpp"

#include <csignal>

namespace orv::platform {

void prepare_process_for_file_writes()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace orv::platform

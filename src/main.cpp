#include "framework/host/panic.hpp"
#include "src/lib.hpp"

int main(int, char**)
{
    return orv::rt::start(orv::shell_main);
}

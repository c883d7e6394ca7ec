// Runs store commands in a process of its own, for the fault tests: they
// trace it with strace, inject errors or a kill at one of its system calls,
// or give it a small file system of its own, and judge what it leaves.
//
//   store_fault_driver save ORG BASE64 | save-bytes ORG COUNT | load ORG | list FOLDER ...
//
// prints one line for each command: "ok TEXT" or "error TEXT" (list: the
// folder's sorted entries). The save of the first "save" command is marked
// by two failing faccessat calls on /orv-fault-begin and /orv-fault-end, so
// that the tests can find its system calls in a trace.
#include "platform/process.hpp"
#include "src/store/base64.hpp"
#include "src/store/store_commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A success as the JSON the page would receive: a string answer quoted.
void print(const orv::store::CommandAnswer& answer)
{
    if (!answer) {
        std::printf("error %s\n", answer.error().c_str());
        return;
    }
    const bool quoted = answer->kind == orv::ipc::AnswerKind::String;
    std::printf("ok %s%s%s\n", quoted ? "\"" : "", answer->text.c_str(), quoted ? "\"" : "");
}

void list(const char* folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string line = error ? "error " + error.message() : "ok";
    for (const auto& name : names)
        line += " " + name;
    std::printf("%s\n", line.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    orv::platform::prepare_process_for_file_writes();
    bool marked = false;
    for (int i = 1; i < argc; ++i) {
        std::string command = argv[i];
        if (command == "save" && i + 2 < argc) {
            std::string text = argv[i + 2];
            if (!marked)
                ::faccessat(AT_FDCWD, "/orv-fault-begin", F_OK, 0);
            auto answer = orv::store::save_shop_db(argv[i + 1], std::move(text));
            if (!marked)
                ::faccessat(AT_FDCWD, "/orv-fault-end", F_OK, 0);
            marked = true;
            print(answer);
            i += 2;
        } else if (command == "save-bytes" && i + 2 < argc) {
            std::string bytes(std::strtoul(argv[i + 2], nullptr, 10), 'z');
            print(orv::store::save_shop_db(argv[i + 1], orv::store::encode_base64(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))));
            i += 2;
        } else if (command == "load" && i + 1 < argc) {
            print(orv::store::load_shop_db(argv[i + 1]));
            i += 1;
        } else if (command == "list" && i + 1 < argc) {
            list(argv[i + 1]);
            i += 1;
        } else {
            std::fprintf(stderr, "unknown command %s\n", argv[i]);
            return 2;
        }
        std::fflush(stdout);
    }
    return 0;
}

#include "base/parallel_pieces.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace orv::base {

namespace {

constexpr std::size_t MAX_WORKERS = 4;

} // namespace

std::size_t piece_workers()
{
    std::size_t cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores, 1, MAX_WORKERS);
}

void run_pieces(std::size_t count, const std::function<void(std::size_t)>& piece)
{
    std::atomic<std::size_t> next { 0 };
    auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            piece(i);
    };
    std::vector<std::thread> helpers;
    std::size_t wanted = std::min(count, piece_workers());
    for (std::size_t i = 1; i < wanted; i++) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (auto& helper : helpers)
        helper.join();
}

} // namespace orv::base

#include "base/parallel_pieces.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace orv::base {
namespace {

TEST(ParallelPieces, RunsEveryPieceExactlyOnce)
{
    for (std::size_t count : { std::size_t { 0 }, std::size_t { 1 }, piece_workers(), std::size_t { 1000 } }) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        run_pieces(count, [&](std::size_t i) { runs[i]++; });
        for (std::size_t i = 0; i < count; i++)
            EXPECT_EQ(runs[i].load(), 1) << "piece " << i;
    }
}

} // namespace
} // namespace orv::base

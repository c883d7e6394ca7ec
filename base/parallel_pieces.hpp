#pragma once

#include <cstddef>
#include <functional>

namespace orv::base {

// The most threads run_pieces uses, the caller's included: a few cores are
// enough to take the cipher and the encoding of a large snapshot off the
// critical path, and a busy machine is not flooded.
[[nodiscard]] std::size_t piece_workers();

// Calls piece(i) once for every i below count, spread over up to
// piece_workers() threads, and returns when all calls have. Pieces may run
// in any order and at the same time, so each must touch only its own part
// of the data, and none may throw. Threads that cannot be started leave
// their share to the others; with none, the caller runs every piece.
void run_pieces(std::size_t count, const std::function<void(std::size_t)>& piece);

} // namespace orv::base

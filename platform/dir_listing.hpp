#pragma once

#include "platform/io_error.hpp"
#include "platform/path.hpp"

#include <memory>
#include <optional>

namespace orv::platform {

// A listing of one folder's entries in the order the file system yields
// them; "." and ".." are never given. The listing is closed when the object
// goes away.
class DirListing {
public:
    [[nodiscard]] static IoResult<DirListing> open(const NativePath& folder);

    DirListing(DirListing&&) noexcept;
    DirListing& operator=(DirListing&&) noexcept;
    DirListing(const DirListing&) = delete;
    DirListing& operator=(const DirListing&) = delete;
    ~DirListing();

    // The next entry's name as the file system stores it, nothing at the end
    // of the listing, or the failure to take it.
    [[nodiscard]] IoResult<std::optional<NativePath>> next();

    struct State;

private:
    explicit DirListing(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace orv::platform

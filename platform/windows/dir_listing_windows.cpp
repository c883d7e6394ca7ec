#include "platform/dir_listing.hpp"

#include <windows.h>

#include <string_view>
#include <utility>

namespace orv::platform {

struct DirListing::State {
    State(HANDLE search, const WIN32_FIND_DATAW& first) : m_search(search), m_entry(first), m_pending(true) { }
    // A search that found nothing at all.
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        if (m_search != INVALID_HANDLE_VALUE)
            ::FindClose(m_search);
    }

    HANDLE m_search { INVALID_HANDLE_VALUE };
    WIN32_FIND_DATAW m_entry {};
    // m_entry holds an entry that next() has not given yet.
    bool m_pending { false };
};

DirListing::DirListing(std::unique_ptr<State> state) : m_state(std::move(state)) { }
DirListing::DirListing(DirListing&&) noexcept = default;
DirListing& DirListing::operator=(DirListing&&) noexcept = default;
DirListing::~DirListing() = default;

IoResult<DirListing> DirListing::open(const NativePath& folder)
{
    NativePath pattern = join_path(folder, NativePath(L"*"));
    WIN32_FIND_DATAW first {};
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &first);
    if (search == INVALID_HANDLE_VALUE) {
        // The folder exists but holds nothing that matches: no entries at
        // all, not even "." and "..", as at the root of some drives.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND)
            return DirListing(std::make_unique<State>());
        return IoFailure(last_os_error());
    }
    return DirListing(std::make_unique<State>(search, first));
}

IoResult<std::optional<NativePath>> DirListing::next()
{
    State& state = *m_state;
    for (;;) {
        if (state.m_search == INVALID_HANDLE_VALUE)
            return std::optional<NativePath>();
        if (!state.m_pending) {
            if (!::FindNextFileW(state.m_search, &state.m_entry)) {
                if (::GetLastError() == ERROR_NO_MORE_FILES) {
                    ::FindClose(std::exchange(state.m_search, INVALID_HANDLE_VALUE));
                    return std::optional<NativePath>();
                }
                return IoFailure(last_os_error());
            }
        }
        state.m_pending = false;
        std::wstring_view name = state.m_entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        return std::optional<NativePath>(NativePath(std::wstring(name)));
    }
}

} // namespace orv::platform

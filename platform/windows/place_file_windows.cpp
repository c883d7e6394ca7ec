#include "platform/windows/place_file_windows.hpp"

#include "platform/windows/busy_retry_windows.hpp"
#include "platform/windows/unique_handle_windows.hpp"

namespace orv::platform::windows_detail {

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

enum class Kind { Missing, File, Folder };

Kind kind_of(const std::wstring& path)
{
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Kind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Folder : Kind::File;
}

// The identity of what `path` names; the error of opening it when that fails.
struct Looked {
    std::optional<FileIdentity> identity;
    DWORD error { ERROR_SUCCESS };
};

Looked look_at(const std::wstring& path)
{
    // No access rights asked for: a reader's sharing mode cannot refuse it.
    UniqueHandle handle(::CreateFileW(path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid())
        return { std::nullopt, ::GetLastError() };
    auto identity = identity_of(handle.get());
    return { identity, identity ? ERROR_SUCCESS : ::GetLastError() };
}

bool move_into_place(const std::wstring& temp, const std::wstring& target)
{
    return ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// ReplaceFileW keeps the replaced file's attributes and security, but only
// for a file: given a folder it fails on Windows and moves the folder away
// under Wine, so a folder in the way goes to MoveFileExW, which refuses it.
// Asked afresh on every attempt, as the file may go away meanwhile.
bool replace_or_move(const std::wstring& temp, const std::wstring& target)
{
    if (kind_of(target) == Kind::File)
        return ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    return move_into_place(temp, target);
}

IoFailure failure(DWORD error)
{
    return IoFailure(os_error(static_cast<int>(error)));
}

} // namespace

std::optional<FileIdentity> identity_of(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(file, &info))
        return std::nullopt;
    return FileIdentity { info.dwVolumeSerialNumber, (std::uint64_t { info.nFileIndexHigh } << 32) | info.nFileIndexLow };
}

IoResult<void> place_file(const std::wstring& temp, const FileIdentity& temp_identity, const std::wstring& target)
{
    bool target_was_file = kind_of(target) == Kind::File;
    // ReplaceFileW may say that it could not remove the earlier file (which
    // it then leaves as it was, as it does ours) where another process holds
    // that file. A folder in the way stays in the way: no use waiting for it.
    auto worth_waiting = [&](DWORD error) {
        return (is_busy_error(error) || error == ERROR_UNABLE_TO_REMOVE_REPLACED) && kind_of(target) != Kind::Folder;
    };
    if (retry_while([&] { return replace_or_move(temp, target); }, worth_waiting))
        return {};
    return settle_failed_placement(temp, temp_identity, target, target_was_file, ::GetLastError());
}

IoResult<void> settle_failed_placement(const std::wstring& temp, const FileIdentity& temp_identity,
    const std::wstring& target, bool target_was_file, DWORD error)
{
    Looked now = look_at(target);
    if (now.identity && *now.identity == temp_identity)
        return {};
    bool gone = !now.identity && (now.error == ERROR_FILE_NOT_FOUND || now.error == ERROR_PATH_NOT_FOUND);
    if (now.identity || (gone && !target_was_file)) {
        // Whatever stands at the target is whole, or nothing stood there:
        // the temporary file holds nothing that would be lost.
        (void)retry_while_busy([&] { return ::DeleteFileW(temp.c_str()) != 0; });
        return failure(error);
    }
    if (gone && retry_while_busy([&] { return move_into_place(temp, target); }))
        return {};
    return failure(error);
}

} // namespace orv::platform::windows_detail

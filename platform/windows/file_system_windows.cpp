#include "platform/file_system.hpp"

#include "platform/windows/busy_retry_windows.hpp"
#include "platform/windows/place_file_windows.hpp"
#include "platform/windows/temp_name_windows.hpp"
#include "platform/windows/unique_handle_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <array>

namespace orv::platform {

namespace {

using windows_detail::FileIdentity;
using windows_detail::UniqueHandle;

// ReadFile and WriteFile count bytes in 32 bits.
constexpr std::size_t MAX_CHUNK = std::size_t { 1 } << 30;

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

struct SplitPath {
    std::wstring folder;
    std::wstring name;
};

SplitPath split_last_component(const std::wstring& path)
{
    auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return { L".", path };
    return { path.substr(0, separator), path.substr(separator + 1) };
}

// The path without its last component and the separators before it; empty
// when there is nothing above it. A drive keeps its root: "C:\x" gives
// "C:\", not the drive's current folder "C:".
std::wstring parent_of(std::wstring path)
{
    while (!path.empty() && is_separator(path.back()))
        path.pop_back();
    auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return {};
    path.resize(separator);
    while (!path.empty() && is_separator(path.back()))
        path.pop_back();
    if (!path.empty() && path.back() == L':')
        path += L'\\';
    return path;
}

// Windows drops the final dots and blanks of the last name of a path, but
// of a name with a separator after it only one final dot: "Acme Inc.\x"
// is "Acme Inc\x", while "Inc \x" keeps its blank and "Inc..\x" is
// "Inc.\x". A folder whose name ends so is therefore made and looked at
// through its path with a separator after it, so that it gets the name that
// the paths of the files inside it lead to.
std::wstring as_folder_above_its_files(const std::wstring& path)
{
    if (!path.empty() && (path.back() == L'.' || path.back() == L' '))
        return path + L'\\';
    return path;
}

UniqueHandle open_existing(const wchar_t* path, DWORD access, DWORD flags)
{
    return UniqueHandle(::CreateFileW(path, access, SHARE_ALL, nullptr, OPEN_EXISTING, flags, nullptr));
}

bool is_directory(const std::wstring& path)
{
    auto metadata = file_metadata(NativePath(path));
    return metadata && metadata->is_directory;
}

// Writes every byte. False with the last error set on failure.
bool write_all(HANDLE file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>((std::min)(bytes.size(), MAX_CHUNK));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

// Reads until `size` bytes are in or the file ends; -1 on failure.
std::int64_t read_full(HANDLE file, std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        DWORD chunk = static_cast<DWORD>((std::min)(size - done, MAX_CHUNK));
        DWORD got = 0;
        if (!::ReadFile(file, data + done, chunk, &got, nullptr))
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

struct TempFile {
    UniqueHandle handle;
    std::wstring path;
    FileIdentity identity;
};

IoResult<TempFile> create_temp_beside(const SplitPath& target)
{
    constexpr int ATTEMPTS = 8;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        std::wstring name = windows_detail::random_temp_name();
        if (name.empty())
            return IoFailure(last_os_error());
        std::wstring path = target.folder + L'\\' + name;
        UniqueHandle handle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (handle.valid()) {
            auto identity = windows_detail::identity_of(handle.get());
            if (!identity) {
                IoError error = last_os_error();
                handle = UniqueHandle();
                ::DeleteFileW(path.c_str());
                return IoFailure(std::move(error));
            }
            return TempFile { std::move(handle), std::move(path), *identity };
        }
        DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return IoFailure(os_error(static_cast<int>(error)));
    }
    return IoFailure(os_error(ERROR_FILE_EXISTS));
}

// Writes, flushes and closes the temporary file; the caller removes it when
// this fails.
IoResult<void> fill_temp(TempFile& temp, std::span<const std::uint8_t> bytes)
{
    if (!write_all(temp.handle.get(), bytes) || !::FlushFileBuffers(temp.handle.get()))
        return IoFailure(last_os_error());
    if (!temp.handle.release_and_close())
        return IoFailure(last_os_error());
    return {};
}

} // namespace

IoResult<FileMetadata> file_metadata(const NativePath& path)
{
    // Opening without access rights follows links and works for folders too
    // (with backup semantics).
    UniqueHandle handle = open_existing(path.c_str(), 0, FILE_FLAG_BACKUP_SEMANTICS);
    if (!handle.valid())
        return IoFailure(last_os_error());
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(handle.get(), &info))
        return IoFailure(last_os_error());
    bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::uint64_t size = (std::uint64_t { info.nFileSizeHigh } << 32) | info.nFileSizeLow;
    return FileMetadata { directory, size };
}

bool is_regular_file(const NativePath& path)
{
    auto metadata = file_metadata(path);
    return metadata && !metadata->is_directory;
}

IoResult<Bytes> read_file(const NativePath& path, std::uint64_t max_size)
{
    // Another process that holds the file without sharing reading is waited
    // out for a moment; a folder refuses to be read for good.
    UniqueHandle handle;
    auto opened = [&] {
        handle = open_existing(path.c_str(), GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
        return handle.valid();
    };
    auto worth_waiting = [&](DWORD error) { return windows_detail::is_busy_error(error) && !is_directory(path.native()); };
    if (!windows_detail::retry_while(opened, worth_waiting))
        return IoFailure(last_os_error());
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(handle.get(), &size))
        return IoFailure(last_os_error());
    const IoError too_large { std::nullopt, "File too large to read", IoErrorKind::TooLarge };
    if (static_cast<std::uint64_t>(size.QuadPart) > max_size)
        return IoFailure(too_large);

    Bytes bytes(static_cast<std::size_t>(size.QuadPart));
    std::int64_t got = read_full(handle.get(), bytes.data(), bytes.size());
    if (got < 0)
        return IoFailure(last_os_error());
    bytes.resize(static_cast<std::size_t>(got));

    // The file may have grown since its size was taken: read on until the end.
    std::array<std::uint8_t, 16384> chunk {};
    for (;;) {
        std::int64_t more = read_full(handle.get(), chunk.data(), chunk.size());
        if (more < 0)
            return IoFailure(last_os_error());
        if (more == 0)
            return bytes;
        if (bytes.size() + static_cast<std::uint64_t>(more) > max_size)
            return IoFailure(too_large);
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + more);
    }
}

IoResult<void> write_file_atomic(const NativePath& path, std::span<const std::uint8_t> bytes)
{
    SplitPath target = split_last_component(path.native());
    auto temp = create_temp_beside(target);
    if (!temp)
        return IoFailure(temp.error());

    if (auto filled = fill_temp(*temp, bytes); !filled) {
        // Nothing but our own temporary file has been touched.
        temp->handle = UniqueHandle();
        (void)windows_detail::retry_while_busy([&] { return ::DeleteFileW(temp->path.c_str()) != 0; });
        return filled;
    }
    return windows_detail::place_file(temp->path, temp->identity, path.native());
}

IoResult<void> create_dir_all(const NativePath& path)
{
    const std::wstring& text = path.native();
    if (text.empty())
        return {};
    std::wstring folder = as_folder_above_its_files(text);
    if (::CreateDirectoryW(folder.c_str(), nullptr))
        return {};
    DWORD error = ::GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) {
        std::wstring parent = parent_of(text);
        if (parent.empty() || parent.size() >= text.size())
            return IoFailure(os_error(static_cast<int>(error)));
        auto above = create_dir_all(NativePath(parent));
        if (!above)
            return above;
        if (::CreateDirectoryW(folder.c_str(), nullptr))
            return {};
        error = ::GetLastError();
    }
    if (is_directory(folder))
        return {};
    return IoFailure(os_error(static_cast<int>(error)));
}

} // namespace orv::platform

#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::testing {

// Reports every name that is created in, or renamed into, one folder, on a
// thread of its own, from the moment it is constructed. stop() returns only
// after every change made before it was called has been reported: it makes
// a marker file of its own and waits until that has come through.
class FolderWatcher {
public:
    // `action` is FILE_ACTION_ADDED or FILE_ACTION_RENAMED_NEW_NAME.
    using OnName = std::function<void(DWORD action, const std::wstring& name)>;

    FolderWatcher(std::filesystem::path folder, OnName on_name)
        : m_folder(std::move(folder))
        , m_on_name(std::move(on_name))
    {
        m_directory = ::CreateFileW(m_folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        m_overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Armed here, before the constructor returns, so that nothing the
        // test does afterwards is missed.
        m_armed = m_directory != INVALID_HANDLE_VALUE && m_overlapped.hEvent && arm();
        if (m_armed)
            m_thread = std::thread([this] { run(); });
    }

    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    ~FolderWatcher()
    {
        stop();
        if (m_directory != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_directory);
        if (m_overlapped.hEvent)
            ::CloseHandle(m_overlapped.hEvent);
    }

    [[nodiscard]] bool armed() const { return m_armed; }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        std::filesystem::path marker = m_folder / MARKER;
        HANDLE file = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        else
            m_give_up = true;
        m_thread.join();
        ::DeleteFileW(marker.c_str());
    }

private:
    static constexpr const wchar_t* MARKER = L"watcher-done.marker";

    bool arm()
    {
        ::ResetEvent(m_overlapped.hEvent);
        return ::ReadDirectoryChangesW(m_directory, m_buffer, sizeof m_buffer, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
                   &m_overlapped, nullptr)
            != 0;
    }

    void run()
    {
        for (;;) {
            // Wakes up now and then so that a lost marker cannot hang the test.
            if (::WaitForSingleObject(m_overlapped.hEvent, 200) == WAIT_TIMEOUT) {
                if (m_give_up)
                    return;
                continue;
            }
            DWORD size = 0;
            if (!::GetOverlappedResult(m_directory, &m_overlapped, &size, FALSE))
                return;
            bool done = false;
            for (std::size_t offset = 0; size != 0;) {
                auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(m_buffer + offset);
                std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
                if (info->Action == FILE_ACTION_ADDED || info->Action == FILE_ACTION_RENAMED_NEW_NAME) {
                    if (name == MARKER)
                        done = true;
                    else if (!done)
                        m_on_name(info->Action, name);
                }
                if (info->NextEntryOffset == 0)
                    break;
                offset += info->NextEntryOffset;
            }
            if (done || !arm())
                return;
        }
    }

    std::filesystem::path m_folder;
    OnName m_on_name;
    HANDLE m_directory { INVALID_HANDLE_VALUE };
    OVERLAPPED m_overlapped {};
    alignas(DWORD) BYTE m_buffer[64 * 1024] {};
    bool m_armed { false };
    std::atomic<bool> m_give_up { false };
    std::thread m_thread;
};

} // namespace orv::testing

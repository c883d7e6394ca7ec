#pragma once

#include <windows.h>

#include <utility>

namespace orv::platform::windows_detail {

// Owns a file handle and closes it when it goes away. Code that must see
// the result of closing (after writing) calls release_and_close().
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : m_handle(handle) { }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) { }
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    [[nodiscard]] HANDLE get() const { return m_handle; }
    [[nodiscard]] bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }

    // Closes now; false with the last error set when closing failed.
    bool release_and_close() { return ::CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)) != 0; }

private:
    void reset()
    {
        if (valid())
            ::CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }

    HANDLE m_handle { INVALID_HANDLE_VALUE };
};

} // namespace orv::platform::windows_detail

#include "tests/platform/store_sandbox.hpp"

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

namespace orv::testing {

namespace {

// Where the shell keeps the current user's AppData folder; the known-folder
// lookup reads it afresh on every call.
constexpr wchar_t SHELL_FOLDERS_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr wchar_t APP_DATA_VALUE[] = L"AppData";

struct RegistryValue {
    DWORD type { REG_NONE };
    std::vector<BYTE> data;
};

HKEY open_shell_folders()
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, SHELL_FOLDERS_KEY, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return nullptr;
    return key;
}

std::optional<RegistryValue> read_app_data_value()
{
    HKEY key = open_shell_folders();
    if (!key)
        return std::nullopt;
    RegistryValue value;
    DWORD size = 0;
    LSTATUS status = ::RegQueryValueExW(key, APP_DATA_VALUE, nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.data.resize(size);
        status = ::RegQueryValueExW(key, APP_DATA_VALUE, nullptr, &value.type, value.data.data(), &size);
    }
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool write_app_data_value(const std::optional<RegistryValue>& value)
{
    HKEY key = open_shell_folders();
    if (!key)
        return false;
    LSTATUS status = value
        ? ::RegSetValueExW(key, APP_DATA_VALUE, 0, value->type, value->data.data(), static_cast<DWORD>(value->data.size()))
        : ::RegDeleteValueW(key, APP_DATA_VALUE);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool point_app_data_at(const std::filesystem::path& folder)
{
    const std::wstring& text = folder.native();
    RegistryValue value { REG_EXPAND_SZ, {} };
    auto bytes = reinterpret_cast<const BYTE*>(text.c_str());
    value.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
    return write_app_data_value(value);
}

bool profile_is_disposable()
{
    const char* marker = std::getenv("ORV_TEST_DISPOSABLE_PROFILE");
    return marker && std::string_view(marker) == "1";
}

} // namespace

struct StoreSandbox::State {
    bool active { false };
    std::filesystem::path scratch;
    std::filesystem::path roaming;
    std::optional<RegistryValue> saved_app_data;
};

StoreSandbox::StoreSandbox() : m_state(std::make_unique<State>()) { }
StoreSandbox::~StoreSandbox() = default;

void StoreSandbox::SetUp()
{
    if (!profile_is_disposable())
        GTEST_SKIP() << "redirects the user's AppData folder for the test; runs only where ORV_TEST_DISPOSABLE_PROFILE=1";
    std::random_device random;
    m_state->scratch = std::filesystem::temp_directory_path() / ("orv-test-" + std::to_string(random()));
    ASSERT_TRUE(std::filesystem::create_directory(m_state->scratch)) << text_of(m_state->scratch);
    m_state->roaming = m_state->scratch / "roaming";
    std::filesystem::create_directory(m_state->roaming);
    m_state->saved_app_data = read_app_data_value();
    m_state->active = true;
    ASSERT_TRUE(point_app_data_at(m_state->roaming));
}

void StoreSandbox::TearDown()
{
    if (!m_state->active)
        return;
    EXPECT_TRUE(write_app_data_value(m_state->saved_app_data));
    // Through the path's literal form: a name that ends with a dot or a
    // blank is not reached through the ordinary one.
    std::error_code ignored;
    std::filesystem::remove_all(L"\\\\?\\" + m_state->scratch.native(), ignored);
}

const std::filesystem::path& StoreSandbox::roaming() const
{
    return m_state->roaming;
}

const std::filesystem::path& StoreSandbox::scratch() const
{
    return m_state->scratch;
}

void StoreSandbox::set_roaming(const std::filesystem::path& folder)
{
    m_state->roaming = folder;
    ASSERT_TRUE(point_app_data_at(folder));
}

void StoreSandbox::make_roaming_unavailable()
{
    // The lookup verifies that the folder exists, and this one never does.
    ASSERT_TRUE(point_app_data_at(m_state->scratch / "no such folder"));
}

} // namespace orv::testing

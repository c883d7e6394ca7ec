#include "tests/platform/store_sandbox.hpp"

#include <cstdlib>
#include <optional>

namespace orv::testing {

namespace {

std::optional<std::string> saved(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

} // namespace

struct StoreSandbox::State {
    std::filesystem::path scratch;
    std::filesystem::path roaming;
    std::optional<std::string> saved_home;
    std::optional<std::string> saved_data_home;
};

StoreSandbox::StoreSandbox() : m_state(std::make_unique<State>()) { }
StoreSandbox::~StoreSandbox() = default;

void StoreSandbox::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_state->scratch = pattern;
    m_state->roaming = m_state->scratch / "data";
    std::filesystem::create_directory(m_state->scratch / "home");
    m_state->saved_home = saved("HOME");
    m_state->saved_data_home = saved("XDG_DATA_HOME");
    ::setenv("HOME", (m_state->scratch / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", m_state->roaming.c_str(), 1);
}

void StoreSandbox::TearDown()
{
    restore("HOME", m_state->saved_home);
    restore("XDG_DATA_HOME", m_state->saved_data_home);
    if (m_state->scratch.empty())
        return;
    std::error_code ignored;
    std::filesystem::permissions(m_state->scratch, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_state->scratch, ignored);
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
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

void StoreSandbox::make_roaming_unavailable()
{
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
}

} // namespace orv::testing

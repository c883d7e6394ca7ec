#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace orv::testing {

// A fresh, empty home folder for one test: HOME and XDG_DATA_HOME of the
// test process point into it, and it is removed afterwards. The earlier
// values come back when the test ends.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_home = m_root / "home";
        m_data_home = m_root / "data";
        std::filesystem::create_directory(m_home);
        m_saved_home = saved("HOME");
        m_saved_data_home = saved("XDG_DATA_HOME");
        ::setenv("HOME", m_home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", m_data_home.c_str(), 1);
    }

    void TearDown() override
    {
        restore("HOME", m_saved_home);
        restore("XDG_DATA_HOME", m_saved_data_home);
        std::error_code ignored;
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }

    [[nodiscard]] const std::filesystem::path& data_home() const { return m_data_home; }
    [[nodiscard]] std::filesystem::path store_root() const { return m_data_home / "Orvinel"; }
    [[nodiscard]] std::filesystem::path key_folder() const { return m_data_home / "orvinel-keys"; }
    [[nodiscard]] std::filesystem::path key_file() const { return key_folder() / "snapshot.key"; }
    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }

    static void write_bytes(const std::filesystem::path& path, std::string_view bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }

    static std::string read_bytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    static std::optional<std::string> saved(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::filesystem::path m_root;
    std::filesystem::path m_home;
    std::filesystem::path m_data_home;
    std::optional<std::string> m_saved_home;
    std::optional<std::string> m_saved_data_home;
};

} // namespace orv::testing

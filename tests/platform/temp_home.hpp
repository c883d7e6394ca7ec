#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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
    // The key that new snapshots are made with; every key also has a file
    // named for its identifier.
    [[nodiscard]] std::filesystem::path current_key_file() const { return key_folder() / "current.key"; }
    // The one key file of the first release, which is still read.
    [[nodiscard]] std::filesystem::path first_release_key_file() const { return key_folder() / "snapshot.key"; }

    // The key folder's entries, sorted.
    [[nodiscard]] std::vector<std::string> key_folder_entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(key_folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Leaves the key folder as the first release would have made it for the
    // current key: snapshot.key alone.
    void turn_into_first_release_key_folder() const
    {
        std::string key = read_bytes(current_key_file());
        for (const auto& name : key_folder_entries())
            std::filesystem::remove(key_folder() / name);
        write_bytes(first_release_key_file(), key);
        std::filesystem::permissions(first_release_key_file(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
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

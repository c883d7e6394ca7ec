#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace orv::testing {

// A roaming folder of its own for one test, found by the store through the
// platform's real lookup: on Linux XDG_DATA_HOME and HOME of the test
// process, on Windows the AppData shell folder of the current user (whose
// registry entry is pointed at the test's folder and put back afterwards;
// that is only done in a profile marked as disposable by
// ORV_TEST_DISPOSABLE_PROFILE=1, else the test is skipped).
class StoreSandbox : public ::testing::Test {
protected:
    StoreSandbox();
    ~StoreSandbox() override;

    void SetUp() override;
    void TearDown() override;

    // The folder that the lookup gives. It does not exist yet on Linux; on
    // Windows it does, since the lookup fails for a missing folder.
    [[nodiscard]] const std::filesystem::path& roaming() const;
    [[nodiscard]] std::filesystem::path store_root() const { return roaming() / "Orvinel"; }
    // A private folder for the test, removed with everything in it afterwards.
    [[nodiscard]] const std::filesystem::path& scratch() const;

    // Points the lookup at another folder (on Windows it must exist).
    void set_roaming(const std::filesystem::path& folder);
    // Makes the lookup give nothing.
    void make_roaming_unavailable();

    static void write_bytes(const std::filesystem::path& path, std::string_view bytes);
    [[nodiscard]] static std::string read_bytes(const std::filesystem::path& path);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// UTF-8 text as a path, and a path as UTF-8 text, the same on every platform.
[[nodiscard]] std::filesystem::path path_of(std::string_view utf8);
[[nodiscard]] std::string text_of(const std::filesystem::path& path);

} // namespace orv::testing

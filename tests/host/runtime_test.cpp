#include "framework/host/panic.hpp"
#include "framework/host/thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

namespace orv::rt {
namespace {

constexpr std::size_t EIGHT_MIB = 8 * 1024 * 1024;

// The size is given explicitly, so no default of the system (ulimit -s, the
// C library's) changes it.
TEST(Thread, GetsExactlyItsStackAndName)
{
    std::size_t stack = 0;
    std::string name;
    auto handle = spawn_thread(ThreadOptions { "app-context-gen", EIGHT_MIB }, [&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        char buffer[32] = "";
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
    });
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->join(), JoinResult::Finished);
    EXPECT_EQ(stack, EIGHT_MIB);
    EXPECT_EQ(name, "app-context-gen");
}

TEST(Thread, RefusesANameTheSystemWouldCut)
{
    auto handle = spawn_thread(ThreadOptions { "sixteen-bytes-xx", EIGHT_MIB }, [] { });
    EXPECT_FALSE(handle);
}

TEST(Thread, APanicInTheBodyIsReportedWithTheThreadsNameAndCollectedByJoin)
{
    ::testing::internal::CaptureStderr();
    auto handle = spawn_thread(ThreadOptions { "worker", EIGHT_MIB }, [] { panic("it broke"); });
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->join(), JoinResult::Panicked);
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(report.starts_with("thread 'worker' panicked at tests/host/runtime_test.cpp:")) << report;
    EXPECT_TRUE(report.ends_with(":\nit broke\n")) << report;
}

void panicking_main() { panic("start-up failed"); }
void returning_main() { }

TEST(Start, GivesZeroWhenTheMainRoutineReturnsAndPanicCodeWhenItPanics)
{
    EXPECT_EQ(start(returning_main), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(start(panicking_main), PANIC_EXIT_CODE);
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(report.starts_with("thread 'main' panicked at tests/host/runtime_test.cpp:")) << report;
}

} // namespace
} // namespace orv::rt

#include "platform/file_read.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Files of /proc report a size of 0 and hold more: what counts against the limit is what is read.
TEST(ReadFileBounded, TheLimitHoldsForTheBytesReadNotForTheReportedSize)
{
    auto whole = read_file_bounded("/proc/self/maps", 1 << 20);
    ASSERT_TRUE(whole.ok()) << whole.error().text;
    EXPECT_FALSE(whole.value().too_large);
    ASSERT_GT(whole.value().bytes.size(), 16u);

    auto bounded = read_file_bounded("/proc/self/maps", 16);
    ASSERT_TRUE(bounded.ok()) << bounded.error().text;
    EXPECT_TRUE(bounded.value().too_large);
    EXPECT_TRUE(bounded.value().bytes.empty());

    std::string pieces;
    auto const add = [&pieces](std::string_view piece) { pieces.append(piece); };
    auto streamed = read_file_in_pieces(
        "/proc/self/maps", 16, [](std::uint64_t) {}, add);
    ASSERT_TRUE(streamed.ok()) << streamed.error().text;
    EXPECT_TRUE(streamed.value()) << "above the limit";
    EXPECT_LE(pieces.size(), 16u) << "nothing past the limit is handed over";
}

} // namespace
} // namespace velmora

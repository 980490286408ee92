/*
 * Tests HugePageBuffer. A block of any size is aligned to 2 MiB, reads as zeros at both ends and
 * can be written. Moving it hands the memory over and leaves the source null with size 0.
 */
#include "platform/core/HugePageBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

using platform::HugePageBuffer;

TEST(HugePageBuffer, BlocksAreZeroFilledWritableAndStartOnAHugePage)
{
    // 2 << 20 is 2 MiB, and 5 MiB plus 17 bytes leaves the last byte off any page boundary.
    for (size_t size : {size_t(1), size_t(4096), size_t(2 << 20), size_t(5 << 20) + 17}) {
        SCOPED_TRACE(size);
        HugePageBuffer block(size);
        ASSERT_NE(block.data(), nullptr);
        EXPECT_EQ(block.size(), size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data()) % (2 << 20), 0u);
        EXPECT_EQ(block.data()[0], 0);
        EXPECT_EQ(block.data()[size - 1], 0);
        block.data()[0] = 'a';
        block.data()[size - 1] = 'z';
        EXPECT_EQ(block.data()[size - 1], 'z');
    }
}

TEST(HugePageBuffer, MovingHandsOverTheMemory)
{
    HugePageBuffer empty;
    EXPECT_EQ(empty.data(), nullptr);
    // A zero size allocates nothing, just like the default constructor.
    EXPECT_EQ(HugePageBuffer(0).data(), nullptr);

    HugePageBuffer a(3 << 20);
    a.data()[100] = 'x';
    char* const at = a.data();
    HugePageBuffer b(std::move(a));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.data(), at);
    HugePageBuffer c(1);
    c = std::move(b);
    EXPECT_EQ(c.data(), at);
    EXPECT_EQ(c.data()[100], 'x');
    EXPECT_EQ(c.size(), size_t(3 << 20));
}

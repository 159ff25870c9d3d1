/*
 * In address sanitizer builds, checks that reading labelled memory after its free, or just past
 * its end, kills the process with the report expected for that label; in other builds it adds no
 * test.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>

#if defined(VORLA_ASAN) && VORLA_ASAN

namespace
{
// Keeps the compiler from proving the accesses below out of bounds or dead.
uint8_t ReadByte(const uint8_t* p, size_t index)
{
    return *static_cast<const volatile uint8_t*>(p + index);
}
} // namespace

TEST(AddressSanitizerDeathTest, SeesErrorsInLabelledMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    struct Case
    {
        MemLabelIdentifier label;
        const char* report;
        bool afterFree;
    };

    // Default and texture blocks are caught by the sanitizer's own heap checks. The temporary
    // labels must show up as poisoned memory instead, both after a free and past the end.
    const Case cases[] = {
        {kMemDefault, "heap-use-after-free", true},    {kMemDefault, "heap-buffer-overflow", false},
        {kMemTexture, "heap-buffer-overflow", false},  {kMemTempAlloc, "use-after-poison", true},
        {kMemTempAlloc, "use-after-poison", false},    {kMemTempJobAlloc, "use-after-poison", true},
        {kMemTempJobAlloc, "use-after-poison", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << GetMemoryLabelName(c.label)
                                        << (c.afterFree ? " use after free" : " overflow"));
        EXPECT_DEATH(
            {
                uint8_t* p = static_cast<uint8_t*>(MemAllocLabelled(40, c.label, 16, "", __LINE__));
                if (c.afterFree)
                {
                    MemFreeLabelled(p, c.label);
                    ReadByte(p, 0);
                }
                else
                {
                    // Offset 40 is the first byte past the request, so not even one stray byte may
                    // pass.
                    ReadByte(p, 40);
                }
            },
            c.report);
    }
}

#endif

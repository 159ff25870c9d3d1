/*
 * Checks what a compute buffer hands to the device: the byte count of SetData, read back from the
 * device's call log, and the count copies, which CountCopyDevice collects itself. The device is
 * made first in each test, so the buffers are created on it and destroyed before it goes.
 */
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Records the counts copied, which the recording device does not log.
class CountCopyDevice : public ShaderTestBuilder::ShaderTestDevice
{
public:
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override
    {
        copies.push_back({source, destination, int32_t(offset)});
    }

    std::vector<std::vector<int32_t>> copies;
};

size_t LastSetDataBytes(const TestGfxDevice& device)
{
    const std::vector<std::string>& log = device.GetCallLog();
    // The log is searched from its end, and the test before the decrement keeps the unsigned index
    // from wrapping. Without a matching entry the result is size_t(-1), which no case expects.
    for (size_t i = log.size(); i-- > 0;)
    {
        unsigned id = 0;
        size_t bytes = 0;
        if (std::sscanf(log[i].c_str(), "SetComputeBufferData %u %zu", &id, &bytes) == 2)
        {
            return bytes;
        }
    }
    return size_t(-1);
}
} // namespace

TEST(ComputeBuffer, DataIsCutToWholeElementsOfTheBuffer)
{
    CountCopyDevice device;

    struct Case
    {
        uint32_t count;
        uint32_t stride;
        size_t bytes;
        size_t passed;
    };

    // For 10 elements of 8 bytes, 100 bytes are capped at 80, and 20 bytes are cut to two whole
    // elements, 16. A stride of 0 still reaches the device, with 0 bytes; otherwise the log would
    // end with the 16 of the case before.
    const Case cases[] = {{10, 8, 100, 80}, {10, 8, 20, 16}, {10, 0, 100, 0}, {10, 8, 80, 80}};
    const char data[128] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << "x" << c.stride << " " << c.bytes);
        ComputeBuffer buffer(c.count, c.stride, 0);
        ASSERT_NE(buffer.GetBufferID(), 0);
        buffer.SetData(data, c.bytes);
        EXPECT_EQ(LastSetDataBytes(device), c.passed);
    }

    // No data, no bytes or a released buffer: nothing reaches the device.
    const int before = device.CountCalls("SetComputeBufferData");
    ComputeBuffer buffer(4, 4, 0);
    buffer.SetData(nullptr, 16);
    buffer.SetData(data, 0);
    buffer.Release();
    EXPECT_EQ(buffer.GetBufferID(), 0);
    buffer.SetData(data, 16);
    EXPECT_EQ(device.CountCalls("SetComputeBufferData"), before);
    // Four buffers went at the ends of the loop's rounds and the fifth by Release.
    EXPECT_EQ(device.CountCalls("DestroyComputeBuffer"), 5);

    // The element count times the stride is taken in 64 bits.
    ComputeBuffer huge(0x40000000u, 16, 0);
    // The buffer's size is 2^34 bytes, which is 0 in 32 bits and would cap the data at nothing.
    // Taken in full, it leaves 100 bytes to be cut to six elements, 96.
    huge.SetData(data, 100);
    EXPECT_EQ(LastSetDataBytes(device), 96u);
}

TEST(ComputeBuffer, CountsAreCopiedFromCountedBuffersOnly)
{
    CountCopyDevice device;
    ComputeBuffer plain(4, 4, 0);
    ComputeBuffer append(4, 4, 2);
    ComputeBuffer counter(4, 4, 4);
    ComputeBuffer target(4, 4, 0);
    ComputeBuffer::CopyCount(&plain, &target, 0);
    ComputeBuffer::CopyCount(&append, nullptr, 0);
    ComputeBuffer::CopyCount(&append, &target, 8);
    ComputeBuffer::CopyCount(&counter, &target, 4);
    // The id is kept before the release, after which GetBufferID returns 0.
    const ComputeBufferID targetID = target.GetBufferID();
    target.Release();
    ComputeBuffer::CopyCount(&counter, &target, 4);
    EXPECT_EQ(device.copies, (std::vector<std::vector<int32_t>>{{append.GetBufferID(), targetID, 8},
                                                                {counter.GetBufferID(), targetID, 4}}));
}

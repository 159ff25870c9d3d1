/*
 * Drives a dynamic vertex and index buffer over a test device that logs its operations, then
 * checks the offsets, buffer sizes and draw arguments that reach the device. A chunk is reserved
 * and mapped by GetChunk, closed by ReleaseChunk with the counts really written, and may then be
 * drawn by DrawChunk. The log is cleared after set-up where earlier calls would otherwise be
 * counted too. The device is declared before the VBO built on it, so the VBO is destroyed first.
 */
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The log entries of one operation, in order.
std::vector<std::string> CallsNamed(const TestGfxDevice& device, const std::string& name)
{
    std::vector<std::string> calls;
    for (const std::string& call : device.GetCallLog())
    {
        // The added space makes the whole operation name match, so a longer name with the same
        // beginning is left out. An entry logged without arguments has no such space and is not
        // found.
        if (call.compare(0, name.size() + 1, name + " ") == 0)
        {
            calls.push_back(call);
        }
    }
    return calls;
}

// Writes and releases a chunk of `vertices` vertices of `stride` bytes without indices.
void WriteDynamicChunk(GenericDynamicVBO& vbo, uint32_t stride, uint32_t vertices)
{
    void* memory = nullptr;
    // ASSERT_TRUE returns from this helper alone: after a refused chunk the release is skipped,
    // but the calling test carries on.
    ASSERT_TRUE(vbo.GetChunk(stride, vertices, 0, kPrimitiveTriangles, &memory, nullptr));
    vbo.ReleaseChunk(vertices, 0);
}

// Makes index mapping fail while vertex mapping still works, which brings GetChunk to a
// half-finished reservation.
class IndexMapFailingDevice : public TestGfxDevice
{
public:
    void* BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size) override
    {
        // The base call still handles the request as usual; just its pointer is dropped, and the
        // null result is what tells the caller of the failure.
        TestGfxDevice::BeginWriteIndices(buffer, offset, size);
        return nullptr;
    }
};

const ShaderChannelBindings kNoDynamicBindings{};
} // namespace

TEST(GenericDynamicVBO, RingPlacesChunksOneAfterAnother)
{
    struct Case
    {
        const char* what;
        size_t initialBytes;
        std::vector<std::pair<uint32_t, uint32_t>> earlier; // stride, vertices
        uint32_t stride;
        uint32_t vertices;
        // Offset and capacity are in bytes, not vertices.
        size_t expectedOffset;
        size_t expectedCapacity;
    };

    // Ten vertices of 10 bytes end at 100, and the next multiple of 24 is 120. After 125 * 8 =
    // 1000 bytes, three more vertices would end at 1024, exactly the capacity, so the ring wraps
    // to 0; two end at 1016 and stay at 1000. An empty buffer may be filled exactly, as the
    // 1024-byte case shows.
    const Case cases[] = {
        {"offset 100 raised to the stride of 24", 1024, {{10, 10}}, 24, 1, 120, 1024},
        {"1000 bytes from empty allocate 1024", 0, {}, 1, 1000, 0, 1024},
        {"1024 bytes from empty allocate 1024", 0, {}, 1, 1024, 0, 1024},
        {"ending exactly on the capacity wraps first", 1024, {{8, 125}}, 8, 3, 0, 1024},
        {"ending short of the capacity follows on", 1024, {{8, 125}}, 8, 2, 1000, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestGfxDevice device;
        GenericDynamicVBO vbo(device, kDynamicVBORing, c.initialBytes, 0);
        for (const auto& [stride, vertices] : c.earlier)
        {
            WriteDynamicChunk(vbo, stride, vertices);
        }
        // Drops the writes of the earlier chunks, so exactly one write is left to find below.
        device.ClearCallLog();
        WriteDynamicChunk(vbo, c.stride, c.vertices);
        const std::vector<std::string> writes = CallsNamed(device, "BeginWriteVertices");
        ASSERT_EQ(writes.size(), 1u);
        // The entry holds the offset and then the mapped size, so the first case gives
        // "BeginWriteVertices 120 24".
        EXPECT_EQ(writes[0], "BeginWriteVertices " + std::to_string(c.expectedOffset) + " " +
                                 std::to_string(size_t(c.stride) * c.vertices));
        EXPECT_EQ(vbo.GetVertexBuffer()->GetBufferSize(), c.expectedCapacity);
        EXPECT_EQ(vbo.GetChunkVertexOffset(), c.expectedOffset);
    }
}

TEST(GenericDynamicVBO, ExactSizeModeResizesToEveryChunk)
{
    TestGfxDevice device;
    GenericDynamicVBO vbo(device, kDynamicVBOExactSize, 0, 0);
    WriteDynamicChunk(vbo, 16, 10);
    // 10 vertices * 16 bytes = 160, with no rounding to a power of two. The next chunk needs 4 *
    // 16 = 64, so the buffer shrinks as well as grows.
    EXPECT_EQ(vbo.GetVertexBuffer()->GetBufferSize(), 160u);
    WriteDynamicChunk(vbo, 16, 4);
    EXPECT_EQ(vbo.GetVertexBuffer()->GetBufferSize(), 64u);
    EXPECT_EQ(vbo.GetChunkVertexOffset(), 0u);
    EXPECT_EQ(static_cast<TestVertexBuffer*>(vbo.GetVertexBuffer())->usage, kDynamicVBOExactSize);
}

TEST(GenericDynamicVBO, FailedRequestsMapNothingAndDrawNothing)
{
    {
        SCOPED_TRACE("no vertices");
        TestGfxDevice device;
        GenericDynamicVBO vbo(device, kDynamicVBOExactSize, 0, 0);
        void* vertices = nullptr;
        void* indices = nullptr;
        // A vertex count or stride of zero leaves no vertex bytes to map. The request is refused
        // as a whole, so the six indices are not mapped either.
        EXPECT_FALSE(vbo.GetChunk(12, 0, 6, kPrimitiveTriangles, &vertices, &indices));
        EXPECT_FALSE(vbo.GetChunk(0, 4, 6, kPrimitiveTriangles, &vertices, &indices));
        EXPECT_EQ(device.CountCalls("BeginWriteVertices"), 0);
        EXPECT_EQ(device.CountCalls("BeginWriteIndices"), 0);
        // Releasing and drawing after a refused request must have no effect, so a caller that
        // ignores the result of GetChunk unmaps and draws nothing.
        vbo.ReleaseChunk(0, 0);
        vbo.DrawChunk(kNoDynamicBindings, nullptr);
        EXPECT_EQ(device.CountCalls("EndWriteVertices"), 0);
        EXPECT_EQ(device.CountCalls("DrawBuffers"), 0);
    }
    {
        SCOPED_TRACE("index mapping fails");
        IndexMapFailingDevice device;
        GenericDynamicVBO vbo(device, kDynamicVBOExactSize, 0, 0);
        void* vertices = nullptr;
        void* indices = nullptr;
        EXPECT_FALSE(vbo.GetChunk(12, 4, 6, kPrimitiveTriangles, &vertices, &indices));
        // The vertices were already mapped when the index mapping failed, so GetChunk has to unmap
        // them itself, with 0 bytes written.
        const std::vector<std::string> ends = CallsNamed(device, "EndWriteVertices");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0], "EndWriteVertices 0");
    }
}

TEST(GenericDynamicVBO, QuadsBecomeTrianglesWithoutNativeQuads)
{
    // The expected triangle lists hold just for a device that cannot draw quads itself.
    ASSERT_EQ(GetGraphicsCaps().hasNativeQuads, 0);

    struct Case
    {
        const char* what;
        uint32_t vertices;
        std::vector<uint16_t> quadIndices;
        std::vector<uint16_t> expected;
    };

    // A quad a, b, c, d becomes the triangles a, b, c and a, c, d. Six indices make one quad, 5 4
    // 3 2, and the remaining 1 0 are dropped; the draw still names all 6 vertices.
    const Case cases[] = {
        {"8 vertices without indices", 8, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"indexed quads, leftovers dropped", 6, {5, 4, 3, 2, 1, 0}, {5, 4, 3, 5, 3, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestGfxDevice device;
        GenericDynamicVBO vbo(device, kDynamicVBORing, 0, 0);
        void* vertices = nullptr;
        void* indices = nullptr;
        const uint32_t indexCount = uint32_t(c.quadIndices.size());
        ASSERT_TRUE(vbo.GetChunk(12, c.vertices, indexCount, kPrimitiveQuads, &vertices, &indices));
        if (indexCount != 0)
        {
            ASSERT_NE(indices, nullptr);
            std::memcpy(indices, c.quadIndices.data(), indexCount * 2);
        }
        vbo.ReleaseChunk(c.vertices, indexCount);
        device.ClearCallLog();
        vbo.DrawChunk(kNoDynamicBindings, nullptr);
        const std::vector<std::string> draws = CallsNamed(device, "DrawBuffers");
        ASSERT_EQ(draws.size(), 1u);
        // Streams, topology, first index byte, index count, base vertex, first vertex, vertex count.
        EXPECT_EQ(draws[0],
                  "DrawBuffers 1 0 0 " + std::to_string(c.expected.size()) + " 0 0 " + std::to_string(c.vertices));
        const std::vector<uint8_t>& bytes = static_cast<TestIndexBuffer*>(vbo.GetIndexBuffer())->bytes;
        // The index buffer may be larger than the list, so just the leading bytes are compared.
        // They start at 0, matching the first index byte in the draw.
        ASSERT_GE(bytes.size(), c.expected.size() * 2);
        std::vector<uint16_t> written(c.expected.size());
        std::memcpy(written.data(), bytes.data(), written.size() * 2);
        EXPECT_EQ(written, c.expected);
    }
}

TEST(GenericDynamicVBO, OverlongReleaseIsClampedToTheReservation)
{
    TestGfxDevice device;
    GenericDynamicVBO vbo(device, kDynamicVBORing, 0, 0);
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo.GetChunk(8, 4, 6, kPrimitiveTriangles, &vertices, &indices));
    device.ClearCallLog();
    const std::string output = CaptureReports([&] { vbo.ReleaseChunk(10, 9); });
    EXPECT_NE(output.find("released 10 vertices and 9 indices, but only 4 and 6 were reserved"), std::string::npos)
        << output;
    // The clamped counts give 4 * 8 = 32 vertex bytes and 6 * 2 = 12 index bytes.
    EXPECT_EQ(CallsNamed(device, "EndWriteVertices"), std::vector<std::string>{"EndWriteVertices 32"});
    EXPECT_EQ(CallsNamed(device, "EndWriteIndices"), std::vector<std::string>{"EndWriteIndices 12"});
    // The ring advances by the clamped size too; the requested 10 vertices would have moved it to
    // 80.
    EXPECT_EQ(vbo.GetVertexWriteOffset(), 32u);
}

TEST(GenericDynamicVBO, QuadsPastSixteenBitIndicesAreRefused)
{
    TestGfxDevice device;
    GenericDynamicVBO vbo(device, kDynamicVBORing, 0, 0);
    void* vertices = nullptr;
    // Starts as true so that the check below proves GetChunk returned false.
    bool got = true;
    const std::string output =
        CaptureReports([&] { got = vbo.GetChunk(4, 65540, 0, kPrimitiveQuads, &vertices, nullptr); });
    EXPECT_FALSE(got);
    EXPECT_NE(output.find("65540 quad vertices need triangle indices past 65535"), std::string::npos) << output;
    EXPECT_EQ(device.CountCalls("BeginWriteVertices"), 0);
    // 65536 vertices still fit: the last quad's indices end at 65535.
    EXPECT_TRUE(vbo.GetChunk(4, 65536, 0, kPrimitiveQuads, &vertices, nullptr));
    // Closes the chunk that is still mapped before the VBO is destroyed; zero counts mean nothing
    // was written.
    vbo.ReleaseChunk(0, 0);
}

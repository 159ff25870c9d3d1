/*
 * Tests the pooling of GL buffers and the vertex, index and dynamic buffers built on it, against a
 * real GL context. The pool is a single shared object, so the first fixture empties it around each
 * test and moves its frame counter to a known position; the second adds a device on top. Much of
 * the checking rests on frame arithmetic: a buffer used in the current frame is held back for two
 * frame ends, and idle free buffers are deleted in sweeps at frames divisible by ten. Contents are
 * checked by mapping the GL buffer and reading it back.
 */
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Testing/TestReports.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Binds the buffer to its own target and copies the mapped bytes out. If the mapping fails the
// result is all zeros, which shows up as a mismatch in the comparing test.
std::vector<uint8_t> ReadBackBufferGLES(const DataBufferGLES& buffer, size_t size)
{
    std::vector<uint8_t> bytes(size);
    buffer.Bind();
    const void* mapped = gGles.glMapBufferRange(buffer.GetTarget(), 0, GLsizeiptr(size), GL_MAP_READ_BIT);
    if (mapped != nullptr)
    {
        std::memcpy(bytes.data(), mapped, size);
        gGles.glUnmapBuffer(buffer.GetTarget());
    }
    return bytes;
}

bool IsGLBuffer(GLuint name)
{
    using IsBufferProc = GLboolean(GL_APIENTRY*)(GLuint);
    // Looked up once, on the first call. glIsBuffer turns false once a name is deleted, which lets
    // a test see that the GL object itself is gone and not just its wrapper.
    static const auto isBuffer = reinterpret_cast<IsBufferProc>(LookupGLEntryPoint("glIsBuffer"));
    return isBuffer(name) == GL_TRUE;
}
} // namespace

// Every test starts from an empty pool at a frame past the start, so that fresh buffers are not in
// flight.
class BufferPoolGLESTest : public GlesTest
{
protected:
    void SetUp() override
    {
        GlesTest::SetUp();
        m_Pool.DeleteAll();
        // Frame 2 is the least from which FreeBuffer can subtract 2. A frame ending in 9 is
        // skipped because the next frame end would land on a sweep.
        while (m_Pool.GetFrame() < 2 || m_Pool.GetFrame() % 10 == 9)
        {
            m_Pool.OnFrameEnd();
        }
    }

    void TearDown() override { m_Pool.DeleteAll(); }

    // A buffer last read two frames ago goes straight to the free list.
    DataBufferGLES* FreeBuffer(int32_t size, int32_t usage)
    {
        DataBufferGLES* buffer = m_Pool.Acquire(size, usage);
        buffer->EnsureAllocated(size);
        // Two frames back counts as no longer in flight; a more recent use would make Release park
        // the buffer as pending.
        buffer->SetUseFrame(m_Pool.GetFrame() - 2);
        m_Pool.Release(buffer);
        return buffer;
    }

    BufferPoolGLES& m_Pool = BufferPoolGLES::Get();
};

// The request is for 100 bytes throughout. A free buffer serves it from 100 up to, but not
// including, 200: 150 is taken, 200 is too wasteful and 99 too small.
TEST_F(BufferPoolGLESTest, AcquireReusesOnlyBuffersUnderTwiceTheSize)
{
    struct Case
    {
        int32_t freeSize;
        bool reused;
    };

    const Case cases[] = {{250, false}, {200, false}, {150, true}, {100, true}, {99, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.freeSize);
        // Empties the free lists between cases, so that only the buffer made for this case can be
        // found.
        m_Pool.DeleteAll();
        DataBufferGLES* free = FreeBuffer(c.freeSize, kBufferUsageDynamicVertices);
        DataBufferGLES* got = m_Pool.Acquire(100, kBufferUsageDynamicVertices);
        EXPECT_EQ(got == free, c.reused);
        // A reused buffer leaves the list empty; a refused one is still waiting there.
        EXPECT_EQ(m_Pool.GetFreeCount(kBufferUsageDynamicVertices), c.reused ? 0u : 1u);
        // Another usage's list is never searched.
        DataBufferGLES* other = m_Pool.Acquire(100, kBufferUsageStaticVertices);
        EXPECT_NE(other, free);
        m_Pool.Release(other);
        m_Pool.Release(got);
    }
}

// Steps through the frames to pin down the exact sweep that deletes an idle buffer, checking one
// frame before it and at it.
TEST_F(BufferPoolGLESTest, IdleBuffersGoSoonerTheLargerTheyAre)
{
    struct Case
    {
        int32_t size;
        uint32_t idleFrames;
    };

    const Case cases[] = {{60000, 49}, {100, 59}, {300000, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        // Last used at a frame ending in 1, so that the idle count is exactly reached at a sweep.
        while (m_Pool.GetFrame() % 10 != 3)
        {
            m_Pool.OnFrameEnd();
        }
        DataBufferGLES* buffer = FreeBuffer(c.size, kBufferUsageStaticIndices);
        const GLuint name = buffer->GetName();
        const uint32_t expected = buffer->GetUseFrame() + c.idleFrames;
        // Guards the test's own arithmetic: off a multiple of ten the checks below would look at
        // the wrong frame.
        ASSERT_EQ(expected % 10, 0u);
        // Ends one frame short of the deletion, where the buffer must still be listed and its GL
        // name alive.
        while (m_Pool.GetFrame() < expected - 1)
        {
            m_Pool.OnFrameEnd();
        }
        ASSERT_EQ(m_Pool.GetFreeCount(kBufferUsageStaticIndices), 1u) << "frame " << m_Pool.GetFrame();
        EXPECT_TRUE(IsGLBuffer(name));
        m_Pool.OnFrameEnd();
        EXPECT_EQ(m_Pool.GetFreeCount(kBufferUsageStaticIndices), 0u) << "frame " << m_Pool.GetFrame();
        EXPECT_FALSE(IsGLBuffer(name));
    }
}

// An unknown usage is reported twice, once for the binding and once for the usage, yet the object
// still gets a working target, a usage hint and a GL name.
TEST_F(BufferPoolGLESTest, InvalidUsageFallsBackToTheCopyWriteTarget)
{
    std::unique_ptr<DataBufferGLES> buffer;
    const std::string output = CaptureReports([&] { buffer = std::make_unique<DataBufferGLES>(m_Pool, 16, 7); });
    const std::vector<std::string> lines = SplitLines(output);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ERROR: Invalid DataBufferGLES binding: 7");
    EXPECT_EQ(lines[1], "ERROR: Invalid DataBufferGLES usage: 7");
    EXPECT_EQ(buffer->GetTarget(), GLenum(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(buffer->GetGLUsage(), GLenum(GL_DYNAMIC_DRAW));
    EXPECT_NE(buffer->GetName(), 0u);
}

// Adds a device to the emptied pool. Reports made while the device starts are captured, so they
// stay out of the test output.
class DrawBufferGLESTest : public BufferPoolGLESTest
{
protected:
    void SetUp() override
    {
        BufferPoolGLESTest::SetUp();
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
    }

    void TearDown() override
    {
        // The device goes while the pool is still intact, and the pool is emptied after it.
        m_Device.reset();
        BufferPoolGLESTest::TearDown();
    }

    std::unique_ptr<GfxDeviceGLES> m_Device;
};

// Follows one vertex buffer through a swap: an update right after a use takes another GL buffer,
// the old one waits two frame ends, and an update with no use since keeps what it has.
TEST_F(DrawBufferGLESTest, UpdatesNeverTouchABufferInFlight)
{
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    VertexBufferGLES* gles = static_cast<VertexBufferGLES*>(buffer);
    const uint8_t bytes[64] = {7};
    m_Device->UpdateVertexBuffer(buffer, 0, 0, sizeof(bytes), bytes, 0);
    DataBufferGLES* drawn = gles->GetDataBuffer();
    // Stands in for a draw in the current frame.
    m_Pool.MarkUsed(drawn);

    m_Device->UpdateVertexBuffer(buffer, 0, 0, sizeof(bytes), bytes, 0);
    // The old wrapper can still be asked for its name, since it is only pending in the pool.
    EXPECT_NE(gles->GetDataBuffer()->GetName(), drawn->GetName());
    EXPECT_EQ(m_Pool.GetPendingCount(), 1u);
    m_Device->EndFrame();
    // One frame end is not enough; the buffer reaches the free list at the second.
    EXPECT_EQ(m_Pool.GetPendingCount(), 1u);
    EXPECT_EQ(m_Pool.GetFreeCount(kBufferUsageStaticVertices), 0u);
    m_Device->EndFrame();
    EXPECT_EQ(m_Pool.GetPendingCount(), 0u);
    EXPECT_EQ(m_Pool.GetFreeCount(kBufferUsageStaticVertices), 1u);

    // Not drawn since: the next update keeps its GL buffer.
    DataBufferGLES* current = gles->GetDataBuffer();
    m_Device->EndFrame();
    m_Device->EndFrame();
    m_Device->UpdateVertexBuffer(buffer, 0, 0, sizeof(bytes), bytes, 0);
    EXPECT_EQ(gles->GetDataBuffer(), current);
    m_Device->DeleteVertexBuffer(buffer);
}

// Mode 0 gives static usage and mode 1 dynamic. The size stays at 48, so the mode alone must force
// the change of buffer.
TEST_F(DrawBufferGLESTest, ModeChangeGivesUpTheBufferAtEqualSize)
{
    IndexBuffer* buffer = m_Device->CreateIndexBuffer();
    IndexBufferGLES* gles = static_cast<IndexBufferGLES*>(buffer);
    EXPECT_EQ(gles->GetUsage(), kBufferUsageStaticIndices);
    m_Device->UpdateIndexBuffer(buffer, 0, 0, 48, nullptr, 0);
    const DataBufferGLES* first = gles->GetDataBuffer();
    // Lets the first buffer fall out of flight, so that giving it up puts it on the static free
    // list at once, where the count below finds it.
    m_Device->EndFrame();
    m_Device->EndFrame();
    m_Device->UpdateIndexBuffer(buffer, 1, 0, 48, nullptr, 0);
    EXPECT_EQ(gles->GetUsage(), kBufferUsageDynamicIndices);
    EXPECT_EQ(gles->GetDataBuffer()->GetUsage(), kBufferUsageDynamicIndices);
    EXPECT_EQ(gles->GetDataBuffer()->GetTarget(), GLenum(GL_ELEMENT_ARRAY_BUFFER));
    EXPECT_EQ(m_Pool.GetFreeCount(kBufferUsageStaticIndices), 1u);
    EXPECT_NE(gles->GetDataBuffer(), first);
    m_Device->DeleteIndexBuffer(buffer);
}

// Both write paths, the mapped one and the CPU copy, read back byte for byte.
TEST_F(DrawBufferGLESTest, WritesReadBackThroughEitherPath)
{
    struct Case
    {
        // Written into the device capabilities to choose between the mapped path and the CPU copy.
        uint8_t canMap;
        int32_t mode;
        size_t offset;
        size_t size; // 0: the whole buffer
        // Expected only for the last case, a dynamic buffer without mapping.
        bool keepsCpuCopy;
    };

    const Case cases[] = {
        {1, 1, 0, 0, false},
        {1, 0, 16, 16, false},
        {0, 0, 0, 0, false},
        {0, 1, 16, 16, true},
    };
    constexpr size_t kBytes = 64;
    // A reference into the shared capabilities, so each case switches the path the device takes;
    // the saved value is put back after the loop.
    uint8_t& canMap = GetGraphicsCaps().gles.hasMapBufferRange;
    const uint8_t savedCanMap = canMap;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "map " << int(c.canMap) << " mode " << c.mode << " offset " << c.offset);
        canMap = c.canMap;
        VertexBuffer* buffer = m_Device->CreateVertexBuffer();
        VertexBufferGLES* gles = static_cast<VertexBufferGLES*>(buffer);
        // The filler 0xEE is 238, while the pattern written below runs 1, 4, 7 up to 190 for 64
        // bytes. No written byte can be mistaken for filler.
        std::vector<uint8_t> expected(kBytes, 0xEE);
        m_Device->UpdateVertexBuffer(buffer, c.mode, 0, kBytes, expected.data(), 0);
        // Resolves the table's 0 to the full 64 bytes for the loop; the device itself is passed
        // the 0.
        const size_t size = c.size != 0 ? c.size : kBytes;
        uint8_t* write = static_cast<uint8_t*>(m_Device->BeginWriteVertices(buffer, c.offset, c.size));
        ASSERT_NE(write, nullptr);
        for (size_t i = 0; i < size; ++i)
        {
            write[i] = uint8_t(i * 3 + 1);
            expected[c.offset + i] = write[i];
        }
        m_Device->EndWriteVertices(buffer, size);
        EXPECT_EQ(gles->HasCpuCopy(), c.keepsCpuCopy);
        const std::vector<uint8_t> read = ReadBackBufferGLES(*gles->GetDataBuffer(), kBytes);
        if (c.canMap)
        {
            // A mapping invalidates the rest of the buffer; only the written range is defined.
            EXPECT_TRUE(
                std::equal(read.begin() + c.offset, read.begin() + c.offset + size, expected.begin() + c.offset));
        }
        else
        {
            // The copy path keeps the bytes outside the written range. Writing 16 bytes at offset
            // 16 must leave 0 to 15 and 32 to 63 at the filler.
            EXPECT_EQ(read, expected);
        }
        m_Device->DeleteVertexBuffer(buffer);
    }
    canMap = savedCanMap;
}

// Asking twice with an equal layout must return the same declaration object, and the layout it
// stores must match byte for byte.
TEST_F(DrawBufferGLESTest, DeclarationsKeepTheirLayoutOncePerLayout)
{
    VertexChannelLayout layout;
    layout.channels[0].dimension = 3;
    layout.channels[2].offset = 12;
    VertexDeclaration* first = m_Device->GetVertexDeclaration(layout);
    EXPECT_EQ(m_Device->GetVertexDeclaration(layout), first);
    EXPECT_EQ(std::memcmp(&static_cast<VertexDeclarationGLES*>(first)->GetLayout(), &layout, sizeof(layout)), 0);
}

// Writes a triangle through the dynamic buffer's chunk and follows it into the GL buffers behind
// it.
TEST_F(DrawBufferGLESTest, DynamicBufferWritesLandInTheDeviceBuffers)
{
    GenericDynamicVBO& vbo = static_cast<GenericDynamicVBO&>(m_Device->GetDynamicVBO());
    void* vertices = nullptr;
    void* indices = nullptr;
    // Asks for 3 vertices of 4 bytes and 3 indices, matching the 12 and 6 bytes copied in below.
    ASSERT_TRUE(vbo.GetChunk(4, 3, 3, kPrimitiveTriangles, &vertices, &indices));
    const uint32_t written[3] = {0x11223344u, 0x55667788u, 0x99AABBCCu};
    const uint16_t triangle[3] = {2, 1, 0};
    std::memcpy(vertices, written, sizeof(written));
    std::memcpy(indices, triangle, sizeof(triangle));
    // The chunk has to be released before the sizes and contents are checked; the counts given
    // here are those actually written.
    vbo.ReleaseChunk(3, 3);
    EXPECT_EQ(vbo.GetVertexBuffer()->GetBufferSize(), sizeof(written));
    EXPECT_EQ(vbo.GetIndexBuffer()->GetBufferSize(), sizeof(triangle));

    const DataBufferGLES* vertexData = static_cast<VertexBufferGLES*>(vbo.GetVertexBuffer())->GetDataBuffer();
    const DataBufferGLES* indexData = static_cast<IndexBufferGLES*>(vbo.GetIndexBuffer())->GetDataBuffer();
    ASSERT_NE(vertexData, nullptr);
    ASSERT_NE(indexData, nullptr);
    EXPECT_EQ(vertexData->GetUsage(), kBufferUsageDynamicVertices);
    const std::vector<uint8_t> vertexBytes = ReadBackBufferGLES(*vertexData, sizeof(written));
    const std::vector<uint8_t> indexBytes = ReadBackBufferGLES(*indexData, sizeof(triangle));
    EXPECT_EQ(std::memcmp(vertexBytes.data(), written, sizeof(written)), 0);
    EXPECT_EQ(std::memcmp(indexBytes.data(), triangle, sizeof(triangle)), 0);
}

/*
 * Checks that a dynamic vertex chunk reaches the device with the bytes the client wrote, both
 * through a command stream and directly. The owner's stream chooses the path: when set, chunks are
 * serialized and drawn once the commands run; when null, calls go straight to the real buffer. The
 * order is the same on both: get a chunk, fill it, release it with the counts actually used, then
 * draw it.
 */
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"
#include "Runtime/GfxDevice/Threaded/tests/WorkerTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class RecordingOwner final : public ThreadedDynamicVBOOwner
{
public:
    ThreadedStreamBuffer* GetSerializingStream() override { return stream; }

    void BeforeDrawCall() override { ++beforeDraws; }

    // Null until a test sets it, which is what selects the direct path.
    ThreadedStreamBuffer* stream = nullptr;
    int beforeDraws = 0;
};

// The client's buffer over a worker on the recording device; the render thread's side runs when
// the test executes the commands.
class ThreadedDynamicVBOTest : public WorkerFixture
{
protected:
    void SetUp() override
    {
        WorkerFixture::SetUp();
        // Gives the declaration a real counterpart and marks it created. One without these is not
        // drawn with, as the direct test shows.
        made.realDeclaration = &real;
        made.created = true;
    }

    // A chunk of `vertexCount` 12-byte vertices numbered from 1, and indices 0, 1, 2, ...
    void FillChunk(uint32_t maxVertices, uint32_t maxIndices, std::vector<uint8_t>& written)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        // The arguments are the 12-byte stride, the room wanted for vertices and indices, and
        // topology 1, which the drawn chunk must report.
        ASSERT_TRUE(vbo.GetChunk(12, maxVertices, maxIndices, 1, &vertices, &indices));
        written.resize(size_t(maxVertices) * 12);
        for (size_t i = 0; i < written.size(); ++i)
        {
            written[i] = uint8_t(i + 1);
        }
        std::memcpy(vertices, written.data(), written.size());
        for (uint32_t i = 0; i < maxIndices; ++i)
        {
            static_cast<uint16_t*>(indices)[i] = uint16_t(i);
        }
    }

    // Declared before the buffer, which is constructed with it.
    RecordingOwner owner;
    ThreadedDynamicVBO vbo{owner};
    ThreadedVertexDeclaration real;
    ThreadedVertexDeclaration made;
    ShaderChannelBindings bindings;
};

TEST_F(ThreadedDynamicVBOTest, ASerializedChunkIsDrawnFromTheRealBufferWithWhatWasWritten)
{
    Start(false);
    owner.stream = stream.get();
    std::vector<uint8_t> written;
    FillChunk(4, 6, written);
    // Uses 3 of the 4 vertices asked for, so only the first 3 * 12 = 36 bytes should arrive.
    vbo.ReleaseChunk(3, 6);
    vbo.DrawChunk(bindings, &made);
    EXPECT_EQ(owner.beforeDraws, 1);
    // Drawing has only written commands so far; the device sees the chunk once they run below.
    EXPECT_TRUE(device->GetDrawnChunks().empty());
    EXPECT_TRUE(NextCommandRuns(2));

    ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
    const TestDynamicChunk& chunk = device->GetDrawnChunks()[0];
    EXPECT_EQ(chunk.vertexCount, 3u);
    EXPECT_EQ(chunk.topology, 1);
    EXPECT_EQ(chunk.vertices, std::vector<uint8_t>(written.begin(), written.begin() + 36));
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ThreadedDynamicVBOTest, ChunksWithoutVerticesOrWithoutTheIndicesAskedForAreNeitherSentNorDrawn)
{
    Start(false);
    owner.stream = stream.get();

    const struct
    {
        const char* what;
        uint32_t maxIndices;
        uint32_t vertexCount;
        uint32_t indexCount;
    } cases[] = {
        {"no vertices", 0, 0, 0},
        {"no vertices, with indices", 6, 0, 6},
        {"indices asked for, none written", 6, 3, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> written;
        FillChunk(4, c.maxIndices, written);
        vbo.ReleaseChunk(c.vertexCount, c.indexCount);
        vbo.DrawChunk(bindings, &made);
        // The owner is not told of a draw that will not happen.
        EXPECT_EQ(owner.beforeDraws, 0);
        // Nothing was written before the probe command.
        EXPECT_TRUE(NextCommandRuns(0));
        EXPECT_TRUE(device->GetDrawnChunks().empty());
    }

    void* vertices = nullptr;
    // Starts as a recognisable address, so the check below proves that a request without indices
    // leaves the pointer untouched.
    void* indices = &owner;
    EXPECT_TRUE(vbo.GetChunk(12, 0, 0, 0, &vertices, &indices));
    EXPECT_EQ(indices, &owner);
}

TEST_F(ThreadedDynamicVBOTest, WithoutSerializingEveryStepGoesToTheRealBuffer)
{
    Start(false);
    void* vertices = nullptr;
    void* indices = nullptr;
    // The recording device's buffer refuses an empty chunk, and that answer comes back.
    EXPECT_FALSE(vbo.GetChunk(12, 0, 0, 0, &vertices, &indices));

    std::vector<uint8_t> written;
    FillChunk(2, 0, written);
    vbo.ReleaseChunk(2, 0);
    ThreadedVertexDeclaration neverMade;
    // The draw is dropped without using up the chunk: the same one is then drawn with the usable
    // declaration.
    vbo.DrawChunk(bindings, &neverMade);
    EXPECT_TRUE(device->GetDrawnChunks().empty());
    vbo.DrawChunk(bindings, &made);
    ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
    EXPECT_EQ(device->GetDrawnChunks()[0].vertices, written);
    // The owner's callback belongs to the serialized path, so even a completed direct draw leaves
    // the count at 0.
    EXPECT_EQ(owner.beforeDraws, 0);
}
} // namespace

/*
 * Checks immediate mode, where vertices are given one at a time between begin and end and the
 * device draws them in batches of up to 768. The batches can go through the device's own vertex
 * buffer or through the dynamic vertex buffer, depending on a capability flag. A helper turns what
 * the test device recorded on either path into one list, so the same expectations can run against
 * both. The tests cover strips split across batches, full and empty batches, resetting of vertex
 * state, quads, the built-in shapes and a device that cannot create buffers.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The batches a device drew, whichever path immediate mode took.
struct ImmediateBatch
{
    int32_t topology = 0;
    std::vector<ImmediateVertex> vertices;
    // Stays empty for batches from the dynamic vertex buffer, because the helper below copies no
    // indices from its chunks.
    std::vector<uint16_t> indices;
};

// Lists recorded buffers first and dynamic chunks after them, so the result is in drawing order as
// long as the device used a single path.
std::vector<ImmediateBatch> ImmediateBatchesOf(const TestGfxDevice& device)
{
    std::vector<ImmediateBatch> batches;
    for (const TestDrawnBuffers& drawn : device.GetDrawnBuffers())
    {
        ImmediateBatch batch;
        batch.topology = drawn.range.topology;
        // The recorded data is raw bytes, so the vertex count is its size divided by the size of a
        // vertex, and a memory copy restores the vertices.
        batch.vertices.resize(drawn.vertices.size() / sizeof(ImmediateVertex));
        std::memcpy(batch.vertices.data(), drawn.vertices.data(), batch.vertices.size() * sizeof(ImmediateVertex));
        batch.indices = drawn.indices;
        batches.push_back(std::move(batch));
    }
    for (const TestDynamicChunk& chunk : device.GetDrawnChunks())
    {
        ImmediateBatch batch;
        batch.topology = chunk.topology;
        batch.vertices.resize(chunk.vertexCount);
        std::memcpy(batch.vertices.data(), chunk.vertices.data(), batch.vertices.size() * sizeof(ImmediateVertex));
        batches.push_back(std::move(batch));
    }
    return batches;
}

// A device whose immediate mode goes through its own vertex buffer or the dynamic vertex buffer.
struct ImmediateDeviceOnPath
{
    explicit ImmediateDeviceOnPath(bool dynamicVBO)
    {
        // The flag has to be set before the device is made, so that the device finds the chosen
        // path from the start.
        caps.Get().useDynamicVBOForImmediateMode = dynamicVBO ? 1 : 0;
        device = std::make_unique<TestGfxDevice>();
    }

    // Declared before the device because members are destroyed in reverse order: the device goes
    // first, while the test capabilities are still in place.
    ScopedGfxDeviceCaps caps;
    std::unique_ptr<TestGfxDevice> device;
};

// Puts the vertex number into x, so a test can tell which vertices ended up in which batch.
void EmitImmediateVertices(TestGfxDevice& device, int32_t topology, int count)
{
    device.ImmediateBegin(topology, nullptr);
    for (int i = 0; i < count; ++i)
    {
        device.ImmediateVertex(float(i), 0.0f, 0.0f);
    }
    device.ImmediateEnd();
}
} // namespace

TEST(ImmediateMode, StripsLongerThanABatchContinueInTheNext)
{
    struct Case
    {
        const char* what;
        int32_t topology;
        size_t secondBatchVertices;
        float secondBatchStart; // the x (= vertex number) of the second batch's first vertex
    };

    // 1000 vertices: a triangle strip draws 766 then 232 triangles, the second batch starting with
    // vertices 767 and 768; a line strip 767 then 232 segments, the second starting at vertex 768.
    const Case cases[] = {
        {"triangle strip", kPrimitiveTriangleStrip, 234, 766.0f},
        {"line strip", kPrimitiveLineStrip, 233, 767.0f},
    };
    for (bool dynamicVBO : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(dynamicVBO ? "dynamic vertex buffer" : "own vertex buffer");
            ImmediateDeviceOnPath on(dynamicVBO);
            EmitImmediateVertices(*on.device, c.topology, 1000);
            const std::vector<ImmediateBatch> batches = ImmediateBatchesOf(*on.device);
            ASSERT_EQ(batches.size(), 2u);
            EXPECT_EQ(batches[0].topology, c.topology);
            EXPECT_EQ(batches[0].vertices.size(), 768u);
            ASSERT_EQ(batches[1].vertices.size(), c.secondBatchVertices);
            for (size_t i = 0; i < batches[1].vertices.size(); ++i)
            {
                ASSERT_EQ(batches[1].vertices[i].position.x, c.secondBatchStart + float(i)) << i;
            }
            if (!dynamicVBO)
            {
                const int32_t primitives = on.device->GetFrameStats().m_Draw.drawCounters[1];
                EXPECT_EQ(primitives, c.topology == kPrimitiveTriangleStrip ? 766 + 232 : 767 + 232);
            }
        }
    }
}

TEST(ImmediateMode, FullBatchFlushesOnceAndOddTopologiesDrawNothing)
{
    for (bool dynamicVBO : {false, true})
    {
        SCOPED_TRACE(dynamicVBO ? "dynamic vertex buffer" : "own vertex buffer");
        ImmediateDeviceOnPath on(dynamicVBO);
        TestGfxDevice& device = *on.device;
        // 768 is a multiple of three, so the batch holds 256 whole triangles and nothing has to be
        // carried over.
        device.ImmediateBegin(kPrimitiveTriangles, nullptr);
        for (int i = 0; i < 768; ++i)
        {
            device.ImmediateVertex(float(i), 1.0f, 2.0f);
        }
        // The flush comes with the 768th vertex, before end is called; end must then not draw a
        // second, empty batch.
        EXPECT_EQ(ImmediateBatchesOf(device).size(), 1u);
        device.ImmediateEnd(); // the reopened batch is empty
        ASSERT_EQ(ImmediateBatchesOf(device).size(), 1u);
        EXPECT_EQ(ImmediateBatchesOf(device)[0].vertices.size(), 768u);

        // Topology 6 is not one that immediate mode draws, so its 30 vertices add no batch.
        EmitImmediateVertices(device, 6, 30);
        EXPECT_EQ(ImmediateBatchesOf(device).size(), 1u);
        // Vertices with no batch open are dropped.
        device.ImmediateVertex(1.0f, 1.0f, 1.0f);
        device.ImmediateEnd();
        EXPECT_EQ(ImmediateBatchesOf(device).size(), 1u);
    }
}

TEST(ImmediateMode, BeginResetsTheCurrentVertexAndUnknownUnitsAreIgnored)
{
    TestGfxDevice device;
    // Color and texture coordinates set before begin are lost: the first vertex comes out white
    // with zero coordinates.
    device.ImmediateColor(0.5f, 0.25f, 0.0f, 0.0f);
    device.ImmediateTexCoord(0, 9.0f, 9.0f, 9.0f);
    device.ImmediateBegin(kPrimitivePoints, nullptr);
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    // Only units 0 to 3 exist. Writes to 4 and -1 must leave the others alone, which the second
    // vertex shows with its zero coordinates.
    device.ImmediateTexCoord(4, 7.0f, 7.0f, 7.0f);
    device.ImmediateTexCoord(-1, 7.0f, 7.0f, 7.0f);
    device.ImmediateVertex(4.0f, 5.0f, 6.0f);
    // Sets the four units at once, and the next call then replaces unit 2. In the opposite order
    // the value for unit 2 would be overwritten.
    device.ImmediateTexCoordAll(1.0f, 2.0f, 3.0f);
    device.ImmediateTexCoord(2, 4.0f, 5.0f, 6.0f);
    device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    device.ImmediateVertex(7.0f, 8.0f, 9.0f);
    device.ImmediateEnd();
    const std::vector<ImmediateBatch> batches = ImmediateBatchesOf(device);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].vertices.size(), 3u);
    for (const ImmediateVertex& vertex : batches[0].vertices)
    {
        EXPECT_EQ(vertex.color, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    }
    for (int unit = 0; unit < 4; ++unit)
    {
        EXPECT_EQ(batches[0].vertices[0].texCoords[unit], Vector3f());
        EXPECT_EQ(batches[0].vertices[1].texCoords[unit], Vector3f());
        EXPECT_EQ(batches[0].vertices[2].texCoords[unit], unit == 2 ? Vector3f(4, 5, 6) : Vector3f(1, 2, 3));
    }
    EXPECT_EQ(batches[0].vertices[2].normal, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(batches[0].vertices[2].position, Vector3f(7.0f, 8.0f, 9.0f));
}

TEST(ImmediateMode, QuadsDrawAsTrianglesThroughTheQuadIndexBuffer)
{
    ScopedGfxDeviceCaps caps;
    TestGfxDevice device;
    EmitImmediateVertices(device, kPrimitiveQuads, 8);
    const std::vector<TestDrawnBuffers>& drawn = device.GetDrawnBuffers();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].indexed);
    EXPECT_EQ(drawn[0].range.topology, kPrimitiveTriangles);
    EXPECT_EQ(drawn[0].range.vertexCount, 8);
    // A quad of four vertices becomes the triangles 1, 2, 0 and 2, 3, 0, and the next quad uses
    // the same pattern plus 4. Eight vertices thus give 12 indices and 4 triangles.
    EXPECT_EQ(drawn[0].indices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    EXPECT_EQ(device.GetFrameStats().m_Draw.drawCounters[1], 4);
    // The index buffer is made once and goes back to the device with the others.
    EmitImmediateVertices(device, kPrimitiveQuads, 4);
    EXPECT_EQ(device.CountCalls("CreateIndexBuffer"), 1);
    EXPECT_EQ(device.GetLiveIndexBufferCount(), 1);
    device.ReleaseDeviceBuffers();
    EXPECT_EQ(device.GetLiveIndexBufferCount(), 0);
    EXPECT_EQ(device.GetLiveVertexBufferCount(), 0);
}

TEST(ImmediateMode, ShapesAreACubeAndADodecahedron)
{
    TestGfxDevice device;
    // Drawn as 12 five-sided faces of three triangles, so 12 * 3 * 3 = 108 vertices without shared
    // corners.
    device.ImmediateShape(kImmediateShapeSphere, 0.0f, 0.0f, 0.0f, 1.0f);
    device.ImmediateShape(kImmediateShapeCube, 1.0f, 2.0f, 3.0f, 0.5f);
    std::vector<ImmediateBatch> batches = ImmediateBatchesOf(device);
    ASSERT_EQ(batches.size(), 2u);
    ASSERT_EQ(batches[0].vertices.size(), 108u);
    EXPECT_EQ(batches[0].topology, kPrimitiveTriangles);
    for (const ImmediateVertex& vertex : batches[0].vertices)
    {
        // The corners lie at one distance from the center, and that distance is larger than the
        // size of 1 passed in.
        EXPECT_NEAR(Magnitude(vertex.position), 1.258408f, 1e-5f);
    }
    // Every corner of the dodecahedron is used, each by three faces of three triangles or fewer.
    std::vector<Vector3f> corners;
    for (const ImmediateVertex& vertex : batches[0].vertices)
    {
        bool known = false;
        for (const Vector3f& corner : corners)
        {
            // Corners are compared with a tolerance, since the same corner may differ by rounding
            // from face to face. The list then holds distinct corners, of which a dodecahedron has
            // 20.
            known = known || Magnitude(corner - vertex.position) < 1e-4f;
        }
        if (!known)
        {
            corners.push_back(vertex.position);
        }
    }
    EXPECT_EQ(corners.size(), 20u);

    // Four vertices for each of six faces, not eight shared corners, and two triangles per face
    // make 36 indices.
    ASSERT_EQ(batches[1].vertices.size(), 24u);
    EXPECT_EQ(batches[1].indices.size(), 36u);
    for (const ImmediateVertex& vertex : batches[1].vertices)
    {
        // The size is half the edge length: with center 1 and size 0.5, x is 0.5 or 1.5. These
        // values are exact in binary, so plain equality works.
        EXPECT_EQ(std::fabs(vertex.position.x - 1.0f), 0.5f);
        EXPECT_EQ(std::fabs(vertex.position.y - 2.0f), 0.5f);
        EXPECT_EQ(std::fabs(vertex.position.z - 3.0f), 0.5f);
    }

    ScopedReportCapture capture;
    // An unknown shape reports an error and draws nothing, so the batch count stays at the two
    // shapes from before.
    device.ImmediateShape(2, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(capture.HasReport("Unknown ImmediateShape", kReportError));
    EXPECT_EQ(ImmediateBatchesOf(device).size(), 2u);
}

TEST(ImmediateMode, DeviceWithoutBuffersDropsTheVertices)
{
    TestGfxDevice device;
    device.SetCanCreateBuffers(false);
    // 900 vertices exceed one batch, so both the flush at 768 and the one at end, with the
    // remaining 132, run without a buffer. Neither may reach a draw call.
    EmitImmediateVertices(device, kPrimitiveTriangles, 900);
    EXPECT_TRUE(device.GetDrawnBuffers().empty());
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 0);
}

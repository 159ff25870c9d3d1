/*
 * Feeds small meshes, sprites, instances and raw geometry to the batching code and compares the
 * chunks, calls and counters recorded by the test device with figures worked out by hand. For
 * render objects, BatchTestScene collects meshes, renderers and entries, and its Draw hands them
 * over as one run; this needs a current test device and a TestRenderObjectBatching alive first, as
 * both are reached through globals. Sprites, instances and raw geometry go directly to the device
 * between BeginDynamicBatching and EndDynamicBatching. The last test checks the vertex transform
 * by itself, without a device.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/tests/BatchTestMeshes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace
{
// Get takes row then column, so the translation sits in the fourth column.
Matrix4x4f BatchTranslation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

// Renderers and their entries for one run; the meshes stay where they are while the run is drawn.
struct BatchTestScene
{
    Renderer& Add(Mesh mesh, TransformType type = 0, float x = 0.0f)
    {
        meshes.push_back(std::move(mesh));
        // Uses the stored mesh, since the parameter has been moved from.
        return AddRendererOf(meshes.back(), type, x);
    }

    Renderer& AddRendererOf(Mesh& mesh, TransformType type = 0, float x = 0.0f, int32_t submesh = 0)
    {
        renderers.emplace_back();
        renderers.back().mesh = &mesh;
        BatchRenderObject object;
        object.worldMatrix = BatchTranslation(x, 0.0f, 0.0f);
        object.renderer = &renderers.back();
        object.submeshIndex = submesh;
        object.transformType = type;
        objects.push_back(object);
        // Handed back so that a test can set further fields, such as the static batch index,
        // before drawing.
        return renderers.back();
    }

    void Draw(bool dynamicBatching = true)
    {
        BatchRenderRun run;
        run.objects = objects.data();
        run.count = uint32_t(objects.size());
        run.dynamicBatching = dynamicBatching;
        RenderObjectsDynamicBatched(run, MakeBatchTestPass());
    }

    // Deques, because renderers point at meshes and entries point at renderers: appending to a
    // deque leaves references to its elements valid, where a growing vector would move them.
    std::deque<Mesh> meshes;
    std::deque<Renderer> renderers;
    // Can be a vector, because its address is taken in Draw, after the entries have been added.
    std::vector<BatchRenderObject> objects;
};

std::vector<uint16_t> BatchSequence(uint16_t count)
{
    std::vector<uint16_t> indices;
    for (uint16_t i = 0; i < count; ++i)
    {
        indices.push_back(i);
    }
    return indices;
}

template <class T>
T ReadBatchValue(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    // Copied instead of cast, so the offset need not be aligned for the type. The offset plus the
    // size must lie within the bytes.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
} // namespace

// Each case draws one run and states what must come out of it. Objects that are batched show up as
// chunks and in the dynamic counters, those drawn alone as DrawBuffers calls.
TEST(DynamicBatching, RunsOfRenderObjects)
{
    struct Case
    {
        const char* what;
        std::function<void(BatchTestScene&)> build;
        size_t chunks;         // dynamic batches drawn
        uint32_t chunkIndices; // indices of the first batch
        int32_t drawCalls;     // DrawBuffers calls
        int32_t batchedObjects;
        int32_t batchedPrimitives;
    };

    // Two cubes of 36 indices give one chunk of 72 indices and 24 triangles, with no separate draw
    // call.
    const Case cases[] = {
        {"two cubes batch", [](BatchTestScene& s) { s.Add(MakeBatchTestCube()), s.Add(MakeBatchTestCube()); }, 1, 72, 0,
         2, 24},
        {"301 vertices never batch",
         [](BatchTestScene& s)
         {
             // One vertex above the limit of 300. Three indices are enough, as the vertex count
             // decides.
             s.Add(MakeBatchTestMesh(301, BatchSequence(3), kPrimitiveTriangles));
             s.Add(MakeBatchTestMesh(301, BatchSequence(3), kPrimitiveTriangles));
         },
         0, 0, 2, 0, 0},
        {"a mirrored object splits the run",
         [](BatchTestScene& s)
         {
             // The middle cube has another transform type, so the run breaks into three runs of
             // one, and a run of one is not worth a batch.
             s.Add(MakeBatchTestCube());
             s.Add(MakeBatchTestCube(), kOddNegativeScaleTransform);
             s.Add(MakeBatchTestCube());
         },
         0, 0, 3, 0, 0},
        {"a run of one draws alone", [](BatchTestScene& s) { s.Add(MakeBatchTestCube()); }, 0, 0, 1, 0, 0},
        {"strips of 4 and 4 join into 10",
         [](BatchTestScene& s)
         {
             // The first strip keeps its 4 indices; the second adds 4 and 2 that join it to the
             // first, which makes 10. A strip of 10 indices counts as 8 triangles, the joining
             // ones included.
             s.Add(MakeBatchTestMesh(4, BatchSequence(4), kPrimitiveTriangleStrip));
             s.Add(MakeBatchTestMesh(4, BatchSequence(4), kPrimitiveTriangleStrip));
         },
         1, 10, 0, 2, 8},
        {"2 quads count 4 triangles",
         [](BatchTestScene& s)
         {
             // Quads are rewritten as triangles: 4 indices become 6, so two quads give 12 indices
             // and 4 triangles.
             s.Add(MakeBatchTestMesh(4, BatchSequence(4), kPrimitiveQuads));
             s.Add(MakeBatchTestMesh(4, BatchSequence(4), kPrimitiveQuads));
         },
         1, 12, 0, 2, 4},
        {"line strips draw alone",
         [](BatchTestScene& s)
         {
             // Joining line strips into one would add a line between them, so both objects keep
             // their own draw call.
             s.Add(MakeBatchTestMesh(4, BatchSequence(4), kPrimitiveLineStrip));
             s.Add(MakeBatchTestMesh(4, BatchSequence(4), kPrimitiveLineStrip));
         },
         0, 0, 2, 0, 0},
        {"another topology ends the batch",
         [](BatchTestScene& s)
         {
             // The two cubes are already a batch when the strip arrives; the strip is left over as
             // a run of one, which accounts for the single draw call.
             s.Add(MakeBatchTestCube());
             s.Add(MakeBatchTestCube());
             s.Add(MakeBatchTestMesh(4, BatchSequence(4), kPrimitiveTriangleStrip));
         },
         1, 72, 1, 2, 24},
        {"a mesh that cannot draw is skipped",
         [](BatchTestScene& s)
         {
             // The undrawable cube produces no draw, and the cubes around it are not joined across
             // it: two calls and no batch.
             Mesh broken = MakeBatchTestCube();
             broken.drawable = false;
             s.Add(MakeBatchTestCube());
             s.Add(std::move(broken));
             s.Add(MakeBatchTestCube());
         },
         0, 0, 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so counters and chunks start from nothing.
        ScopedCurrentTestDevice device;
        TestRenderObjectBatching batching;
        BatchTestScene scene;
        c.build(scene);
        scene.Draw();
        const std::vector<TestDynamicChunk>& chunks = device->GetDrawnChunks();
        // Asserted, since the check below reads the first chunk.
        ASSERT_EQ(chunks.size(), c.chunks);
        if (!chunks.empty())
        {
            EXPECT_EQ(chunks[0].indexCount, c.chunkIndices);
        }
        const GfxDeviceStats& stats = device->GetFrameStats();
        EXPECT_EQ(stats.m_Draw.drawCalls, c.drawCalls);
        EXPECT_EQ(stats.m_Dynamic.batches, int32_t(c.chunks));
        EXPECT_EQ(stats.m_Dynamic.objects, c.batchedObjects);
        EXPECT_EQ(stats.m_Dynamic.primitives, c.batchedPrimitives);
        // Shared mesh data is requested once per batched object and not at all for objects drawn
        // alone.
        EXPECT_EQ(batching.acquired, c.batchedObjects);
    }
}

TEST(DynamicBatching, BatchedCubesAreInWorldSpaceWithOffsetIndices)
{
    ScopedCurrentTestDevice device;
    TestRenderObjectBatching batching;
    BatchTestScene scene;
    scene.Add(MakeBatchTestCube(), 0, 0.0f);
    scene.Add(MakeBatchTestCube(), 0, 10.0f);
    scene.Draw();
    ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
    const TestDynamicChunk& chunk = device->GetDrawnChunks()[0];
    // Two cubes of 24 vertices, with the 32-byte layout of position, normal and uv kept.
    ASSERT_EQ(chunk.vertexCount, 48u);
    ASSERT_EQ(chunk.stride, 32u);
    ASSERT_EQ(chunk.indices.size(), 72u);
    const Mesh& cube = scene.meshes[0];
    for (uint32_t v = 0; v < 24; ++v)
    {
        const Vector3f local = ReadBatchValue<Vector3f>(cube.streamBytes[0], v * 32);
        EXPECT_EQ(ReadBatchValue<Vector3f>(chunk.vertices, v * 32), local);
        // The second cube starts at vertex 24 and is moved by 10 along x; the first has no
        // translation and must match its source exactly.
        EXPECT_EQ(ReadBatchValue<Vector3f>(chunk.vertices, (v + 24) * 32), local + Vector3f(10.0f, 0.0f, 0.0f));
        // The uv lies 24 bytes into the vertex and is copied untransformed.
        EXPECT_EQ(ReadBatchValue<Vector2f>(chunk.vertices, (v + 24) * 32 + 24).x, float(v) / 8.0f);
    }
    for (size_t i = 0; i < 36; ++i)
    {
        // Indices of the second cube are raised by the 24 vertices before it: its last index, 23,
        // becomes 47.
        EXPECT_EQ(chunk.indices[i + 36], cube.indices[i] + 24);
    }
    // The batch draws with an identity world matrix; the dynamic-batch counters carry its figures.
    EXPECT_EQ(device->GetWorldMatrix().GetPosition(), Vector3f());
    EXPECT_EQ(device->GetFrameStats().m_Dynamic.vertices, 48);
    EXPECT_GT(device->GetFrameStats().m_DynamicBatchingTicks, 0);
    // The log line starts with the stride, the vertex count and the index count.
    EXPECT_EQ(device->CountCalls("DrawChunk 32 48 72 0"), 1);

    // Batching off: each cube alone.
    device->ClearCallLog();
    scene.Draw(false);
    // Still the chunk of the first draw: clearing the call log does not clear the chunk list.
    EXPECT_EQ(device->GetDrawnChunks().size(), 1u);
    EXPECT_EQ(device->CountCalls("DrawBuffers"), 2);
}

TEST(DynamicBatching, ChannelsInTwoStreamsBatchLikeOne)
{
    // Indexed by the bool below: entry 0 from one stream, entry 1 from two.
    std::vector<uint8_t> batched[2];
    for (bool twoStreams : {false, true})
    {
        ScopedCurrentTestDevice device;
        TestRenderObjectBatching batching;
        BatchTestScene scene;
        scene.Add(MakeBatchTestMesh(5, BatchSequence(6), kPrimitiveTriangles, twoStreams), 2, 1.0f);
        scene.Add(MakeBatchTestMesh(5, BatchSequence(6), kPrimitiveTriangles, twoStreams), 2, 2.0f);
        // A non-uniform scale: normals go through the inverse transpose and keep its length.
        scene.objects[1].worldMatrix.Get(1, 1) = 3.0f;
        scene.Draw();
        ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
        batched[twoStreams] = device->GetDrawnChunks()[0].vertices;
    }
    // Where the source channels are stored must make no difference to the batched bytes.
    EXPECT_EQ(batched[0], batched[1]);
    ASSERT_EQ(batched[0].size(), 10u * 32u);
    // Vertex 7 is vertex 2 of the second object, as the first contributes 5; its normal follows
    // the 12 position bytes.
    const Vector3f normal = ReadBatchValue<Vector3f>(batched[0], 7 * 32 + 12);
    // Scaling y by 3 scales the normal's y by 1/3, and it is not brought back to unit length.
    EXPECT_NEAR(normal.y, 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.z, 0.0f);
    // The source position (2, 0.5, -1) moves by 2 in x and is scaled by 3 in y: (4, 1.5, -1).
    EXPECT_EQ(ReadBatchValue<Vector3f>(batched[0], 7 * 32), Vector3f(4.0f, 1.5f, -1.0f));
}

TEST(DynamicBatching, StaticBatchPartsDrawInOneCall)
{
    ScopedCurrentTestDevice device;
    TestRenderObjectBatching batching;
    BatchTestScene scene;
    Mesh combined = MakeBatchTestMesh(12, BatchSequence(18), kPrimitiveTriangles);
    // Drops the submesh that covers the whole mesh, to make room for the three parts.
    combined.submeshes.clear();
    for (int32_t part = 0; part < 3; ++part)
    {
        SubMeshRecord submesh;
        // Part 2 starts at index 12 and vertex 8.
        submesh.firstIndex = part * 6;
        submesh.indexCount = 6;
        submesh.firstVertex = part * 4;
        submesh.vertexCount = 4;
        combined.submeshes.push_back(submesh);
    }
    scene.meshes.push_back(std::move(combined));
    for (int32_t part = 0; part < 3; ++part)
    {
        // The shared static batch index marks the renderers as parts of one static batch, and each
        // draws its own submesh.
        scene.AddRendererOf(scene.meshes.back(), 0, float(part), part).staticBatchIndex = 7;
    }
    // A submesh past the last is clamped to it.
    scene.AddRendererOf(scene.meshes.back(), 0, 0.0f, 9).staticBatchIndex = 7;
    scene.Draw();
    const GfxDeviceStats& stats = device->GetFrameStats();
    // Four ranges go out in a single call.
    EXPECT_EQ(stats.m_Draw.drawCalls, 1);
    EXPECT_EQ(stats.m_Static.batches, 1);
    // The clamped renderer counts like the others: 4 objects of 2 triangles and 4 vertices make 8
    // and 16.
    EXPECT_EQ(stats.m_Static.objects, 4);
    EXPECT_EQ(stats.m_Static.primitives, 8);
    EXPECT_EQ(stats.m_Static.vertices, 16);
    // Submesh 2 is drawn twice, once for its own renderer and once for the clamped one. Its range
    // starts at byte 24 (index 12 of 2 bytes) with 6 indices, and at vertex 8 with 4 vertices.
    EXPECT_EQ(device->CountCalls("DrawBuffers 1 0 24 6 0 8 4"), 2);
    EXPECT_TRUE(device->GetDrawnChunks().empty());
}

TEST(DynamicBatching, MeshLimitsAndTheBatchChannelMask)
{
    ScopedCurrentTestDevice device;
    TestRenderObjectBatching batching;
    Mesh small = MakeBatchTestMesh(300, BatchSequence(3), kPrimitiveTriangles);
    Mesh large = MakeBatchTestMesh(301, BatchSequence(3), kPrimitiveTriangles);
    Mesh empty = MakeBatchTestMesh(0, {}, kPrimitiveTriangles);
    // Sits exactly on both limits: 300 vertices, and 3 channels times 300 is 900 attributes.
    EXPECT_TRUE(CanDynamicBatch(small, 0x7, 300));
    EXPECT_FALSE(CanDynamicBatch(large, 0x7, 301));
    EXPECT_FALSE(CanDynamicBatch(small, 0x1F, 200)); // 1000 attributes
    // Five channels times 180 is again 900 attributes, which is still accepted.
    EXPECT_TRUE(CanDynamicBatch(small, 0x1F, 180));
    EXPECT_FALSE(CanDynamicBatch(empty, 0x1, 0));

    struct MaskCase
    {
        uint32_t pass;
        uint32_t batch;
    };

    // Texture coordinate bits below the highest one requested are filled in: 0x15 contains 0x10
    // and gains 0x08, while 0x49 contains 0x40 and gains 0x10 and 0x20. The other masks have no
    // such gap and come back unchanged.
    const MaskCase masks[] = {{0x01, 0x01}, {0x15, 0x1D}, {0x83, 0x83}, {0x49, 0x79}, {0x0B, 0x0B}};
    for (const MaskCase& m : masks)
    {
        EXPECT_EQ(GetBatchChannelMask(m.pass), m.batch) << m.pass;
    }
}

TEST(DynamicBatching, CopyBatchIndicesJoinsStrips)
{
    const uint16_t strip[4] = {0, 1, 2, 3};
    uint16_t out[16] = {};
    // An odd strip repeats its last index, so 3 become 4. The next strip then starts at an even
    // position, which preserves the winding of its triangles.
    EXPECT_EQ(CopyBatchIndices(out, strip, 3, 0, 0, true), 4);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 4), (std::vector<uint16_t>{0, 1, 2, 2}));
    // Two joining indices come first, the previous last index (2) and the new first one (3). Then
    // the strip follows, raised by the 3 vertices already in the batch.
    EXPECT_EQ(CopyBatchIndices(out + 4, strip, 4, 0, 3, true), 6);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 10), (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
    // Lists take the offset only; a source range that starts later moves down.
    const uint16_t list[5] = {10, 11, 12, 65535, 10};
    EXPECT_EQ(CopyBatchIndices(out, list, 5, 10, 2, false), 5);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 5), (std::vector<uint16_t>{2, 3, 4, 65527, 2}));
}

TEST(DynamicBatching, SpritesWriteNormalAndTangentOnlyWhenAsked)
{
    ScopedCurrentTestDevice device;
    Matrix4x4f rotation; // 90 degrees about z, then moved by (5, 0, 0)
    rotation.SetIdentity();
    rotation.Get(0, 0) = 0.0f;
    rotation.Get(1, 0) = 1.0f;
    rotation.Get(0, 1) = -1.0f;
    rotation.Get(1, 1) = 0.0f;
    rotation.Get(0, 3) = 5.0f;
    // Turned and moved, the first corner (1, 0, 0) ends at (5, 1, 0).
    const SpriteVertex quad[4] = {{{1, 0, 0}, {0, 0}}, {{1, 1, 0}, {1, 0}}, {{0, 1, 0}, {1, 1}}, {{0, 0, 0}, {0, 1}}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const uint32_t color = 0x80FF4020u;
    ShaderChannelBindings bindings;

    struct Case
    {
        uint32_t mask;
        uint32_t stride;
        int32_t colorAt;
        int32_t tangentAt;
    };

    // Mask 0x8F holds position, normal, colour, uv and tangent: 12 + 12 + 4 + 8 + 16 = 52 bytes,
    // with the colour at 24 and the tangent at 36. Without normal and tangent, 0x0D needs 24 bytes
    // and the colour moves to 12. A tangent offset of -1 means there is none.
    const Case cases[] = {{0x8F, 52, 24, 36}, {0x0D, 24, 12, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        // Room for 8 vertices and 12 indices, exactly the two sprites that follow.
        device->BeginDynamicBatching(bindings, c.mask, c.stride, nullptr, 8, 12, kPrimitiveTriangles);
        device->DynamicBatchSprite(rotation, quad, 4, indices, 6, color);
        device->DynamicBatchSprite(rotation, quad, 4, indices, 6, color);
        device->EndDynamicBatching(0);
        const TestDynamicChunk& chunk = device->GetDrawnChunks().back();
        ASSERT_EQ(chunk.vertexCount, 8u);
        ASSERT_EQ(chunk.vertices.size(), 8u * c.stride);
        for (uint32_t v = 0; v < 8; ++v)
        {
            const size_t at = size_t(v) * c.stride;
            const Vector3f& p = quad[v % 4].pos;
            EXPECT_EQ(ReadBatchValue<Vector3f>(chunk.vertices, at), Vector3f(5.0f - p.y, p.x, p.z));
            EXPECT_EQ(ReadBatchValue<uint32_t>(chunk.vertices, at + c.colorAt), color);
            // The uv comes straight after the 4 colour bytes.
            EXPECT_EQ(ReadBatchValue<Vector2f>(chunk.vertices, at + c.colorAt + 4).x, quad[v % 4].uv.x);
            if (c.tangentAt > 0)
            {
                // The normal points along -z, which a turn about z leaves alone, while the tangent
                // turns from +x to +y and keeps its w of -1.
                EXPECT_EQ(ReadBatchValue<Vector3f>(chunk.vertices, at + 12), Vector3f(0.0f, 0.0f, -1.0f));
                EXPECT_EQ(ReadBatchValue<Vector4f>(chunk.vertices, at + c.tangentAt),
                          Vector4f(0.0f, 1.0f, 0.0f, -1.0f));
            }
        }
        // The second sprite's indices are raised by the first one's 4 vertices.
        EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    }
    // A sprite that does not fit the batch's room or layout is left out.
    device->BeginDynamicBatching(bindings, 0x0D, 24, nullptr, 4, 6, kPrimitiveTriangles);
    device->DynamicBatchSprite(rotation, quad, 4, indices, 6, color);
    device->DynamicBatchSprite(rotation, quad, 4, indices, 6, color);
    device->EndDynamicBatching(0);
    // The sprite already accepted stays in the batch and is drawn, although the next one was
    // turned away.
    EXPECT_EQ(device->GetDrawnChunks().back().vertexCount, 4u);
    // With a normal but no tangent, mask 0x0F would need 36 bytes a vertex, which the stride of 24
    // does not match.
    device->BeginDynamicBatching(bindings, 0x0F, 24, nullptr, 4, 6, kPrimitiveTriangles);
    device->DynamicBatchSprite(rotation, quad, 4, indices, 6, color);
    device->EndDynamicBatching(0);
    // One chunk from each of the two cases and one from the batch with room for a single sprite; a
    // batch left empty draws nothing.
    EXPECT_EQ(device->GetDrawnChunks().size(), 3u);
}

TEST(DynamicBatching, InstancesAndRawGeometryJoinTheBatch)
{
    ScopedCurrentTestDevice device;
    // One vertex and three indices per instance, the vertex's x the instance's first value.
    SetBatchInstanceWriter(
        [](BatchInstanceOutput& output, const BatchInstanceTemplate* const*, int32_t,
           const BatchInstanceData* instances, int32_t count)
        {
            // Room is checked for the whole group before anything is written, so a refused group
            // leaves no partial output.
            if (count > output.vertexRoom || count * 3 > output.indexRoom)
            {
                return false;
            }
            float* vertices = static_cast<float*>(output.vertices);
            for (int32_t i = 0; i < count; ++i)
            {
                std::memset(vertices + i * 3, 0, 12);
                // Copies the bits as they are, matching the way the test stores its float in the
                // instance data.
                std::memcpy(vertices + i * 3, &instances[i].values[0], 4);
                for (int k = 0; k < 3; ++k)
                {
                    // The batch may already hold vertices, so indices count from the first one
                    // given to this call.
                    output.indices[i * 3 + k] = uint16_t(output.firstVertex + i);
                }
            }
            // The batch learns from these two counts how much of its room has been used.
            output.verticesWritten = count;
            output.indicesWritten = count * 3;
            return true;
        });
    ShaderChannelBindings bindings;
    // Room for 5 vertices: 3 of raw geometry and 2 instances fill it, while 3 of the 12 indices
    // remain free.
    device->BeginDynamicBatching(bindings, 0x1, 12, nullptr, 5, 12, kPrimitiveTriangles);
    const float raw[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const uint16_t rawIndices[3] = {0, 1, 2};
    device->DynamicBatchGeometry(BatchTranslation(0, 0, 10), raw, 3, rawIndices, 3, 0);
    BatchInstanceData instances[3] = {};
    const float first = 42.0f;
    std::memcpy(&instances[0].values[0], &first, 4);
    device->DynamicBatchInstances(nullptr, 0, instances, 2);
    device->DynamicBatchInstances(nullptr, 0, instances, 3); // no room left
    device->EndDynamicBatching(0);
    // The writer is set outside the device, so it is removed here to keep it from later tests.
    SetBatchInstanceWriter(nullptr);
    const TestDynamicChunk& chunk = device->GetDrawnChunks().back();
    EXPECT_EQ(chunk.vertexCount, 5u);
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 3, 3, 3, 4, 4, 4}));
    // Vertex 1 was (4, 5, 6) and its z moved by 10.
    EXPECT_EQ(ReadBatchValue<Vector3f>(chunk.vertices, 12), Vector3f(4, 5, 16));
    // Byte 36 is the start of vertex 3, the first one written for an instance.
    EXPECT_EQ(ReadBatchValue<float>(chunk.vertices, 36), 42.0f);
    // The raw geometry counts as one object and the accepted instances as two; the refused group
    // adds none.
    EXPECT_EQ(device->GetFrameStats().m_Dynamic.objects, 3);
}

TEST(DynamicBatching, FailedChunkWritesAndDrawsNothing)
{
    ScopedCurrentTestDevice device;
    ShaderChannelBindings bindings;
    // No room for vertices at all, so the geometry added below has nowhere to go.
    device->BeginDynamicBatching(bindings, 0x1, 12, nullptr, 0, 3, kPrimitiveTriangles);
    const float raw[9] = {};
    const uint16_t rawIndices[3] = {0, 1, 2};
    device->DynamicBatchGeometry(BatchTranslation(0, 0, 0), raw, 3, rawIndices, 3, 0);
    device->EndDynamicBatching(0);
    EXPECT_TRUE(device->GetDrawnChunks().empty());
    EXPECT_EQ(device->GetFrameStats().m_Dynamic.batches, 0);
}

TEST(BatchVertexTransform, LayoutsAndTheKernelAgreeWithThePlainLoop)
{
    VertexChannelLayout source;
    source.channels[kShaderChannelColor] = {0, 0, kChannelFormatColor, 4};
    source.channels[kShaderChannelTexCoord1] = {0, 0, kChannelFormatHalf, 2};
    VertexChannelLayout layout;
    // COLOR and TEXCOORD1 from the source, VERTEX and TANGENT from the defaults.
    const uint32_t stride = BuildBatchChannelLayout(0x14, source, 0x81, GetDefaultBatchChannelLayout(), layout);
    EXPECT_EQ(stride, 12u + 4u + 4u + 16u);
    EXPECT_EQ(layout.channels[kShaderChannelColor].offset, 12);
    EXPECT_EQ(layout.channels[kShaderChannelTexCoord1].offset, 16);
    EXPECT_EQ(layout.channels[kShaderChannelTangent].offset, 20);
    // A channel that neither mask names is marked absent by a dimension of 0.
    EXPECT_EQ(layout.channels[kShaderChannelNormal].dimension, 0);
    EXPECT_EQ(GetChannelFormatSize(kChannelFormatHalf), 2);
    // A format number without a known size yields 0.
    EXPECT_EQ(GetChannelFormatSize(9), 0);

    // 3 vertices of 56 bytes: position, normal, 8 copied bytes, 8 unused, tangent. Through the
    // kernel (copied block inside the vertex) and the plain loop (copied block in its own array).
    float vertices[3][14];
    uint8_t copies[3][8];
    for (int v = 0; v < 3; ++v)
    {
        for (int k = 0; k < 14; ++k)
        {
            // The values are all different, so a wrong offset or stride shows up in the
            // comparison.
            vertices[v][k] = float(v * 14 + k) * 0.5f - 3.0f;
        }
        std::memcpy(copies[v], &vertices[v][6], 8);
    }
    Matrix4x4f m = BatchTranslation(1, 2, 3);
    m.Get(0, 0) = 2.0f;
    m.Get(1, 0) = 0.5f;
    // The packed result has 12 floats: position, normal, the 8 copied bytes as two floats, then
    // the tangent.
    float kernel[3][12];
    float plain[3][12];
    // The two calls differ in where the copied block lies and in its stride, 56 inside the vertex
    // against 8 in its own array.
    TransformVerticesForBatch(kernel, m, 3, vertices, 12, 40, 56, &vertices[0][6], 8, 56, 0);
    TransformVerticesForBatch(plain, m, 3, vertices, 12, 40, 56, copies, 8, 8, 0);
    for (int v = 0; v < 3; ++v)
    {
        for (int k = 0; k < 12; ++k)
        {
            // A tolerance, because the two paths may round differently.
            EXPECT_NEAR(kernel[v][k], plain[v][k], 1e-4f) << v << " " << k;
        }
        EXPECT_EQ(kernel[v][11], vertices[v][13]); // tangent w is copied
    }
    // Flag 0x10: normal and tangent by the inverse transpose of the 3x3 part, not renormalised.
    Matrix4x4f scale = BatchTranslation(1, 2, 3);
    scale.Get(0, 0) = 2.0f;
    scale.Get(1, 1) = 4.0f;
    float inverse[3][12];
    TransformVerticesForBatch(inverse, scale, 3, vertices, 12, 40, 56, copies, 8, 8, kBatchInverseTransposeNormals);
    for (int v = 0; v < 3; ++v)
    {
        const float* n = &vertices[v][3];
        const float* t = &vertices[v][10];
        EXPECT_EQ(Vector3f(inverse[v][0], inverse[v][1], inverse[v][2]),
                  Vector3f(vertices[v][0] * 2.0f + 1.0f, vertices[v][1] * 4.0f + 2.0f, vertices[v][2] + 3.0f));
        // The inverse transpose of a scale by (2, 4, 1) multiplies by (0.5, 0.25, 1), for the
        // normal and the tangent alike.
        EXPECT_NEAR(inverse[v][3], n[0] * 0.5f, 1e-6f);
        EXPECT_NEAR(inverse[v][4], n[1] * 0.25f, 1e-6f);
        EXPECT_NEAR(inverse[v][5], n[2], 1e-6f);
        // Compared as bytes, since the copied block must pass through unchanged whatever it holds.
        EXPECT_EQ(std::memcmp(&inverse[v][6], copies[v], 8), 0);
        EXPECT_NEAR(inverse[v][8], t[0] * 0.5f, 1e-6f);
        EXPECT_NEAR(inverse[v][9], t[1] * 0.25f, 1e-6f);
        EXPECT_EQ(inverse[v][11], t[3]);
    }
    // The raw form keeps the whole vertex and transforms its position, normal and tangent.
    float raw[3][14];
    // Takes the size of the output in bytes: 168, three vertices of 56.
    TransformRawVerticesForBatch(raw, m, sizeof(raw), vertices, 56, true, true);
    for (int v = 0; v < 3; ++v)
    {
        const Vector3f p = m.MultiplyPoint3(Vector3f(vertices[v][0], vertices[v][1], vertices[v][2]));
        EXPECT_NEAR(Magnitude(Vector3f(raw[v][0], raw[v][1], raw[v][2]) - p), 0.0f, 1e-4f);
        // These 16 bytes include the 8 unused ones, which the packed form drops.
        EXPECT_EQ(std::memcmp(&raw[v][6], &vertices[v][6], 16), 0);
        EXPECT_EQ(raw[v][13], vertices[v][13]);
    }
}

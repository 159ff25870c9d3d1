/*
 * Tests the two steps that turn billboard instances into dynamic geometry.
 * ExpandBillboardInstances copies the outline of each instance's slot into the output buffers and
 * offsets its indices, or refuses the whole call when the room or the index range is too small.
 * CountBillboardChunk decides how many instances go into one chunk before that. The fixture owns
 * the outlines and buffers, and the output structure points into them.
 */
#include "Runtime/Renderers/Billboard/BillboardInstances.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Copies the bits, since reading the word through a float pointer would break the aliasing rules.
float AsFloat(uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Two outlines: a triangle in slot 0 and a quad in slot 1; slots 2 and 3 have no record.
class BillboardExpansionTest : public testing::Test
{
public:
    BillboardExpansionTest()
    {
        triangle = {3, triangleVertices, 3, triangleIndices};
        quad = {4, quadVertices, 6, quadIndices};
        records[0] = &triangle;
        records[1] = &quad;
        // The stride is in bytes and the buffer in 32-bit words, hence the division by 4. The
        // output keeps raw pointers into both vectors, so they must not be resized afterwards.
        vertices.resize(64 * kBillboardBatchVertexStride / 4);
        // The filler 0xEEEE shows which indices a call left untouched.
        indices.resize(64, 0xEEEE);
        output.vertices = vertices.data();
        output.indices = indices.data();
        output.vertexRoom = 64;
        output.indexRoom = 64;
    }

    BatchInstanceData Instance(uint32_t slot, float x, float scale = 1.0f)
    {
        const float position[3] = {x, 2.0f, 3.0f};
        // The second scale is twice the first, so that swapped scales would show.
        return MakeBillboardInstance(position, slot, scale, 2.0f * scale, 0.5f, 0.0f);
    }

    Vector2f triangleVertices[3] = {{0, 0}, {1, 0}, {0, 1}};
    uint16_t triangleIndices[3] = {0, 1, 2};
    Vector2f quadVertices[4] = {{-1, 0}, {1, 0}, {1, 1}, {-1, 1}};
    uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    BatchInstanceTemplate triangle;
    BatchInstanceTemplate quad;
    const BatchInstanceTemplate* records[kBillboardBatchSlots] = {};
    std::vector<uint32_t> vertices;
    std::vector<uint16_t> indices;
    BatchInstanceOutput output;
};
} // namespace

TEST_F(BillboardExpansionTest, InstancesBecomeTheirOutlinesWithOffsetIndices)
{
    // Ten vertices are taken to be in the chunk already. The quad therefore gets 10 to 13 and the
    // triangle, written after it, 14 to 16.
    output.firstVertex = 10;
    const BatchInstanceData instances[] = {Instance(1, 5.0f), Instance(0, 7.0f)};
    ASSERT_TRUE(ExpandBillboardInstances(output, records, kBillboardBatchSlots, instances, 2));
    EXPECT_EQ(output.verticesWritten, 7);
    EXPECT_EQ(output.indicesWritten, 9);
    const std::vector<uint16_t> expected = {10, 11, 12, 10, 12, 13, 14, 15, 16};
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 9), expected);
    EXPECT_EQ(indices[9], 0xEEEE);

    // The quad's third vertex, then the triangle's first.
    const uint32_t* quadVertex = vertices.data() + 2 * 10;
    // A vertex is ten words: three of position, one of colour with the slot in its top byte, two
    // of outline point, two of scale, and the last two arguments of the instance.
    EXPECT_EQ(AsFloat(quadVertex[0]), 5.0f);
    EXPECT_EQ(AsFloat(quadVertex[1]), 2.0f);
    EXPECT_EQ(AsFloat(quadVertex[2]), 3.0f);
    EXPECT_EQ(quadVertex[3], 1u << 24);
    EXPECT_EQ(AsFloat(quadVertex[4]), 1.0f);
    EXPECT_EQ(AsFloat(quadVertex[5]), 1.0f);
    EXPECT_EQ(AsFloat(quadVertex[6]), 1.0f);
    EXPECT_EQ(AsFloat(quadVertex[7]), 2.0f);
    EXPECT_EQ(AsFloat(quadVertex[8]), 0.5f);
    EXPECT_EQ(AsFloat(quadVertex[9]), 0.0f);
    // The triangle starts at vertex 4, right behind the quad's four.
    const uint32_t* triangleVertex = vertices.data() + 4 * 10;
    EXPECT_EQ(AsFloat(triangleVertex[0]), 7.0f);
    EXPECT_EQ(triangleVertex[3], 0u);
}

TEST_F(BillboardExpansionTest, InstancesWithoutAnAssetRecordAreSkipped)
{
    // Slot 2 has no record, 255 is no slot, 7 lies past the four records.
    const BatchInstanceData instances[] = {Instance(2, 1.0f), Instance(kBillboardNoSlot, 1.0f), Instance(0, 4.0f),
                                           Instance(7, 1.0f)};
    // Skipping is not a failure, so the call still returns true.
    ASSERT_TRUE(ExpandBillboardInstances(output, records, kBillboardBatchSlots, instances, 4));
    EXPECT_EQ(output.verticesWritten, 3);
    EXPECT_EQ(output.indicesWritten, 3);
    // The one instance with a record lands at the very start: skipped ones leave no gap.
    EXPECT_EQ(AsFloat(vertices[0]), 4.0f);
    EXPECT_EQ(indices[3], 0xEEEE);

    // Fewer records than slots: slot 1 lies past them.
    const BatchInstanceData second[] = {Instance(1, 1.0f)};
    ASSERT_TRUE(ExpandBillboardInstances(output, records, 1, second, 1));
    // The counts start anew with each call; the three vertices of the previous one are not carried
    // over.
    EXPECT_EQ(output.verticesWritten, 0);
}

// An expansion is written whole or not at all, even when the first instance alone would have
// fitted.
TEST_F(BillboardExpansionTest, InstancesThatDoNotFitWriteNothing)
{
    const BatchInstanceData instances[] = {Instance(1, 1.0f), Instance(1, 2.0f)};

    struct Case
    {
        int32_t vertexRoom, indexRoom, firstVertex;
    };

    // Two quads need 8 vertices and 12 indices. The first case is one vertex short, the second one
    // index short, and in the third the vertices would end one past the limit, at -7 + 8 = +1.
    for (const Case c : {Case{7, 12, 0}, Case{8, 11, 0}, Case{64, 64, kDynamicBatchVertexLimit - 7}})
    {
        output.vertexRoom = c.vertexRoom;
        output.indexRoom = c.indexRoom;
        output.firstVertex = c.firstVertex;
        EXPECT_FALSE(ExpandBillboardInstances(output, records, kBillboardBatchSlots, instances, 2));
        EXPECT_EQ(output.verticesWritten, 0);
        EXPECT_EQ(indices[0], 0xEEEE);
    }
    output.vertexRoom = 8;
    output.indexRoom = 12;
    output.firstVertex = kDynamicBatchVertexLimit - 8;
    EXPECT_TRUE(ExpandBillboardInstances(output, records, kBillboardBatchSlots, instances, 2));
    // The exact fit is accepted: the second quad's last corner is vertex 4 + 3 = 7 of the call,
    // which lands on the limit minus one.
    EXPECT_EQ(indices[11], kDynamicBatchVertexLimit - 1);
}

TEST(BillboardChunkTest, ChunksCloseOnTheIndexAndVertexLimits)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> vertexCounts, indexCounts;
        bool dynamicBatching;
        std::vector<int32_t> chunks;
    };

    // The two limits act differently. The instance that takes the indices past 32000 still joins
    // and closes the chunk: 20000 + 20000 gives a chunk of two, while exactly 32000 lets a third
    // in. The instance that would take the vertices past 65536 stays out: 40000 + 40000 is
    // refused, 40000 + 20000 fits.
    const Case cases[] = {
        {"20000 indices each close a chunk at the second",
         {100, 100, 100, 100, 100},
         {20000, 20000, 20000, 20000, 20000},
         true,
         {2, 2, 1}},
        {"exactly 32000 indices stay open", {4, 4, 4}, {16000, 16000, 6}, true, {3}},
        // The second instance would take the vertex total past what 16-bit indices reach.
        {"40000 vertices each stand alone", {40000, 40000, 20000}, {6, 6, 6}, true, {1, 2}},
        {"65536 vertices fill one chunk", {32768, 32768, 1}, {6, 6, 6}, true, {2, 1}},
        {"without dynamic batching each is alone", {4, 4, 4}, {6, 6, 6}, false, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> chunks;
        size_t first = 0;
        while (first < c.vertexCounts.size())
        {
            const int32_t n = CountBillboardChunk(c.vertexCounts.data() + first, c.indexCounts.data() + first,
                                                  int32_t(c.vertexCounts.size() - first), c.dynamicBatching);
            // A count of zero would keep this loop from ever ending.
            ASSERT_GT(n, 0) << c.name;
            chunks.push_back(n);
            first += size_t(n);
        }
        EXPECT_EQ(chunks, c.chunks) << c.name;
    }
}

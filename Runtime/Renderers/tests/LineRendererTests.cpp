/*
 * Checks the line renderer at three levels: the strip builder and colour key sampling on plain
 * data, the component's positions and bounds, and what reaches a test device or a stored record.
 * The strip tests need no device and hand the builder their own vertex buffer. The fixture tests
 * make renderers through shared test objects, draw by calling Render directly and inspect the last
 * dynamic chunk. The record test also reads a hand-built older layout by way of its type tree.
 */
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The line's record as older files stored it, with the world-space flag under its old name.
struct OldLineRecord
{
    LineRenderer* line = nullptr;
    dynamic_array<Vector3f> positions{kMemDefault};
    LineParameters parameters;
    bool worldSpace = false;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The qualified call writes just the base renderer's fields, so they come first and the
        // line's own fields follow under the names given here.
        line->Renderer::Transfer(transfer);
        transfer.Transfer(positions, "m_Positions", 0x800);
        transfer.Transfer(parameters, "m_Parameters", 0x800);
        transfer.Transfer(worldSpace, "m_WorldSpace");
        transfer.Align();
    }
};

std::vector<LineStripVertex> BuildLineTestStrip(LineParameters& parameters, const std::vector<Vector3f>& points)
{
    // Each point becomes two vertices, one for each side of the line. The builder writes through
    // the pointer in the parameters, which is cleared so that it does not outlive its use here.
    std::vector<LineStripVertex> vertices(points.size() * 2);
    parameters.vertices = vertices.data();
    BuildLineStrip(parameters, points.data(), int32_t(points.size()));
    parameters.vertices = nullptr;
    return vertices;
}

// The camera query is a plain function without a context argument, so the view it answers with has
// to be a global.
Matrix4x4f g_LineTestView;

bool LineTestCameraView(Matrix4x4f& view)
{
    view = g_LineTestView;
    return true;
}
} // namespace

class LineRendererTest : public MeshDeviceTest
{
public:
    LineRenderer& MakeLine(bool active = true)
    {
        // The cast holds because the component is added under LineRenderer's own class ID.
        return static_cast<LineRenderer&>(objects.Add(objects.Make(active), LineRenderer::kClassID));
    }

    // Declared before the objects, so it is destroyed after them.
    RendererTestScene scene;
    RendererTestObjects objects;
};

// Widths are full widths: 1 and 3 put the two vertices of a point 0.5 and 1.5 to either side of
// it.
TEST(LineStrip, HalfWidthsTextureCoordinatesAndSharedColours)
{
    LineParameters parameters;
    parameters.startWidth = 1.0f;
    parameters.endWidth = 3.0f;
    parameters.startColor = ColorRGBA32(255, 255, 255, 255);
    parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    MinMaxAABB bounds;
    parameters.bounds = &bounds;
    const std::vector<LineStripVertex> strip = BuildLineTestStrip(parameters, {{0, 0, 5}, {1, 0, 5}});
    ASSERT_EQ(strip.size(), 4u);
    const float halfWidths[2] = {0.5f, 1.5f};
    for (int point = 0; point < 2; ++point)
    {
        SCOPED_TRACE(point);
        const LineStripVertex& minus = strip[size_t(2 * point)];
        const LineStripVertex& plus = strip[size_t(2 * point + 1)];
        EXPECT_FLOAT_EQ(Magnitude(plus.position - minus.position) * 0.5f, halfWidths[point]);
        EXPECT_EQ(minus.uv.x, float(point));
        EXPECT_EQ(plus.uv.x, float(point));
        EXPECT_EQ(minus.uv.y, 1.0f);
        EXPECT_EQ(plus.uv.y, 0.0f);
        EXPECT_EQ(minus.color, plus.color);
    }
    // The bounds cover the points alone, without the half widths. They are checked before the
    // second build, which writes through the same bounds pointer.
    EXPECT_EQ(bounds.m_Min, Vector3f(0, 0, 5));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 0, 5));

    // A segment pointing at the camera has no side: both vertices of its point coincide.
    const std::vector<LineStripVertex> end = BuildLineTestStrip(parameters, {{0, 0, 1}, {0, 0, 2}});
    EXPECT_EQ(end[0].position, end[1].position);
}

TEST(LineStrip, TwoColourPathAndFiveColourKeys)
{
    LineParameters parameters;
    parameters.startColor = ColorRGBA32(255, 0, 0, 255);
    parameters.endColor = ColorRGBA32(0, 0, 255, 0);
    const std::vector<LineStripVertex> strip = BuildLineTestStrip(parameters, {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}});
    // Vertex 2 is the first of the middle point, halfway along: 255 * 0.5 = 127.5, which this path
    // rounds up to 128 in red, blue and alpha.
    EXPECT_EQ(strip[2].color, ColorRGBA32(128, 0, 128, 128));

    const ColorRGBA32 keys[5] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}, {100, 50, 0, 10}, {200, 0, 40, 0}};

    struct Case
    {
        uint32_t x;
        ColorRGBA32 expected;
    };

    // Positions are 16.16 fixed point: the upper bits pick a key and the lower 16 the way to the
    // next, so 0x18000 is 1.5. Results are cut, not rounded: 127.5 gives 127. At 262143 the red is
    // 100 + 100 * 255 / 256 = 199.6, giving 199.
    const Case cases[] = {
        {0, keys[0]},
        {0x18000, ColorRGBA32(127, 127, 127, 127)}, // halfway from key 1 down to key 2
        {3u << 16, keys[3]},
        {262143, ColorRGBA32(199, 0, 39, 0)}, // 255/256 of the way to the last key
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SampleColorKeys(keys, c.x), c.expected) << c.x;
    }
}

TEST_F(LineRendererTest, VertexCountAndPositionErrorsLeaveTheLineAsItWas)
{
    LineRenderer& line = MakeLine();
    EXPECT_TRUE(line.IsActive());
    EXPECT_EQ(line.GetPositions().size(), 2u);
    // A negative count is reported and then acts like zero: the positions are gone and the line is
    // no longer active.
    const std::string negative = CaptureReports([&] { line.SetVertexCount(-3); });
    EXPECT_NE(negative.find("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"),
              std::string::npos);
    EXPECT_TRUE(line.GetPositions().empty());
    EXPECT_FALSE(line.IsActive());

    line.SetVertexCount(2);
    EXPECT_TRUE(line.IsActive());
    line.SetPosition(1, Vector3f(4, 5, 6));
    // The indices just outside the valid range 0 to 1; each is reported and must change neither
    // position.
    for (int32_t index : {-1, 2})
    {
        const std::string report = CaptureReports([&] { line.SetPosition(index, Vector3f(9, 9, 9)); });
        EXPECT_NE(report.find("LineRenderer.SetPosition index out of bounds!"), std::string::npos) << index;
    }
    ASSERT_EQ(line.GetPositions().size(), 2u);
    // Growing from an empty line fills with zero positions, and the rejected writes left this one
    // alone.
    EXPECT_EQ(line.GetPositions()[0], Vector3f(0, 0, 0));
    EXPECT_EQ(line.GetPositions()[1], Vector3f(4, 5, 6));

    // One position makes no segment, so the line goes inactive, and even a direct Render call must
    // draw nothing.
    line.SetVertexCount(1);
    EXPECT_FALSE(line.IsActive());
    const size_t before = device->GetDrawnChunks().size();
    line.Render(0, ShaderChannelBindings());
    EXPECT_EQ(device->GetDrawnChunks().size(), before);
}

// A new line runs from z 0 to 1 at x 0, hence centre and extent 0.5 in z. Moving the object by 5
// shifts the box only when the positions are local.
TEST_F(LineRendererTest, LocalLinesMoveWithTheirObjectWorldLinesDoNot)
{
    for (bool worldSpace : {false, true})
    {
        SCOPED_TRACE(worldSpace);
        LineRenderer& line = MakeLine();
        line.SetUseWorldSpace(worldSpace);
        RendererTestObjects::TransformOf(line).SetLocalPosition(Vector3f(5, 0, 0));
        const AABB bounds = line.GetWorldAABB();
        EXPECT_FLOAT_EQ(bounds.m_Center.x, worldSpace ? 0.0f : 5.0f);
        EXPECT_FLOAT_EQ(bounds.m_Center.z, 0.5f);
        EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.5f);
    }
}

TEST_F(LineRendererTest, DrawsOneStripChunkInCameraSpaceAndPutsTheCameraBack)
{
    LineRenderer& line = MakeLine();
    line.SetVertexCount(3);
    line.SetPosition(2, Vector3f(1, 0, 0));
    g_LineTestView.SetIdentity();
    g_LineTestView.Get(2, 3) = -10.0f; // the camera 10 units back along z
    SetCurrentCameraViewQuery(&LineTestCameraView);
    const size_t before = device->GetDrawnChunks().size();
    line.Render(0, ShaderChannelBindings());
    // Removed before the first assertion that can leave the test, so the query does not stay
    // behind for later tests.
    SetCurrentCameraViewQuery(nullptr);
    ASSERT_EQ(device->GetDrawnChunks().size(), before + 1);
    const TestDynamicChunk& chunk = device->GetDrawnChunks().back();
    // 24 bytes hold three floats of position, two of texture coordinates and a four-byte colour.
    // Three points give six vertices, drawn as a strip without indices.
    EXPECT_EQ(chunk.stride, 24u);
    EXPECT_EQ(chunk.vertexCount, 6u);
    EXPECT_EQ(chunk.indexCount, 0u);
    EXPECT_EQ(chunk.topology, kPrimitiveTriangleStrip);
    float z = 0.0f;
    // Byte 8 is the third float of the first position. The point at z 0 lies at -10 in camera
    // space, and the device's world matrix carries +10 to cancel the view's -10.
    std::memcpy(&z, chunk.vertices.data() + 8, sizeof(z));
    EXPECT_FLOAT_EQ(z, -10.0f);
    EXPECT_FLOAT_EQ(device->GetWorldMatrix().Get(2, 3), 10.0f);

    // A long line's scratch points come from the temporary allocator; it draws all the same.
    line.SetVertexCount(400);
    line.Render(0, ShaderChannelBindings());
    EXPECT_EQ(device->GetDrawnChunks().back().vertexCount, 800u);
}

TEST_F(LineRendererTest, RecordKeepsEveryFieldAndReadsTheOldWorldSpaceName)
{
    // The values differ from one another, so two fields swapped in the record would show.
    LineRenderer& source = MakeLine(false);
    source.SetVertexCount(3);
    source.SetPosition(1, Vector3f(1, 2, 3));
    source.SetWidth(0.5f, 2.0f);
    source.SetColors(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8));
    source.SetUseWorldSpace(false);
    ExpectEveryReadKeeps(source, "LineRenderer", objects,
                         [&](LineRenderer& read)
                         {
                             ASSERT_EQ(read.GetPositions().size(), 3u);
                             EXPECT_EQ(read.GetPositions()[1], Vector3f(1, 2, 3));
                             EXPECT_EQ(read.GetParameters().startWidth, 0.5f);
                             EXPECT_EQ(read.GetParameters().endWidth, 2.0f);
                             EXPECT_EQ(read.GetParameters().startColor, ColorRGBA32(1, 2, 3, 4));
                             EXPECT_EQ(read.GetParameters().endColor, ColorRGBA32(5, 6, 7, 8));
                             EXPECT_FALSE(read.GetUseWorldSpace());
                         });

    OldLineRecord old;
    // The source supplies only the base renderer's fields; the positions, parameters and flag come
    // from the old record itself.
    old.line = &source;
    old.positions.push_back(Vector3f(1, 1, 1));
    old.worldSpace = false;
    TypeTree tree;
    // The tree describes the old names and layout, which the safe read uses to match the stored
    // bytes to the current fields.
    GenerateTypeTree(old, "LineRenderer", tree, 0);
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { old.Transfer(t); });
    LineRenderer& read = MakeLine(false);
    // A new line starts in world space, so a false after the read can only have come from the
    // stored flag.
    ASSERT_TRUE(read.GetUseWorldSpace());
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(read, "LineRenderer"); });
    EXPECT_FALSE(read.GetUseWorldSpace());
    EXPECT_EQ(read.GetPositions().size(), 1u);
}

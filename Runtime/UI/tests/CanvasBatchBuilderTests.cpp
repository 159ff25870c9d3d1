/*
 * Checks how canvas elements become batches and meshes: the depths that overlaps give them, the
 * split into meshes by vertex count, the indices, and the colours, normals and property blocks
 * that are written. BatchElements builds elements over vertex arrays it owns; the fixture passes
 * them to BuildCanvasBatches and keeps the resulting mesh map. Tests then read that map, whose key
 * 0 is the first mesh record. The map survives from one build to the next within a test, and some
 * cases rely on this to see what happens to earlier records.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasBatchBuilder.h"
#include "Runtime/UI/tests/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace UI;

// Bare ids with no material objects behind them; these tests only need them to be non-zero and
// different.
constexpr InstanceID kMaterialM = 1001;
constexpr InstanceID kMaterialN = 1002;

// Elements over vertex arrays the fixture keeps alive.
class BatchElements
{
public:
    // The quads are stacked on the same spot, so the count raises the vertices, four per quad,
    // without changing the element's rect.
    CanvasBatchElement& Add(InstanceID material, float x, float y, float w, float h, int32_t quads = 1,
                            const Matrix4x4f* matrix = nullptr)
    {
        std::vector<UIVertex> vertices;
        for (int32_t q = 0; q < quads; ++q)
        {
            const std::vector<UIVertex> quad = CanvasTest::Quad(x, y, w, h);
            vertices.insert(vertices.end(), quad.begin(), quad.end());
        }
        return AddVertices(material, std::move(vertices), matrix);
    }

    // The returned reference is good only until the next element is added, because the vector may
    // then move its elements.
    CanvasBatchElement& AddVertices(InstanceID material, std::vector<UIVertex> vertices,
                                    const Matrix4x4f* matrix = nullptr)
    {
        // Each array has its own allocation, so the pointer stored in the element stays valid
        // while m_Arrays grows.
        m_Arrays.push_back(std::make_unique<std::vector<UIVertex>>(std::move(vertices)));
        CanvasBatchElement& e = elements.emplace_back();
        e.materialID = material;
        e.vertices = m_Arrays.back()->data();
        e.vertexCount = int32_t(m_Arrays.back()->size());
        // Order keys follow the order of adding, starting at 0.
        e.orderKey = int32_t(elements.size() - 1);
        if (matrix != nullptr)
        {
            e.matrix = *matrix;
        }
        for (const UIVertex& v : *m_Arrays.back())
        {
            e.localBounds.Encapsulate(v.position);
        }
        // Has to come after the loop, since the rect is computed from the finished bounds and the
        // matrix.
        e.rect = ComputeElementRect(e.localBounds, e.matrix);
        return e;
    }

    // Runs the depth step on its own, so a test can tell a wrong depth from a wrong batch.
    std::vector<int32_t> Depths() const
    {
        std::vector<int32_t> depths(elements.size());
        AssignDrawElementDepths(elements.data(), elements.size(), depths.data());
        return depths;
    }

    std::vector<CanvasBatchElement> elements;

private:
    std::vector<std::unique_ptr<std::vector<UIVertex>>> m_Arrays;
};

class CanvasBatchBuilder : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The map does not free its meshes by itself here, and the colour space is global: left
        // set, it would tint the vertices of later tests.
        ReleaseBatchMeshes(meshes);
        ClearActiveColorSpaceSettings();
    }

    void Build(const BatchElements& source, float alpha = 1.0f)
    {
        // Builds into the same map each time, so a second call updates the records of the first.
        BuildCanvasBatches(source.elements.data(), source.elements.size(), meshes, alpha);
    }

    // The checked access fails the test with an exception when the record is missing or its mesh
    // has no vertices.
    ColorRGBA32 FirstColor(int32_t record = 0)
    {
        const Mesh& mesh = *meshes.at(record).mesh;
        std::vector<ColorRGBA32> colors(mesh.GetVertexCount());
        mesh.GetColors32(colors.data());
        return colors.at(0);
    }

    CanvasBatchMeshMap meshes;
};

TEST_F(CanvasBatchBuilder, OverlapsDecideDepthsAndBatches)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<InstanceID, Rectf>> elements;
        std::vector<int32_t> depths;
        std::vector<InstanceID> batchMaterials;
    };

    // Depth rises only over an overlapping element of another material. In the first case nothing
    // overlaps, so all depths are 0 and both M images share a batch although N was added between
    // them. In the second, B spans 5 to 15 and covers A, while C spans 12 to 22 and covers only B,
    // which gives 0, 1, 2 and keeps the two M elements apart.
    const Case cases[] = {
        {"two separated images with a text of N between them",
         {{kMaterialM, Rectf(0, 0, 10, 10)}, {kMaterialN, Rectf(20, 0, 10, 10)}, {kMaterialM, Rectf(40, 0, 10, 10)}},
         {0, 0, 0},
         {kMaterialM, kMaterialN}},
        {"A (M), B (N) over A, C (M) over B",
         {{kMaterialM, Rectf(0, 0, 10, 10)}, {kMaterialN, Rectf(5, 0, 10, 10)}, {kMaterialM, Rectf(12, 0, 10, 10)}},
         {0, 1, 2},
         {kMaterialM, kMaterialN, kMaterialM}},
        {"overlapping A and C of one material",
         {{kMaterialM, Rectf(0, 0, 10, 10)}, {kMaterialM, Rectf(5, 5, 10, 10)}},
         {0, 0},
         {kMaterialM}},
        {"rects touching at an edge overlap",
         {{kMaterialM, Rectf(0, 0, 10, 10)}, {kMaterialN, Rectf(10, 0, 10, 10)}},
         {0, 1},
         {kMaterialM, kMaterialN}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BatchElements source;
        for (const auto& [material, r] : c.elements)
        {
            source.Add(material, r.x, r.y, r.width, r.height);
        }
        EXPECT_EQ(source.Depths(), c.depths);
        Build(source);
        const CanvasBatchMesh& record = meshes.at(0);
        EXPECT_EQ(record.materialIDs, c.batchMaterials);
        ASSERT_NE(record.mesh, nullptr);
        // Drawing uses the batch index as the submesh index, so the two counts have to agree.
        EXPECT_EQ(record.mesh->GetSubMeshCount(), c.batchMaterials.size());
    }
}

TEST_F(CanvasBatchBuilder, DepthsSearchPastManyBlocks)
{
    // 40 elements spread out, then one of another material over the first: the union rects of the
    // later blocks miss it, the first block still finds its overlap.
    BatchElements source;
    // Placed at x = 0, 20, up to 780, each 10 wide, so none touch and all get depth 0.
    for (int i = 0; i < 40; ++i)
    {
        source.Add(kMaterialM, float(i) * 20.0f, 0, 10, 10);
    }
    // Spans 2 to 6 and so lies over the first element only, giving depth 1. The next one, of
    // material M again, lies over both and gets 2.
    source.Add(kMaterialN, 2, 2, 4, 4);
    source.Add(kMaterialM, 3, 3, 1, 1);
    const std::vector<int32_t> depths = source.Depths();
    EXPECT_EQ(depths[39], 0);
    EXPECT_EQ(depths[40], 1);
    EXPECT_EQ(depths[41], 2);
}

TEST_F(CanvasBatchBuilder, ElementsWithoutVerticesOrMaterialAreNotDrawn)
{
    BatchElements source;
    // No material here and no vertices in the next; either is enough to leave an element out.
    source.Add(0, 0, 0, 10, 10);
    source.AddVertices(kMaterialM, {});
    // Has neither vertices nor a material, yet gets a depth, because the flag marks the place of a
    // nested canvas.
    CanvasBatchElement& placeholder = source.elements.emplace_back();
    placeholder.nestedCanvas = 1;
    placeholder.rect = Rectf(0, 0, 10, 10);
    EXPECT_EQ(source.Depths(), (std::vector<int32_t>{-1, -1, 0}));
    Build(source);
    // The placeholder takes a batch of its own with material id 0; the canvas's drawing walk
    // replaces it with the child canvas.
    EXPECT_EQ(meshes.at(0).nestedFlags, std::vector<uint8_t>{1});
    EXPECT_EQ(meshes.at(0).materialIDs, std::vector<InstanceID>{0});
}

TEST_F(CanvasBatchBuilder, MeshesHoldAtMost65535Vertices)
{
    {
        SCOPED_TRACE("two batches of 32768 vertices");
        BatchElements source;
        // 8192 quads make 32768 vertices. Two such batches need 65536, one more than a mesh may
        // hold, so the second starts a new mesh.
        source.Add(kMaterialM, 0, 0, 10, 10, 8192);
        source.Add(kMaterialN, 20, 0, 10, 10, 8192);
        Build(source);
        ASSERT_EQ(meshes.size(), 2u);
        EXPECT_EQ(meshes.at(0).GetBatchCount(), 1u);
        EXPECT_EQ(meshes.at(1).GetBatchCount(), 1u);
        EXPECT_EQ(meshes.at(0).mesh->GetVertexCount(), 32768u);
        EXPECT_EQ(meshes.at(1).mesh->GetVertexCount(), 32768u);
        // Six indices per quad, counted from the start of the second mesh.
        EXPECT_EQ(meshes.at(1).mesh->GetIndexCount(), 8192u * 6u);
        EXPECT_EQ(std::string(meshes.at(0).mesh->GetName()), "BatchedMesh");
        EXPECT_EQ(meshes.at(0).mesh->GetHideFlags(), 61u);
    }
    {
        SCOPED_TRACE("a first batch of 65540 vertices");
        BatchElements source;
        // 16385 quads make 65540 vertices, too many for even an empty mesh.
        source.Add(kMaterialM, 0, 0, 10, 10, 16385);
        const std::string log = CaptureReports([&] { Build(source); });
        EXPECT_NE(log.find("Canvas element contains more than 65535 vertices. This is not supported"),
                  std::string::npos)
            << log;
        // The oversized batch does not fit the first record and moves on to the second. There it
        // is still listed as a batch, but its geometry is dropped and the error reported.
        EXPECT_EQ(meshes.at(0).GetBatchCount(), 0u);
        EXPECT_EQ(meshes.at(1).GetBatchCount(), 1u);
        EXPECT_EQ(meshes.at(1).mesh->GetVertexCount(), 0u);
        EXPECT_EQ(meshes.at(1).mesh->GetSubMeshCount(), 0u);
    }
    {
        SCOPED_TRACE("no batches at all; earlier records stay, empty");
        // Uses the map left by the blocks above, so it shows that record 0 keeps an emptied mesh
        // while record 1 loses its mesh.
        Build(BatchElements());
        ASSERT_NE(meshes.at(0).mesh, nullptr);
        EXPECT_EQ(meshes.at(0).mesh->GetVertexCount(), 0u);
        EXPECT_EQ(meshes.at(0).GetBatchCount(), 0u);
        EXPECT_EQ(meshes.at(1).GetBatchCount(), 0u);
        EXPECT_EQ(meshes.at(1).mesh, nullptr);
    }
}

TEST_F(CanvasBatchBuilder, OnlyWholeQuadsAreIndexed)
{
    BatchElements source;
    std::vector<UIVertex> six = CanvasTest::Quad(0, 0, 10, 10);
    // Two extra vertices do not make a quad. All six are copied to the mesh, but only the first
    // four are indexed, as triangles 0, 1, 2 and 2, 3, 0.
    six.push_back(six[0]);
    six.push_back(six[1]);
    source.AddVertices(kMaterialM, six);
    Build(source);
    const Mesh& mesh = *meshes.at(0).mesh;
    EXPECT_EQ(mesh.GetVertexCount(), 6u);
    ASSERT_EQ(mesh.GetIndexCount(), 6u);
    const uint16_t* indices = mesh.GetIndexData();
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
}

TEST_F(CanvasBatchBuilder, CanvasAlphaAndColourSpaceTintTheVertices)
{
    BatchElements source;
    source.Add(kMaterialM, 0, 0, 10, 10);
    Build(source, 0.0f);
    EXPECT_EQ(meshes.at(0).GetBatchCount(), 1u) << "the builder itself draws; the canvas passes no elements";
    // An element count of zero is how a fully transparent canvas ends up with no batches.
    BuildCanvasBatches(source.elements.data(), 0, meshes, 0.0f);
    EXPECT_EQ(meshes.at(0).GetBatchCount(), 0u);

    Build(source, 0.5f);
    // 255 times 0.5 is 127.5, which rounds to 128. Only alpha is scaled; red stays at 255.
    EXPECT_EQ(FirstColor().a, 128);
    EXPECT_EQ(FirstColor().r, 255);

    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    // The element points at an array the fixture owns and did not declare const, so writing
    // through the cast is allowed.
    const_cast<UIVertex*>(source.elements[0].vertices)[0].color = ColorRGBA32(128, 255, 255, 255);
    Build(source, 1.0f);
    // In linear space, 128 / 255 is about 0.502 in sRGB and about 0.216 linear, which is 55 of
    // 255. Alpha is not converted.
    EXPECT_EQ(FirstColor().r, 55);
    EXPECT_EQ(FirstColor().a, 255);
}

TEST_F(CanvasBatchBuilder, NormalsFollowTheMatrixDividedByItsFirstColumn)
{
    struct Case
    {
        const char* what;
        Vector3f scale;
        Vector3f normal;
        Vector3f expected;
    };

    // The matrix result is divided by the length of the first column and not normalized again.
    // With scale 2 on x only, the y normal stays 1 through the matrix and becomes 0.5; with
    // uniform scale 2 it becomes 2 and returns to 1.
    const Case cases[] = {
        {"uniform scale 2", Vector3f(2, 2, 2), Vector3f(0, 1, 0), Vector3f(0, 1, 0)},
        {"scale 2 on x only", Vector3f(2, 1, 1), Vector3f(0, 1, 0), Vector3f(0, 0.5f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Matrix4x4f matrix;
        matrix.SetScale(c.scale);
        BatchElements source;
        std::vector<UIVertex> quad = CanvasTest::Quad(0, 0, 1, 1);
        for (UIVertex& v : quad)
        {
            v.normal = c.normal;
            // The fourth component is the tangent's sign and has to come through unchanged.
            v.tangent = Vector4f(1, 0, 0, -1);
        }
        source.AddVertices(kMaterialM, quad, &matrix);
        Build(source);
        Mesh& mesh = *meshes.at(0).mesh;
        MeshChannelPointerConst normals = mesh.GetChannelPointerConst(kShaderChannelNormal, kChannelFormatFloat, 3);
        MeshChannelPointerConst tangents = mesh.GetChannelPointerConst(kShaderChannelTangent, kChannelFormatFloat, 4);
        MeshChannelPointerConst positions = mesh.GetChannelPointerConst(kShaderChannelVertex, kChannelFormatFloat, 3);
        const auto* n = reinterpret_cast<const float*>(normals.pointer);
        const auto* t = reinterpret_cast<const float*>(tangents.pointer);
        // Reads the third vertex, since a corner at the origin would stay at zero under any scale.
        // Its x of 1 becomes the x scale.
        const auto* p = reinterpret_cast<const float*>(positions.pointer + 2 * positions.stride);
        EXPECT_FLOAT_EQ(n[0], c.expected.x);
        EXPECT_FLOAT_EQ(n[1], c.expected.y);
        EXPECT_FLOAT_EQ(n[2], c.expected.z);
        EXPECT_FLOAT_EQ(t[0], 1.0f) << "the first column's own length divides it away";
        EXPECT_FLOAT_EQ(t[3], -1.0f);
        EXPECT_FLOAT_EQ(p[0], c.scale.x) << "positions go through the matrix";
        EXPECT_EQ(mesh.GetVertexData().GetVertexSize(), 60u);
    }
}

TEST_F(CanvasBatchBuilder, ATextureBatchCarriesItInItsPropertyBlock)
{
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    texture->Reset();
    BatchElements source;
    // The returned reference is used at once, before the next Add can move the elements.
    source.Add(kMaterialM, 0, 0, 10, 10).textureID = texture->GetInstanceID();
    source.Add(kMaterialN, 20, 0, 10, 10);
    Build(source);
    const CanvasBatchMesh& record = meshes.at(0);
    ASSERT_EQ(record.GetBatchCount(), 2u);
    ASSERT_NE(record.propertyBlocks[0], nullptr);
    EXPECT_FALSE(record.propertyBlocks[0]->IsEmpty());
    // A batch without a texture gets no block at all, so code that reads the blocks has to check
    // for null, as the canvas's drawing does.
    EXPECT_EQ(record.propertyBlocks[1], nullptr);
    // The test made the texture itself, and the fixture's cleanup covers only the batch meshes and
    // the colour space.
    DeleteObjectNow(texture);
}
} // namespace

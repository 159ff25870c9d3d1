#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class BillboardRendererTest : public testing::Test
{
public:
    BillboardRendererTest()
        : asset(static_cast<BillboardAsset*>(CreateObjectByClassID(BillboardAsset::kClassID, 0, kMemDefault)))
    {
        asset->SetSize(2, 1, 4);
    }

    ~BillboardRendererTest() override { DeleteObjectNow(asset); }

    BillboardRenderer& MakeRenderer()
    {
        auto& renderer = static_cast<BillboardRenderer&>(objects.Add(objects.Make(false), BillboardRenderer::kClassID));
        renderer.SetBillboard(PPtr<BillboardAsset>(asset->GetInstanceID()));
        return renderer;
    }

    RendererTestScene scene;
    RendererTestObjects objects;
    BillboardAsset* asset;
};
} // namespace

TEST_F(BillboardRendererTest, NewRendererHasNoShadowsProbesOrBatchMaterial)
{
    BillboardRenderer& renderer = MakeRenderer();
    EXPECT_EQ(renderer.GetRendererKind(), kRendererBillboard);
    EXPECT_EQ(renderer.GetCastShadows(), 0);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(renderer.GetLightProbeUsage(), 0);
    EXPECT_EQ(renderer.GetReflectionProbeUsage(), 0);
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterial(0), 0);
    EXPECT_FALSE(renderer.CanBatch());
}

TEST_F(BillboardRendererTest, BoxScaleAndAngleFollowTheAssetAndTheTransform)
{
    struct Case
    {
        const char* name;
        Vector3f eulerDegrees;
        Vector3f scale;
        float angle;
        Vector3f drawnScale;
    };

    const float pi = 3.14159265f;
    const Case cases[] = {
        {"identity", {0, 0, 0}, {1, 1, 1}, 0.0f, {1, 1, 1}},
        {"scale", {0, 0, 0}, {2, 3, 5}, 0.0f, {2, 3, 2}},
        {"-90 about y", {0, -90, 0}, {1, 1, 1}, 1.5f * pi, {1, 1, 1}},
        {"about x", {30, 0, 0}, {1, 1, 1}, 0.0f, {1, 1, 1}},
        {"about z", {0, 0, 45}, {1, 1, 1}, 0.0f, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BillboardRenderer& renderer = MakeRenderer();
        Transform& transform = RendererTestObjects::TransformOf(renderer);
        transform.SetPosition(Vector3f(5, 6, 7));
        transform.SetLocalRotation(EulerToQuaternion(c.eulerDegrees * (pi / 180.0f)));
        transform.SetLocalScale(c.scale);
        renderer.GetWorldAABB();
        EXPECT_EQ(renderer.GetLocalAABB().m_Center, Vector3f(0, 3, 0));
        EXPECT_EQ(renderer.GetLocalAABB().m_Extent, Vector3f(1, 2, 2));
        EXPECT_NEAR(std::fmod(renderer.GetAngle() + 1e-4f, 2 * pi), c.angle + 1e-4f, 1e-3f);
        const Matrix4x4f& world = renderer.GetWorldMatrix();
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                const float diagonal = row == 0 ? c.drawnScale.x : row == 1 ? c.drawnScale.y : c.drawnScale.z;
                EXPECT_NEAR(world.Get(row, column), row == column ? diagonal : 0.0f, 1e-5f) << row << column;
            }
        }
        EXPECT_EQ(world.GetPosition(), Vector3f(5, 6, 7));
    }
}

TEST_F(BillboardRendererTest, RendererWithoutAnAssetHasAnEmptyBox)
{
    BillboardRenderer& renderer = MakeRenderer();
    renderer.SetBillboard(PPtr<BillboardAsset>());
    renderer.GetWorldAABB();
    EXPECT_EQ(renderer.GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
}

TEST_F(BillboardRendererTest, RecordKeepsTheAssetThroughEveryRead)
{
    BillboardRenderer& source = MakeRenderer();
    ExpectEveryReadKeeps(source, "BillboardRenderer", objects,
                         [&](BillboardRenderer& read)
                         { EXPECT_EQ(read.GetBillboard().GetInstanceID(), asset->GetInstanceID()); });
}

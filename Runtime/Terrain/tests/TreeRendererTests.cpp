// The tree renderer's frame on the recording device from a level camera on a 1000 x 100 x 1000
// terrain: which trees become meshes and billboards, the cross-fade of mesh trees and the tree
// lights it publishes.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Time/SteppedClock.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
class TreeRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = std::make_unique<ShaderTestBuilder::ShaderTestDevice>();
        Prismark::InitializeGlobals();
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        m_Clock.Install(*GetTimeManager());
        m_HadRenderTextures = GetGraphicsCaps().hasRenderToTexture;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(10000.0f);
        m_Camera->SetFieldOfView(90.0f);
        // At (0, 10, 500) looking along +x.
        auto& transform = *static_cast<Transform*>(m_CameraObject->GetTransform());
        transform.SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 0.5f * std::numbers::pi_v<float>, 0.0f)));
        transform.SetLocalPosition(Vector3f(0.0f, 10.0f, 500.0f));

        m_Trees.m_Prototypes.resize(1);
        m_Trees.m_Prototypes[0].kind = TreeDatabase::Prototype::kMeshTree;
        m_Trees.m_Prototypes[0].bounds = AABB(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f));
        // The renderer's terrain size is 1 without terrain data, so positions are world positions.
        for (float x : {20.0f, 49.0f, 52.5f, 54.9f, 56.0f, 300.0f, 4999.0f, 5001.0f})
        {
            TreeInstance tree;
            tree.position = Vector3f(x, 0.0f, 500.0f);
            tree.widthScale = 1.0f;
            tree.heightScale = 1.0f;
            m_Trees.m_Instances.push_back(tree);
        }
    }

    // Render textures on or off as the imposters will see them.
    void SetRenderTextures(bool on)
    {
        auto& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = on;
        caps.supportsRenderTextureFormat[0] = on;
        caps.hasRenderTextureMips = on;
        caps.maxRenderBufferSize = 4096;
    }

    void TearDown() override
    {
        SetRenderTextures(m_HadRenderTextures);
        DestroyGameObject(*m_CameraObject);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        m_Device.reset();
    }

    std::unique_ptr<ShaderTestBuilder::ShaderTestDevice> m_Device;
    SteppedClock m_Clock;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    TreeDatabase m_Trees{nullptr};
    bool m_HadRenderTextures = false;
};
} // namespace

TEST_F(TreeRendererTest, NearTreesAreMeshesFadingAcrossTheBandAndFarOnesBillboards)
{
    SetRenderTextures(true);
    TreeRenderer renderer(m_Trees, Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(renderer.IsActive());
    for (int32_t fullLODCount : {0, 50})
    {
        SCOPED_TRACE(fullLODCount);
        renderer.Render(*m_Camera, {}, fullLODCount, 0, 5000.0f, 50.0f, 5.0f);
        ASSERT_FLOAT_EQ(renderer.GetLastDistances().treeDistance, 5000.0f);
        EXPECT_EQ(renderer.GetMeshTrees(), (std::vector<int64_t>{0, 1, 2, 3}));
        const auto& draws = renderer.GetMeshTreeDraws();
        ASSERT_EQ(draws.size(), 4u);
        EXPECT_FLOAT_EQ(draws[0].properties.squashAmount, 1.0f);
        EXPECT_TRUE(draws[0].shadows && draws[1].shadows);
        EXPECT_NEAR(draws[2].fade, 0.5f, 1e-4f);
        EXPECT_FALSE(draws[2].shadows);
        EXPECT_LT(draws[3].properties.squashAmount, 0.05f);
        EXPECT_GE(draws[3].properties.squashAmount, 0.04f);
        EXPECT_EQ(renderer.GetSingleBillboards(), (std::vector<int64_t>{6, 5, 4})) << "far first, past T² none";
    }
}

TEST_F(TreeRendererTest, WithoutRenderTexturesNothingIsDrawnBeyondTheBillboardDistance)
{
    SetRenderTextures(false);
    TreeRenderer renderer(m_Trees, Vector3f(0.0f, 0.0f, 0.0f));
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    EXPECT_EQ(renderer.GetMeshTrees(), (std::vector<int64_t>{0, 1}));
    EXPECT_TRUE(renderer.GetSingleBillboards().empty());
    EXPECT_TRUE(renderer.GetBatches().empty());
    for (const auto& draw : renderer.GetMeshTreeDraws())
    {
        EXPECT_FLOAT_EQ(draw.fade, 1.0f);
    }

    // Reloading rebuilds the partition and empties the mesh-tree list until the next frame.
    const TreeBinaryTreeNode* before = renderer.GetBinaryTree();
    m_Trees.m_Instances.erase(m_Trees.m_Instances.begin());
    renderer.ReloadTrees();
    EXPECT_NE(renderer.GetBinaryTree(), before);
    EXPECT_TRUE(renderer.GetMeshTrees().empty());
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    EXPECT_EQ(renderer.GetMeshTrees(), (std::vector<int64_t>{0}));
}

TEST_F(TreeRendererTest, PublishesZeroColoursForMissingLights)
{
    Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet();
    ASSERT_NE(sheet, nullptr);
    const FastPropertyName colour3("_TerrainTreeLightColors3");
    sheet->SetVector(colour3, Vector4f(1, 1, 1, 1));
    TreeRenderer renderer(m_Trees, Vector3f(0.0f, 0.0f, 0.0f));
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    const Vector4f* colour = Prismark::PropertySheet::LookupVector(sheet, nullptr, colour3.index, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(*colour, Vector4f(0, 0, 0, 0));
}

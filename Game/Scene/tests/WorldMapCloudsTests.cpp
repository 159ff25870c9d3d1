// The world map's clouds on real engine objects: spawn lines from the main camera's view, size and
// speed by height, drift only while the world map shows, recycling once a cloud has left the view,
// and a spin-up that ends whatever the frame time.
#include "Game/Scene/Camera/WorldMapClouds.h"
#include "Game/Scene/tests/CameraSceneFixture.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

namespace
{
using namespace SceneCameraTesting;
using Game::Scene::WorldMapClouds;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

constexpr float kTemplateX = -300.0f;
constexpr float kTemplateScale = 100.0f;

class WorldMapSkyClouds : public CameraScene
{
protected:
    void SetUp() override
    {
        CameraScene::SetUp();
        SetMobile(false);
        m_Mobile = NewMobileCamera();
        Wake(m_Mobile);

        Vorla::GameObject& canvas =
            NewGameObjectWithComponents("World Map", true, 0, "RectTransform", "Canvas", nullptr);
        m_Canvas = ScriptOf<GameObject>(&canvas)->GetComponent<VorlaEngine::Canvas>();
        m_Child = ScriptOf<GameObject>(&NewGameObjectWithComponents("Clouds", true, 0, "Transform", nullptr));
        // The template waits left of the view, where recycled clouds start.
        m_Template = ScriptOf<GameObject>(
            &NewGameObjectWithComponents("Cloud", true, 0, "Transform", "SpriteRenderer", "BoxCollider2D", nullptr));
        m_Template->get_transform()->set_position(Vector3(kTemplateX, 500.0f, 0.0f));
        m_Template->get_transform()->set_localScale(Vector3(kTemplateScale, kTemplateScale, 1.0f));

        // Driven by hand: its object stays inactive, so the engine calls nothing on it.
        Vorla::GameObject& holder = NewGameObjectWithComponents("Sky", false, 0, "Transform", nullptr);
        m_Clouds = AddScript<WorldMapClouds>(holder);
        EXPECT_FLOAT_EQ(m_Clouds->SizeVariance, 0.25f);
        EXPECT_EQ(m_Clouds->Density, 5);
        EXPECT_FLOAT_EQ(m_Clouds->SpinupTime, 30.0f);
        EXPECT_FLOAT_EQ(m_Clouds->Timescale, 1.0f);
        auto* prefabs =
            reinterpret_cast<Managed::ArrayOf<GameObject*>*>(Managed::NewArray(Managed::ClassOf<GameObject>(), 1));
        (*prefabs)[0] = m_Template;
        m_Clouds->Prefabs = prefabs;
        m_Clouds->SpeedRange = Vector2(10.0f, 50.0f);
        m_Clouds->SizeRange = Vector2(1.0f, 3.0f);
        m_Clouds->SpawnHeightRange = Vector2(0.5f, 0.9f);
        m_Clouds->SizeVariance = 0.0f;
        m_Clouds->Density = 3;
        m_Clouds->SpinupTime = 0.0f;
        m_Clouds->ParentCanvas = m_Canvas;
        m_Clouds->child = m_Child;
        RunFrames(1);
    }

    void TearDown() override
    {
        GetTimeManager()->SetTimeScale(1.0f);
        CameraScene::TearDown();
    }

    GameObject* Cloud(int32_t slot) { return (*m_Clouds->Instances)[slot]; }

    static Vector3 At(GameObject* object) { return object->get_transform()->get_position(); }

    static void MoveTo(GameObject* object, float x, float y)
    {
        const Vector3 position = At(object);
        object->get_transform()->set_position(Vector3(x, y, position.z));
    }

    CamMobile* m_Mobile = nullptr;
    VorlaEngine::Canvas* m_Canvas = nullptr;
    GameObject* m_Child = nullptr;
    GameObject* m_Template = nullptr;
    WorldMapClouds* m_Clouds = nullptr;
};

TEST_F(WorldMapSkyClouds, CloudsSpawnBetweenTheLinesSizedAndSortedByHeight)
{
    m_Clouds->Start();
    // The view is 720 high with its lower edge at 0.
    EXPECT_FLOAT_EQ(m_Clouds->lbound, 360.0f);
    EXPECT_FLOAT_EQ(m_Clouds->ubound, 648.0f);
    ASSERT_EQ(m_Clouds->Instances->Length(), 3);
    const float near = m_Mobile->Camera->get_nearClipPlane();
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        GameObject* cloud = Cloud(i);
        ASSERT_NE(cloud, nullptr);
        EXPECT_EQ(cloud->get_transform()->get_parent(), m_Child->get_transform());
        const Vector3 position = At(cloud);
        EXPECT_GE(position.x, 0.0f);
        EXPECT_LE(position.x, 1280.0f);
        EXPECT_GE(position.y, 360.0f);
        EXPECT_LE(position.y, 648.0f);
        EXPECT_FLOAT_EQ(position.z, near + 10.0f);
        const float size = 1.0f + 2.0f * (position.y - 360.0f) / 288.0f;
        EXPECT_NEAR(cloud->get_transform()->get_localScale().x, kTemplateScale * size, 1e-2f);
        EXPECT_NEAR(cloud->get_transform()->get_localScale().y, kTemplateScale * size, 1e-2f);
        EXPECT_EQ(cloud->GetComponent<VorlaEngine::SpriteRenderer>()->get_sortingOrder(), 1280 - int32_t(position.y));
    }

    // A cloud on the top spawn line takes the top values, one on the lowest line the lowest ones.
    MoveTo(Cloud(0), 100.0f, 648.0f);
    EXPECT_FLOAT_EQ(m_Clouds->Lerp(Cloud(0), m_Clouds->SizeRange), 3.0f);
    EXPECT_FLOAT_EQ(m_Clouds->Lerp(Cloud(0), m_Clouds->SpeedRange), 50.0f);
    MoveTo(Cloud(0), 100.0f, 360.0f);
    EXPECT_FLOAT_EQ(m_Clouds->Lerp(Cloud(0), m_Clouds->SpeedRange), 10.0f);

    // Spawned again, a slot's old cloud goes and the new one starts at the template's own x.
    GameObject* old = Cloud(1);
    m_Clouds->SpawnCloud(1, false);
    EXPECT_NE(Cloud(1), old);
    EXPECT_FLOAT_EQ(At(Cloud(1)).x, kTemplateX);
    RunFrames(1);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(old));

    m_Clouds->ResetPos();
    EXPECT_FLOAT_EQ(At(m_Clouds->get_gameObject()).x, 0.0f);
}

TEST_F(WorldMapSkyClouds, CloudsDriftOnlyWhileTheWorldMapShowsAndComeBackOnceOutOfView)
{
    m_Clouds->Start();
    m_Clouds->Timescale = 2.0f;
    MoveTo(Cloud(0), 100.0f, 648.0f);
    MoveTo(Cloud(1), 200.0f, 360.0f);
    const float dt = VorlaEngine::Time::get_deltaTime();
    ASSERT_GT(dt, 0.0f);

    m_Canvas->set_enabled(false);
    m_Clouds->Update();
    EXPECT_FALSE(m_Child->get_activeInHierarchy());
    EXPECT_FLOAT_EQ(At(Cloud(0)).x, 100.0f);
    EXPECT_FLOAT_EQ(At(Cloud(1)).x, 200.0f);

    m_Canvas->set_enabled(true);
    m_Clouds->Update();
    EXPECT_TRUE(m_Child->get_activeInHierarchy());
    EXPECT_NEAR(At(Cloud(0)).x, 100.0f + 50.0f * dt * 2.0f, 1e-3f);
    EXPECT_NEAR(At(Cloud(1)).x, 200.0f + 10.0f * dt * 2.0f, 1e-3f);

    // Past the right edge but still partly in view: kept. Wholly out of view: back at the left.
    GameObject* drifting = Cloud(1);
    MoveTo(drifting, 1290.0f, 400.0f);
    m_Clouds->Update();
    EXPECT_EQ(Cloud(1), drifting);
    MoveTo(drifting, 2000.0f, 400.0f);
    m_Clouds->Update();
    EXPECT_NE(Cloud(1), drifting);
    EXPECT_FLOAT_EQ(At(Cloud(1)).x, kTemplateX);
}

TEST_F(WorldMapSkyClouds, TheSpinUpEndsEvenWhenFramesTakeNoTime)
{
    // Stopped time: frames take none.
    GetTimeManager()->SetTimeScale(0.0f);
    RunFrames(1);
    ASSERT_EQ(VorlaEngine::Time::get_deltaTime(), 0.0f);
    m_Clouds->SpinupTime = 30.0f;
    m_Clouds->Start();
    ASSERT_EQ(m_Clouds->Instances->Length(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(Cloud(i), nullptr);
    }

    GetTimeManager()->SetTimeScale(1.0f);
    // With real frames the spin-up drifts the clouds by its length before they are first shown: the
    // same draws spawn the same clouds, once without and once with half a second of spin-up.
    RunFrames(1);
    m_Clouds->SpeedRange = Vector2(60.0f, 60.0f);
    m_Clouds->SpinupTime = 0.0f;
    GetGlobalRandomGenerator().SetSeed(7);
    m_Clouds->Start();
    const float spawned = At(Cloud(0)).x;
    m_Clouds->SpinupTime = 0.5f;
    GetGlobalRandomGenerator().SetSeed(7);
    m_Clouds->Start();
    ASSERT_LE(spawned + 30.0f, 1280.0f) << "the seed's first cloud stays in view through the spin-up";
    EXPECT_NEAR(At(Cloud(0)).x - spawned, 30.0f, 1e-2f);
}
} // namespace

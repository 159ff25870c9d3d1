// The game scene's mask prefabs: each carries a mask camera that draws nothing yet and publishes its
// texture under its own global name.
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/RenderToMask.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class SceneMasks : public SceneTesting::ScenePlayFixture
{
};

TEST_F(SceneMasks, TheHeatAndLightFogPrefabsCarryTheirMaskCameras)
{
    ASSERT_NE(m_Scene.prefabs, nullptr);

    struct Case
    {
        VorlaEngine::GameObject* prefab;
        const char* maskName;
    };

    for (const Case& c : {Case{m_Scene.prefabs->MaskHeat, Game::Scene::CameraNames::kHeatMaskName},
                          Case{m_Scene.prefabs->MaskLightFog, Game::Scene::CameraNames::kLightFogMaskName}})
    {
        SCOPED_TRACE(c.maskName);
        ASSERT_NE(c.prefab, nullptr);
        auto* mask = c.prefab->GetComponent<Game::Scene::RenderToMask>();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(Managed::ToUtf8(mask->MaskName), std::string(c.maskName));
        EXPECT_EQ(mask->Width, 512);
        auto* camera = c.prefab->GetComponent<VorlaEngine::Camera>();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->get_cullingMask(), 0) << "no layer is drawn into a mask yet";
    }
}
} // namespace

// The game scene's mask prefabs: each carries a mask camera that draws nothing yet and publishes its
// texture under its own global name, a texture that follows the screen's shape.
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/RenderToMask.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

// The size of the texture the shaders read under `name`, from its texel-size vector.
std::pair<float, float> GlobalTextureSize(const char* name)
{
    const auto& textures = Prismark::GetGlobalPropertySheet()->GetTextures();
    const auto found = textures.find(FastPropertyName(name));
    if (found == textures.end() || found->second.texelSize == nullptr)
    {
        return {0.0f, 0.0f};
    }
    return {found->second.texelSize->z, found->second.texelSize->w};
}

// A window resized during a level (the desktop player's) gets a mask of its new shape, made anew for
// the camera and the shaders; the old one goes.
TEST_F(SceneMasks, TheMaskFollowsAWindowResizedDuringPlay)
{
    using VorlaEngine::Object;
    auto* object = static_cast<VorlaEngine::GameObject*>(Object::Instantiate(m_Scene.prefabs->MaskHeat));
    auto* mask = object->GetComponent<Game::Scene::RenderToMask>();
    ASSERT_NE(mask, nullptr);
    RunFrames(2);
    ASSERT_TRUE(Object::op_Implicit(mask->Mask)) << "set up under the mobile camera";
    EXPECT_EQ(mask->Mask->get_width(), 512);
    EXPECT_EQ(mask->Mask->get_height(), 288);
    VorlaEngine::RenderTexture* before = mask->Mask;

    struct Case
    {
        int32_t width;
        int32_t height;
        int32_t maskHeight;
    };

    for (const Case& c : {Case{960, 640, 341}, Case{800, 800, 512}})
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        GameTesting::HarnessScreen::width = c.width;
        GameTesting::HarnessScreen::height = c.height;
        SetRenderManagerWindowRect(0, 0, c.width, c.height);
        RunFrames(2);
        VorlaEngine::RenderTexture* texture = mask->Mask;
        ASSERT_TRUE(Object::op_Implicit(texture));
        EXPECT_EQ(texture->get_width(), 512);
        EXPECT_EQ(texture->get_height(), c.maskHeight);
        EXPECT_EQ(mask->Camera->get_targetTexture(), texture) << "the camera draws into the new mask";
        EXPECT_EQ(GlobalTextureSize(Game::Scene::CameraNames::kHeatMaskName),
                  std::make_pair(512.0f, float(c.maskHeight)))
            << "the shaders read the new mask";
        EXPECT_FALSE(Object::op_Implicit(before)) << "the old mask is destroyed";
        before = texture;
    }
    RunFrames(2);
    EXPECT_EQ(mask->Mask, before) << "an unchanged screen keeps its mask";
}
} // namespace

// The game scene's mask prefabs: each carries a mask camera that publishes its texture under its own
// global name, a texture that follows the screen's shape. The light-and-fog mask draws the lamps'
// light and the heat mask the fires' heat, which no other camera draws.
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/RenderToMask.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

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
        int32_t layers;
    };

    for (const Case& c : {Case{m_Scene.prefabs->MaskHeat, Game::Scene::CameraNames::kHeatMaskName,
                               1 << Game::Scene::PrefabLayers::kHeat},
                          Case{m_Scene.prefabs->MaskLightFog, Game::Scene::CameraNames::kLightFogMaskName,
                               1 << Game::Scene::PrefabLayers::kLampLight}})
    {
        SCOPED_TRACE(c.maskName);
        ASSERT_NE(c.prefab, nullptr);
        auto* mask = c.prefab->GetComponent<Game::Scene::RenderToMask>();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(Managed::ToUtf8(mask->MaskName), std::string(c.maskName));
        EXPECT_EQ(mask->Width, 512);
        auto* camera = c.prefab->GetComponent<VorlaEngine::Camera>();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->get_cullingMask(), c.layers);
        EXPECT_EQ(camera->get_clearFlags(), VorlaEngine::CameraClearFlags::SolidColor) << "unlit is black";
        auto* view = dynamic_cast<::Camera*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(camera)));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->GetOrthographic()) << "it sees the game camera's view, not a perspective of it";
    }
}

// Each lamp's lit area carries its light: a centred picture covering the area's box, on the layer the
// light mask draws; each fire its heat, a picture over its flames on the layer the heat mask draws.
// The game camera and the cameras drawn over it leave both layers out, so the light shows only
// through the fog it clears and the heat only as the ripple.
TEST_F(SceneMasks, TheLampsLightAndTheFiresHeatAreDrawnIntoTheirMasksAlone)
{
    ASSERT_NE(m_Scene.prefabs, nullptr);
    constexpr int32_t kLight = 1 << Game::Scene::PrefabLayers::kLampLight;
    constexpr int32_t kHeat = 1 << Game::Scene::PrefabLayers::kHeat;

    struct Case
    {
        VorlaEngine::GameObject* lamp;
        const char* name;
    };

    for (const Case& c : {Case{m_Scene.prefabs->LightSourceBeam, "beam"}, Case{m_Scene.prefabs->LightSourceOrb, "orb"}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.lamp, nullptr);
        VorlaEngine::Transform* area = c.lamp->get_transform()->Find(Managed::NewString("LitArea"));
        ASSERT_NE(area, nullptr);
        auto* box = area->get_gameObject()->GetComponent<VorlaEngine::BoxCollider2D>();
        ASSERT_NE(box, nullptr);
        VorlaEngine::Transform* light = area->Find(Managed::NewString("Light"));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->get_gameObject()->get_layer(), Game::Scene::PrefabLayers::kLampLight);
        EXPECT_NE(area->get_gameObject()->get_layer(), Game::Scene::PrefabLayers::kLampLight)
            << "touches still reach the lit area on its own layer";
        EXPECT_EQ(light->get_localPosition().x, box->get_offset().x);
        EXPECT_EQ(light->get_localPosition().y, box->get_offset().y);
        auto* renderer = light->get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        VorlaEngine::Sprite* sprite = renderer->get_sprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->get_rect().width() / sprite->get_pixelsPerUnit(), box->get_size().x);
    }

    // The fire starter's picture hangs 32 below its corner; the pooled fire's is centred; a burning
    // critter's fire has none and heats a critter-sized box on it.
    struct Fire
    {
        VorlaEngine::GameObject* prefab;
        const char* name;
        float x, y, size;
    };

    for (const Fire& f : {Fire{m_Scene.prefabs->Fire, "fire starter", 64.0f, -96.0f, 128.0f},
                          Fire{m_Scene.prefabs->FireNew, "puddle fire", 0.0f, 0.0f, 64.0f},
                          Fire{m_Scene.prefabs->FireCritter, "critter fire", 0.0f, 0.0f, 64.0f}})
    {
        SCOPED_TRACE(f.name);
        ASSERT_NE(f.prefab, nullptr);
        VorlaEngine::Transform* heat = f.prefab->get_transform()->Find(Managed::NewString("Heat"));
        ASSERT_NE(heat, nullptr);
        EXPECT_EQ(heat->get_gameObject()->get_layer(), Game::Scene::PrefabLayers::kHeat);
        EXPECT_NE(f.prefab->get_layer(), Game::Scene::PrefabLayers::kHeat) << "the flames still show";
        EXPECT_EQ(heat->get_localPosition().x, f.x);
        EXPECT_EQ(heat->get_localPosition().y, f.y);
        auto* renderer = heat->get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        VorlaEngine::Sprite* sprite = renderer->get_sprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->get_rect().width() / sprite->get_pixelsPerUnit(), f.size);
        EXPECT_FLOAT_EQ(sprite->get_rect().height() / sprite->get_pixelsPerUnit(), f.size);
    }

    ASSERT_NE(m_Scene.camera, nullptr);
    auto* cameras = m_Scene.camera->get_gameObject()->GetComponentsInChildren<VorlaEngine::Camera>(true);
    ASSERT_GE(cameras->Length(), 3) << "the game, overlay and finishing cameras";
    for (int32_t i = 0; i < cameras->Length(); ++i)
    {
        SCOPED_TRACE(Managed::ToUtf8((*cameras)[i]->get_name()));
        EXPECT_EQ((*cameras)[i]->get_cullingMask() & (kLight | kHeat), 0);
    }
    EXPECT_NE(m_Scene.camera->get_cullingMask(), 0) << "the game camera still draws the level";
    ASSERT_NE(m_Scene.transition, nullptr);
    for (VorlaEngine::Camera* camera :
         {m_Scene.transition->cam1, m_Scene.transition->cam2, m_Scene.transition->camIngame})
    {
        if (camera != nullptr)
        {
            EXPECT_EQ(camera->get_cullingMask() & (kLight | kHeat), 0);
        }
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

#pragma once

// The scene the drawing layer's tests share: the harness over the drawing layer's own code-built
// scene rather than the bootstrap scene.
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/GameExecutionOrder.h"
#include "Game/SpriteBatch/Drawing/GameShaders.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/RenderTarget.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteHolder.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace SpriteBatchTesting
{
using Game::DrawPersistence;
using Game::MaterialType;
using Game::SpriteBatch;
using Game::SpriteSortMode;
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

inline int32_t& g_ScreenWidth = GameTesting::HarnessScreen::width;
inline int32_t& g_ScreenHeight = GameTesting::HarnessScreen::height;

class FixedScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return g_ScreenWidth; }

    int32_t GetHeight() const override { return g_ScreenHeight; }
};

// Every loaded object, so a test can delete what it made, however it was made.
inline std::vector<InstanceID> LoadedObjectIDs()
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfClass(Object::kClassID, &ids, true);
    return std::vector<InstanceID>(ids.begin(), ids.end());
}

inline ScreenManager* MakeFixedScreen()
{
    return new FixedScreen();
}

template <class T>
inline T* NewScript()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

// The script object of an engine object.
template <class T>
T* ScriptOf(Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

inline Object* NativeOf(void* script)
{
    return ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(script));
}

inline int32_t InstanceIDOf(void* script)
{
    Object* native = NativeOf(script);
    return native ? native->GetInstanceID() : 0;
}

// The material a renderer draws with, without the script side's per-renderer copy.
inline int32_t DrawnMaterialID(VorlaEngine::Renderer* renderer)
{
    auto* native = dynamic_cast<Renderer*>(NativeOf(renderer));
    return native && native->GetMaterialCount() > 0 ? native->GetMaterialReference(0).GetInstanceID() : -1;
}

inline constexpr int32_t kHolders = 8;
inline constexpr int32_t kQuads = 4;
inline const Color kWhite(1, 1, 1, 1);

// The scene the drawing layer needs, built in code: a camera at the origin with MainCamera, the shell
// object with the pool, the sprite configuration and the least shell, six base materials over the
// game's shaders and a master list of two sprites over one texture.
class SpriteBatchScene : public GameTesting::GameHarness
{
protected:
    void BuildScene() override
    {
        Game::SpriteBatchSceneSettings settings;
        settings.totalSprites = HolderCount();
        settings.texQuads = kQuads;
        const Game::SpriteBatchSceneObjects scene = Game::BuildSpriteBatchScene(settings);
        m_MainCamera = scene.mainCamera;
        m_Clear = scene.clearSprites;
        m_Main = scene.main;
        m_Configuration = scene.configuration;
        m_Sheet = scene.sheet;
        ASSERT_NE(m_Configuration, nullptr);
        m_Materials = m_Configuration->AvailableMaterials;
        m_Master = m_Configuration->MasterSpriteList;
        m_Configuration->Start();
        m_Batch = Game::MKMain::SpriteBatch;
        ASSERT_NE(m_Batch, nullptr);
        m_Clear->ManuallyClear();
    }

    // The sprite pool's size; screens that draw many pictures at once ask for more.
    virtual int32_t HolderCount() const { return kHolders; }

    // The device the scene draws on; the recording one unless a test needs pixels.
    GfxDevice& Device() override { return m_Device; }

    // Runs once the shader globals exist, before the scene makes its shaders.
    void BeforeBuildingScene() override {}

    void TearDown() override
    {
        GameHarness::TearDown();
        m_Textures.clear();
    }

    template <class T>
    T* AddScript(Vorla::GameObject& object)
    {
        EngineString error;
        Vorla::Component* component = AddComponentWithRequirements(
            object, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<T>()), error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return reinterpret_cast<T*>(static_cast<::MonoBehaviour*>(component)->GetInstance());
    }

    VorlaEngine::Texture2D* NewTexture(int32_t width, int32_t height, const char* name)
    {
        auto* texture = NewScript<VorlaEngine::Texture2D>();
        VorlaEngine::Texture2D::Construct(texture, width, height);
        texture->set_name(Managed::NewString(name));
        m_Textures.push_back(texture);
        return texture;
    }

    // A texture that is its own sprite, registered as content loading registers it.
    VorlaEngine::Texture2D* Registered(int32_t width, int32_t height, const char* name)
    {
        VorlaEngine::Texture2D* texture = NewTexture(width, height, name);
        return SpriteBatch::RegisterTexture(texture, Managed::NewString(name));
    }

    Game::SpriteHolder* Holder(int32_t slot) { return (*Game::SpriteHolder::Holders)[slot]; }

    Vector3 PositionOf(int32_t slot) { return Holder(slot)->Transform->get_position(); }

    float Far() { return m_MainCamera->Camera->get_farClipPlane(); }

    float WindowValue(VorlaEngine::Material* material, const char* name)
    {
        return material->GetFloat(Managed::InternString(name));
    }

    std::vector<VorlaEngine::Texture2D*> m_Textures;
    Managed::ArrayOf<VorlaEngine::Material*>* m_Materials = nullptr;
    Managed::ArrayOf<VorlaEngine::Sprite*>* m_Master = nullptr;
    VorlaEngine::Texture2D* m_Sheet = nullptr;
    Game::MainCamera* m_MainCamera = nullptr;
    Game::ClearSprites* m_Clear = nullptr;
    Game::MKMain* m_Main = nullptr;
    Game::SpriteBatch2* m_Configuration = nullptr;
    SpriteBatch* m_Batch = nullptr;
};
} // namespace SpriteBatchTesting

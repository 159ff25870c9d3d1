/*
 * Runs a sprite batch scene with switchable graphics capabilities and keeps each image-effect draw
 * in the order it happened. SetUp hands out the fixture's own capabilities and installs a watcher
 * that passes each draw to OnDraw, which appends it to the one list that Draws and
 * MostTemporariesHeld read afterwards. Both hooks point into the fixture, so TearDown removes them
 * before the base scene is taken down. The list is not emptied between calls, so a test that
 * renders twice reads both runs together.
 */
#pragma once

// The scene image effects' tests on the recording device: a device with image effects (switchable),
// the effects' draws as the watcher sees them, targets, compiled-in shaders and material values.
#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace SceneEffectTesting
{
using namespace SpriteBatchTesting;
using namespace Game::Scene;
using VorlaEngine::RenderTexture;

// A device with image effects and every render-texture format, or (switched off) with none.
class EffectCaps final : public GraphicsCapsSource
{
public:
    EffectCaps()
    {
        m_Caps.shaderLevel = 30;
        m_Caps.hasRenderToTexture = true;
        m_Caps.nonPowerOfTwoRenderTextureSupport = 2;
        for (bool& format : m_Caps.supportsRenderTextureFormat)
        {
            format = true;
        }
    }

    // Hands out a reference to the public field, so a test that changes m_Caps after SetUp changes
    // what the next reader sees.
    const ScriptGraphicsCaps& GetCaps() const override { return m_Caps; }

    ScriptGraphicsCaps m_Caps;
};

class SceneImageEffects : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        SetGraphicsCapsSource(&m_Caps);
        SetEffectDrawWatcher([this](const EffectDraw& draw) { OnDraw(draw); });
    }

    void TearDown() override
    {
        SetEffectDrawWatcher(nullptr);
        SetGraphicsCapsSource(nullptr);
        SpriteBatchScene::TearDown();
    }

    // An override that wants Draws and MostTemporariesHeld to keep working has to call this one
    // too, since nothing else fills the list.
    virtual void OnDraw(const EffectDraw& draw) { m_Draws.push_back(draw); }

    template <class T>
    T* OnNewObject(const char* name, bool camera = false)
    {
        Vorla::GameObject& object = camera ? CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr)
                                           : CreateGameObjectWithComponents(name, "Transform", nullptr);
        return AddScript<T>(object);
    }

    RenderTexture* Target(int32_t width, int32_t height)
    {
        auto* texture = NewScript<RenderTexture>();
        RenderTexture::Construct(texture, width, height, 0);
        texture->Create();
        return texture;
    }

    std::vector<EffectDraw> Draws(EffectDraw::Kind kind) const
    {
        std::vector<EffectDraw> found;
        for (const EffectDraw& draw : m_Draws)
        {
            if (draw.kind == kind)
            {
                found.push_back(draw);
            }
        }
        return found;
    }

    // The most temporaries held at once during the recorded draws.
    int32_t MostTemporariesHeld() const
    {
        int32_t held = 0;
        int32_t most = 0;
        for (const EffectDraw& draw : m_Draws)
        {
            // A take adds one, a release takes one away and other draws count nothing. Take, take,
            // release, take, release, release runs through 1, 2, 1, 2, 1, 0 and gives a peak of 2.
            held += draw.kind == EffectDraw::kTakeTemporary ? 1 : draw.kind == EffectDraw::kReleaseTemporary ? -1 : 0;
            most = std::max(most, held);
        }
        EXPECT_EQ(held, 0) << "every temporary is released in the same call";
        return most;
    }

    static VorlaEngine::Shader* ShaderFromText(const std::string& text)
    {
        auto* shader = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
        // Reports made while the text is set are captured and dropped, so a test of a broken text
        // has to look at the shader itself.
        CaptureReports([&] { shader->SetScript(EngineString(text.c_str())); });
        return ScriptOf<VorlaEngine::Shader>(shader);
    }

    static VorlaEngine::Shader* Scene(const char* name)
    {
        VorlaEngine::Shader* shader = MakeSceneShader(name);
        EXPECT_NE(shader, nullptr) << name;
        return shader;
    }

    static ColorRGBAf ColorOf(VorlaEngine::Material* material, const char* property)
    {
        auto* native = dynamic_cast<::Material*>(NativeOf(material));
        EXPECT_NE(native, nullptr);
        // A material without a native side has already failed the check above; the default colour
        // lets the test finish instead of crashing.
        return native ? native->GetColor(FastPropertyName(property)) : ColorRGBAf();
    }

    EffectCaps m_Caps;
    std::vector<EffectDraw> m_Draws;
};

} // namespace SceneEffectTesting

#pragma once

// The camera image scripts' pixel tests on the OpenGL ES 3 device over Mesa: the device's own
// capabilities for the script side, the engine's copy shader for plain blits, painted sources and
// the screen read back.
#include "Game/SpriteBatch/tests/MesaSpriteSceneFixture.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace SpriteBatchTesting
{
using VorlaEngine::RenderTexture;

// Pixels of a render texture, rows from the bottom.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    const Rgb& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    int Brightness(int x, int y) const
    {
        const Rgb& p = At(x, y);
        return p.r + p.g + p.b;
    }

    // How many pixels differ from the other image's by more than the rounding of one blit.
    int Differences(const Image& other) const
    {
        int count = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            const Rgb& a = pixels[i];
            const Rgb& b = other.pixels[i];
            count += std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1;
        }
        return count;
    }
};

// What the script side reads of the device, as the player installs it, with every render-texture
// format the device can draw into.
class DeviceCaps final : public GraphicsCapsSource
{
public:
    const ScriptGraphicsCaps& GetCaps() const override
    {
        const GfxDeviceCaps& device = GetGraphicsCaps();
        m_Caps.shaderLevel = device.shaderLevel;
        m_Caps.hasRenderToTexture = device.hasRenderToTexture != 0;
        m_Caps.nonPowerOfTwoRenderTextureSupport = device.npotRenderTextureLevel;
        for (int32_t format = 0; format < ScriptGraphicsCaps::kRenderTextureFormatCount; ++format)
        {
            m_Caps.supportsRenderTextureFormat[format] =
                format < GfxDeviceCaps::kRenderTextureFormatCount && device.supportsRenderTextureFormat[format] != 0;
        }
        return m_Caps;
    }

private:
    mutable ScriptGraphicsCaps m_Caps;
};

class ScreenEffectsOnMesa : public MesaSpriteScene
{
protected:
    void SetUp() override
    {
        MesaSpriteScene::SetUp();
        SetGraphicsCapsSource(&m_Caps);
        // Plain blits find the engine's copy shader by its name, through the shader table.
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
        std::ifstream in(std::filesystem::path(VORLA_BUILTIN_SHADER_DIR) / "Internal-BlitCopy.shader");
        std::stringstream text;
        text << in.rdbuf();
        m_Copy = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
        CaptureReports([&] { m_Copy->SetScript(EngineString(text.str().c_str())); });
        m_Mapper->AddShader(m_Copy->GetInstanceID(), EngineString(m_Copy->GetName()));
    }

    void TearDown() override
    {
        ImageFilters::ReleaseBlitCopyMaterial();
        RenderTexture::set_active(nullptr);
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        DestroyObjectChecked(m_Mapper, true);
        DeleteObjectNow(m_Copy);
        SetGraphicsCapsSource(nullptr);
        MesaSpriteScene::TearDown();
    }

    RenderTexture* Target(int32_t width, int32_t height)
    {
        auto* texture = NewScript<RenderTexture>();
        RenderTexture::Construct(texture, width, height, 0);
        texture->Create();
        return texture;
    }

    // A render texture painted by `paint` (x, y from the bottom left).
    RenderTexture* Painted(int32_t width, int32_t height, const std::function<Color(int32_t, int32_t)>& paint)
    {
        VorlaEngine::Texture2D* texture = NewTexture(width, height, "Painted");
        for (int32_t y = 0; y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                texture->SetPixel(x, y, paint(x, y));
            }
        }
        texture->Apply();
        RenderTexture* target = Target(width, height);
        VorlaEngine::Graphics::Blit(texture, target);
        return target;
    }

    // A screen-sized target copied onto the screen and read back from it.
    Image Read(RenderTexture* target)
    {
        Image image;
        image.width = target->get_width();
        image.height = target->get_height();
        EXPECT_EQ(image.width, kWidth);
        EXPECT_EQ(image.height, kHeight);
        RenderTexture::set_active(nullptr);
        VorlaEngine::Graphics::Blit(target, static_cast<RenderTexture*>(nullptr));
        const std::vector<uint8_t> bytes = GameTesting::ReadMesaScreen(*m_Gles);
        for (size_t i = 0; i < bytes.size(); i += 4)
        {
            image.pixels.push_back(Rgb{bytes[i], bytes[i + 1], bytes[i + 2]});
        }
        return image;
    }

    template <class T>
    T* OnNewObject(const char* name)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        return AddScript<T>(object);
    }

    // A shader with programs for another graphics API only.
    static VorlaEngine::Shader* UnsupportedShader()
    {
        auto* shader = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
        CaptureReports(
            [&]
            {
                shader->SetScript(EngineString(R"(Shader "Test/Elsewhere" {
SubShader { Pass { Program "vp" { SubProgram "d3d11" { "vs_4_0" } } Program "fp" { SubProgram "d3d11" { "ps_4_0" } } } }
Fallback Off
})"));
            });
        return ScriptOf<VorlaEngine::Shader>(shader);
    }

    static Color White() { return Color(1, 1, 1, 1); }

    static Color Black() { return Color(0, 0, 0, 1); }

    DeviceCaps m_Caps;
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    ::Shader* m_Copy = nullptr;
};

} // namespace SpriteBatchTesting

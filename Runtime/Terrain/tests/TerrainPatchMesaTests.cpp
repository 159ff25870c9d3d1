// A terrain patch drawn by a camera through the whole frame (culling of the camera's one-frame
// renderers, the forward loop) on the OpenGL ES 3 device over Mesa's headless context, with the
// built-in flat-colour shader. An orthographic camera 10 units above (8, 0, 8), looking straight
// down, sees world x and z from -8 to 24 at 2 pixels a unit. Set VORLA_TERRAIN_PATCH_CAPTURE to a
// folder to keep the frame as a PPM image.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/tests/TestPatchSource.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = 64;
const ColorRGBA32 kBackground(51, 102, 153, 255);
const ColorRGBA32 kPatchColour(255, 128, 64, 255);

std::string ShaderText(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Near(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return std::abs(int(a.r) - int(b.r)) <= 2 && std::abs(int(a.g) - int(b.g)) <= 2 &&
           std::abs(int(a.b) - int(b.b)) <= 2;
}

class TerrainPatchMesaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GlesTestContext>(kSize, kSize);
        if (m_Context->Get() == nullptr)
        {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_TRUE(MakeGLESContextCurrent());
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        CreateJobQueue(0);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));

        const std::string log = CaptureReports(
            [&]
            {
                m_Shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
                m_Shader->SetScript(EngineString(ShaderText("Unlit-Color.shader").c_str()));
                m_Material = Material::CreateWithShader(m_Shader, 0);
            });
        ASSERT_TRUE(m_Shader->IsSupported()) << log;
        m_Material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 128.0f / 255.0f, 64.0f / 255.0f, 1.0f));

        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        auto* transform = static_cast<Transform*>(m_CameraObject->GetTransform());
        transform->SetLocalPosition(Vector3f(8.0f, 10.0f, 8.0f));
        transform->SetLocalRotation(EulerToQuaternion(Vector3f(0.5f * std::numbers::pi_v<float>, 0.0f, 0.0f)));
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(16.0f);
        m_Camera->SetRenderingPath(1);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

        TerrainRecipe recipe;
        recipe.scale = Vector3f(1.0f, 4.0f, 1.0f);
        recipe.height = [](float, float)
        {
            return 0.3f;
        };
        m_Data = MakeTerrainData(recipe);
    }

    void TearDown() override
    {
        if (m_Device == nullptr)
        {
            return;
        }
        if (m_CameraObject != nullptr)
        {
            DestroyGameObject(*m_CameraObject);
        }
        DeleteObjectNow(m_Data);
        DeleteObjectNow(m_Material);
        DeleteObjectNow(m_Shader);
        Shader::CleanupPrismark();
        DestroyJobQueue();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // Draws a frame and reads it back, bottom row first.
    std::vector<ColorRGBA32> Draw(const char* name)
    {
        m_Device->ResetFrameStats();
        const std::string log = CaptureReports([&] { m_Camera->StandaloneRender(0, nullptr, ""); });
        EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCalls, 1) << log;
        std::vector<ColorRGBA32> pixels(size_t(kSize) * kSize);
        GfxReadbackImage image;
        image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        image.width = kSize;
        image.height = kSize;
        image.rowBytes = kSize * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kSize, kSize, image));
        if (const char* folder = std::getenv("VORLA_TERRAIN_PATCH_CAPTURE"))
        {
            std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
            out << "P6\n" << kSize << " " << kSize << "\n255\n";
            for (int y = kSize - 1; y >= 0; --y)
            {
                for (int x = 0; x < kSize; ++x)
                {
                    const ColorRGBA32& p = pixels[size_t(y * kSize + x)];
                    out.put(char(p.r)).put(char(p.g)).put(char(p.b));
                }
            }
        }
        return pixels;
    }

    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GfxDevice* m_Previous = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    TerrainData* m_Data = nullptr;
};
} // namespace

TEST_F(TerrainPatchMesaTest, AFlatPatchSeenFromAboveCoversExactlyItsProjectedSquare)
{
    TestPatchSource source(*m_Device, m_Data->GetHeightmap());
    HeightmapPatch patch;
    MemoryPool* pool = GetQuadTreeNodeRendererPool();
    const size_t blocks = pool->GetAllocatedCount();
    QuadTreeNodeRenderer* renderer = QuadTreeNodeRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    Matrix4x4f identity;
    identity.SetIdentity();
    renderer->Initialize(identity, m_Data->GetHeightmap().GetPatchBounds(0, 0, 0), m_Material->GetInstanceID(), 0, 0,
                         false);
    renderer->Initialize(&source, &patch, 0, nullptr);
    m_Camera->GetIntermediateRenderers().Add(renderer);

    const std::vector<ColorRGBA32> pixels = Draw("patch");
    EXPECT_EQ(source.log, (std::vector<std::string>{"acquire 0 0 0", "index 0"}));
    EXPECT_EQ(pool->GetAllocatedCount(), blocks) << "the frame's end gives the renderer back";

    // World x and z from 0 to 16 land on pixels 16 to 47; the rows and columns on its border may
    // go either way.
    const auto border = [](int p)
    {
        return p == 15 || p == 16 || p == 47 || p == 48;
    };
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            if (border(x) || border(y))
            {
                continue;
            }
            const bool inside = x > 16 && x < 47 && y > 16 && y < 47;
            const ColorRGBA32& p = pixels[size_t(y * kSize + x)];
            EXPECT_TRUE(Near(p, inside ? kPatchColour : kBackground))
                << "pixel " << x << ", " << y << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
            covered += inside ? 1 : 0;
        }
    }
    EXPECT_EQ(covered, 30 * 30);
}

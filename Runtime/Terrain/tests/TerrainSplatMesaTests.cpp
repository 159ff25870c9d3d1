// The terrain shaders on the OpenGL ES 3 device over Mesa's headless context: every one builds, and
// a patch drawn with the first-pass material of a two-layer terrain shows each layer's colour where
// the alphamap paints it. An orthographic camera 10 units above (8, 0, 8), looking straight down,
// sees world x and z from -8 to 24 at 2 pixels a unit; the ambient is white and no light shines.
// Set VORLA_TERRAIN_PATCH_CAPTURE to a folder to keep the frame as a PPM image.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/tests/TestPatchSource.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The camera's orthographic size of 16 is half the view's height, so 64 pixels cover 32 units, 2
// pixels a unit. The rows and columns checked in the last test are worked out from this and shift
// if either number changes.
constexpr int kFrameSide = 64;

// Shaders a shader falls back to or depends on come first: its build looks them up.
const char* const kShaderFiles[][2] = {
    {"Legacy-Diffuse.shader", "Legacy Shaders/Diffuse"},
    {"Terrain-Specular-Base.shader", "Hidden/TerrainEngine/Splatmap/Specular-Base"},
    {"Terrain-Diffuse-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
    {"Terrain-Standard-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Standard-AddPass"},
    {"Terrain-Specular-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Specular-AddPass"},
    {"Terrain-Diffuse.shader", "Nature/Terrain/Diffuse"},
    {"Terrain-Standard.shader", "Nature/Terrain/Standard"},
    {"Terrain-Specular.shader", "Nature/Terrain/Specular"},
    {"TerrainEngine-TreeImposter.shader", "Hidden/TerrainEngine/TreeImposter"},
    {"Nature-SoftOcclusionBark.shader", "Nature/Soft Occlusion Bark"},
    {"Nature-SoftOcclusionLeaves.shader", "Nature/Soft Occlusion Leaves"},
};
// Handed to SplatMaterials in this order; the layer test expects the first pass to use the first
// name.
const char* const kDiffuseNames[3] = {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass",
                                      "Diffuse"};

// A file that can't be opened gives an empty string rather than an error here, so a wrong path
// shows up as a failed name check in LoadShaders.
std::string TerrainShaderText(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A flat white ambient: every normal sees 1.
class WhiteAmbient final : public IForwardLightManager
{
public:
    void GetAmbientProbe(float* coefficients) const override
    {
        // The base call goes first so that the ones stand whatever it writes. Entries 0, 9 and 18
        // are the first of each run of nine, one run for each colour channel.
        IForwardLightManager::GetAmbientProbe(coefficients);
        coefficients[0] = coefficients[9] = coefficients[18] = 1.0f;
    }
};

// Puts a real GLES device, a shader mapper and an ambient light in the engine's global slots, then
// builds a camera that a test can draw with. SetUp saves the device and mapper it displaces, and
// TearDown puts them back, so later tests in the same process don't meet pointers into this
// fixture. Tests load the shaders first, as materials find them by name through the mapper, and
// leave what they create in m_Objects for TearDown to delete.
class TerrainSplatMesaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GlesTestContext>(kFrameSide, kFrameSide);
        // Skipping here leaves m_Device null. The test framework still calls TearDown after a
        // skip, and that null tells it there is nothing to undo.
        if (m_Context->Get() == nullptr)
        {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_TRUE(MakeGLESContextCurrent());
        // The returned text is dropped, so whatever the device reports as it starts doesn't count
        // against a test.
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        // Read before the next line replaces it; TearDown needs the old pointer.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        CreateJobQueue(0);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kFrameSide), float(kFrameSide)));
        SetForwardLightManager(&m_Ambient);
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);

        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        auto* transform = static_cast<Transform*>(m_CameraObject->GetTransform());
        transform->SetLocalPosition(Vector3f(8.0f, 10.0f, 8.0f));
        // A quarter turn about x takes the view from +z to straight down and leaves +z as the
        // image's up. Columns therefore follow world x and rows world z: pixel centre c + 0.5 lies
        // at (c + 0.5) / 2 - 8.
        transform->SetLocalRotation(EulerToQuaternion(Vector3f(0.5f * std::numbers::pi_v<float>, 0.0f, 0.0f)));
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(16.0f);
        m_Camera->SetRenderingPath(1);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        // Reads back as 51, 102, 153 in bytes (0.2, 0.4 and 0.6 of 255), which the layer test
        // looks for beside the patch.
        m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    }

    void TearDown() override
    {
        if (m_Device == nullptr)
        {
            return;
        }
        // The materials go before the terrain data, shaders and textures they were made from,
        // which the loop below deletes.
        m_Materials.reset();
        if (m_CameraObject != nullptr)
        {
            DestroyGameObject(*m_CameraObject);
        }
        // Deletes from the front, so the order of insertion matters: terrain data put in front
        // after loading goes first, then the shaders from last loaded to first, then the textures
        // at the back.
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        // The slot gets its former manager back before the mapper is deleted, so it never points
        // at a dead object.
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        DeleteObjectNow(m_Mapper);
        // m_Ambient is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture goes.
        SetForwardLightManager(nullptr);
        Shader::CleanupPrismark();
        DestroyJobQueue();
        // Unlike the device and the mapper, the former rectangle isn't saved; a fixed one is set.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        // Both global device pointers move away before the device is destroyed. The GL context is
        // still alive at that point, as m_Context goes only with the fixture.
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // Every terrain shader, registered by name; the build's reports.
    std::string LoadShaders()
    {
        std::string log;
        for (const auto& file : kShaderFiles)
        {
            auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            // Put in front so that TearDown deletes a shader before those loaded earlier, which it
            // may fall back to or depend on.
            m_Objects.insert(m_Objects.begin(), shader);
            log += CaptureReports([&] { shader->SetScript(EngineString(TerrainShaderText(file[0]).c_str())); });
            EXPECT_STREQ(shader->GetName(), file[1]);
            EXPECT_TRUE(shader->IsSupported()) << file[0];
            // Registered inside the loop, not after it, so that the next shader's build can
            // already find this one by name.
            m_Mapper->AddShader(shader->GetInstanceID(), EngineString(file[1]));
        }
        return log;
    }

    // The texture belongs to m_Objects, not to the caller. `fill` is a plain function pointer, so
    // a lambda passed here can't capture anything.
    Texture2D* NewTexture(int side, ColorRGBA32 (*fill)(int x, int y))
    {
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        EXPECT_TRUE(texture->InitTexture(side, side, int32_t(TextureFormat::RGBA32), 0, 1, 0));
        PixelBufferRef image;
        EXPECT_TRUE(texture->GetWritablePixelBuffer(image, 0, 0));
        for (int y = 0; y < side; ++y)
        {
            for (int x = 0; x < side; ++x)
            {
                const ColorRGBA32 texel = fill(x, y);
                // The row offset uses the image's own rowBytes, as a row may be longer than side *
                // 4 bytes.
                std::memcpy(image.data + size_t(y) * size_t(image.rowBytes) + size_t(x) * 4, &texel, 4);
            }
        }
        texture->SetWrapMode(1);
        texture->Apply(false, false);
        // Added at the back, so it outlives the terrain data and shaders in TearDown.
        m_Objects.push_back(texture);
        return texture;
    }

    // Draws a frame and reads it back, bottom row first.
    std::vector<ColorRGBA32> Draw(const char* name)
    {
        // Any report made while drawing fails the test, even if the pixels come out right.
        const std::string log = CaptureReports([&] { m_Camera->StandaloneRender(0, nullptr, ""); });
        EXPECT_EQ(log, "");
        std::vector<ColorRGBA32> pixels(size_t(kFrameSide) * kFrameSide);
        GfxReadbackImage image;
        image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        image.width = kFrameSide;
        image.height = kFrameSide;
        // Rows are packed with no padding, 256 bytes each, so pixel (x, y) is found at y *
        // kFrameSide + x.
        image.rowBytes = kFrameSide * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kFrameSide, kFrameSide, image));
        if (const char* folder = std::getenv("VORLA_TERRAIN_PATCH_CAPTURE"))
        {
            std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
            out << "P6\n" << kFrameSide << " " << kFrameSide << "\n255\n";
            // PPM stores the top row first while the readback starts at the bottom, so the rows
            // are written in reverse. Alpha is left out, as the format holds three bytes a pixel.
            for (int y = kFrameSide - 1; y >= 0; --y)
            {
                for (int x = 0; x < kFrameSide; ++x)
                {
                    const ColorRGBA32& p = pixels[size_t(y * kFrameSide + x)];
                    out.put(char(p.r)).put(char(p.g)).put(char(p.b));
                }
            }
        }
        return pixels;
    }

    // Declared first and so destroyed last, after any device or materials still held when the
    // fixture goes.
    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GfxDevice* m_Previous = nullptr;
    WhiteAmbient m_Ambient;
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<Object*> m_Objects;
    std::unique_ptr<SplatMaterials> m_Materials;
};
} // namespace

TEST_F(TerrainSplatMesaTest, TheTreeShadersNameTheImposterAsTheirBillboardShader)
{
    EXPECT_EQ(LoadShaders(), "");
    Shader* imposter = nullptr;
    std::vector<Shader*> trees;
    for (Object* object : m_Objects)
    {
        if (auto* shader = dynamic_cast<Shader*>(object))
        {
            if (std::strcmp(shader->GetName(), "Hidden/TerrainEngine/TreeImposter") == 0)
            {
                imposter = shader;
            }
            else if (std::strncmp(shader->GetName(), "Nature/Soft Occlusion", 21) == 0)
            {
                // The 21 characters compared are exactly the prefix, so both the bark and the
                // leaves shader match.
                trees.push_back(shader);
            }
        }
    }
    ASSERT_NE(imposter, nullptr);
    ASSERT_EQ(trees.size(), 2u);
    for (Shader* tree : trees)
    {
        // Compares pointers: the dependency must resolve to the very shader loaded here, not just
        // to one of the same name.
        EXPECT_EQ(tree->FindDependencyShader("BillboardShader"), imposter) << tree->GetName();
    }
}

TEST_F(TerrainSplatMesaTest, EachLayerShowsItsColourWhereTheAlphamapPaintsIt)
{
    EXPECT_EQ(LoadShaders(), "");
    Texture2D* rust = NewTexture(4, [](int, int) { return ColorRGBA32(200, 60, 30, 255); });
    Texture2D* sky = NewTexture(4, [](int, int) { return ColorRGBA32(40, 150, 220, 255); });
    // Layer 0 on the left half, layer 1 on the right.
    Texture2D* alphamap =
        NewTexture(8, [](int x, int) { return x < 4 ? ColorRGBA32(255, 0, 0, 0) : ColorRGBA32(0, 255, 0, 0); });

    TerrainRecipe recipe;
    recipe.scale = Vector3f(1.0f, 4.0f, 1.0f);
    recipe.height = [](float, float)
    {
        return 0.3f;
    };
    recipe.alphamapResolution = 8;
    recipe.baseMapResolution = 16;
    for (Texture2D* texture : {rust, sky})
    {
        TerrainRecipe::Splat splat;
        splat.prototype.texture.SetInstanceID(texture->GetInstanceID());
        // The order of the splats sets the layer numbers: rust becomes layer 0, weighted by the
        // alphamap's red, and sky layer 1, weighted by its green.
        recipe.splats.push_back(splat);
    }
    recipe.alphaTextures.resize(1);
    recipe.alphaTextures[0].SetInstanceID(alphamap->GetInstanceID());
    TerrainData* data = MakeTerrainData(recipe);
    m_Objects.insert(m_Objects.begin(), data);
    data->GetSplatDatabase().RecalculateBasemap(false);

    PPtr<TerrainData> reference;
    reference.SetInstanceID(data->GetInstanceID());
    const std::string log = CaptureReports(
        [&]
        {
            m_Materials = std::make_unique<SplatMaterials>(reference, PPtr<Material>(), kDiffuseNames,
                                                           ColorRGBA32(128, 128, 128, 255), 0.5f);
        });
    EXPECT_EQ(CountOccurrences(log, "Unable to find shaders"), 0u) << log;
    std::vector<Material*> passes;
    m_Materials->GetSplatMaterials(passes);
    // One alphamap texture carries four weights, so two layers fit in the first pass and no add
    // pass is needed.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0]->GetShader(), m_Mapper->FindShaderByName("Nature/Terrain/Diffuse"));

    // The renderer is given the addresses of `source` and `patch`, so both must stay alive until
    // Draw has returned.
    TestPatchSource source(*m_Device, data->GetHeightmap());
    HeightmapPatch patch;
    QuadTreeNodeRenderer* renderer = QuadTreeNodeRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The two Initialize overloads do separate jobs and both come before Add: this one sets the
    // placement, bounds and material, the next the source and patch to draw.
    renderer->Initialize(identity, data->GetHeightmap().GetPatchBounds(0, 0, 0), passes[0]->GetInstanceID(), 0, 0,
                         false);
    renderer->Initialize(&source, &patch, 0, nullptr);
    m_Camera->GetIntermediateRenderers().Add(renderer);
    const std::vector<ColorRGBA32> pixels = Draw("splats");

    // World x from 0 to 16 lands on columns 16 to 47; the alphamap blends the two layers between
    // x 7 and 9 (columns 30 to 33).
    const auto expect = [&](int x, int y, ColorRGBA32 colour)
    {
        // The blend's limits come from the alphamap: 8 texels over 16 units are 2 units each, so
        // the centres of texels 3 and 4 lie at x 7 and 9, and filtering mixes the layers only
        // between them.
        const ColorRGBA32& p = pixels[size_t(y * kFrameSide + x)];
        EXPECT_NEAR(p.r, colour.r, 2) << x << ", " << y;
        EXPECT_NEAR(p.g, colour.g, 2) << x << ", " << y;
        EXPECT_NEAR(p.b, colour.b, 2) << x << ", " << y;
    };
    // Rows 18 to 45 stay two pixels inside the patch's edges at rows 16 and 47.
    for (int y = 18; y < 46; y += 3)
    {
        // Columns 18 to 28 have centres from x 1.25 to 6.25, short of the blend. White ambient
        // multiplies the texture by 1, so the layer's own bytes are expected.
        for (int x = 18; x < 29; ++x)
        {
            expect(x, y, ColorRGBA32(200, 60, 30, 255));
        }
        // Columns 35 to 45 have centres from x 9.75 to 14.75, past the blend.
        for (int x = 35; x < 46; ++x)
        {
            expect(x, y, ColorRGBA32(40, 150, 220, 255));
        }
        // Column 5 lies at x -5.25, outside the patch, and must keep the clear colour; this
        // catches a patch drawn too wide or out of place.
        expect(5, y, ColorRGBA32(51, 102, 153, 255));
    }
}

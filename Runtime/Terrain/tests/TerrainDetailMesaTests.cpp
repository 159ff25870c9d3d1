// The detail shaders and the imposter texture on the OpenGL ES 3 device over Mesa's headless
// context: every detail shader builds; grass of one patch drawn through the detail renderer and the
// camera's render lands only inside the patch's projected bounds; a box rendered into the imposter
// texture fills its rectangle and leaves the border texels in the background colour. The ambient is
// white and no light shines. Set VORLA_TERRAIN_PATCH_CAPTURE to a folder to keep the frames as PPM
// images.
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
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/tests/DetailTestReports.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
// Shared by the context, the window rectangle and the read-back. They have to agree, or screen
// coordinates would not match pixel indices.
constexpr int kDetailFrameSide = 64;

// Pairs of a source file and the name its shader must declare. LoadShaders checks the name and
// registers the shader under it.
const char* const kDetailShaderFiles[][2] = {
    {"TerrainDetails-WavingGrass.shader", "Hidden/TerrainEngine/Details/WavingDoublePass"},
    {"TerrainDetails-BillboardWavingGrass.shader", "Hidden/TerrainEngine/Details/BillboardWavingDoublePass"},
    {"TerrainDetails-Vertexlit.shader", "Hidden/TerrainEngine/Details/Vertexlit"},
    {"Unlit-Color.shader", "Unlit/Color"},
};

// A file that cannot be opened gives an empty string and no error, so the failure shows later, in
// the checks on the shader.
std::string DetailShaderText(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DetailWhiteAmbient final : public IForwardLightManager
{
public:
    void GetAmbientProbe(float* coefficients) const override
    {
        // The base fills in the whole probe first. The coefficients come in runs of nine, one run
        // for each colour channel, so entries 0, 9 and 18 are the constant terms, and equal values
        // there add the same light from every direction.
        IForwardLightManager::GetAmbientProbe(coefficients);
        coefficients[0] = coefficients[9] = coefficients[18] = 1.0f;
    }
};

void KeepImage(const char* name, const std::vector<ColorRGBA32>& pixels, int width, int height)
{
    // Without the variable nothing is written, so a normal run leaves no files behind.
    const char* folder = std::getenv("VORLA_TERRAIN_PATCH_CAPTURE");
    if (folder == nullptr)
    {
        return;
    }
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    // The read-back starts with the bottom row while PPM starts with the top one, hence the rows
    // from last to first. Alpha is dropped, as P6 holds three bytes a pixel.
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = 0; x < width; ++x)
        {
            const ColorRGBA32& p = pixels[size_t(y * width + x)];
            out.put(char(p.r)).put(char(p.g)).put(char(p.b));
        }
    }
}

bool IsColour(const ColorRGBA32& p, int r, int g, int b)
{
    // Two steps of slack a channel absorb rounding: an expected 51 accepts 49 to 53. Alpha is not
    // compared.
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

// Swaps the global device, script mapper and light manager for its own and puts them back or
// clears them in TearDown, so the order of the steps in both methods matters.
class TerrainDetailMesaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GlesTestContext>(kDetailFrameSide, kDetailFrameSide);
        // Skipping here leaves m_Device null, which is how TearDown knows that nothing else was
        // set up.
        if (m_Context->Get() == nullptr)
        {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_TRUE(MakeGLESContextCurrent());
        // The context has to be current before the device is built on it. What the device reports
        // while starting is captured and dropped, so it does not mix with the logs the tests
        // check.
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        // Kept so that TearDown can restore it; the unchecked getter is used because there may be
        // no device yet.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        CreateJobQueue(0);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kDetailFrameSide), float(kDetailFrameSide)));
        SetForwardLightManager(&m_Ambient);
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        // The mapper holds just the shaders that LoadShaders adds. The former one is remembered
        // and returns to the slot in TearDown.
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);

        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_Camera->SetRenderingPath(1);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        // Reads back as 51, 102, 153, the values the grass test takes for background; change both
        // together.
        m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        m_Camera->SetFieldOfView(60.0f);
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(200.0f);
    }

    void TearDown() override
    {
        if (m_Device == nullptr)
        {
            return;
        }
        // Users go before what they use: the imposter texture was built on the tree database, and
        // the camera's queued renderers came from the detail renderer.
        m_Imposters.reset();
        m_Trees.reset();
        m_Camera->GetIntermediateRenderers().Clear(0);
        m_Details.reset();
        if (m_CameraObject != nullptr)
        {
            DestroyGameObject(*m_CameraObject);
        }
        // Front to back, so a test that needs an object deleted before the shaders and textures it
        // uses puts it at the front.
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        // The slot gets its former manager back before this one is deleted, so it never holds a
        // dangling pointer.
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        DeleteObjectNow(m_Mapper);
        SetForwardLightManager(nullptr);
        Shader::CleanupPrismark();
        DestroyJobQueue();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        // Empty bindings for all stages, set while the device is still installed, leave no program
        // of the deleted shaders bound.
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        // The globals are pointed away from the device before it is freed.
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // Returns everything reported while the shaders were parsed and built, so a caller expecting
    // an empty string fails on any compile message.
    std::string LoadShaders()
    {
        std::string log;
        for (const auto& file : kDetailShaderFiles)
        {
            auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            // Recorded before the script is set, so the shader is freed even when a later check
            // fails.
            m_Objects.push_back(shader);
            log += CaptureReports([&] { shader->SetScript(EngineString(DetailShaderText(file[0]).c_str())); });
            EXPECT_STREQ(shader->GetName(), file[1]);
            EXPECT_TRUE(shader->IsSupported()) << file[0];
            // From here on the shader can be found by name, as the imposter test does with
            // Unlit/Color.
            m_Mapper->AddShader(shader->GetInstanceID(), EngineString(file[1]));
        }
        return log;
    }

    // Reads from the render target that is active at the time; the caller has to activate a
    // texture first if it wants that one.
    std::vector<ColorRGBA32> ReadBack(int width, int height)
    {
        std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height));
        GfxReadbackImage image;
        image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        image.width = width;
        image.height = height;
        // Four bytes a pixel with no padding, so the pixel at x, y is entry y * width + x of the
        // vector.
        image.rowBytes = width * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, width, height, image));
        return pixels;
    }

    // Declared before the device, so it is destroyed after it: the device needs its context until
    // the end.
    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GfxDevice* m_Previous = nullptr;
    DetailWhiteAmbient m_Ambient;
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    // Objects the fixture deletes. What a prototype owns, such as its billboard materials, must
    // not be listed here too.
    std::vector<Object*> m_Objects;
    std::unique_ptr<DetailRenderer> m_Details;
    std::unique_ptr<TreeDatabase> m_Trees;
    std::unique_ptr<ImposterRenderTexture> m_Imposters;
};
} // namespace

TEST_F(TerrainDetailMesaTest, GrassOfOnePatchCoversOnlyItsProjectedBounds)
{
    EXPECT_EQ(LoadShaders(), "");
    auto* grass = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    m_Objects.push_back(grass);
    ASSERT_TRUE(grass->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 1, 0));
    PixelBufferRef image;
    ASSERT_TRUE(grass->GetWritablePixelBuffer(image, 0, 0));
    for (int y = 0; y < 4; ++y)
    {
        // Each row has 4 texels of 4 bytes, 16 in all, but starts at a multiple of rowBytes, which
        // may be larger. White and opaque texels leave the colour to the prototype and cut no
        // holes into the tufts.
        std::memset(image.data + size_t(y) * size_t(image.rowBytes), 0xFF, 16);
    }
    grass->Apply(false, false);

    // 16 x 4 x 16, flat at 1, in 4 x 4 patches; two tufts a cell in patch (1, 2) only.
    TerrainRecipe recipe;
    recipe.scale = Vector3f(1.0f, 4.0f, 1.0f);
    // A quarter of the vertical scale of 4 puts the surface at height 1 everywhere.
    recipe.height = [](float, float)
    {
        return 0.25f;
    };
    TerrainRecipe::DetailLayer tufts;
    tufts.prototype.prototypeTexture.SetInstanceID(grass->GetInstanceID());
    tufts.prototype.renderMode = DetailDatabase::kWavingGrass;
    // Equal limits leave no room for random sizes, and the equal colours below none for random
    // tints.
    tufts.prototype.minWidth = tufts.prototype.maxWidth = 0.6f;
    tufts.prototype.minHeight = tufts.prototype.maxHeight = 0.8f;
    tufts.prototype.healthyColor = tufts.prototype.dryColor = ColorRGBAf(0.2f, 0.9f, 0.1f, 1.0f);
    tufts.count = [](int px, int py, int, int)
    {
        return px == 1 && py == 2 ? uint8_t(2) : uint8_t(0);
    };
    recipe.details = {tufts};
    // Four patches of four samples span 16 units a side, so patch (1, 2) covers x from 4 to 8 and
    // z from 8 to 12.
    recipe.patchCount = 4;
    recipe.patchSamples = 4;
    TerrainData* data = MakeTerrainData(recipe);
    // At the front, so the terrain data is deleted before the grass texture and the shaders.
    m_Objects.insert(m_Objects.begin(), data);
    PPtr<TerrainData> reference;
    reference.SetInstanceID(data->GetInstanceID());
    EXPECT_EQ(WithoutShaderNotes(
                  CaptureReports([&] { m_Details = std::make_unique<DetailRenderer>(reference, Vector3f(0, 0, 0)); })),
              "");

    // Above the terrain's near edge, looking 35 degrees down over it.
    auto* transform = static_cast<Transform*>(m_CameraObject->GetTransform());
    transform->SetLocalPosition(Vector3f(8.0f, 7.0f, -4.0f));
    // The rotation is built from radians, so 35 degrees become about 0.61.
    transform->SetLocalRotation(EulerToQuaternion(Vector3f(35.0f * std::numbers::pi_v<float> / 180.0f, 0.0f, 0.0f)));
    // This builds the patch's mesh and queues it on the camera; the pixels are drawn only by
    // StandaloneRender further down.
    m_Details->Render(*m_Camera, 0, true, 60.0f, 1.0f);
    Mesh* mesh = m_Details->GetCachedMesh(DetailRenderer::kWavingGrass, 1, 2);
    ASSERT_NE(mesh, nullptr);
    // 16 cells with 2 tufts of 4 vertices each make 128.
    EXPECT_EQ(mesh->GetVertexCount(), 16u * 2u * 4u);
    // One queued renderer, since the other 15 patches hold no grass and must add nothing.
    ASSERT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), 1u);

    const std::string log = CaptureReports([&] { m_Camera->StandaloneRender(0, nullptr, ""); });
    EXPECT_EQ(log, "");
    const std::vector<ColorRGBA32> pixels = ReadBack(kDetailFrameSide, kDetailFrameSide);
    KeepImage("grass", pixels, kDetailFrameSide, kDetailFrameSide);

    // The bounds' eight corners on the screen, widened by the waves' reach and a pixel.
    const AABB& bounds = mesh->GetLocalAABB();
    // The limits start inverted, so the first corner replaces all four.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three low bits of the index choose the signs: corner 5, binary 101, gives +x, -y,
        // +z.
        const Vector3f offset((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        const Vector3f world =
            bounds.m_Center + Vector3f(offset.x * (bounds.m_Extent.x + 0.3f), offset.y * (bounds.m_Extent.y + 0.3f),
                                       offset.z * (bounds.m_Extent.z + 0.3f));
        // Projecting is meaningful because all corners lie in front of the camera: the patch
        // begins near z 8 and the camera stands at -4.
        const Vector3f screen = m_Camera->WorldToScreenPoint(world);
        left = std::min(left, screen.x);
        right = std::max(right, screen.x);
        bottom = std::min(bottom, screen.y);
        top = std::max(top, screen.y);
    }
    int inside = 0;
    for (int y = 0; y < kDetailFrameSide; ++y)
    {
        for (int x = 0; x < kDetailFrameSide; ++x)
        {
            if (IsColour(pixels[size_t(y * kDetailFrameSide + x)], 51, 102, 153))
            {
                continue;
            }
            // Pixel x covers x to x + 1. With left at 20.5 and right at 40.5, columns 20 to 41 are
            // accepted. Rows work the same way, as both the read-back and the screen count from
            // the bottom.
            const bool within = x + 1.0f >= left && x <= right + 1.0f && y + 1.0f >= bottom && y <= top + 1.0f;
            EXPECT_TRUE(within) << x << ", " << y;
            inside += within ? 1 : 0;
        }
    }
    // Without a lower limit an empty frame would pass, as the loop above objects only to pixels
    // outside.
    EXPECT_GT(inside, 20) << "the grass shows";
    // Bounds that filled the view would make the check above meaningless; they must stay narrower
    // than 38.4 of the 64 pixels.
    EXPECT_LT(right - left, float(kDetailFrameSide) * 0.6f) << "the patch is a part of the view";
}

TEST_F(TerrainDetailMesaTest, ABoxFillsItsImposterRectangleAndTheBorderKeepsTheBackground)
{
    EXPECT_EQ(LoadShaders(), "");
    auto* box = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    m_Objects.push_back(box);
    box->Reset();
    // An object made in code gets Reset and AfterLoad by hand, before the cube's geometry is put
    // in.
    box->AfterLoad(kAfterLoadCreatedFromCode);
    BuildBuiltinCubeMesh(*box);
    // The lookup needs LoadShaders to have run. The material is not added to m_Objects, because
    // the prototype that receives its id destroys it.
    Material* red = Material::CreateWithShader(m_Mapper->FindShaderByName("Unlit/Color"), HideFlags(61));
    red->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));

    m_Trees = std::make_unique<TreeDatabase>(nullptr);
    TreeDatabase::Prototype prototype;
    prototype.mesh = box->GetInstanceID();
    prototype.billboardMaterials.resize(1);
    prototype.billboardMaterials[0].SetInstanceID(red->GetInstanceID());
    // The unit cube about the pivot: 1 high with its top at 0.5, 1.9 x 0.5 x sqrt(2) wide.
    prototype.height = 1.0f;
    prototype.top = 0.5f;
    // Half the diagonal of the cube's base is about 0.707; times 1.9 this gives 1.3435, and with a
    // height of 1 the aspect is the same number.
    prototype.width = 1.9f * 0.5f * std::numbers::sqrt2_v<float>;
    prototype.aspect = prototype.width / prototype.height;
    // Moved, so that a single prototype owns the material; the emptied local one then destroys
    // nothing at the end of the test.
    m_Trees->m_Prototypes.push_back(std::move(prototype));
    m_Imposters = std::make_unique<ImposterRenderTexture>(*m_Trees);
    ASSERT_TRUE(m_Imposters->IsSupported());
    const int width = m_Imposters->GetTextureWidth();
    // One prototype has to give a texture 256 wide; the loops below also take 256 rows.
    ASSERT_EQ(width, 256);

    const std::string log = CaptureReports([&] { m_Imposters->UpdateImposters(*m_Camera); });
    EXPECT_EQ(log, "");
    RenderTexture* texture = m_Imposters->GetTexture();
    ASSERT_TRUE(texture->IsCreated());
    // Makes the read-back take its texels from the imposter texture; it is reset right after, so
    // that later work does not draw into it.
    RenderTexture::SetActive(texture);
    const std::vector<ColorRGBA32> texels = ReadBack(width, 256);
    RenderTexture::SetActive(nullptr);
    KeepImage("imposter", texels, width, 256);

    const Vector4f area = m_Imposters->GetArea(0);
    // The area is in fractions of the texture. Rounding inwards keeps whole columns only: a span
    // from 0.01 to 0.99 of 256 is 2.56 to 253.44, which gives first 3 and last 252.
    const int first = int(std::ceil(area.x * float(width)));
    const int last = int(std::floor((area.x + area.z) * float(width))) - 1;
    int redTexels = 0;
    for (int y = 0; y < 256; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const ColorRGBA32& texel = texels[size_t(y * width + x)];
            if (x < first || x > last)
            {
                // Grey 51 is 0.2 of 255, the imposter's own background and not the camera's clear
                // colour. A column the rectangle covers only in part counts as border, so it must
                // be untouched as well.
                EXPECT_TRUE(IsColour(texel, 51, 51, 51)) << x << ", " << y;
            }
            else
            {
                redTexels += IsColour(texel, 255, 0, 0) ? 1 : 0;
            }
        }
    }
    // Only a quarter is asked for, since the cube is narrower than its picture. For columns 3 to
    // 252 the limit would be 249 * 256 / 4 = 15936 texels.
    EXPECT_GT(redTexels, (last - first) * 256 / 4) << "the box covers a good part of its picture";
}

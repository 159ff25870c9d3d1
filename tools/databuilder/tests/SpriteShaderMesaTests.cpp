// The built-in shaders as the data builder stores them, parsed, built and drawn through immediate
// mode on the OpenGL ES devices (Mesa, headless, one 64 x 64 target): the sprite shader on both
// program paths, the error shader standing in for a shader whose program does not compile, and the
// game's cut sprite read from its source.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderLookup.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kSpriteTargetSize = 64;
constexpr int64_t kErrorShaderLocalID = 17;
constexpr int64_t kSpriteShaderLocalID = 10753;

// The text of a shader stored in the default resource file.
std::string StoredShaderText(int64_t localID)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(BuildDefaultResources(bytes));
    SerializedFilePtr file = OpenBytes(bytes);
    std::vector<uint8_t> stored;
    if (file == nullptr || !file->ReadObjectBytes(localID, stored) || file->GetClassID(localID) != Shader::kClassID)
    {
        ADD_FAILURE() << "no shader at local id " << localID;
        return std::string();
    }
    BuiltObject shader(CreateObjectByClassID(Shader::kClassID, 0, kMemTextAsset));
    ReadStored(*shader, stored, nullptr, ReadKind::kBinary);
    return static_cast<Shader&>(*shader).GetScript().c_str();
}

std::unique_ptr<Prismark::RuntimeShader> BuildForRenderer(const std::string& text, int renderer)
{
    Prismark::InitializeGlobals();
    Prismark::ParserShader* tree = nullptr;
    Prismark::ParserErrors errors;
    std::vector<int32_t> dependencies;
    Prismark::ShaderAssetContext asset;
    asset.name = "SpriteTest";
    asset.instanceID = 5;
    std::unique_ptr<Prismark::RuntimeShader> shader(
        Prismark::ParseShader(text.data(), text.size(), dependencies, false, tree, errors, renderer, &asset));
    Prismark::DestroyParserShader(tree);
    if (shader != nullptr)
    {
        shader->PostLoad();
    }
    return shader;
}

using Pixel = std::array<uint8_t, 4>;

class SpriteShaderOnMesa : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Context = std::make_unique<GlesTestContext>(kSpriteTargetSize, kSpriteTargetSize);
    }

    static void TearDownTestSuite() { s_Context.reset(); }

    void SetUp() override
    {
        if (s_Context == nullptr || s_Context->Get() == nullptr)
        {
            GTEST_SKIP() << "no headless GL context";
        }
        m_SavedHooks = Prismark::GetShaderAssetHooks();
    }

    void TearDown() override
    {
        Prismark::SetShaderAssetHooks(m_SavedHooks);
        if (m_Device != nullptr)
        {
            if (m_Texture != 0)
            {
                m_Device->DeleteTexture(m_Texture);
            }
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            m_Device.reset();
        }
    }

    // The device of `renderer` (8 or 11) on the suite's context, drawing into the whole target with
    // identity matrices, and "_MainTex" of `sheet` a 2 x 2 texture of four colours, point sampled.
    void MakeDevice(int renderer)
    {
        CaptureReports(
            [&]
            {
                m_Device = renderer == kGfxRendererOpenGLES20 ? std::unique_ptr<GfxDeviceGLES>(new GfxDeviceGLES20())
                                                              : std::unique_ptr<GfxDeviceGLES>(new GfxDeviceGLES30());
            });
        SetRealGfxDevice(m_Device.get());
        SetGfxDevice(m_Device.get());
        RegisterGlslProgramCreatorGLES(); // device creation does this
        const int32_t viewport[4] = {0, 0, kSpriteTargetSize, kSpriteTargetSize};
        m_Device->SetViewport(viewport);
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        m_Device->SetWorldMatrix(identity);
        m_Texture = m_Device->CreateTextureID();
        m_Device->UploadTexture2D(m_Texture, 2, kTexels.data(), int32_t(kTexels.size() * 4), 2, 2,
                                  int32_t(TextureFormat::RGBA32), 1, 0, 0, 0);
        m_Device->SetTextureParams(m_Texture, 2, 0, 1, 1, false, 0);
    }

    // Clears colour to black and depth to far, applies the first pass and draws a quad over the whole target with white
    // vertices and texture coordinates from 0 to 1; the pixel at the centre of each quadrant
    // (bottom left, bottom right, top left, top right).
    // `value`, when named, is one float property more.
    std::array<Pixel, 4> DrawQuad(Prismark::RuntimeShader& shader, bool quiet = true,
                                  std::pair<const char*, float> value = {nullptr, 0.0f})
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Device->Clear(kClearColor | kClearDepth, black, 1.0f, 0);
        Prismark::PropertySheet* sheet = shader.CreateDefaultPropertySheet();
        sheet->SetTextureWithSize(FastPropertyName("_MainTex"), int32_t(m_Texture), 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
        if (value.first != nullptr)
        {
            sheet->SetFloat(FastPropertyName(value.first), value.second);
        }
        Prismark::Pass* pass = shader.GetSubShader(shader.usedSubShader).passes[0];
        std::string log = CaptureReports(
            [&]
            {
                const ShaderChannelBindings* bindings = pass->ApplyPass(0, sheet, nullptr, &shader);
                m_Device->ImmediateBegin(kPrimitiveQuads, bindings);
                const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const auto& corner : corners)
                {
                    m_Device->ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
                    m_Device->ImmediateTexCoordAll((corner[0] + 1) * 0.5f, (corner[1] + 1) * 0.5f, 0.0f);
                    m_Device->ImmediateVertex(corner[0], corner[1], 0.0f);
                }
                m_Device->ImmediateEnd();
            });
        Prismark::PropertySheet::Release(sheet);
        if (quiet)
        {
            EXPECT_EQ(log, "");
        }
        std::vector<uint8_t> pixels(size_t(kSpriteTargetSize) * kSpriteTargetSize * 4);
        gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gGles.glReadPixels(0, 0, kSpriteTargetSize, kSpriteTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const int quarter = kSpriteTargetSize / 4;
        const int at[4][2] = {
            {quarter, quarter}, {3 * quarter, quarter}, {quarter, 3 * quarter}, {3 * quarter, 3 * quarter}};
        std::array<Pixel, 4> quadrants;
        for (int i = 0; i < 4; ++i)
        {
            std::memcpy(quadrants[size_t(i)].data(), &pixels[size_t(at[i][1] * kSpriteTargetSize + at[i][0]) * 4], 4);
        }
        return quadrants;
    }

    // Texels in memory order: the first row is the bottom of the quad.
    static constexpr std::array<Pixel, 4> kTexels = {Pixel{255, 0, 0, 255}, Pixel{0, 255, 0, 255},
                                                     Pixel{0, 0, 255, 255}, Pixel{255, 255, 255, 255}};

    static inline std::unique_ptr<GlesTestContext> s_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    TextureID m_Texture = 0;
    Prismark::ShaderAssetHooks m_SavedHooks;
};
} // namespace

TEST_F(SpriteShaderOnMesa, QuadrantsAreTheTexelsOnBothProgramPaths)
{
    const std::string text = StoredShaderText(kSpriteShaderLocalID);
    ASSERT_NE(text.find("Shader \"Sprites/Default\""), std::string::npos);
    for (int renderer : {int(kGfxRendererOpenGLES30), int(kGfxRendererOpenGLES20)})
    {
        SCOPED_TRACE(renderer);
        MakeDevice(renderer);
        std::unique_ptr<Prismark::RuntimeShader> shader = BuildForRenderer(text, renderer);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->GetSubShader(0).passes[0]->HasProgram(kShaderVertex));
        const std::array<Pixel, 4> quadrants = DrawQuad(*shader);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(quadrants[i], kTexels[i]) << "quadrant " << i;
        }
        shader.reset(); // its passes give their combiners back to the device
        TearDown();
    }
}

// The game's cut sprite (a button's sinking cap) leaves the lowest part of its own picture undrawn:
// half cut, the bottom quadrants keep the cleared black and the top ones show their texels.
TEST_F(SpriteShaderOnMesa, TheCutSpriteLeavesTheLowestPartOfItsPictureUndrawn)
{
    std::ifstream file(std::string(VORLA_SOURCE_DIR) + "/Data/Game/Shaders/SpriteCut.shader");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_NE(text.find("Shader \"Game/Sprite Cut\""), std::string::npos);
    MakeDevice(kGfxRendererOpenGLES30);
    std::unique_ptr<Prismark::RuntimeShader> shader = BuildForRenderer(text, kGfxRendererOpenGLES30);
    ASSERT_NE(shader, nullptr);
    const Pixel black{0, 0, 0, 255};

    const struct
    {
        float cut;
        std::array<Pixel, 4> expected;
    } cases[] = {
        {0.0f, kTexels},
        {0.5f, {black, black, kTexels[2], kTexels[3]}},
        {1.0f, {black, black, black, black}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cut);
        const std::array<Pixel, 4> quadrants = DrawQuad(*shader, true, {"_CutBelow", c.cut});
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(quadrants[i], c.expected[i]) << "quadrant " << i;
        }
    }
    shader.reset();
}

TEST_F(SpriteShaderOnMesa, ShaderWhoseProgramDoesNotCompileDrawsMagentaThroughTheErrorShader)
{
    MakeDevice(kGfxRendererOpenGLES30);
    static std::unique_ptr<Prismark::RuntimeShader> s_ErrorShader;
    s_ErrorShader = BuildForRenderer(StoredShaderText(kErrorShaderLocalID), kGfxRendererOpenGLES30);
    ASSERT_NE(s_ErrorShader, nullptr);
    static std::vector<int32_t> s_Pruned;
    s_Pruned.clear();
    Prismark::ShaderAssetHooks hooks;
    hooks.getErrorShader = []
    {
        return s_ErrorShader.get();
    };
    hooks.queueForPruning = [](int32_t id)
    {
        s_Pruned.push_back(id);
    };
    Prismark::SetShaderAssetHooks(hooks);

    // The variant for no keywords does not compile; the one loaded at once is for another keyword.
    std::string sprite = StoredShaderText(kSpriteShaderLocalID);
    const std::string program = "SubProgram \"gles3\" {";
    const size_t first = sprite.find(program);
    ASSERT_NE(first, std::string::npos);
    const std::string broken = "SubProgram \"gles3\" { \"!!GLES3#version 300 es\nthis does not compile\n\" }\n";
    sprite.insert(first + program.size(), " Keywords { \"OTHER_KEYWORD\" }");
    sprite.insert(sprite.find("SubProgram \"gles \" {"), broken);
    std::unique_ptr<Prismark::RuntimeShader> shader = BuildForRenderer(sprite, kGfxRendererOpenGLES30);
    ASSERT_NE(shader, nullptr);

    const std::array<Pixel, 4> quadrants = DrawQuad(*shader, false);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(quadrants[i], (Pixel{255, 0, 255, 255})) << "quadrant " << i;
    }
    EXPECT_EQ(s_Pruned, std::vector<int32_t>{5});
    shader.reset();
    s_ErrorShader.reset();
}

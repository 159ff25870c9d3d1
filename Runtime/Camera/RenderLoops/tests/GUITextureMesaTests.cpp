// A GUI texture element drawn with the built-in GUI texture shader on the OpenGL ES 3 device over
// Mesa's headless context (64 x 64), and read back: the bordered corners keep their texels unscaled
// and nothing outside the pixel inset is touched.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Side of the square render target in pixels. The probe coordinates near the end of the test are
// worked out for 64, so another size means working them out again.
constexpr int kGUIMesaSize = 64;

// Holds the instance ID of the test's shader. It is a global because the resolver is handed over
// as a plain function pointer, which cannot carry captured state.
InstanceID g_MesaGUITextureShader = 0;

// Ignores the resource name and answers by local ID alone. 9002 has to match the number passed to
// RegisterResource in the test; any other ID gives 0, meaning no object.
InstanceID ResolveMesaGUITextureShader(const char*, int64_t localID)
{
    return localID == 9002 ? g_MesaGUITextureShader : 0;
}

std::string GUITextureShaderText()
{
    // Nothing is reported here when the file cannot be opened: the result is then an empty string,
    // and the trouble first shows where the test checks the parsed shader.
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/Internal-GUITexture.shader");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

TEST(GUITextureOnMesa, BorderedCornersKeepTheirTexelsAndTheOutsideKeepsTheClearColour)
{
    GlesTestContext context(kGUIMesaSize, kGUIMesaSize);
    ASSERT_NE(context.Get(), nullptr) << "no headless GL context";
    // GL calls act on the context current on the calling thread, so this has to come before the
    // device is constructed.
    ASSERT_TRUE(MakeGLESContextCurrent());
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    // Kept so that the end of the test can put back whichever device was current before.
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    gles->InvalidateState();
    Prismark::InitializeGlobals();
    RegisterGlslProgramCreatorGLES();
    const int32_t viewport[4] = {0, 0, kGUIMesaSize, kGUIMesaSize};
    gles->SetViewport(viewport);

    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    const std::string log = CaptureReports([&] { shader->SetScript(EngineString(GUITextureShaderText().c_str())); });
    // The captured log is attached to the failure, so a parse or compile error in the shader text
    // can be read from the test output.
    ASSERT_TRUE(shader->IsSupported()) << log;
    // The ID must be stored before anything asks the resolver for resource 9002, which would
    // otherwise be answered with 0.
    g_MesaGUITextureShader = shader->GetInstanceID();
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    resources.Clear();
    resources.SetResolver(&ResolveMesaGUITextureShader);
    resources.RegisterResource(9002, "Internal-GUITexture.shader", "Shader");
    resources.SortEntries();
    resources.MarkInitialized(true);

    // An 8 x 8 texture of four 4 x 4 quadrants: red bottom left, green bottom right, blue top left,
    // white top right; sampled point-wise so that each texel shows as it is.
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_TRUE(texture->InitTexture(8, 8, int32_t(TextureFormat::RGBA32), 0, 1, 0));
    std::vector<ColorRGBA32> texels(64);
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            const bool right = x >= 4;
            const bool top = y >= 4;
            // Rows are stored one after another from the bottom. Texel (5, 2) has right set and
            // top clear, so it lands at index 2 * 8 + 5 = 21 as green.
            texels[size_t(y * 8 + x)] = !top ? (right ? ColorRGBA32(0, 255, 0, 255) : ColorRGBA32(255, 0, 0, 255))
                                             : (right ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 255, 255));
        }
    }
    ASSERT_TRUE(texture->SetPixels32(0, texels.data(), int32_t(texels.size())));
    texture->SetFilterMode(0);
    texture->Apply(false, false);

    // Scale 0 at the viewport's centre with a 32 x 32 inset: the element covers pixels 16 to 47.
    Vorla::GameObject& object = CreateGameObjectWithComponents("Picture", "Transform", "GUITexture", nullptr);
    auto& element = *static_cast<GUITexture*>(object.FindComponentOfExactClass(GUITexture::kClassID));
    auto* transform = static_cast<Transform*>(object.GetTransform());
    // Position is a fraction of the viewport, so 0.5 * 64 puts the anchor at pixel 32. The inset
    // then starts at 32 - 16 = 16 and runs 32 pixels, which ends at 48, exclusive.
    transform->SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    transform->SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
    element.SetTexture(texture->GetInstanceID());
    // Borders of 4 on an 8-texel side leave no texels between them: the inner lines both fall at 4
    // / 8 = 0.5. Each corner therefore shows one whole quadrant, one texel to a pixel, while the
    // 24 pixels between corners are stretched. That is why the probes stay inside the corners.
    element.SetBorders(4, 4, 4, 4);
    element.SetPixelInset(Rectf(-16.0f, -16.0f, 32.0f, 32.0f));

    // Opaque black differs from all four quadrant colours, so a pixel that is still black was not
    // covered by the element.
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gles->Clear(kClearColor | kClearDepth, black, 1.0f, 0);
    const std::string drawLog =
        CaptureReports([&] { element.RenderGUIElement(Rectf(0.0f, 0.0f, float(kGUIMesaSize), float(kGUIMesaSize))); });
    // An empty log matters as much as the picture, since a problem reported while drawing need not
    // change the probed pixels.
    EXPECT_EQ(drawLog, "");

    std::vector<uint8_t> pixels(size_t(kGUIMesaSize) * kGUIMesaSize * 4);
    GfxReadbackImage image;
    image.pixels = pixels.data();
    image.width = kGUIMesaSize;
    image.height = kGUIMesaSize;
    // Rows are packed without padding, which the index arithmetic in the pixel lambda relies on.
    image.rowBytes = kGUIMesaSize * 4;
    ASSERT_TRUE(gles->ReadbackImage(0, 0, kGUIMesaSize, kGUIMesaSize, image));
    const auto pixel = [&](int x, int y)
    {
        // Four bytes to a pixel, row by row: pixel (16, 16) starts at byte (16 * 64 + 16) * 4 =
        // 4160.
        const uint8_t* p = &pixels[(size_t(y) * kGUIMesaSize + size_t(x)) * 4];
        // Alpha is replaced by 255 instead of being read, so the comparison covers red, green and
        // blue and leaves the target's alpha out.
        return ColorRGBA32(p[0], p[1], p[2], 255);
    };

    // The coordinates sit on the edges of what is expected. 16 and 19 are the first and last
    // pixels of a 4-pixel corner, 44 and 47 those of the opposite one, and 15 and 48 are the first
    // pixels outside. An inset or border wrong by one pixel changes at least one of them.
    const struct
    {
        int x, y;
        ColorRGBA32 expected;
    } probes[] = {
        {16, 16, ColorRGBA32(255, 0, 0, 255)}, {19, 19, ColorRGBA32(255, 0, 0, 255)},
        {47, 16, ColorRGBA32(0, 255, 0, 255)}, {44, 19, ColorRGBA32(0, 255, 0, 255)},
        {16, 47, ColorRGBA32(0, 0, 255, 255)}, {47, 47, ColorRGBA32(255, 255, 255, 255)},
        {15, 32, ColorRGBA32(0, 0, 0, 255)},   {48, 32, ColorRGBA32(0, 0, 0, 255)},
        {32, 15, ColorRGBA32(0, 0, 0, 255)},   {32, 48, ColorRGBA32(0, 0, 0, 255)},
        {2, 2, ColorRGBA32(0, 0, 0, 255)},     {61, 61, ColorRGBA32(0, 0, 0, 255)},
    };

    for (const auto& probe : probes)
    {
        const ColorRGBA32 got = pixel(probe.x, probe.y);
        // A failed probe does not end the loop, so one run shows the whole pattern of wrong
        // pixels.
        EXPECT_TRUE(got == probe.expected)
            << probe.x << ", " << probe.y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }

    // The element goes first because it refers to the texture, which is deleted further down
    // together with the shader.
    DestroyObjectChecked(&object, true);
    if (Material* material = GetGUITextureElementMaterial())
    {
        DeleteObjectNow(material);
    }
    GUITexture::CleanupClass();
    resources.Clear();
    DeleteObjectNow(texture);
    DeleteObjectNow(shader);
    Shader::CleanupPrismark();
    // Default bindings replace the programs last set, while the device still exists to take the
    // call. The global device pointers are then moved away before the device itself is destroyed,
    // so neither is left pointing at freed memory.
    ShaderStageBinding none[kShaderTypeCount];
    gles->SetShadersThreadable(none);
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}

// One halo drawn by a camera's halo pass with the built-in halo shader on the OpenGL ES 3 device over
// Mesa's headless context (32 x 32), and read back: lit at its centre, dark around it.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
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
// Side of the square render target in pixels. The centre probe at 16 and the corner probes at 1
// and 30 depend on it.
constexpr int kHaloMesaSize = 32;

std::string HaloShaderText()
{
    // A file that cannot be opened gives an empty string and no error at this point; the check on
    // the parsed shader is where that surfaces.
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/Internal-Halo.shader");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

TEST(HaloOnMesa, AHaloLightsItsCentreAndLeavesTheCornersDark)
{
    GlesTestContext context(kHaloMesaSize, kHaloMesaSize);
    ASSERT_NE(context.Get(), nullptr) << "no headless GL context";
    ASSERT_TRUE(MakeGLESContextCurrent());
    std::unique_ptr<GfxDeviceGLES> gles;
    // Built after the context is made current, because GL calls need one on this thread.
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    gles->InvalidateState();
    Prismark::InitializeGlobals();
    RegisterGlslProgramCreatorGLES();
    const int32_t viewport[4] = {0, 0, kHaloMesaSize, kHaloMesaSize};
    gles->SetViewport(viewport);

    // Saved because the test puts its own mapper into the slot and has to restore the earlier one
    // at the end.
    GameManager* previousMapper = GetManagerBySlot(kScriptMapperSlot);
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    const std::string log = CaptureReports([&] { shader->SetScript(EngineString(HaloShaderText().c_str())); });
    ASSERT_TRUE(shader->IsSupported()) << log;
    // Registers the shader under its name before GetHaloMaterial is called, so that a lookup by
    // that name finds the shader parsed here.
    mapper->AddShader(shader->GetInstanceID(), EngineString("Hidden/Internal-Halo"));

    // A white falloff, so the disc is the strip's colour wherever the strip covers.
    auto* falloff = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_TRUE(falloff->InitTexture(2, 2, int32_t(TextureFormat::RGBA32), 0, 1, 0));
    // Four texels fill the 2 x 2 texture.
    const std::vector<ColorRGBA32> white(4, ColorRGBA32(255, 255, 255, 255));
    ASSERT_TRUE(falloff->SetPixels32(0, white.data(), int32_t(white.size())));
    falloff->Apply(false, false);
    Material* material = nullptr;
    CaptureReports([&] { material = GetHaloMaterial(); });
    ASSERT_NE(material, nullptr);
    material->SetTexture(FastPropertyName("_HaloFalloff"), falloff);

    auto* manager = static_cast<HaloManager*>(CreateObjectByClassID(HaloManager::kClassID, 0, kMemBaseObject));
    // In the slot before the halo is added, so code that looks the manager up through its slot
    // finds this one.
    SetManagerBySlot(kHaloManagerSlot, manager);
    manager->AfterLoad(kAfterLoadCreatedFromCode);
    // Radius 2 at depth 10 before a 90-degree camera: the disc spans a fifth of the view each way.
    const int32_t handle = manager->AddHalo();
    // Pure red lets the test check two things at the centre: red is high because the halo was
    // drawn, and green is low because its colour was kept and not the falloff's white. At 90
    // degrees the half-height of the view at depth 10 is 10, so a radius of 2 reaches 2 / 10 * 16
    // = 3.2 pixels from the centre.
    manager->UpdateHalo(handle, ColorRGBA32(255, 0, 0, 255), 1u, Vector3f(0.0f, 0.0f, 10.0f), 2.0f);

    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    auto& camera = *static_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    camera.SetFieldOfView(90.0f);
    // The test calls the halo pass directly, without a full camera render, so it has to supply the
    // current camera and the projection by itself.
    GetRenderManager().SetCurrentCameraID(camera.GetInstanceID());
    gles->SetProjectionMatrix(camera.GetProjectionMatrix());

    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gles->Clear(kClearColor | kClearDepth, black, 1.0f, 0);
    // Default cull results and an empty keyword state: nothing here goes through culling.
    const CullResults results;
    const std::string drawLog = CaptureReports([&] { manager->Render(results, ShaderKeywordState()); });
    EXPECT_EQ(drawLog, "");

    std::vector<uint8_t> pixels(size_t(kHaloMesaSize) * kHaloMesaSize * 4);
    GfxReadbackImage image;
    image.pixels = pixels.data();
    image.width = kHaloMesaSize;
    image.height = kHaloMesaSize;
    image.rowBytes = kHaloMesaSize * 4;
    ASSERT_TRUE(gles->ReadbackImage(0, 0, kHaloMesaSize, kHaloMesaSize, image));
    const auto pixel = [&](int x, int y)
    {
        // Returns a pointer to the pixel's four bytes, so index 0 is red and 1 is green. Pixel
        // (16, 16) starts at byte (16 * 32 + 16) * 4 = 2112.
        return &pixels[(size_t(y) * kHaloMesaSize + size_t(x)) * 4];
    };
    // Limits instead of exact values leave room for blending and filtering at the centre.
    EXPECT_GT(pixel(16, 16)[0], 200) << "the centre is lit";
    EXPECT_LT(pixel(16, 16)[1], 20);
    // All four corners lie well beyond the disc's 3.2 pixels. Checking each of them would catch a
    // strip that is too large or drawn off to one side.
    for (const auto& corner : {std::pair{1, 1}, std::pair{30, 1}, std::pair{1, 30}, std::pair{30, 30}})
    {
        EXPECT_LT(pixel(corner.first, corner.second)[0], 20) << corner.first << ", " << corner.second;
    }

    // The current camera is cleared before its object is destroyed, so the render manager does not
    // keep the ID of a dead camera.
    GetRenderManager().SetCurrentCameraID(0);
    DestroyObjectChecked(&cameraObject, true);
    // Out of the slot first, then destroyed, so the slot does not point at a deleted manager in
    // between. The mapper below is handled in the same order.
    SetManagerBySlot(kHaloManagerSlot, nullptr);
    DestroyObjectChecked(manager, true);
    // The material goes before the falloff texture and the shader it uses.
    DeleteObjectNow(material);
    DeleteObjectNow(falloff);
    SetManagerBySlot(kScriptMapperSlot, previousMapper);
    DestroyObjectChecked(mapper, true);
    DeleteObjectNow(shader);
    Shader::CleanupPrismark();
    ShaderStageBinding none[kShaderTypeCount];
    // Drops the last programs while the device can still take the call. The device is destroyed at
    // the very end, after both global pointers have been moved away from it.
    gles->SetShadersThreadable(none);
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}

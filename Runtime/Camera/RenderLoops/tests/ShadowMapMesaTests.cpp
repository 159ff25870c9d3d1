// The shadow system on the OpenGL ES 3 device over Mesa's headless context: the screen-space
// collection shader compiles with both its subshaders.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
constexpr int kShadowMesaSize = 64;

class ShadowsOnMesa : public GlesTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(kShadowMesaSize, kShadowMesaSize);
        s_Context = s_Setup->Get();
    }
};

std::string ReadShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST_F(ShadowsOnMesa, CollectionShaderCompilesBothSubShaders)
{
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    gles->InvalidateState();
    RegisterGlslProgramCreatorGLES();
    Prismark::InitializeGlobals();

    const std::string text = ReadShaderData("Internal-PrePassCollectShadows.shader");
    ASSERT_FALSE(text.empty());
    Shader* shader = nullptr;
    Material* material = nullptr;
    const std::string log = CaptureReports(
        [&]
        {
            shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            shader->SetScript(EngineString(text.c_str()));
            material = Material::CreateWithShader(shader, 0);
        });
    ASSERT_TRUE(shader->IsSupported()) << log;
    EXPECT_EQ(shader->GetName(), std::string("Hidden/Internal-PrePassCollectShadows"));
    EXPECT_EQ(
        shader->FindSubShaderWithTag(Prismark::GetShaderTagID("ShadowmapFilter"), Prismark::GetShaderTagID("PCF_5x5")),
        1);
    for (int32_t subShader : {0, 1})
    {
        SCOPED_TRACE(subShader);
        ShaderKeywordState state = GetGlobalKeywordState();
        std::string passLog;
        const ShaderChannelBindings* bindings = nullptr;
        passLog = CaptureReports([&] { bindings = material->SetPass(0, state, subShader); });
        EXPECT_NE(bindings, nullptr) << passLog;
        EXPECT_EQ(passLog.find("rror"), std::string::npos) << passLog;
    }

    DeleteObjectNow(material);
    DeleteObjectNow(shader);
    Shader::CleanupPrismark();
    ShaderStageBinding none[kShaderTypeCount];
    gles->SetShadersThreadable(none);
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}

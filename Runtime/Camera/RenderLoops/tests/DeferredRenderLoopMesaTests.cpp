// The deferred paths' shader data on the OpenGL ES 3 device over Mesa's headless context: the
// depth-normals combine shader compiles and its pass applies without errors.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
class DeferredShadersOnMesa : public GlesTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(32, 32);
        s_Context = s_Setup->Get();
    }
};

std::string ReadDeferredShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST_F(DeferredShadersOnMesa, CombineDepthNormalsShaderCompilesAndApplies)
{
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    gles->InvalidateState();
    RegisterGlslProgramCreatorGLES();
    Prismark::InitializeGlobals();

    const std::string text = ReadDeferredShaderData("Internal-CombineDepthNormals.shader");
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
    EXPECT_EQ(shader->GetName(), std::string("Hidden/Internal-CombineDepthNormals"));
    ShaderKeywordState state = GetGlobalKeywordState();
    const ShaderChannelBindings* bindings = nullptr;
    const std::string passLog = CaptureReports([&] { bindings = material->SetPass(0, state); });
    EXPECT_NE(bindings, nullptr) << passLog;
    EXPECT_EQ(passLog.find("rror"), std::string::npos) << passLog;

    DeleteObjectNow(material);
    DeleteObjectNow(shader);
    Shader::CleanupPrismark();
    ShaderStageBinding none[kShaderTypeCount];
    gles->SetShadersThreadable(none);
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}

// The forward loop on the OpenGL ES 3 device over Mesa's headless context: an opaque quad, then a
// half-transparent quad over its left half, drawn as the opaque and the transparent run.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Side of the square target in pixels. The sample points at the end of the test (row 32, columns
// 16 and 48) are written for 64, so a change here has to move them as well.
constexpr int kLoopMesaSize = 64;

// An unlit pass drawing "_Color"; positions go straight to clip space.
std::string LoopMesaShaderText(const char* name, const char* color, const char* tags, const char* blend)
{
    // Both stages share one GLSL text, split by VERTEX and FRAGMENT, and the "fp" program holds
    // only the header. With ZTest Always and ZWrite Off depth decides nothing, so the final colour
    // depends on draw order and blending alone. Cull Off makes the winding of the quad irrelevant.
    return std::string("Shader \"") + name + "\" {\n" + "Properties { _Color (\"Tint\", Color) = " + color + " }\n" +
           "SubShader { Tags { " + tags + " } Pass { Cull Off ZTest Always ZWrite Off " + blend + "\n" +
           "  Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex\n"
           "\"!!GLES3#version 300 es\n"
           "#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\n"
           "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform lowp vec4 _Color;\n"
           "out lowp vec4 o;\n"
           "void main() { o = _Color; }\n"
           "#endif\n"
           "\" } }\n"
           "  Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }\n"
           "} } }";
}

// Draws a quad from x = left to x = right (clip space) over the full height.
class LoopMesaQuad final : public BaseRenderer
{
public:
    LoopMesaQuad(float left, float right)
        : BaseRenderer(kRendererMesh)
    {
        // Two triangles of three vertices, each vertex four floats (x, y, z, w). The corners on
        // the shared diagonal are stored twice, since the draw uses no index data.
        const float quad[24] = {left, -1, 0, 1, right, -1, 0, 1, right, 1, 0, 1,
                                left, -1, 0, 1, right, 1,  0, 1, left,  1, 0, 1};
        GfxDevice& device = GetGfxDevice();
        m_Buffer = device.CreateVertexBuffer();
        device.UpdateVertexBuffer(m_Buffer, 0, 0, sizeof(quad), quad, 0);
    }

    // Deletes the buffer through the current device, so a quad has to be destroyed while the
    // device that made it is still set.
    ~LoopMesaQuad() override { GetGfxDevice().DeleteVertexBuffer(m_Buffer); }

    void Render(int32_t, const ShaderChannelBindings& bindings) override
    {
        GfxDevice& device = GetGfxDevice();
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
        VertexStreamSource stream;
        stream.buffer = m_Buffer;
        // Four floats of 4 bytes per vertex; this must agree with the layout of the array filled
        // in the constructor.
        stream.stride = 16;
        DrawBuffersRange range;
        range.vertexCount = 6;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), bindings);
    }

    // Only Render is overridden here, so batching is refused and the loop draws the quad through
    // it.
    bool CanBatch() const override { return false; }

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 1; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override {}

private:
    VertexBuffer* m_Buffer = nullptr;
};

// Clears the back buffer to black as the main pass's camera clear.
class LoopMesaCamera final : public RenderLoopCamera
{
public:
    void Clear() override
    {
        // Black adds nothing to the blended colours. The zero alpha does not matter, as the checks
        // read only red, green and blue.
        const float black[4] = {0, 0, 0, 0};
        GetGfxDevice().Clear(kClearAll, black, 1.0f, 0);
    }

    // Nothing to set up: the shader takes its positions as clip space and reads no value but
    // "_Color".
    void SetupRender(ShaderKeywordState&, uint32_t) override {}

    void ExecuteCommandBuffers(int32_t) override {}

    bool TargetTakesSRGBWrites() const override { return true; }

    Matrix4x4f GetProjectionMatrix() const override { return Matrix4x4f().SetIdentity(); }

    bool FindShadowMap(const ActiveLight&, ShadowMapResult&) const override { return false; }

    void StoreShadowMap(const ActiveLight&, const ShadowMapResult&) override {}
};

class ForwardLoopOnMesa : public GlesTest
{
protected:
    // Runs once before the first test of the suite. The context has to exist before the test body
    // creates a device on it.
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(kLoopMesaSize, kLoopMesaSize);
        s_Context = s_Setup->Get();
    }
};

bool LoopMesaNear(const uint8_t* pixel, int r, int g, int b)
{
    // One step of tolerance per channel, because half of 255 is 127.5 and may come out as 127 or
    // 128. Alpha is not compared.
    return std::abs(pixel[0] - r) <= 1 && std::abs(pixel[1] - g) <= 1 && std::abs(pixel[2] - b) <= 1;
}
} // namespace

TEST_F(ForwardLoopOnMesa, TransparentQuadBlendsOverTheOpaqueOne)
{
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    // Kept so that the device set before the test can be put back at the end.
    GfxDevice* previous = GetUncheckedGfxDevice();
    // The quads create and delete their buffers through GetGfxDevice(), so the new device must be
    // current before any of them exists.
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    gles->InvalidateState();
    const int32_t viewport[4] = {0, 0, kLoopMesaSize, kLoopMesaSize};
    gles->SetViewport(viewport);
    RegisterGlslProgramCreatorGLES();
    Prismark::InitializeGlobals();

    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    // Reports raised while the shaders are created are collected, so that a failed support check
    // below can print them.
    const std::string log = CaptureReports(
        [&]
        {
            for (const std::string& text :
                 {LoopMesaShaderText("Test/LoopMesaOpaque", "(1, 0, 0, 1)", "", ""),
                  LoopMesaShaderText("Test/LoopMesaGlass", "(0, 0, 1, 0.5)", "\"Queue\"=\"Transparent\"",
                                     "Blend SrcAlpha OneMinusSrcAlpha")})
            {
                auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
                // The text has to be set before the material is made, because the material is
                // created from the finished shader.
                shader->SetScript(EngineString(text.c_str()));
                shaders.push_back(shader);
                materials.push_back(Material::CreateWithShader(shader, 0));
            }
        });
    ASSERT_TRUE(shaders[0]->IsSupported()) << log;
    ASSERT_TRUE(shaders[1]->IsSupported()) << log;
    {
        // The opaque quad spans the full width and the glass quad only x = -1 to 0. The block
        // around them ends before the device is swapped back, so their destructors still reach the
        // right device.
        LoopMesaQuad opaqueQuad(-1.0f, 1.0f);
        LoopMesaQuad glassQuad(-1.0f, 0.0f);
        CullResults results;
        // Sized once, before the loop below takes addresses of the elements; growing the array
        // later could leave visibleNode pointing at old storage.
        results.nodes.resize_initialized(2);
        dynamic_array<RenderNode> opaque;
        dynamic_array<RenderNode> transparent;
        LoopMesaQuad* quads[2] = {&opaqueQuad, &glassQuad};
        for (int i = 0; i < 2; ++i)
        {
            results.nodes[size_t(i)].renderer = quads[i];
            results.nodes[size_t(i)].worldMatrix.SetIdentity();
            // Index 0 goes to the opaque list with queue 2000, index 1 to the transparent list
            // with queue 3000.
            RenderNode& node = (i == 0 ? opaque : transparent).emplace_back();
            node.material = materials[size_t(i)];
            node.shader = shaders[size_t(i)];
            node.queue = int16_t(i == 0 ? 2000 : 3000);
            node.visibleNode = &results.nodes[size_t(i)];
        }
        LoopMesaCamera camera;
        ShaderKeywordState context = GetGlobalKeywordState();
        RenderLoopRun run;
        run.camera = &camera;
        run.results = &results;
        // The run keeps pointers to the camera, the results and this keyword state, so all three
        // must outlive both loop calls.
        run.passContext = &context;
        run.viewMatrix.SetIdentity();
        ActiveLights lights;
        // The opaque run comes first and is the one that clears. The second call passes false as
        // its last argument, since it has to blend over the red left here.
        ForwardRenderLoop(run, opaque, true, false, lights, false, true);
        // The range for the second run holds the glass queue of 3000; the first run used the
        // default range of the record.
        run.queueStart = 2501;
        run.queueEnd = 5000;
        ForwardRenderLoop(run, transparent, false, false, lights, false, false);

        std::vector<uint8_t> pixels(size_t(kLoopMesaSize) * kLoopMesaSize * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kLoopMesaSize;
        image.height = kLoopMesaSize;
        // Four bytes per pixel without padding: 64 * 4 = 256 bytes a row and 16384 bytes for the
        // whole image, the size of the vector above.
        image.rowBytes = kLoopMesaSize * 4;
        ASSERT_TRUE(gles->ReadbackImage(0, 0, kLoopMesaSize, kLoopMesaSize, image));
        // The middle of each half of row 32: (32 * 64 + 16) * 4 = 8256 for the left and (32 * 64 +
        // 48) * 4 = 8384 for the right. The glass quad ends at column 32, so both points are well
        // away from its edge.
        const uint8_t* left = &pixels[(size_t(32) * kLoopMesaSize + 16) * 4];
        const uint8_t* right = &pixels[(size_t(32) * kLoopMesaSize + 48) * 4];
        // Blue at alpha 0.5 over red gives 0.5 * 255 = 127.5 in both channels. Were the opaque
        // quad drawn last, this pixel would be pure red.
        EXPECT_TRUE(LoopMesaNear(left, 128, 0, 128)) << int(left[0]) << " " << int(left[1]) << " " << int(left[2]);
        EXPECT_TRUE(LoopMesaNear(right, 255, 0, 0)) << int(right[0]) << " " << int(right[1]) << " " << int(right[2]);
    }
    // Materials go before the shaders they were created with.
    for (Material* material : materials)
    {
        DeleteObjectNow(material);
    }
    for (Shader* shader : shaders)
    {
        DeleteObjectNow(shader);
    }
    Shader::CleanupPrismark();
    ShaderStageBinding none[kShaderTypeCount];
    // Default bindings replace those left by the last draw, while the device is still alive and
    // current.
    gles->SetShadersThreadable(none);
    // Both global device pointers are changed before the device is destroyed, so neither is left
    // pointing at a dead object.
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}

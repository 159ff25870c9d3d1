// A label drawn by a native style with the built-in GUI text shader on the OpenGL ES 3 device (Mesa,
// headless, 64 x 64), masked by the clip texture to the clip entry it is drawn in.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIDrawing.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Used for the GL context, the viewport and the projection alike, so one GUI pixel covers exactly
// one pixel of the target.
constexpr int kTarget = 64;

// The resolver is a plain function pointer and cannot capture the fixture, so SetUp passes it the
// shader ids through these globals. They change with each test, as the shaders are made anew.
InstanceID g_ErrorShader = 0;
InstanceID g_TextureShader = 0;
InstanceID g_TextShader = 0;

// The local ids must match those SetUp registers: 17, 9000 and 9001. Other ids resolve to 0,
// meaning no object.
InstanceID ResolveMesaGUIShaders(const char*, int64_t localID)
{
    return localID == 17 ? g_ErrorShader : localID == 9000 ? g_TextureShader : localID == 9001 ? g_TextShader : 0;
}

// Reads in binary so that line ends arrive unchanged. A file that cannot be opened gives an empty
// string and no error here.
std::string ReadShaderFile(const char* name)
{
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Keeps one GL context for the whole suite, but gives each test its own device, property sheet,
// shaders and font. SetUp swaps these into global slots and TearDown puts the former device and
// sheet back, so the two have to be changed together.
class GUIOnMesa : public IMGUITest::GUITest
{
protected:
    static void SetUpTestSuite() { s_Context = std::make_unique<GlesTestContext>(kTarget, kTarget); }

    static void TearDownTestSuite() { s_Context.reset(); }

    void SetUp() override
    {
        // GoogleTest calls TearDown even after a skip in SetUp. The device is still null then,
        // which TearDown takes as the sign that neither this set-up nor that of the base class
        // ran.
        if (s_Context == nullptr || s_Context->Get() == nullptr)
        {
            GTEST_SKIP() << "no headless GL context";
        }
        GUITest::SetUp();
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        // The context outlives the tests, so a new device may meet GL state that an earlier one
        // left behind and must not rely on its own cached idea of it.
        m_Device->InvalidateState();
        const int32_t viewport[4] = {0, 0, kTarget, kTarget};
        m_Device->SetViewport(viewport);
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        // A sheet of the test's own: a texture's derived values in the global sheet point into the
        // device current when they were first set, and this device goes at the end of the test.
        Prismark::GlobalShaderState* global = Prismark::GetGlobalShaderState();
        m_SavedSheet = global->sheet;
        global->sheet = Prismark::PropertySheet::Create();
        InitializeTextRenderingModule();
        m_ErrorShader = MakeShader("Internal-ErrorShader.shader");
        m_TextureShader = MakeShader("Internal-GUITextureClip.shader");
        m_TextShader = MakeShader("Internal-GUITextureClipText.shader");
        // The ids have to be in the globals before anything looks up a built-in shader, as the
        // resolver answers 0 until then.
        g_ErrorShader = m_ErrorShader->GetInstanceID();
        g_TextureShader = m_TextureShader->GetInstanceID();
        g_TextShader = m_TextShader->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&ResolveMesaGUIShaders);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.RegisterResource(9000, "Internal-GUITextureClip.shader", "Shader");
        resources.RegisterResource(9001, "Internal-GUITextureClipText.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        m_Font = LayoutTest::MakeFixedFont();
        SetGUIDefaultFont(m_Font.get());
    }

    // Undoes SetUp roughly backwards. Whatever may hold device objects, such as the drawing
    // caches, font, shaders and sheet, goes while the device still exists and is current; the
    // device follows, and the base fixture comes last.
    void TearDown() override
    {
        if (m_Device == nullptr)
        {
            return;
        }
        ResetGUIDrawingForTests();
        ResetGUIDefaultsForTests();
        TextRenderingPrivate::FlushTextMeshGenerators();
        CleanupTextRenderingModule();
        m_Font.reset();
        m_ErrorShader.reset();
        m_TextureShader.reset();
        m_TextShader.reset();
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
        Prismark::GlobalShaderState* global = Prismark::GetGlobalShaderState();
        Prismark::PropertySheet::Release(global->sheet);
        global->sheet = m_SavedSheet;
        // Empty bindings detach the test's shaders from the device before it is destroyed.
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
        GUITest::TearDown();
    }

    ObjectPtr<Shader> MakeShader(const char* file)
    {
        ObjectPtr<Shader> shader = MakeObject<Shader>();
        shader->SetScript(EngineString(ReadShaderFile(file).c_str()));
        return shader;
    }

    // White text "aaaaa" (50 pixels) at (0, 20) in GUI pixels, y down, inside a clip entry that is
    // `clipWidth` wide; the columns of the target that any lit pixel reached, as [first, last].
    std::pair<int, int> DrawLabelColumns(float clipWidth)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // A black background means that any red found later was drawn by the text.
        m_Device->Clear(kClearColor | kClearDepth, black, 1.0f, 0);
        Matrix4x4f projection;
        // Bottom is 64 and top is 0, which makes y run downwards as in the GUI.
        projection.SetOrtho(0.0f, float(kTarget), float(kTarget), 0.0f, -1.0f, 100.0f);
        m_Device->SetProjectionMatrix(projection);
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetViewMatrix(identity);
        m_Device->SetWorldMatrix(identity);

        GUIState& state = GetGUIState();
        InputEvent& event = state.GetCurrentEvent();
        // No manager dispatches here, so the test makes the current event a repaint itself and
        // opens and closes the clip state around the label.
        event.type = kInputEventRepaint;
        state.GetClipState().Begin(event);
        state.GetClipState().Push(event, Rectf(0.0f, 0.0f, clipWidth, float(kTarget)), Vector2f(), Vector2f(), false);
        GUIStyle style;
        style.states[GUIStyle::kNormal].textColor = StyleColorValue{1.0f, 1.0f, 1.0f, 1.0f};
        GUIContent content;
        content.text = UTF16String("aaaaa");
        const std::string log =
            CaptureReports([&] { DoLabel(state, Rectf(0.0f, 20.0f, 60.0f, 20.0f), content, style); });
        EXPECT_EQ(log, "");
        state.GetClipState().Pop(event);
        state.GetClipState().End(event);

        std::vector<uint8_t> pixels(size_t(kTarget) * kTarget * 4);
        gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gGles.glReadPixels(0, 0, kTarget, kTarget, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // These start values mean that nothing was lit: an empty picture returns {64, -1}, which
        // fails the callers' checks on both ends.
        int first = kTarget;
        int last = -1;
        for (int y = 0; y < kTarget; ++y)
        {
            for (int x = 0; x < kTarget; ++x)
            {
                // Looks at the red byte alone, which is enough for white on black, and ignores
                // values up to 8 as too faint to count. Rows come from GL bottom up, which does
                // not matter when only columns are collected.
                if (pixels[(size_t(y) * kTarget + size_t(x)) * 4] > 8)
                {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return {first, last};
    }

    static inline std::unique_ptr<GlesTestContext> s_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GfxDevice* m_Previous = nullptr;
    Prismark::PropertySheet* m_SavedSheet = nullptr;
    ObjectPtr<Shader> m_ErrorShader;
    ObjectPtr<Shader> m_TextureShader;
    ObjectPtr<Shader> m_TextShader;
    ObjectPtr<TextRenderingPrivate::Font> m_Font;
};

TEST_F(GUIOnMesa, ALabelLightsNoPixelOutsideItsClip)
{
    // The unclipped run is the control. It shows that the text really reaches column 40 or beyond,
    // so a last column below 25 in the second run must come from the clip and not from missing
    // text.
    const auto [wideFirst, wideLast] = DrawLabelColumns(float(kTarget));
    ASSERT_LE(wideFirst, 2) << "the text starts at the left edge";
    ASSERT_GE(wideLast, 40) << "unclipped, the text is about 50 pixels wide";

    // The third letter covers columns 21 to 28; the clip ends inside it.
    const auto [first, last] = DrawLabelColumns(25.0f);
    EXPECT_LE(first, 2) << "the part inside the clip still shows";
    EXPECT_GE(last, 21) << "the letter the clip edge crosses shows up to the edge";
    EXPECT_LT(last, 25) << "nothing right of the clip rectangle";
}
} // namespace

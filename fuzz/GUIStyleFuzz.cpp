// Native GUI styles with arbitrary stored field values, read through the type-tree-checked read that
// skins from bundles take (NaN and huge fixed sizes and offsets, negative font sizes, enumerations
// out of range), each measured with CalcSize, CalcHeight and CalcMinMaxWidth and drawn once as a
// label on the recording test device, over a fixed-metric font of the target's own. Expected: no
// crash, and no more cached text than the one content asks for.
//
// Input: one mode byte (bit 0: the bytes are in the other byte order; bit 1: the content has an
// image; bit 2: every state has a background; bit 3: the style keeps its stored font reference
// instead of the target's font), a text length byte (at most 31 UTF-16 units follow, as many as the
// input holds), then the style record's bytes.
#include "FuzzManagedHeap.h"
#include "FuzzRecordStream.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstdlib>
#include <cstring>

namespace
{
TextRenderingPrivate::Font* g_Font = nullptr;
Texture2D* g_Image = nullptr;
InstanceID g_Shader = 0;

InstanceID ResolveGUIShader(const char*, int64_t localID)
{
    return localID == 17 || localID == 9000 || localID == 9001 ? g_Shader : 0;
}

void FillOpaque(Texture2D*, uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    std::memset(texel, 255, 4);
}

TypeTree& StyleTree()
{
    static TypeTree tree;
    return tree;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    StartFuzzRecordEngine();
    // Without recording: the call log would grow over the whole run.
    auto* device = new TestGfxDevice();
    device->SetCallLogging(false);
    SetGfxDevice(device);
    InitializeTextRenderingModule();
    static ObjectPtr<TextRenderingPrivate::Font> font = LayoutTest::MakeFixedFont();
    g_Font = font.get();
    SetGUIDefaultFont(g_Font);
    static ObjectPtr<Shader> shader = MakeObject<Shader>();
    shader->SetScript(EngineString("Shader \"Fuzz/GUI\" { SubShader { Pass { } } }"));
    g_Shader = shader->GetInstanceID();
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    resources.SetResolver(&ResolveGUIShader);
    resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
    resources.RegisterResource(9000, "Internal-GUITextureClip.shader", "Shader");
    resources.RegisterResource(9001, "Internal-GUITextureClipText.shader", "Shader");
    resources.SortEntries();
    resources.MarkInitialized(true);
    constexpr int32_t kFormatRGBA32 = 4;
    g_Image = CreateBuiltinTexture2D("FuzzImage", 12, 9, kFormatRGBA32, &FillOpaque, 0, false);
    GUIStyle sample;
    GenerateTypeTree(static_cast<GUIStyleValue&>(sample), "GUIStyle", StyleTree(), 0);
    CreateGUIState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectManagedGarbageEvery(1024);
    if (size < 2)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const size_t units = std::min<size_t>(data[1] % 32, (size - 2) / 2);
    GUIContent content;
    std::u16string text(units, u'\0');
    if (units != 0)
    {
        std::memcpy(text.data(), data + 2, units * 2);
    }
    content.text = UTF16String::Borrow(text.data(), int32_t(text.size()));
    content.image = (mode & 2) != 0 ? g_Image->GetInstanceID() : 0;
    const size_t recordStart = 2 + units * 2;
    FuzzRecordStream stream(data + recordStart, size - recordStart);

    GUIStyle style;
    {
        FuzzCheckedRead read(StyleTree(), (mode & 1) != 0 ? uint32_t(kSwapEndianess) : 0u, stream);
        read.Transfer().TransferRoot(static_cast<GUIStyleValue&>(style), "GUIStyle");
    }
    for (GUIStyleState& state : style.states)
    {
        state.background.instanceID = (mode & 4) != 0 ? g_Image->GetInstanceID() : 0;
    }
    if ((mode & 8) == 0)
    {
        style.font.instanceID = g_Font->GetInstanceID();
    }

    style.CalcSize(content);
    style.CalcHeight(content, 120.0f);
    float minWidth = 0.0f;
    float maxWidth = 0.0f;
    style.CalcMinMaxWidth(content, minWidth, maxWidth);
    GUIState& state = GetGUIState();
    state.GetCurrentEvent().type = kInputEventRepaint;
    state.GetClipState().Begin(state.GetCurrentEvent());
    DoLabel(state, Rectf(3.0f, 4.0f, 160.0f, 40.0f), content, style);
    state.GetClipState().End(state.GetCurrentEvent());
    // Measuring and drawing one content lays out at most a few variants of it.
    if (TextRenderingPrivate::GetTextMeshGeneratorCount() > 8)
    {
        std::abort();
    }
    TextRenderingPrivate::FlushTextMeshGenerators();
    return 0;
}

// One OnGUI call of automatic layout for a Layout event and then a Repaint event, driven by
// arbitrary bytes: option arrays with every code (floats that are NaN, infinite, negative or huge,
// values of the wrong kind, null entries) and a sequence of GUILayout calls that may differ between
// the two events. Expected: no crash, no read past an entry list, and no exception but the layout's
// argument, invalid-cast, null-reference and empty-stack errors.
//
// Input: for each of the two events a call count byte, then per call an operation byte and its
// arguments; an options array is a count byte and per option a code byte, a kind byte (float,
// integer, null option, null value) and four value bytes.
#include "FuzzInput.h"
#include "FuzzManagedHeap.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUILayout.h"
#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/GUIUtility.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
using LayoutOption = VorlaEngine::GUILayoutOption;
using LayoutOptions = VorlaEngine::GUILayoutOptions;
using VorlaEngine::GUILayout;

InstanceID g_Shader = 0;
VorlaEngine::GUIStyle* g_Style = nullptr;

InstanceID ResolveGUIShader(const char*, int64_t localID)
{
    return localID == 17 || localID == 9000 || localID == 9001 ? g_Shader : 0;
}

float ReadFloat(FuzzInput& in)
{
    const uint32_t bits = in.Read(4);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

LayoutOptions* ReadOptions(FuzzInput& in)
{
    const uint32_t count = in.Read(1) % 6;
    if (count == 5)
    {
        return nullptr;
    }
    auto* options =
        reinterpret_cast<LayoutOptions*>(Managed::NewArray(Managed::ClassOf<LayoutOption>(), int32_t(count)));
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto type = static_cast<LayoutOption::Type>(in.Read(1) % 14);
        const uint32_t kind = in.Read(1) % 4;
        const uint32_t bits = in.Read(4);
        LayoutOption* option = nullptr;
        if (kind == 0)
        {
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof(value));
            option = LayoutOption::New(type, value);
        }
        else if (kind == 1)
        {
            option = LayoutOption::New(type, static_cast<int32_t>(bits));
        }
        else if (kind == 3)
        {
            option = LayoutOption::New(type, 0);
            option->value = nullptr;
        }
        (*options)[int32_t(i)] = option;
    }
    return options;
}

void RunCalls(FuzzInput& in)
{
    const uint32_t calls = in.Read(1) % 24;
    for (uint32_t i = 0; i < calls; ++i)
    {
        switch (in.Read(1) % 11)
        {
            case 0:
                GUILayout::Label(Managed::NewString("label"), g_Style, ReadOptions(in));
                break;
            case 1:
                GUILayout::Button(Managed::NewString("button"), g_Style, ReadOptions(in));
                break;
            case 2:
                GUILayout::Space(ReadFloat(in));
                break;
            case 3:
                GUILayout::FlexibleSpace();
                break;
            case 4:
                GUILayout::BeginHorizontal(g_Style, ReadOptions(in));
                break;
            case 5:
                GUILayout::EndHorizontal();
                break;
            case 6:
                GUILayout::BeginArea(VorlaEngine::Rect(ReadFloat(in), ReadFloat(in), ReadFloat(in), ReadFloat(in)),
                                     g_Style);
                break;
            case 7:
                GUILayout::EndArea();
                break;
            case 8:
                GUILayout::BeginScrollView(VorlaEngine::Vector2(ReadFloat(in), ReadFloat(in)), false, in.Read(1) & 1,
                                           g_Style, g_Style, g_Style, ReadOptions(in));
                break;
            case 9:
                GUILayout::EndScrollView();
                break;
            default:
                VorlaEngine::GUILayoutUtility::GetRect(ReadFloat(in), ReadFloat(in), g_Style, ReadOptions(in));
                break;
        }
    }
}

// The errors the layout raises for bad calls and bad options; anything else is a fault.
void CheckExpected(const Managed::ManagedException& error)
{
    const std::string_view name = Managed::GetObjectClass(error.GetObject())->name;
    if (name != "ArgumentException" && name != "InvalidCastException" && name != "NullReferenceException" &&
        name != "InvalidOperationException")
    {
        __builtin_trap();
    }
}

void OneEvent(GUIState& state, ObjectGUIState& object, int64_t type, FuzzInput& in)
{
    InputEvent event;
    event.type = type;
    state.SetEvent(event);
    state.BeginOnGUI(object);
    state.GetClipState().Begin(state.GetCurrentEvent());
    try
    {
        VorlaEngine::GUIUtility::BeginGUI(0, 1, 1);
        RunCalls(in);
        VorlaEngine::GUIUtility::EndGUI(1);
    }
    catch (const Managed::ManagedException& error)
    {
        CheckExpected(error);
    }
    state.GetClipState().End(state.GetCurrentEvent());
    state.EndOnGUI();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    RunInitCallbacks();
    StartEngineClasses();
    SetConsoleHook([](int, const char*, va_list) { return true; });
    const char* domainArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, domainArgs))
    {
        return 1;
    }
    // Without recording: the call log would grow over the whole run.
    auto* device = new TestGfxDevice();
    device->SetCallLogging(false);
    SetGfxDevice(device);
    InitializeTextRenderingModule();
    static ObjectPtr<TextRenderingPrivate::Font> font = LayoutTest::MakeFixedFont();
    SetGUIDefaultFont(font.get());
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
    CreateGUIState();
    VorlaEngine::Event::Internal_MakeMasterEventCurrent();
    g_Style = VorlaEngine::GUIStyle::New();
    g_Style->set_padding(VorlaEngine::RectOffset::New(2, 3, 1, 4));
    g_Style->set_margin(VorlaEngine::RectOffset::New(4, 4, 2, 2));
    static Managed::GCHandle kept =
        Managed::NewHandle(reinterpret_cast<Managed::Object*>(g_Style), Managed::HandleKind::kStrong);
    static_cast<void>(kept);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectManagedGarbageEvery(1024);
    static ObjectGUIState object;
    GUIState& state = GetGUIState();
    FuzzInput in(data, size);
    OneEvent(state, object, kInputEventLayout, in);
    OneEvent(state, object, kInputEventRepaint, in);
    return 0;
}

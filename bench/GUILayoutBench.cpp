// One OnGUI pass of 200 labels and buttons in 20 rows inside an area and a scroll view, for one
// Layout and one Repaint event: through GUILayout, against the same controls drawn through GUI at the
// rectangles the layout produced, in the same two events, on the recording test device with a
// fixed-metric font. Aim: GUILayout within 3x of the direct calls.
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
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUILayout.h"
#include "ScriptAPI/Engine/GUI/GUILayoutGroup.h"
#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/GUIUtility.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <functional>
#include <vector>

namespace
{
using VorlaEngine::GUI;
using VorlaEngine::GUILayout;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
using BenchStyle = VorlaEngine::GUIStyle;
using BenchContent = VorlaEngine::GUIContent;

// Each row holds five label and button pairs, so a pass draws 20 * 5 * 2 = 200 controls.
constexpr int kRows = 20;
constexpr int kPairsPerRow = 5;

// Stays 0 until the GUIBench constructor has made the shader. The resolver below reads it at the
// time of the call.
InstanceID g_Shader = 0;

// One shader stands for all three ids that the constructor registers. An id added there must be
// added here too, or it resolves to 0.
InstanceID ResolveGUIShader(const char*, int64_t localID)
{
    return localID == 17 || localID == 9000 || localID == 9001 ? g_Shader : 0;
}

struct GUIBench
{
    // The order matters: engine classes and the scripting domain come up before objects and
    // managed strings are made, and the font and the shader table are in place before
    // CreateGUIState. The styles and strings come last, once the GUI state and the master event
    // exist.
    GUIBench()
    {
        RunInitCallbacks();
        StartEngineClasses();
        SetConsoleHook([](int, const char*, va_list) { return true; });
        const char* argv[] = {""};
        CreateScriptingRootDomain("Managed", "Managed", 1, argv);
        SetGfxDevice(new TestGfxDevice());
        InitializeTextRenderingModule();
        // Static, like the shader below, so that the reference outlives this constructor and the
        // font stays valid for the later passes.
        static ObjectPtr<TextRenderingPrivate::Font> font = LayoutTest::MakeFixedFont();
        SetGUIDefaultFont(font.get());
        static ObjectPtr<Shader> shader = MakeObject<Shader>();
        shader->SetScript(EngineString("Shader \"Bench/GUI\" { SubShader { Pass { } } }"));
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
        style = BenchStyle::New();
        style->set_padding(VorlaEngine::RectOffset::New(2, 2, 2, 2));
        style->set_margin(VorlaEngine::RectOffset::New(4, 4, 2, 2));
        // The style and the two strings are held in plain pointers of a native object, so each
        // gets a strong handle to keep it alive. The handles are not stored, so the objects live
        // until the process ends.
        Managed::NewHandle(reinterpret_cast<Managed::Object*>(style), Managed::HandleKind::kStrong);
        label = Managed::NewString("Score");
        button = Managed::NewString("Play");
        Managed::NewHandle(reinterpret_cast<Managed::Object*>(label), Managed::HandleKind::kStrong);
        Managed::NewHandle(reinterpret_cast<Managed::Object*>(button), Managed::HandleKind::kStrong);
    }

    // One OnGUI call of `code` for an event of `type`, as the GUI manager brackets it.
    void Event(int64_t type, const std::function<void()>& code)
    {
        // The ends run in reverse order of the begins: layout, clip state, then the GUI state.
        // `code` may make GUI calls only between BeginGUI and EndGUI. A new InputEvent is made for
        // each call, so nothing but its type is set here and nothing carries over from the event
        // before.
        GUIState& state = GetGUIState();
        InputEvent event;
        event.type = type;
        state.SetEvent(event);
        state.BeginOnGUI(object);
        state.GetClipState().Begin(state.GetCurrentEvent());
        VorlaEngine::GUIUtility::BeginGUI(0, 1, 1);
        code();
        VorlaEngine::GUIUtility::EndGUI(1);
        state.GetClipState().End(state.GetCurrentEvent());
        state.EndOnGUI();
    }

    // The rectangles one layout pass gives the 200 controls, read from the owner's tree: the area,
    // its scroll group, then each row's cells.
    std::vector<Rect> LaidOutRects()
    {
        // A Layout event alone is enough, as the rectangles are read only after EndGUI has run.
        Event(kInputEventLayout, [&] { LayoutPass(); });
        std::vector<Rect> rects;
        VorlaEngine::LayoutCache* cache = VorlaEngine::GUILayoutUtility::SelectIDList(1, false);
        // The unchecked casts rely on the shape of LayoutPass: one area as the first window, the
        // scroll view as its first entry, and only horizontal groups inside that. Another control
        // added to LayoutPass outside the rows would break this walk.
        auto* area = static_cast<VorlaEngine::GUILayoutGroup*>((*cache->windows->entries)[0]);
        auto* view = static_cast<VorlaEngine::GUILayoutGroup*>((*area->entries)[0]);
        for (int32_t row = 0; row < view->entries->Count(); ++row)
        {
            auto* cells = static_cast<VorlaEngine::GUILayoutGroup*>((*view->entries)[row]);
            for (int32_t cell = 0; cell < cells->entries->Count(); ++cell)
            {
                // Copied out by value, so later events may rebuild the tree. Labels and buttons
                // alternate: index 0 is the first label, 1 the first button, and the second row
                // starts at index 10.
                rects.push_back((*cells->entries)[cell]->rect);
            }
        }
        return rects;
    }

    // Runs for both event types and must issue the same controls in the same order each time,
    // because Repaint takes its rectangles from the entries that the Layout event recorded.
    void LayoutPass()
    {
        BenchStyle* none = BenchStyle::get_none();
        GUILayout::BeginArea(Rect(0, 0, 800, 600), none);
        scroll = GUILayout::BeginScrollView(scroll, false, false, none, none, none, nullptr);
        for (int row = 0; row < kRows; ++row)
        {
            GUILayout::BeginHorizontal(nullptr);
            for (int pair = 0; pair < kPairsPerRow; ++pair)
            {
                // DirectPass depends on this order, the label before its button.
                GUILayout::Label(label, style, nullptr);
                GUILayout::Button(button, style, nullptr);
            }
            GUILayout::EndHorizontal();
        }
        GUILayout::EndScrollView();
        GUILayout::EndArea();
    }

    // Expects an even number of rectangles in the order LaidOutRects gives them, since each step
    // reads rects[i] and rects[i + 1]. With 200 of them the last step uses 198 and 199.
    void DirectPass(const std::vector<Rect>& rects)
    {
        BenchStyle* none = BenchStyle::get_none();
        GUI::BeginGroup(Rect(0, 0, 800, 600), BenchContent::get_none(), none);
        // The group and the view both start at 0, 0, so the rectangles are used without an offset.
        // View and content have the same size, which leaves nothing to scroll.
        scroll =
            GUI::BeginScrollView(Rect(0, 0, 800, 600), scroll, Rect(0, 0, 800, 600), false, false, none, none, none);
        for (size_t i = 0; i < rects.size(); i += 2)
        {
            GUI::Label(rects[i], label, style);
            GUI::Button(rects[i + 1], BenchContent::Temp(button), style);
        }
        GUI::EndScrollView(true);
        GUI::EndGroup();
    }

    // The same state object serves each event, so whatever the GUI keeps in it carries over
    // between passes.
    ObjectGUIState object;
    BenchStyle* style = nullptr;
    Managed::String* label = nullptr;
    Managed::String* button = nullptr;
    // Both passes feed the returned position back in at the next call.
    Vector2 scroll;
};

// Built on first use and shared by both benchmarks. They call it before their timed loops, so the
// engine start is not measured.
GUIBench& Bench()
{
    static GUIBench bench;
    return bench;
}

// One iteration is a Layout and a Repaint event, thus 400 control calls. The direct benchmark does
// the same, so the two times can be divided as they are.
void BM_GUILayoutPass(benchmark::State& run)
{
    GUIBench& bench = Bench();
    for (auto _ : run)
    {
        bench.Event(kInputEventLayout, [&] { bench.LayoutPass(); });
        bench.Event(kInputEventRepaint, [&] { bench.LayoutPass(); });
    }
}

void BM_GUIDirectPass(benchmark::State& run)
{
    GUIBench& bench = Bench();
    // Taken once before the loop, so the direct pass pays nothing for layout.
    const std::vector<Rect> rects = bench.LaidOutRects();
    for (auto _ : run)
    {
        bench.Event(kInputEventLayout, [&] { bench.DirectPass(rects); });
        bench.Event(kInputEventRepaint, [&] { bench.DirectPass(rects); });
    }
}

BENCHMARK(BM_GUILayoutPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GUIDirectPass)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

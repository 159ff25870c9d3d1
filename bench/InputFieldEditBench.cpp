// Typing into a focused multi-line input field of 2,000 characters, one character a frame from the
// GUI's key events (the insert, the label update with the layout of the whole text and the window,
// and the caret quad handed to the caret renderer), against a plain loop in the same run that
// inserts the character into a string, lays the string out with TextGenerator.Populate under the
// same settings and writes the same caret quad. After 200 characters both start again from the
// 2,000. Reports the managed bytes per frame (the collector's total-bytes count); the strings each
// frame makes are counted in. Aim: within 1.5x.
//
// Boots the engine as the UI toolkit's tests do, from the data folder the build wrote for the UI
// benchmarks (VORLA_UI_TEST_BUNDLE, when set, names another).
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/Text.h"
#include "bench/UIBenchBundle.h"

#include <benchmark/benchmark.h>
#include <gc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;

constexpr int kLength = 2000;
constexpr int kTyped = 200;

// A desktop, so the field edits in place from key events.
int32_t DesktopPlatform()
{
    return 13;
}

const bool s_Platform = []
{
    Managed::RegisterInternalCall("VorlaEngine.Application::get_platform()",
                                  reinterpret_cast<Managed::InternalCallFunction>(&DesktopPlatform));
    return true;
}();

std::u16string StartText()
{
    std::u16string text;
    while (text.size() < size_t(kLength))
    {
        text += u"critter ";
        if (text.size() % 48 == 0)
        {
            text.back() = u'\n';
        }
    }
    text.resize(size_t(kLength));
    return text;
}

class BenchScene : public UITesting::UITestScene
{
public:
    void Boot()
    {
        SetUpTestSuite();
        SetUp();
    }

    void Build();

    void TestBody() override {}

    InputField* field = nullptr;
    Text* label = nullptr;
    CanvasRenderer* caret = nullptr;
    EventSystems::BaseEventData* data = nullptr;
    ObjectPtr<TextRenderingPrivate::Font> font;
};

BenchScene* g_Scene = nullptr;

void BenchScene::Build()
{
    font = LayoutTest::MakeFixedFont(10);
    Canvas* canvas = NewOverlayCanvas("Canvas");
    GameObject* object = NewRectObject("Field", canvas->get_gameObject());
    static_cast<RectTransform*>(object->get_transform())->set_sizeDelta(Vector2(400, 300));
    GameObject* labelObject = NewRectObject("Text", object);
    auto* rect = static_cast<RectTransform*>(labelObject->get_transform());
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_sizeDelta(Vector2(0, 0));
    Add<CanvasRenderer>(labelObject);
    label = Add<Text>(labelObject);
    label->set_font(reinterpret_cast<Font*>(GetOrCreateScriptingWrapper(font.get())));
    label->set_fontSize(10);
    object->SetActive(false);
    field = Add<InputField>(object);
    field->set_textComponent(label);
    field->set_lineType(InputField::LineType::MultiLineNewline);
    field->set_caretBlinkRate(0);
    const std::u16string start = StartText();
    field->set_text(Managed::NewStringUtf16(start.data(), int32_t(start.size())));
    object->SetActive(true);
    field->ActivateInputField();
    Frame(2);
    caret = Add<CanvasRenderer>(NewRectObject("Caret", canvas->get_gameObject()));
    data = EventSystems::BaseEventData::New(nullptr);
    Managed::NewHandle(reinterpret_cast<Managed::Object*>(data), Managed::HandleKind::kStrong);
}

void ReportBytes(benchmark::State& state, size_t before)
{
    const size_t after = GC_get_total_bytes();
    state.counters["managed_bytes_per_frame"] =
        benchmark::Counter(double(after - before) / double(state.iterations()), benchmark::Counter::kDefaults);
}

template <class Step>
void Run(benchmark::State& state, Step step)
{
    for (int i = 0; i < 20; ++i)
    {
        step(i);
    }
    const size_t before = GC_get_total_bytes();
    int frame = 20;
    for (auto _ : state)
    {
        step(frame++);
    }
    ReportBytes(state, before);
}

void BM_InputFieldTyping(benchmark::State& state)
{
    const std::u16string start = StartText();
    InputField* field = g_Scene->field;
    Run(state,
        [&](int frame)
        {
            if (frame % kTyped == 0)
            {
                field->m_Text = Managed::NewStringUtf16(start.data(), int32_t(start.size()));
                field->set_caretPosition(kLength / 2);
                field->set_caretSelectPos(kLength / 2);
            }
            InputEvent key;
            key.type = kInputEventKeyDown;
            key.character = u'a';
            GetInputEventQueue().Push(key);
            field->OnUpdateSelected(g_Scene->data);
            field->Rebuild(CanvasUpdate::LatePreRender);
        });
}

BENCHMARK(BM_InputFieldTyping)->Unit(benchmark::kMicrosecond);

void BM_PlainTypingLoop(benchmark::State& state)
{
    const std::u16string start = StartText();
    std::u16string text = start;
    int32_t caret = kLength / 2;
    Text* label = g_Scene->label;
    TextGenerator* generator = g_Scene->field->get_cachedInputTextGenerator();
    auto* quad = Managed::NewList<UIVertex>();
    Managed::NewHandle(reinterpret_cast<Managed::Object*>(quad), Managed::HandleKind::kStrong);
    Run(state,
        [&](int frame)
        {
            if (frame % kTyped == 0)
            {
                text = start;
                caret = kLength / 2;
            }
            text.insert(size_t(caret), 1, u'a');
            ++caret;
            Managed::String* typed = Managed::NewStringUtf16(text.data(), int32_t(text.size()));
            const Vector2 extents = label->get_rectTransform()->get_rect().size();
            TextGenerationSettings settings = label->GetGenerationSettings(extents);
            settings.generateOutOfBounds = true;
            generator->Populate(typed, settings);
            const UICharInfo& at = (*generator->get_characters())[caret];
            float top = 0.0f;
            for (int32_t i = 0; i < generator->get_lines()->Count(); ++i)
            {
                const UILineInfo& line = (*generator->get_lines())[i];
                if (line.startCharIdx > caret)
                {
                    break;
                }
                top = at.cursorPos.y;
            }
            quad->Clear();
            UIVertex vertex = UIVertex::simpleVert;
            const float x = at.cursorPos.x;
            const Vector3 corners[4] = {{x, top - 10, 0}, {x + 1, top - 10, 0}, {x + 1, top, 0}, {x, top, 0}};
            for (const Vector3& corner : corners)
            {
                vertex.position = corner;
                quad->Add(vertex);
            }
            g_Scene->caret->SetVertices(quad);
        });
}

BENCHMARK(BM_PlainTypingLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    UseUIBenchBundle();
    // Graphics start-up in the booted engine makes the recording test device. Both live to the end
    // of the process: the engine is never shut down, so nothing of it is destroyed after main.
    new TestSetup::RecordingGfxDevice;
    g_Scene = new BenchScene;
    g_Scene->Boot();
    g_Scene->Build();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);
}

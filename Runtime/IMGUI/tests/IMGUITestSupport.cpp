/*
 * Lets tests run C++ callables as the OnGUI of real script behaviours. A test adds a behaviour
 * with some code; events put in the input queue are processed by the GUI manager, which calls the
 * probe's OnGUI, and that finds the code by the behaviour's instance id, logs the call and runs
 * it. The code table, the log, the queue, the manager and the hot control are shared by the whole
 * program, so the fixture resets them around each test.
 */
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <map>
#include <utility>

// The file system, the managed runtime, the engine's classes and the scripting manager, in
// start-up order; the start-up callbacks make the event queue and install the module's entries.
VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager);

namespace IMGUITest
{
namespace
{
struct GUICode
{
    std::string name;
    std::function<void(GUIState&)> code;
};

// Keyed by instance id, because the probe objects are made by the engine's component creation and
// cannot be handed their code directly. The table is made on first use.
std::map<InstanceID, GUICode>& GUICodes()
{
    static std::map<InstanceID, GUICode> codes;
    return codes;
}

class GUIProbe : public VorlaEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        auto it = GUICodes().find(GetInstanceID());
        // Without an entry the call leaves no trace in the log either.
        if (it == GUICodes().end())
        {
            return;
        }
        GUIState& state = GetGUIState();
        // Logged before the code runs, so the line shows the type the event arrived with, even if
        // the code then uses the event. A behaviour without code is logged too.
        GUILog().push_back(it->second.name + ":" + std::to_string(state.GetCurrentEvent().type));
        // A copy: the code may replace itself or destroy its behaviour.
        std::function<void(GUIState&)> code = it->second.code;
        // Calling an empty std::function would throw.
        if (code)
        {
            code(state);
        }
    }
};

// Registered during static initialisation, under the script name that exposes OnGUI;
// AddGUIBehaviour passes this class when it creates the component.
Managed::Class* const s_GUIProbe = Managed::ClassBuilder<GUIProbe>("Assembly-CSharp.dll", "", "IMGUITestProbe")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Method<&GUIProbe::OnGUI>("OnGUI")
                                       .Register();
} // namespace

std::vector<std::string>& GUILog()
{
    static std::vector<std::string> log;
    return log;
}

bool Button(GUIState& state, const Rectf& rect, int32_t hint)
{
    // Asked for on every event, before any test of its type, so that the control takes its place
    // in the numbering on each pass.
    const int32_t id = state.GetControlID(hint, kGUIFocusNative, rect);
    InputEvent& event = state.GetCurrentEvent();
    const int32_t type = state.GetEventTypeForControl(event, id);
    // Kept in a variable because it decides both whether a press counts and whether a release is a
    // click.
    const bool under = rect.Contains(event.mousePosition.x, event.mousePosition.y);
    if (type == kInputEventMouseDown && under)
    {
        GUIState::SetHotControl(id);
        event.type = kInputEventUsed;
    }
    else if (type == kInputEventMouseUp && GUIState::GetHotControl() == id)
    {
        GUIState::SetHotControl(0);
        event.type = kInputEventUsed;
        // The hot control is freed and the event used even when the pointer has left the
        // rectangle; then the answer is false. Pressed at (10, 10) and released at (100, 100), a
        // 50 x 20 button does not click.
        return under;
    }
    return false;
}

void FreeSkinStyles(Managed::Object* skin)
{
    auto* script = reinterpret_cast<VorlaEngine::GUISkin*>(skin);
    if (script == nullptr)
    {
        return;
    }
    // Empty slots are skipped; the others have their finalizer called directly.
    auto free = [](VorlaEngine::GUIStyle* style)
    {
        if (style != nullptr)
        {
            VorlaEngine::GUIStyle::Finalize(reinterpret_cast<Managed::Object*>(style));
        }
    };
    for (int i = 0; i < VorlaEngine::GUISkin::kBuiltinStyleCount; ++i)
    {
        free(script->GetBuiltinStyle(i));
    }
    // The null test comes first in the condition, so a skin without a custom style array never has
    // its length read.
    for (int32_t i = 0; script->m_CustomStyles != nullptr && i < Managed::GetArrayLength(script->m_CustomStyles); ++i)
    {
        free((*script->m_CustomStyles)[i]);
    }
}

// Events that nothing uses may stay in the queue afterwards. A test that dispatches again and
// wants a clean start has to clear it itself.
void Dispatch(std::initializer_list<InputEvent> events)
{
    for (const InputEvent& event : events)
    {
        GetInputEventQueue().Push(event);
    }
    GetGUIManager().ProcessInputEvents();
}

InputEvent MakeEvent(int64_t type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    // Pressure 1 and click count 1 describe one ordinary full press; the remaining fields keep
    // their defaults.
    event.pressure = 1.0f;
    event.clickCount = 1;
    return event;
}

void GUITest::SetUp()
{
    GUILog().clear();
    // Script code under test makes scriptable objects (skins).
    InstallScriptObjectServices();
    // The queue and the hot control are emptied before the manager is made, so it starts without
    // leftovers from an earlier test.
    GetInputEventQueue().Clear();
    GUIState::SetHotControl(0);
    CreateGUIManager();
}

void GUITest::TearDown()
{
    // Objects go first, while the manager and the code table still exist; the manager is destroyed
    // only after the queued releases have been drained.
    for (Vorla::GameObject* gameObject : m_GameObjects)
    {
        DestroyGameObject(*gameObject);
    }
    // The pointers dangle once their objects are destroyed.
    m_GameObjects.clear();
    DrainMainThreadReleases();
    GUICodes().clear();
    DestroyGUIManager();
    GetInputEventQueue().Clear();
    GUIState::SetHotControl(0);
}

MonoBehaviour& GUITest::AddGUIBehaviour(const std::string& name, std::function<void(GUIState&)> code)
{
    Vorla::GameObject& gameObject = NewGameObjectWithComponents(name.c_str(), true, 0, "Transform", nullptr);
    // Remembered for TearDown, which destroys the object together with the behaviour on it.
    m_GameObjects.push_back(&gameObject);
    EngineString error;
    auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithRequirements(
        gameObject, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(s_GUIProbe), error));
    EXPECT_NE(behaviour, nullptr) << error.c_str();
    // The entry can be made only now, since its key is the new component's instance id. An OnGUI
    // call during creation would find no code and log nothing.
    GUICodes()[behaviour->GetInstanceID()] = GUICode{name, std::move(code)};
    return *behaviour;
}

void GUITest::SetGUICode(MonoBehaviour& behaviour, std::function<void(GUIState&)> code)
{
    // Replaces the code and keeps the logged name. The behaviour should come from AddGUIBehaviour:
    // an unknown id would get a new entry with an empty name.
    GUICodes()[behaviour.GetInstanceID()].code = std::move(code);
}

// Destroys the component alone; its game object stays in the list until TearDown.
void GUITest::DestroyBehaviour(MonoBehaviour& behaviour)
{
    // The code stays registered: a call that should not come would still show in the log.
    DestroyObjectChecked(&behaviour, false);
}
} // namespace IMGUITest

/*
 * Turns the calls that reach the test classes into text entries in one shared list, so that a test
 * can compare which calls came and in what order. An overridden method first appends its entry;
 * the event handlers, the input module's processing and the canvas element's rebuild then run a
 * static hook if the test has set one. The list and the hooks are shared by all instances and
 * nothing here resets them, so a test has to clear what it uses. The class registrations at the
 * end make these types known to the script runtime during static initialisation, before a scene
 * can create them.
 */
#include "ScriptAPI/UI/tests/UITestClasses.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"

namespace UITesting
{
using namespace VorlaEngine::EventSystems;
using VorlaEngine::UI::CanvasUpdate;

std::function<void(RecordingHandler*, const char*)> RecordingHandler::s_OnEvent;
std::function<void(TestElement*, CanvasUpdate)> TestElement::s_OnRebuild;

// The list is a function-local static, built on first use, so it is ready whichever translation
// unit asks for it first. Callers get a reference and may clear it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A null object gives the text "null", so an expected entry can name a missing object without a
// separate check.
std::string Name(VorlaEngine::Object* object)
{
    return object != nullptr ? Managed::ToUtf8(object->get_name()) : std::string("null");
}

// The order matters: the entry is written first, so a call is on record even if the hook or the
// handler raises, and the hook runs before the exception. A click on an object named "A" is
// recorded as "A:Click".
void RecordingHandler::Record(const char* event)
{
    Calls().push_back(Name(get_gameObject()) + ":" + event);
    if (s_OnEvent)
    {
        s_OnEvent(this, event);
    }
    if (m_Throws)
    {
        Managed::RaiseInvalidOperation("handler failed");
    }
}

void RecordingHandler::OnPointerClick(PointerEventData*)
{
    Record("Click");
}

void RecordingHandler::OnSelect(BaseEventData*)
{
    Record("Select");
}

void RecordingHandler::OnDeselect(BaseEventData*)
{
    Record("Deselect");
}

// A module counts as supported from the start. m_WantsActivate isn't set here, so a test that
// wants the module activated has to set it.
void TestInputModule::Construct(TestInputModule* self)
{
    BaseInputModule::Construct(self);
    self->m_Supported = true;
}

std::function<void(TestInputModule*)> TestInputModule::s_OnProcess;

void TestInputModule::Process()
{
    // A module without a label is recorded as ":Process", since a null label can't be converted
    // and is replaced by an empty text.
    Calls().push_back((m_Label != nullptr ? Managed::ToUtf8(m_Label) : std::string()) + ":Process");
    if (s_OnProcess)
    {
        s_OnProcess(this);
    }
}

bool TestInputModule::ShouldActivateModule()
{
    // Both have to agree: the flag can hold the module back, but it can't activate one that the
    // base class refuses.
    return BaseInputModule::ShouldActivateModule() && m_WantsActivate;
}

// Only records the call; the base class's activation doesn't run, and the same goes for
// DeactivateModule.
void TestInputModule::ActivateModule()
{
    Calls().push_back((m_Label != nullptr ? Managed::ToUtf8(m_Label) : std::string()) + ":Activate");
}

void TestInputModule::DeactivateModule()
{
    Calls().push_back((m_Label != nullptr ? Managed::ToUtf8(m_Label) : std::string()) + ":Deactivate");
}

void TestRaycaster::Construct(TestRaycaster* self)
{
    // Both priorities start at the lowest int32, -2147483648, so any other value a test sets on a
    // raycaster ranks above the default.
    self->m_SortOrderPriority = std::numeric_limits<int32_t>::min();
    self->m_RenderOrderPriority = std::numeric_limits<int32_t>::min();
}

// The entries of this class carry no object name, so the list shows the order of the notifications
// but not which of several objects received them.
void NotifiedBehaviour::OnRectTransformDimensionsChange()
{
    Calls().push_back("OnRectTransformDimensionsChange");
}

void NotifiedBehaviour::OnCanvasGroupChanged()
{
    Calls().push_back("OnCanvasGroupChanged");
}

void NotifiedBehaviour::OnBeforeTransformParentChanged()
{
    Calls().push_back("OnBeforeTransformParentChanged");
}

void NotifiedBehaviour::OnTransformParentChanged()
{
    Calls().push_back("OnTransformParentChanged");
}

// The element is a plain script object and not a component, so it is allocated directly and its
// fields are filled in by hand.
TestElement* TestElement::New(const char* name, VorlaEngine::Transform* transform)
{
    auto* element = reinterpret_cast<TestElement*>(Managed::NewObject(Managed::ClassOf<TestElement>()));
    element->m_Name = Managed::NewString(name);
    element->m_Transform = transform;
    element->m_Destroyed = false;
    return element;
}

void TestElement::Rebuild(CanvasUpdate executing)
{
    // The stage is recorded as its enum number, so an element "a" rebuilt at the stage with value
    // 2 gives "a:2". The hook runs after the entry is written, so entries it causes come later in
    // the list.
    Calls().push_back(Managed::ToUtf8(m_Name) + ":" + std::to_string(int(executing)));
    if (s_OnRebuild)
    {
        s_OnRebuild(this, executing);
    }
}

namespace
{
constexpr const char* kTests = "Assembly-CSharp.dll";
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Initialising the constant is what runs Register(). The interfaces have to be declared along with
// the methods, because they mark the class as a receiver of click, select and deselect events.
Managed::Class* const s_RecordingHandler = Managed::ClassBuilder<RecordingHandler>(kTests, "", "UIRecordingHandler")
                                               .Parent<VorlaEngine::MonoBehaviour>()
                                               .Implements<IPointerClickHandler>()
                                               .Implements<ISelectHandler>()
                                               .Implements<IDeselectHandler>()
                                               .Field<&RecordingHandler::m_Throws>("m_Throws")
                                               .Method<&RecordingHandler::OnPointerClick>("OnPointerClick", kVirtual)
                                               .Method<&RecordingHandler::OnSelect>("OnSelect", kVirtual)
                                               .Method<&RecordingHandler::OnDeselect>("OnDeselect", kVirtual)
                                               .Register();

// Of the overrides only Process is listed by name; the activation methods are reached through the
// C++ virtual functions.
Managed::Class* const s_TestInputModule = Managed::ClassBuilder<TestInputModule>(kTests, "", "UITestInputModule")
                                              .Parent<BaseInputModule>()
                                              .Constructor<&TestInputModule::Construct>()
                                              .Method<&TestInputModule::Process>("Process", kVirtual)
                                              .Register();

Managed::Class* const s_TestRaycaster = Managed::ClassBuilder<TestRaycaster>(kTests, "", "UITestRaycaster")
                                            .Parent<BaseRaycaster>()
                                            .Constructor<&TestRaycaster::Construct>()
                                            .Method<&TestRaycaster::Raycast>("Raycast", kVirtual)
                                            .Method<&TestRaycaster::get_eventCamera>("get_eventCamera", kVirtual)
                                            .Register();

Managed::Class* const s_NotifiedBehaviour =
    Managed::ClassBuilder<NotifiedBehaviour>(kTests, "", "UINotifiedBehaviour").Parent<UIBehaviour>().Register();

// The C++ methods of this class aren't virtual, so calls through ICanvasElement depend on the
// methods registered here. Their names have to match those of the interface, or the pointer from
// AsElement leads nowhere.
Managed::Class* const s_TestElement = Managed::ClassBuilder<TestElement>(kTests, "", "UITestElement")
                                          .Implements<VorlaEngine::UI::ICanvasElement>()
                                          .Method<&TestElement::Rebuild>("Rebuild", kVirtual)
                                          .Method<&TestElement::get_transform>("get_transform", kVirtual)
                                          .Method<&TestElement::IsDestroyed>("IsDestroyed", kVirtual)
                                          .Method<&TestElement::ToString>("ToString", kVirtual)
                                          .Register();
} // namespace
} // namespace UITesting

// The selectable controls: the navigation search, the state a control shows for the pointer and
// selection flags, canvas groups, the button's click and submit flash, and toggles in groups.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/UI/CanvasGroup.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/RuntimeAnimatorController.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/AnimationTriggers.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "ScriptAPI/UI/UITexts.h"
#include "ScriptAPI/UI/tests/UITestClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace UITesting
{
// Records the controls' events into Calls() under its label.
class ControlListener : public VorlaEngine::MonoBehaviour
{
public:
    // Goes in front of each record, so a test can tell which control called and in what order.
    Managed::String* m_Label;
    // When set, a click also makes s_DisableTarget non-interactable, from inside the button's own
    // click event.
    bool m_DisableOnClick;

    void OnClick();
    void OnValue(bool value);
};

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;
using namespace VorlaEngine::EventSystems;
using Strings = std::vector<std::string>;
using State = Selectable::SelectionState;

// Shared by every listener, null for no target. The fixture clears it before and after each test,
// so it does not keep pointing at a button from an earlier scene.
Button* s_DisableTarget = nullptr;
} // namespace

// The click is recorded before the target is disabled, so the record exists whatever the disabling
// sets off.
void ControlListener::OnClick()
{
    Calls().push_back(Managed::ToUtf8(m_Label) + ":Click");
    if (m_DisableOnClick && s_DisableTarget != nullptr)
    {
        s_DisableTarget->set_interactable(false);
    }
}

void ControlListener::OnValue(bool value)
{
    Calls().push_back(Managed::ToUtf8(m_Label) + (value ? ":On" : ":Off"));
}

namespace
{
// Runs during static initialisation, before a test can add the component. MethodNamed searches for
// the method names given here, so a rename must be made in both places.
Managed::Class* const s_ControlListener =
    Managed::ClassBuilder<ControlListener>("Assembly-CSharp.dll", "", "UIControlListener")
        .Parent<MonoBehaviour>()
        .Field<&ControlListener::m_Label>("m_Label")
        .Field<&ControlListener::m_DisableOnClick>("m_DisableOnClick")
        .Method<&ControlListener::OnClick>("OnClick")
        .Method<&ControlListener::OnValue>("OnValue")
        .Register();

// The animator component and its natives come with the animation module, which this program does
// not link, and the class table's stand-in for a class without its module is no behaviour. The
// animation transition is watched on a bare behaviour answering the animator's id, through recording
// stand-ins for the internal calls it makes.
class StandInAnimator final : public ::Behaviour
{
public:
    // The registration below and ClassIDOfInstance must both give this id, or the object would
    // answer to a different class than the one it is produced for.
    static constexpr int32_t kClassID = 95;

    explicit StandInAnimator(MemLabelIdentifier label)
        : ::Behaviour(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Left empty, like its counterpart, so enabling or disabling the behaviour leaves the update
    // lists alone.
    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

protected:
    // Protected, so code outside the class hierarchy can neither delete an instance directly nor
    // put one on the stack.
    ~StandInAnimator() override = default;
};

// The bool exists to run the lambda at start-up. The registration has to be in place before the
// first Add<Animator>.
const bool g_StandInAnimatorRegistered = []
{
    RegisterClassImplementation(StandInAnimator::kClassID,
                                ClassImplementation{&ProduceObject<StandInAnimator>, int32_t(sizeof(StandInAnimator)),
                                                    nullptr, nullptr, nullptr});
    return true;
}();

// A local static is built on first use, so it does not depend on the order of the globals. The
// list outlives a test, hence the clear before each measured step.
Strings& AnimatorCalls()
{
    static Strings calls;
    return calls;
}

// What an animator reports as its controller; null means it has none. It is read at call time, so
// a test can switch it between two transitions.
RuntimeAnimatorController* g_Controller = nullptr;

// A null name is recorded as a word instead of being converted, so a trigger call made without a
// name would show up in the comparison.
std::string TriggerName(Managed::String* name)
{
    return name != nullptr ? Managed::ToUtf8(name) : "null";
}

// The animator itself is not recorded, so a test that compares these lists should have a single
// animator at work.
void RecordSetTrigger(Animator*, Managed::String* name)
{
    AnimatorCalls().push_back("set " + TriggerName(name));
}

void RecordResetTrigger(Animator*, Managed::String* name)
{
    AnimatorCalls().push_back("reset " + TriggerName(name));
}

RuntimeAnimatorController* RecordController(Animator*)
{
    return g_Controller;
}

// The strings must match the names under which the internal calls are looked up, and the functions
// must take the animator first, as instance methods do.
const InternalCallRegistration s_SetTrigger("VorlaEngine.Animator::SetTriggerString", &RecordSetTrigger);
const InternalCallRegistration s_ResetTrigger("VorlaEngine.Animator::ResetTriggerString", &RecordResetTrigger);
const InternalCallRegistration s_Controller("VorlaEngine.Animator::get_runtimeAnimatorController", &RecordController);

// A controller the script side takes as alive: its native address is a stand-in that nothing reads.
RuntimeAnimatorController* StandInController()
{
    static int nativeStandIn = 0;
    // Made once, so switching the controller off and on again hands back the same object. The
    // non-null m_CachedPtr is what makes it count as alive.
    static RuntimeAnimatorController* controller = []
    {
        auto* made = reinterpret_cast<RuntimeAnimatorController*>(
            Managed::NewObject(Managed::ClassOf<RuntimeAnimatorController>()));
        made->m_CachedPtr = &nativeStandIn;
        return made;
    }();
    return controller;
}

// Gives null for an unknown name. The callers pass the result straight into NewAction, so the name
// has to match the registration exactly.
const Managed::Method* MethodNamed(std::string_view name)
{
    for (const Managed::Method* method : Managed::ClassOf<ControlListener>()->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

// Each test gets one overlay canvas and an empty call record, but no event system: a test that
// needs one must add it, and one test relies on there being none.
class UISelectables : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        Calls().clear();
        s_DisableTarget = nullptr;
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    void TearDown() override
    {
        // Dropped before the scene goes, while the button it may point to still exists.
        s_DisableTarget = nullptr;
        UITestScene::TearDown();
    }

    EventSystem* NewEventSystem() { return Add<EventSystem>(NewObject("EventSystem")); }

    // A control of class T with an image as its target graphic, centred at (x, y) in the canvas.
    template <class T>
    T* NewControl(const char* name, float x = 0, float y = 0, float size = 0)
    {
        // The image goes on before T because nothing here assigns the target graphic; the control
        // takes the one it finds on its object. With the default size of 0 a control is a point,
        // so in the navigation tests distances run between plain positions.
        GameObject* object = NewRectObject(name, m_Canvas->get_gameObject());
        auto* rect = static_cast<RectTransform*>(object->get_transform());
        rect->set_sizeDelta(Vector2(size, size));
        rect->set_anchoredPosition(Vector2(x, y));
        Add<CanvasRenderer>(object);
        Add<Image>(object);
        return Add<T>(object);
    }

    // Reads the current event system at the moment of the call, so NewEventSystem() has to come
    // first where the event should carry one.
    PointerEventData* Pointer(PointerEventData::InputButton button = PointerEventData::InputButton::Left)
    {
        PointerEventData* data = PointerEventData::New(EventSystem::get_current());
        data->set_button(button);
        return data;
    }

    // Each listener sits on an object of its own, so disabling or destroying a control does not
    // take its listener away.
    ControlListener* Listener(const char* label)
    {
        ControlListener* listener = Add<ControlListener>(NewObject(label));
        listener->m_Label = Managed::NewString(label);
        return listener;
    }

    // The cast only gives the action its static type. Nothing at compile time ties it to OnClick,
    // so the method's parameters must agree with the action's: none here, one bool for toggles.
    void ListenToClicks(Button* button, ControlListener* listener)
    {
        button->get_onClick()->AddListener(reinterpret_cast<Events::VorlaAction<>*>(Events::NewAction(
            Managed::ClassOf<Events::VorlaAction<>>(), listener->AsObject(), MethodNamed("OnClick"))));
    }

    void ListenToValues(Toggle* toggle, const char* label)
    {
        toggle->onValueChanged->AddListener(reinterpret_cast<Events::VorlaAction<bool>*>(Events::NewAction(
            Managed::ClassOf<Events::VorlaAction<bool>>(), Listener(label)->AsObject(), MethodNamed("OnValue"))));
    }

    // Reads the tint on the canvas renderer, where fades land, and not the graphic's own colour.
    // The control must have a target graphic with a renderer.
    static Color Shown(Selectable* control) { return control->get_targetGraphic()->get_canvasRenderer()->GetColor(); }

    Canvas* m_Canvas = nullptr;
};

TEST_F(UISelectables, NavigationPicksTheBestScoredCandidateInTheDirection)
{
    struct Candidate
    {
        float x;
        float y;
        // The defaults describe an eligible candidate, so a case spells out just what makes one
        // ineligible.
        bool interactable = true;
        Navigation::Mode mode = Navigation::Mode::Automatic;
    };

    struct Case
    {
        const char* what;
        std::vector<Candidate> candidates;
        int winner; // -1: none
    };

    // A point 100 units away at 60 degrees, about (50, 86.6). It is nearer than the one at 150
    // straight ahead, so that case shows that direction counts as well as distance.
    const float c60 = 100.0f * std::cos(3.14159265f / 3.0f);
    const float s60 = 100.0f * std::sin(3.14159265f / 3.0f);
    const Case cases[] = {
        {"the nearer of two straight ahead", {{200, 0}, {100, 0}}, 1},
        {"straight ahead beats nearer but 60 degrees off", {{c60, s60}, {150, 0}}, 1},
        {"a right angle or behind is never chosen", {{0, 100}, {-50, 0}}, -1},
        {"equal scores go to the earlier", {{0 + 100, 0}, {100, 0}}, 0},
        {"a non-interactable one is skipped", {{100, 0, false}, {200, 0}}, 1},
        {"one with mode None is skipped", {{100, 0, true, Navigation::Mode::None}, {200, 0}}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Stands at the canvas centre, so the candidates' coordinates are also their offsets from
        // it.
        Button* start = NewControl<Button>("Start");
        std::vector<Button*> made;
        // Creation order is list order, which settles the tie: two candidates at the same place,
        // and the first made wins.
        for (const Candidate& candidate : c.candidates)
        {
            Button* button = NewControl<Button>("Candidate", candidate.x, candidate.y);
            button->set_interactable(candidate.interactable);
            Navigation navigation = Navigation::get_defaultNavigation();
            navigation.m_Mode = candidate.mode;
            button->set_navigation(navigation);
            made.push_back(button);
        }
        EXPECT_EQ(start->FindSelectableOnRight(), c.winner < 0 ? nullptr : made[size_t(c.winner)]);
        // Destroyed at once, because controls left over from one case would be candidates in the
        // next.
        VorlaEngine::Object::DestroyImmediate(start->get_gameObject());
        for (Button* button : made)
        {
            VorlaEngine::Object::DestroyImmediate(button->get_gameObject());
        }
    }
}

// A search keeps what it read of the candidates for the next; each change here must reach it.
TEST_F(UISelectables, NavigationFollowsCandidatesThatMoveOrTurnOffBetweenSearches)
{
    struct Case
    {
        const char* what;
        // Takes both buttons and the farther one's parent, so a change can also move the farther
        // one without touching it.
        void (*change)(Button* near, Button* far, Transform* group);
        int winner; // 0 near, 1 far
    };

    // In the first case the nearer goes from 100 to -300, behind the start, which leaves the one
    // at 400. In the second the parent moves by -350, which puts the farther at 400 - 350 = 50,
    // ahead of the 100.
    const Case cases[] = {
        {"the nearer moves behind",
         [](Button* near, Button*, Transform*)
         { static_cast<RectTransform*>(near->get_transform())->set_anchoredPosition(Vector2(-300, 0)); },
         1},
        {"the farther's parent brings it nearer",
         [](Button*, Button*, Transform* group) { group->set_localPosition(Vector3(-350, 0, 0)); }, 1},
        {"the nearer is turned off", [](Button* near, Button*, Transform*) { near->set_enabled(false); }, 1},
        {"the nearer stops being interactable",
         [](Button* near, Button*, Transform*) { near->set_interactable(false); }, 1},
        {"the farther is destroyed",
         [](Button*, Button* far, Transform*) { VorlaEngine::Object::DestroyImmediate(far->get_gameObject()); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Button* start = NewControl<Button>("Start");
        Button* near = NewControl<Button>("Near", 100, 0);
        GameObject* groupObject = NewRectObject("Group", m_Canvas->get_gameObject());
        Button* far = NewControl<Button>("Far", 400, 0);
        // Passing false keeps the local position, so the button stays at 400 relative to its new
        // parent.
        far->get_transform()->SetParent(groupObject->get_transform(), false);
        // This first search does two jobs: it proves the nearer wins before the change, and it
        // fills the kept data that the second search must not use stale.
        ASSERT_EQ(start->FindSelectableOnRight(), near);
        c.change(near, far, groupObject->get_transform());
        EXPECT_EQ(start->FindSelectableOnRight(), c.winner == 0 ? near : far);
        // The farther button goes with its parent, so this one call also suits the case that has
        // already destroyed it.
        VorlaEngine::Object::DestroyImmediate(groupObject);
        VorlaEngine::Object::DestroyImmediate(start->get_gameObject());
        VorlaEngine::Object::DestroyImmediate(near->get_gameObject());
    }
}

TEST_F(UISelectables, NavigationModesAnswerWithoutSearchingOrByTheirLinks)
{
    Button* start = NewControl<Button>("Start");
    Button* right = NewControl<Button>("Right", 100, 0);
    Button* above = NewControl<Button>("Above", 0, 100);

    // Vertical mode must refuse left and right outright, although a control stands 100 units to
    // the right, and still search up and down.
    Navigation vertical;
    vertical.m_Mode = Navigation::Mode::Vertical;
    start->set_navigation(vertical);
    EXPECT_EQ(start->FindSelectableOnRight(), nullptr);
    EXPECT_EQ(start->FindSelectableOnLeft(), nullptr);
    EXPECT_EQ(start->FindSelectableOnUp(), above);

    // Explicit links are answered as stored, even to a disabled control.
    right->set_enabled(false);
    Navigation links;
    links.m_Mode = Navigation::Mode::Explicit;
    links.m_SelectOnRight = right;
    start->set_navigation(links);
    EXPECT_EQ(start->FindSelectableOnRight(), right);
    // An unset link answers null. It does not fall back to a search, which would find the control
    // above.
    EXPECT_EQ(start->FindSelectableOnUp(), nullptr);

    // A move with automatic navigation selects the found control through the event system.
    right->set_enabled(true);
    EventSystem* system = NewEventSystem();
    start->set_navigation(Navigation::get_defaultNavigation());
    // The start is selected first, so the check after the move proves that the selection went over
    // to the other control.
    system->SetSelectedGameObject(start->get_gameObject());
    AxisEventData* move = AxisEventData::New(system);
    move->set_moveDir(MoveDirection::Right);
    start->OnMove(move);
    EXPECT_EQ(system->get_currentSelectedGameObject(), right->get_gameObject());
    // Highlighted by the selection alone, as no pointer has entered it.
    EXPECT_EQ(right->get_currentSelectionState(), State::Highlighted);
}

TEST_F(UISelectables, APressFadesToThePressedColourOverItsFadeOnTheUnscaledClock)
{
    // A stopped game clock changes nothing: the fade runs on unscaled time.
    TimeManager* time = GetTimeManager();
    ASSERT_NE(time, nullptr);
    // The time manager outlives the test, so the scale is read here and put back once the fades
    // are measured.
    const float timeScale = time->GetTimeScale();
    time->SetTimeScale(0.0f);
    NewEventSystem();
    Button* button = NewControl<Button>("Button", 0, 0, 50);
    Frame();
    // Confirms the full white from which the fade starts; otherwise the midway bounds would prove
    // nothing.
    EXPECT_EQ(Shown(button), Color(1, 1, 1, 1));
    PointerEventData* data = Pointer();
    data->set_pointerPress(button->get_gameObject());
    // Enter comes before down because the pressed state needs the pointer both inside and held; a
    // press held outside shows as highlighted.
    button->OnPointerEnter(data);
    button->OnPointerDown(data);
    EXPECT_EQ(button->get_currentSelectionState(), State::Pressed);
    // Three frames are 0.05 s. Red must have left 1 but not yet reached the pressed colour's 200 /
    // 255, about 0.784.
    Frame(3);
    const float midway = Shown(button).r;
    EXPECT_LT(midway, 0.99f);
    EXPECT_GT(midway, 0.79f);
    // Seven frames in all, about 0.117 s, bring the fade to its end.
    Frame(4);
    EXPECT_NEAR(Shown(button).r, 200.0f / 255.0f, 1e-4f);
    EXPECT_NEAR(Shown(button).a, 1.0f, 1e-4f);
    time->SetTimeScale(timeScale);

    // A state outside the enumeration shows black.
    button->DoStateTransition(static_cast<State>(7), true);
    Frame();
    EXPECT_EQ(Shown(button), Color(0, 0, 0, 1));
}

TEST_F(UISelectables, PressDragOffAndReleaseAndAPressHeldElsewhere)
{
    NewEventSystem();
    Button* button = NewControl<Button>("Button", 0, 0, 50);
    Button* other = NewControl<Button>("Other", 200, 0, 50);
    PointerEventData* data = Pointer();

    button->OnPointerEnter(data);
    // Set by hand, since no input module runs here. It names the holder of the press, and the
    // other button consults it when the pointer enters.
    data->set_pointerPress(button->get_gameObject());
    button->OnPointerDown(data);
    // The press is still held but the pointer is outside, so the pressed look gives way to the
    // highlighted one.
    button->OnPointerExit(data);
    EXPECT_EQ(button->get_currentSelectionState(), State::Highlighted) << "dragged off";

    // Resting over another control while the press is held here does not highlight it.
    other->OnPointerEnter(data);
    EXPECT_EQ(other->get_currentSelectionState(), State::Normal);

    button->OnPointerUp(data);
    data->set_pointerPress(nullptr);
    // The press selected the button, so it stays highlighted; without the selection it is normal.
    EXPECT_EQ(button->get_currentSelectionState(), State::Highlighted);
    // With the pointer outside and the press over, the selection was the last reason for the
    // highlight.
    button->OnDeselect(data);
    EXPECT_EQ(button->get_currentSelectionState(), State::Normal);
}

TEST_F(UISelectables, ParentCanvasGroupsDisableTheControlUnlessANearerOneIgnoresThem)
{
    GameObject* outer = NewRectObject("Outer", m_Canvas->get_gameObject());
    // The native group is used directly. The button works out its groups anew in
    // OnCanvasGroupChanged, so the test calls that after each change instead of waiting for a
    // notification.
    auto* outerGroup = static_cast<::UI::CanvasGroup*>(Add<CanvasGroup>(outer)->GetCachedPtr());
    GameObject* inner = NewRectObject("Inner", outer);
    auto* innerGroup = static_cast<::UI::CanvasGroup*>(Add<CanvasGroup>(inner)->GetCachedPtr());
    GameObject* object = NewRectObject("Button", inner);
    Add<CanvasRenderer>(object);
    Add<Image>(object);
    Button* button = Add<Button>(object);

    outerGroup->SetInteractable(false);
    button->OnCanvasGroupChanged();
    EXPECT_FALSE(button->IsInteractable());
    // Eight frames are about 0.133 s, long enough for the fade to the disabled colour, whose alpha
    // is 128 / 255.
    Frame(8);
    EXPECT_NEAR(Shown(button).a, 128.0f / 255.0f, 1e-4f);

    // The walk up from the button now ends at the inner group, so the outer one's refusal no
    // longer reaches it.
    innerGroup->SetIgnoreParentGroups(true);
    button->OnCanvasGroupChanged();
    EXPECT_TRUE(button->IsInteractable());

    // The group that stops the walk still counts itself.
    innerGroup->SetInteractable(false);
    button->OnCanvasGroupChanged();
    EXPECT_FALSE(button->IsInteractable());
}

TEST_F(UISelectables, WithoutAnEventSystemAPressLogsOnceAndSelectsNothing)
{
    Button* button = NewControl<Button>("Lonely", 0, 0, 50);
    const std::string logged = Logged([&] { button->OnPointerDown(Pointer()); });
    EXPECT_NE(logged.find("Lonely"), std::string::npos);
    // The first and the last occurrence at the same place mean that the text is not repeated.
    EXPECT_EQ(logged.find(Texts::kNoEventSystemTail), logged.rfind(Texts::kNoEventSystemTail));
    // The missing event system costs the selection but not the press: the control still notes that
    // the pointer is down.
    EXPECT_TRUE(button->get_isPointerDown());

    EventSystem* system = NewEventSystem();
    // The same press on the same button now selects it, so the earlier failure left nothing behind
    // that blocks a selection.
    button->OnPointerDown(Pointer());
    EXPECT_EQ(system->get_currentSelectedGameObject(), button->get_gameObject());
}

TEST_F(UISelectables, AButtonClicksOnTheLeftButtonOnlyWhileActiveAndInteractable)
{
    NewEventSystem();
    Button* button = NewControl<Button>("Button", 0, 0, 50);
    ListenToClicks(button, Listener("L"));
    // The handler is called directly, so the button itself, not an input module, has to turn the
    // other mouse buttons away.
    button->OnPointerClick(Pointer(PointerEventData::InputButton::Right));
    button->OnPointerClick(Pointer(PointerEventData::InputButton::Middle));
    EXPECT_TRUE(Calls().empty());
    button->OnPointerClick(Pointer());
    EXPECT_EQ(Calls(), Strings{"L:Click"});

    Calls().clear();
    button->set_interactable(false);
    button->OnPointerClick(Pointer());
    // Made interactable again before it is disabled, so that each of the two conditions has to
    // block a click by itself.
    button->set_interactable(true);
    button->set_enabled(false);
    button->OnPointerClick(Pointer());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(UISelectables, ASubmitFlashesThePressedLookForItsFadeUnlessTheListenerDisables)
{
    EventSystem* system = NewEventSystem();
    Button* button = NewControl<Button>("Button", 0, 0, 50);
    // A copy: changes to it take effect when set_colors hands it back.
    ColorBlock colors = button->get_colors();
    colors.m_FadeDuration = 0.0f;
    button->set_colors(colors);
    Frame();
    // With no fade the routine's first step, run as it starts, fades straight back.
    button->OnSubmit(system->get_baseEventDataCache());
    EXPECT_NEAR(Shown(button).r, 1.0f, 1e-4f);
    Frame();
    EXPECT_NEAR(Shown(button).r, 1.0f, 1e-4f);

    colors.m_FadeDuration = 0.1f;
    button->set_colors(colors);
    // Lets any fade started by the new colours finish, so the frames counted next belong to the
    // submit.
    Frame(8);
    button->OnSubmit(system->get_baseEventDataCache());
    int pressedFrames = 0;
    // The colour is tested before the first frame as well, so the submit call itself must begin
    // the darkening, or the count stays 0 and fails. The cap of 20 ends the loop if the button
    // never turns light again.
    for (int i = 0; i < 20 && Shown(button).r < 0.99f; ++i)
    {
        Frame();
        ++pressedFrames;
    }
    // Six frames of 1/60 s reach the fade; the fade back takes as long again.
    EXPECT_GE(pressedFrames, 6);

    // A listener that makes the button non-interactable: one click, no flash.
    Calls().clear();
    ControlListener* listener = Listener("L");
    listener->m_DisableOnClick = true;
    s_DisableTarget = button;
    ListenToClicks(button, listener);
    // Settles the button at its normal look, so that a change of colour after the submit comes
    // from the submit.
    Frame(8);
    const Color before = Shown(button);
    // The click event runs before the flash is decided. By then the listener has disabled the
    // button, so it must go to the disabled colour and never back from a pressed one.
    button->OnSubmit(system->get_baseEventDataCache());
    EXPECT_EQ(Calls(), Strings{"L:Click"});
    Frame(8);
    EXPECT_NEAR(Shown(button).a, 128.0f / 255.0f, 1e-4f) << before.a;
}

TEST_F(UISelectables, AGroupWithoutSwitchOffKeepsOneMemberOn)
{
    NewEventSystem();
    ToggleGroup* group = Add<ToggleGroup>(NewRectObject("Group", m_Canvas->get_gameObject()));
    Toggle* toggles[3];
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
    {
        toggles[i] = NewControl<Toggle>(names[i], float(i) * 100, 0, 50);
        // Joined while off and before the listener is attached, so joining cannot add to the
        // record.
        toggles[i]->set_group(group);
        ListenToValues(toggles[i], names[i]);
    }
    toggles[0]->set_isOn(true);
    EXPECT_EQ(Calls(), Strings{"A:On"});

    // Clicking the member that is on keeps it on and reports true.
    Calls().clear();
    toggles[0]->OnPointerClick(Pointer());
    EXPECT_TRUE(toggles[0]->get_isOn());
    EXPECT_EQ(Calls(), Strings{"A:On"});

    // Turning another on: the old member hears false before the new one hears true.
    Calls().clear();
    toggles[1]->OnPointerClick(Pointer());
    EXPECT_EQ(Calls(), (Strings{"A:Off", "B:On"}));

    // A right click does nothing; a submit flips; the value it has raises nothing.
    Calls().clear();
    toggles[2]->OnPointerClick(Pointer(PointerEventData::InputButton::Right));
    toggles[1]->set_isOn(true);
    EXPECT_TRUE(Calls().empty());
    // A null event is accepted here, because a submit needs nothing from its data.
    toggles[2]->OnSubmit(nullptr);
    EXPECT_EQ(Calls(), (Strings{"B:Off", "C:On"}));

    Calls().clear();
    // Turns the last member off although the group does not allow switching off, and must do so
    // without changing that setting, as the next checks show.
    group->SetAllTogglesOff();
    EXPECT_EQ(Calls(), Strings{"C:Off"});
    EXPECT_FALSE(group->get_allowSwitchOff());
    EXPECT_FALSE(group->AnyTogglesOn());

    // A disabled member leaves the list but keeps its group.
    toggles[0]->set_enabled(false);
    EXPECT_EQ(group->m_Toggles->Count(), 2);
    EXPECT_EQ(toggles[0]->get_group(), group);
    toggles[0]->set_enabled(true);
    EXPECT_EQ(group->m_Toggles->Count(), 3);
}

TEST_F(UISelectables, MovingAnOnToggleBetweenGroupsSwitchesOffTheNewGroupsMember)
{
    ToggleGroup* a = Add<ToggleGroup>(NewRectObject("GroupA", m_Canvas->get_gameObject()));
    ToggleGroup* b = Add<ToggleGroup>(NewRectObject("GroupB", m_Canvas->get_gameObject()));
    Toggle* moving = NewControl<Toggle>("Moving");
    Toggle* resident = NewControl<Toggle>("Resident");
    moving->set_group(a);
    moving->set_isOn(true);
    resident->set_group(b);
    resident->set_isOn(true);
    // The toggle enters the second group while on. That group then has two members on and must
    // give up its earlier one, not the newcomer.
    moving->set_group(b);
    EXPECT_EQ(a->m_Toggles->Count(), 0);
    EXPECT_TRUE(moving->get_isOn());
    EXPECT_FALSE(resident->get_isOn());

    // ActiveToggles reads the list when it is walked.
    Managed::Object* active = b->ActiveToggles().ToObject();
    resident->set_isOn(true);
    std::vector<Managed::Object*> seen;
    // The enumerator starts before the first element, so it has to advance before each read.
    while (Managed::EnumeratorMoveNext(active))
    {
        seen.push_back(Managed::EnumeratorCurrent(active));
    }
    EXPECT_EQ(seen, std::vector<Managed::Object*>{resident->AsObject()});

    // An unregistered toggle raises before anything is switched off.
    Toggle* stranger = NewControl<Toggle>("Stranger");
    // The membership check has to come before the loop that switches members off, or a failed call
    // would leave the group with nothing on.
    EXPECT_ANY_THROW(b->NotifyToggleOn(stranger));
    EXPECT_TRUE(resident->get_isOn());
}

TEST_F(UISelectables, TheCheckMarkJumpsOrFadesByTheTransition)
{
    Toggle* toggle = NewControl<Toggle>("Toggle");
    // The mark is an object of its own with its own renderer, so the tint of the toggle's state
    // does not mix with the mark's alpha.
    GameObject* mark = NewRectObject("Mark", toggle->get_gameObject());
    Add<CanvasRenderer>(mark);
    toggle->graphic = Add<Image>(mark);
    // Without a fade the mark has to be fully visible after a single frame.
    toggle->toggleTransition = Toggle::ToggleTransition::None;
    toggle->set_isOn(true);
    Frame();
    EXPECT_NEAR(toggle->graphic->get_canvasRenderer()->GetColor().a, 1.0f, 1e-4f);
    toggle->toggleTransition = Toggle::ToggleTransition::Fade;
    toggle->set_isOn(false);
    // Three frames, 0.05 s, must land between the ends, and the five after them bring the total to
    // about 0.133 s and the alpha to 0. A jump would fail the midway bounds.
    Frame(3);
    const float midway = toggle->graphic->get_canvasRenderer()->GetColor().a;
    EXPECT_GT(midway, 0.05f);
    EXPECT_LT(midway, 0.95f);
    Frame(5);
    EXPECT_NEAR(toggle->graphic->get_canvasRenderer()->GetColor().a, 0.0f, 1e-4f);
}

TEST_F(UISelectables, AFingerTapThroughTheTouchModuleClicksAndSelectsTheButton)
{
    EventSystem* system = NewEventSystem();
    Add<TouchInputModule>(system->get_gameObject());
    Add<GraphicRaycaster>(m_Canvas->get_gameObject());
    // The canvas centre is the screen's.
    Button* button = NewControl<Button>("Play", 0, 0, 100);
    ListenToClicks(button, Listener("Play"));
    Frame();
    Touch(0, kBegan, 640, 360);
    Frame();
    // A frame with the finger resting shows that selection and pressed look belong to the press
    // and hold; the click comes with the lift.
    Touch(0, kStationary, 640, 360);
    Frame();
    EXPECT_EQ(system->get_currentSelectedGameObject(), button->get_gameObject());
    EXPECT_EQ(button->get_currentSelectionState(), State::Pressed);
    Touch(0, kEnded, 640, 360);
    Frame();
    EXPECT_EQ(Calls(), Strings{"Play:Click"});
    // The finger is gone, so the highlight rests on the selection alone.
    EXPECT_EQ(button->get_currentSelectionState(), State::Highlighted);

    // A tap elsewhere deselects it.
    Touch(0, kBegan, 100, 100);
    Frame();
    Touch(0, kEnded, 100, 100);
    Frame();
    EXPECT_EQ(system->get_currentSelectedGameObject(), nullptr);
    EXPECT_EQ(Calls(), Strings{"Play:Click"});
}

TEST_F(UISelectables, SpriteSwapShowsTheStatesSpriteThroughTheOverrideAndClearsItWhenDisabled)
{
    NewEventSystem();
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, 2, 2);
    Rect whole(0, 0, 2, 2);
    Vector2 pivot(0.5f, 0.5f);
    Vector4 border;
    Sprite* pressed = Sprite::INTERNAL_CALL_Create(texture, &whole, &pivot, 100, 0, SpriteMeshType::FullRect, &border);
    ASSERT_NE(pressed, nullptr);
    Button* button = NewControl<Button>("Button", 0, 0, 50);
    SpriteState sprites;
    // Only the pressed sprite is set; the other states have none to show.
    sprites.m_PressedSprite = pressed;
    button->set_spriteState(sprites);
    button->set_transition(Selectable::Transition::SpriteSwap);
    Image* image = button->get_image();
    ASSERT_NE(image, nullptr);
    PointerEventData* data = Pointer();
    button->OnPointerEnter(data);
    button->OnPointerDown(data);
    // The swap goes through the override, so the image's own sprite is not replaced and clearing
    // the override is enough to return to it.
    EXPECT_EQ(image->get_overrideSprite(), pressed);
    // Disabling during a press must undo both traces of it: the override sprite and the
    // pointer-down flag.
    button->set_enabled(false);
    EXPECT_EQ(image->get_overrideSprite(), nullptr);
    EXPECT_FALSE(button->get_isPointerDown());

    // The animation transition without an animator on the object changes nothing and raises nothing.
    button->set_enabled(true);
    button->set_transition(Selectable::Transition::Animation);
    button->OnPointerDown(data);
    EXPECT_EQ(image->get_overrideSprite(), nullptr);
    // The sprite goes before the texture it was cut from.
    VorlaEngine::Object::DestroyImmediate(pressed);
    VorlaEngine::Object::DestroyImmediate(texture);
}

TEST_F(UISelectables, TheAnimationTransitionResetsEveryTriggerThenSetsTheStatesOne)
{
    NewEventSystem();
    Button* button = NewControl<Button>("Button", 0, 0, 50);
    // Creates the script-side Animator on top of the behaviour registered above, so its trigger
    // calls end up in the recorders.
    auto* animator = Add<Animator>(button->get_gameObject());
    ASSERT_NE(animator, nullptr);
    // Set before the transition is switched, since a control whose animator has no controller
    // sends no triggers at all.
    g_Controller = StandInController();
    button->set_transition(Selectable::Transition::Animation);

    // Changing the transition may already have sent triggers, so the record restarts here.
    AnimatorCalls().clear();
    PointerEventData* data = Pointer();
    button->OnPointerEnter(data);
    // The resets come first because a trigger stays raised until a transition uses it; one left
    // from an earlier state could still fire after the new one.
    EXPECT_EQ(AnimatorCalls(),
              (Strings{"reset Normal", "reset Pressed", "reset Highlighted", "reset Disabled", "set Highlighted"}));
    // The press selects the control on its way, then shows the pressed state last.
    AnimatorCalls().clear();
    button->OnPointerDown(data);
    const Strings pressed = {"reset Normal", "reset Pressed", "reset Highlighted", "reset Disabled", "set Pressed"};
    // Guards the iterator arithmetic below, which would step before the start of a shorter list.
    ASSERT_GE(AnimatorCalls().size(), pressed.size());
    // Compares the last five records only, since the selection on the way adds its own group of
    // calls in front.
    EXPECT_EQ(Strings(AnimatorCalls().end() - std::ptrdiff_t(pressed.size()), AnimatorCalls().end()), pressed);

    struct Case
    {
        const char* what;
        // Breaks one condition for the case; undo puts it back, so each case differs from the
        // working set-up in a single point.
        std::function<void()> change;
        std::function<void()> undo;
        State state;
        Strings calls;
    };

    AnimationTriggers* triggers = button->get_animationTriggers();
    ASSERT_NE(triggers, nullptr);
    // Kept so that the cases which replace the name can restore the very same string.
    Managed::String* pressedName = triggers->m_PressedTrigger;
    // An empty list of calls is strict: when there is nothing to set, not even the resets may be
    // sent.
    const Case cases[] = {
        {"with a controller and an enabled animator", [] {}, [] {}, State::Pressed, pressed},
        {"without a controller",
         [] { g_Controller = nullptr; },
         [] { g_Controller = StandInController(); },
         State::Pressed,
         {}},
        {"with the animator disabled",
         [&] { animator->set_enabled(false); },
         [&] { animator->set_enabled(true); },
         State::Pressed,
         {}},
        {"with an empty trigger name",
         [&] { triggers->m_PressedTrigger = Managed::NewString(""); },
         [&] { triggers->m_PressedTrigger = pressedName; },
         State::Pressed,
         {}},
        {"with a null trigger name",
         [&] { triggers->m_PressedTrigger = nullptr; },
         [&] { triggers->m_PressedTrigger = pressedName; },
         State::Pressed,
         {}},
        {"for a state outside the enumeration", [] {}, [] {}, static_cast<State>(7), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        // Cleared after the change, because switching the animator or the controller must not
        // count towards the transition.
        AnimatorCalls().clear();
        button->DoStateTransition(c.state, false);
        EXPECT_EQ(AnimatorCalls(), c.calls);
        c.undo();
    }
    // Cleared for later tests, since the global outlives this one.
    g_Controller = nullptr;
}
} // namespace
} // namespace UITesting

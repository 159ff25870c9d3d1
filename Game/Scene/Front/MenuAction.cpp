/*
 * Holds the small behaviours attached to menu and in-game buttons: label animation, sounds,
 * notices, image cycling, the invert switch, quitting and a hidden tap counter. They are mostly
 * independent of each other and talk to the rest of the game through the Instance pointers of
 * SoundManager, Options2 and PauseIngame, which are tested before use because they may not exist
 * yet. Several use their own enabled flag or a countdown as their state, so the order in which
 * those are set matters. The registrations at the end expose the classes to the managed side by
 * name.
 */
#include "Game/Scene/Front/MenuAction.h"

#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using Edge = VorlaEngine::RectTransform::Edge;

namespace
{
constexpr int32_t kInvertKey = 105;

void EnableAll(Managed::ArrayOf<VorlaEngine::UI::Image*>* images, bool enabled)
{
    // A null array counts as empty, so an unset list needs no check by the caller.
    for (int32_t k = 0; images != nullptr && k < images->Length(); ++k)
    {
        if (Object::op_Implicit((*images)[k]))
        {
            (*images)[k]->set_enabled(enabled);
        }
    }
}
} // namespace

void BounceButton::Construct(BounceButton* self)
{
    // The label's inset follows |sin(timer)|, which repeats every pi, so a scale of 4 gives one
    // bounce in about 0.79 seconds.
    self->timeScale = 4.0f;
    self->HighlightColor = VorlaEngine::Color(1.0f, 0.85f, 0.3f, 1.0f);
    self->NormalColor = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
}

void BounceButton::Awake()
{
    Text = GetComponentInChildren<VorlaEngine::UI::Text>();
    ButtonArea = static_cast<VorlaEngine::RectTransform*>(get_transform());
    if (auto* canvas = GetComponentInParent<VorlaEngine::Canvas>(); Object::op_Implicit(canvas))
    {
        UICam = canvas->get_worldCamera();
    }
    if (Object::op_Implicit(Text))
    {
        // The label's own colour replaces the constructor's white, so losing focus restores what
        // the scene was laid out with.
        NormalColor = Text->get_color();
    }
    // The enabled flag doubles as the focus state: disabled means at rest, and StartFocus is what
    // turns Update on.
    set_enabled(false);
}

void BounceButton::StartFocus()
{
    // A second enter or select during a bounce is ignored, so the running animation keeps its
    // phase.
    if (get_enabled())
    {
        return;
    }
    if (Object::op_Implicit(Text))
    {
        Text->set_color(HighlightColor);
    }
    set_enabled(true);
}

void BounceButton::OnPointerEnter(VorlaEngine::EventSystems::PointerEventData*)
{
    StartFocus();
}

void BounceButton::OnSelect(VorlaEngine::EventSystems::BaseEventData*)
{
    StartFocus();
}

void BounceButton::PlaceLabel(float inset)
{
    if (Object::op_Implicit(Text))
    {
        VorlaEngine::RectTransform* label = Text->get_rectTransform();
        // The label's current width is passed back in, so only its position changes.
        label->SetInsetAndSizeFromParentEdge(Edge::Left, inset, label->get_rect().width());
    }
}

void BounceButton::Update()
{
    timer += VorlaEngine::Time::get_deltaTime() * timeScale;
    // The width of BounceArea is the farthest the label moves: at 20 wide and a timer of 0.5 the
    // inset is about 9.6. Without an area the travel is 0 and only the colour shows the focus.
    const float travel = Object::op_Implicit(BounceArea) ? BounceArea->get_rect().width() : 0.0f;
    PlaceLabel(travel * std::fabs(std::sin(timer)));
    const VorlaEngine::Vector3 pointer = VorlaEngine::Input::get_mousePosition();
    // Focus ends by polling the pointer against the button's rectangle, as no exit event is
    // handled; the bounce goes on for as long as the pointer is inside.
    if (Object::op_Implicit(ButtonArea) && VorlaEngine::RectTransformUtility::RectangleContainsScreenPoint(
                                               ButtonArea, VorlaEngine::Vector2(pointer.x, pointer.y), UICam))
    {
        return;
    }
    // Resetting the timer makes the next focus start from the left edge instead of jumping to the
    // middle of a bounce.
    timer = 0.0f;
    if (Object::op_Implicit(Text))
    {
        Text->set_color(NormalColor);
    }
    PlaceLabel(0.0f);
    set_enabled(false);
}

void ButtonNoises::Start()
{
    auto* button = GetComponent<VorlaEngine::UI::Button>();
    // Decided once, at start: a button that is not interactable now disables this component, and
    // both pointer handlers then stay silent because they test the enabled flag.
    if (!Object::op_Implicit(button) || !button->get_interactable())
    {
        set_enabled(false);
        return;
    }
    Canvas = GetComponentInParent<VorlaEngine::Canvas>();
    rt = static_cast<VorlaEngine::RectTransform*>(get_transform());
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(start().ToObject()));
}

Managed::Coroutine ButtonNoises::start()
{
    // The mixer group comes from the sound manager, which may appear later than this button, so
    // the routing waits a frame at a time until it exists.
    while (!Object::op_Implicit(SoundManager::Instance))
    {
        co_yield nullptr;
    }
    VorlaEngine::Audio::AudioMixerGroup* group = SoundManager::Instance->AudioMixerGroup;
    if (Object::op_Implicit(ClickSource))
    {
        ClickSource->set_outputAudioMixerGroup(group);
    }
    if (Object::op_Implicit(MouseOverSource))
    {
        MouseOverSource->set_outputAudioMixerGroup(group);
    }
    // Despite its name this field holds a clip, not a source. When set, a new source is built
    // around it and replaces any ClickSource assigned before, so clicks use the generated one from
    // here on.
    if (Object::op_Implicit(GenerateOwnClickSource))
    {
        auto* own = get_gameObject()->AddComponent<VorlaEngine::AudioSource>();
        own->set_playOnAwake(false);
        // Zero blend makes the sound fully two-dimensional, so the button's distance from the
        // listener does not change its loudness.
        own->set_spatialBlend(0.0f);
        own->set_loop(false);
        own->set_clip(GenerateOwnClickSource);
        own->set_volume(1.0f);
        own->set_outputAudioMixerGroup(group);
        ClickSource = own;
    }
}

void ButtonNoises::OnPointerEnter(VorlaEngine::EventSystems::PointerEventData*)
{
    if (get_enabled() && Object::op_Implicit(MouseOverSource))
    {
        MouseOverSource->Play();
    }
}

void ButtonNoises::OnPointerClick(VorlaEngine::EventSystems::PointerEventData*)
{
    if (!get_enabled() || !Object::op_Implicit(ClickSource))
    {
        return;
    }
    // With SeverSource off the click plays on the button's own source and depends on that source
    // staying alive and active.
    if (!SeverSource)
    {
        ClickSource->Play();
        return;
    }
    // A source without a clip has nothing to play detached.
    if (!Object::op_Implicit(ClickSource->get_clip()))
    {
        return;
    }
    // The detached sound does not go through ClickSource, so neither its mixer group nor its
    // volume applies and the player's sound volume is passed by hand, or full volume without a
    // manager.
    const float volume = Object::op_Implicit(SoundManager::Instance) ? SoundManager::Instance->SoundVolume : 1.0f;
    VorlaEngine::AudioSource::PlayClipAtPoint(ClickSource->get_clip(), VorlaEngine::Vector3(0.0f, 0.0f, 0.0f), volume);
}

void LockedLevelNotice::Construct(LockedLevelNotice* self)
{
    self->Seconds = 1.5f;
}

void LockedLevelNotice::Update()
{
    // Zero or less means no notice is running, which makes this the idle path and keeps the line
    // from being switched off again each frame.
    if (fShown <= 0.0f)
    {
        return;
    }
    // The line is hidden in the frame where the countdown crosses zero: 0.01 left and a 0.016
    // second frame give -0.006, and the next update takes the idle path.
    fShown -= VorlaEngine::Time::get_deltaTime();
    if (fShown <= 0.0f && Object::op_Implicit(Line))
    {
        Line->set_enabled(false);
    }
}

void LockedLevelNotice::OnPointerClick(VorlaEngine::EventSystems::PointerEventData*)
{
    // Reacts only while the button is not interactable; a click on a usable button is left to the
    // button itself.
    if (!Object::op_Implicit(Button) || Button->get_interactable() || !Object::op_Implicit(Line))
    {
        return;
    }
    Line->set_text(Managed::NewString(FrontNames::kLockedLevelText));
    Line->set_enabled(true);
    // A repeated click sets the countdown back to its full length instead of adding to it, so the
    // line goes away Seconds after the last click.
    fShown = Seconds;
}

void IncrementButtonImage::Increment()
{
    if (Sprites == nullptr || Sprites->Length() == 0)
    {
        return;
    }
    // Wraps at the end: with three sprites the index runs 0, 1, 2, 0. The comparison also brings
    // an index beyond a shortened list back to 0. The index moves even when there is no image to
    // show it.
    index = index + 1 >= Sprites->Length() ? 0 : index + 1;
    if (Object::op_Implicit(SourceImage))
    {
        SourceImage->set_sprite((*Sprites)[index]);
    }
}

void IncrementButtonImage::Set(int32_t value)
{
    // A value outside the list is ignored and leaves both the index and the picture as they were,
    // so the next Increment continues from the old place.
    if (Sprites == nullptr || value < 0 || value >= Sprites->Length())
    {
        return;
    }
    index = value;
    if (Object::op_Implicit(SourceImage))
    {
        SourceImage->set_sprite((*Sprites)[index]);
    }
}

void InvertButton::Update()
{
    // The pictures are refreshed from the current setting every frame, so a change made on another
    // screen shows here without any notification.
    const bool inverted = Options2::CurrentInverted();
    EnableAll(InvertOff, !inverted);
    EnableAll(InvertOn, inverted);
    if (!VorlaEngine::Input::GetKeyDownInt(kInvertKey))
    {
        return;
    }
    const bool paused = Object::op_Implicit(PauseIngame::Instance) && PauseIngame::Instance->IsPaused;
    // The key works only during play: a paused game, a load in progress or no current level makes
    // it do nothing. The pictures above are updated regardless.
    if (paused || LevelLoader::bLoadingLevel || LevelLoader::LevelCurrent == nullptr)
    {
        return;
    }
    if (Object::op_Implicit(SoundManager::Instance))
    {
        // Played here and not in Click, so the sound belongs to the key; a caller of Click has to
        // bring its own.
        SoundManager::Instance->PlayOnce(Managed::InternString(FrontNames::kClickSound), 1.0f);
    }
    Click();
}

void InvertButton::Click()
{
    Options2* options = Options2::Instance;
    if (!Object::op_Implicit(options))
    {
        return;
    }
    // The setting is flipped first because the toggle and the notice below both read the new
    // value: from false to true, the toggle is set on and the notice is the kInvertOnNotice text.
    options->Inverted = !options->Inverted;
    if (Object::op_Implicit(options->Invert))
    {
        options->Invert->set_isOn(options->Inverted);
    }
    options->bUpdatedElsewhere = true;
    if (Object::op_Implicit(PauseIngame::Instance))
    {
        PauseIngame::Instance->ShowNoticeText(
            Managed::NewString(options->Inverted ? FrontNames::kInvertOnNotice : FrontNames::kInvertOffNotice));
    }
}

bool IgnoreUIInput::IsRaycastLocationValid(VorlaEngine::Vector2, VorlaEngine::Camera*)
{
    // Rejecting every point takes the object's graphics out of pointer raycasts, so clicks reach
    // whatever lies behind them.
    return false;
}

void EndGame::Init()
{
    VorlaEngine::Application::Quit();
}

void Debugger::Construct(Debugger* self)
{
    // The first window starts full; after that watching refills it each time it runs out.
    self->Timeleft = kWindowSeconds;
}

void Debugger::Click()
{
    // A count of zero means no window is open, so the first tap starts the watcher. Later taps
    // find a higher count and do not start a second one, which would drain Timeleft twice as fast.
    if (ClicksIn3Secs == 0)
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(watching().ToObject()));
    }
    ++ClicksIn3Secs;
    // The count is not cleared on reaching the threshold, so each further tap inside the same
    // window switches the objects again: shown by one tap, hidden by the next.
    if (ClicksIn3Secs < kTapsToShow || HiddenObjs == nullptr)
    {
        return;
    }
    for (int32_t k = 0; k < HiddenObjs->Length(); ++k)
    {
        if (VorlaEngine::GameObject* object = (*HiddenObjs)[k]; Object::op_Implicit(object))
        {
            object->SetActive(!object->get_activeInHierarchy());
        }
    }
}

Managed::Coroutine Debugger::watching()
{
    while (true)
    {
        Timeleft -= VorlaEngine::Time::get_deltaTime();
        // The window is measured from its first tap and later taps do not extend it. Count and
        // time are reset together, so the next tap finds zero and opens a fresh window.
        if (Timeleft <= 0.0f)
        {
            ClicksIn3Secs = 0;
            Timeleft = kWindowSeconds;
            co_return;
        }
        co_yield nullptr;
    }
}

namespace
{
using VorlaEngine::EventSystems::IPointerClickHandler;
using VorlaEngine::EventSystems::IPointerEnterHandler;
using VorlaEngine::EventSystems::ISelectHandler;

using BB = BounceButton;
// The two interfaces declared here are matched by the OnPointerEnter and OnSelect methods
// registered as virtual below; an interface and its handler have to be kept together.
Managed::Class* const s_BounceButton = Managed::ClassBuilder<BB>(kGameImage, "Game.Scene", "BounceButton")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Implements<IPointerEnterHandler>()
                                           .Implements<ISelectHandler>()
                                           .Field<&BB::HighlightColor>("HighlightColor")
                                           .Field<&BB::NormalColor>("NormalColor")
                                           .Field<&BB::Text>("Text")
                                           .Field<&BB::BounceArea>("BounceArea")
                                           .Field<&BB::timeScale>("timeScale")
                                           .Field<&BB::timer>("timer")
                                           .Field<&BB::ButtonArea>("ButtonArea")
                                           .Field<&BB::UICam>("UICam")
                                           .Constructor<&BB::Construct>()
                                           .Method<&BB::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&BB::StartFocus>("StartFocus")
                                           .Method<&BB::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&BB::OnPointerEnter>("OnPointerEnter", Managed::kMethodVirtual)
                                           .Method<&BB::OnSelect>("OnSelect", Managed::kMethodVirtual)
                                           .Register();

using BN = ButtonNoises;
// start and Start are separate entries that differ only in case: the first is the coroutine, the
// second the method that launches it.
Managed::Class* const s_ButtonNoises = Managed::ClassBuilder<BN>(kGameImage, "Game.Scene", "ButtonNoises")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Implements<IPointerEnterHandler>()
                                           .Implements<IPointerClickHandler>()
                                           .Field<&BN::ClickSource>("ClickSource")
                                           .Field<&BN::MouseOverSource>("MouseOverSource")
                                           .Field<&BN::GenerateOwnClickSource>("GenerateOwnClickSource")
                                           .Field<&BN::SeverSource>("SeverSource")
                                           .Field<&BN::Canvas>("Canvas")
                                           .Field<&BN::rt>("rt")
                                           .Field<&BN::i>("i")
                                           .Method<&BN::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&BN::start>("start", Managed::kMethodPrivate)
                                           .Method<&BN::OnPointerEnter>("OnPointerEnter", Managed::kMethodVirtual)
                                           .Method<&BN::OnPointerClick>("OnPointerClick", Managed::kMethodVirtual)
                                           .Register();

using IB = IncrementButtonImage;
Managed::Class* const s_IncrementButtonImage =
    Managed::ClassBuilder<IB>(kGameImage, "Game.Scene", "IncrementButtonImage")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&IB::SourceImage>("SourceImage")
        .Field<&IB::Sprites>("Sprites")
        .Field<&IB::index>("index")
        .Method<&IB::Increment>("Increment")
        .Method<&IB::Set>("Set")
        .Register();

using IV = InvertButton;
Managed::Class* const s_InvertButton = Managed::ClassBuilder<IV>(kGameImage, "Game.Scene", "InvertButton")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&IV::InvertOff>("InvertOff")
                                           .Field<&IV::InvertOn>("InvertOn")
                                           .Method<&IV::Click>("Click")
                                           .Method<&IV::Update>("Update", Managed::kMethodPrivate)
                                           .Register();

using IG = IgnoreUIInput;
// The raycast filter interface is what gets IsRaycastLocationValid consulted; without it the
// method would be an ordinary one.
Managed::Class* const s_IgnoreUIInput =
    Managed::ClassBuilder<IG>(kGameImage, "Game.Scene", "IgnoreUIInput")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Implements<VorlaEngine::ICanvasRaycastFilter>()
        .Method<&IG::IsRaycastLocationValid>("IsRaycastLocationValid", Managed::kMethodVirtual)
        .Register();

using MA = MenuAction;
// Init is registered as virtual so that derived actions can put their own under the same name; the
// parent has to be named in each derived registration for that to work.
Managed::Class* const s_MenuAction = Managed::ClassBuilder<MA>(kGameImage, "Game.Scene", "MenuAction")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .VirtualMethod<&MA::Init>("Init")
                                         .Method<&MA::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&MA::Update>("Update", Managed::kMethodPrivate)
                                         .Register();

// Replaces only Init; Start and Update are those registered for MenuAction.
Managed::Class* const s_EndGame = Managed::ClassBuilder<EndGame>(kGameImage, "Game.Scene", "EndGame")
                                      .Parent<MenuAction>()
                                      .VirtualMethod<&EndGame::Init>("Init")
                                      .Register();

using LN = LockedLevelNotice;
Managed::Class* const s_LockedLevelNotice = Managed::ClassBuilder<LN>(kGameImage, "Game.Scene", "LockedLevelNotice")
                                                .Parent<VorlaEngine::MonoBehaviour>()
                                                .Implements<IPointerClickHandler>()
                                                .Constructor<&LN::Construct>()
                                                .Field<&LN::Button>("Button")
                                                .Field<&LN::Line>("Line")
                                                .Field<&LN::Seconds>("Seconds")
                                                .Field<&LN::fShown>("fShown", Managed::kFieldPrivate)
                                                .Method<&LN::Update>("Update", Managed::kMethodPrivate)
                                                .Method<&LN::OnPointerClick>("OnPointerClick", Managed::kMethodVirtual)
                                                .Register();

using DB = Debugger;
// Construct is registered as the constructor because Timeleft must hold a full window before the
// first tap; at zero the watcher would end on its first step.
Managed::Class* const s_Debugger = Managed::ClassBuilder<DB>(kGameImage, "Game.Scene", "Debugger")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Field<&DB::ClicksIn3Secs>("ClicksIn3Secs")
                                       .Field<&DB::Timeleft>("Timeleft")
                                       .Field<&DB::HiddenObjs>("HiddenObjs")
                                       .Constructor<&DB::Construct>()
                                       .Method<&DB::Click>("Click")
                                       .Method<&DB::watching>("watching", Managed::kMethodPrivate)
                                       .Register();
} // namespace
} // namespace Game::Scene

/*
 * Freezes and thaws the loaded level by hand, and drives the pause screen and the sliding notice.
 * Update's key polling and the loss of focus on phones both go through Click, which filters
 * repeated presses, lets ManualPause flip IsPaused and do the freeze, then shows or hides the menu
 * by the new flag. A pause records what was running under the level container in member lists; the
 * resume walks those lists, so what was already off stays off. Reset ends a pause without that
 * walk. Notices are independent of all this and run as a coroutine started by name.
 */
#include "Game/Scene/Front/PauseIngame.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/TutorialMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

namespace Game::Scene
{
using VorlaEngine::Object;

PauseIngame* PauseIngame::Instance = nullptr;

namespace
{
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kMiddleButton = 2;

// Null unless both the loader and its level container are alive, so callers need a single test
// before searching the level.
VorlaEngine::Transform* Container()
{
    LevelLoader* loader = LevelLoader::Instance;
    if (!Object::op_Implicit(loader) || !Object::op_Implicit(loader->LevelContainer))
    {
        return nullptr;
    }
    return loader->LevelContainer;
}

// The engine's search takes in the container itself as well as its descendants. Callers test the
// array for null before reading its length.
template <class T>
Managed::ArrayOf<T*>* Under(VorlaEngine::Transform* container)
{
    return container->GetComponentsInChildren<T>();
}

// Switches the picture alone; the object stays active and its other components are not touched. A
// missing object or Image is ignored.
void SetImage(VorlaEngine::GameObject* object, bool enabled)
{
    if (!Object::op_Implicit(object))
    {
        return;
    }
    if (auto* image = object->GetComponent<VorlaEngine::UI::Image>())
    {
        image->set_enabled(enabled);
    }
}

// Clamping `t` keeps a long frame from carrying the result past `b`. With a = -400 and b = 0, t =
// 0.5 gives -200, and t = 1.3 is cut to 1 and gives 0.
float Lerp(float a, float b, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}
} // namespace

// The frame mark starts at -1, which matches no frame number, so the first Click cannot pass for a
// repeat. The lists are created once here, and each pause clears and refills them; ManualPause
// relies on that and uses them without a null test.
void PauseIngame::Construct(PauseIngame* self)
{
    self->NoticeSpeed = 0.25f;
    self->NoticeLinger = 2.0f;
    self->iLastClickFrame = -1;
    self->Monobehaviors = Managed::NewList<VorlaEngine::MonoBehaviour*>();
    self->AllAudio = Managed::NewList<VorlaEngine::AudioSource*>();
    self->Rigidbodies = Managed::NewList<VorlaEngine::Rigidbody2D*>();
    self->RigidbodyVelocities = Managed::NewList<VorlaEngine::Vector2>();
    self->RigidbodyRotations = Managed::NewList<float>();
    self->CollidersActive = Managed::NewList<VorlaEngine::Collider2D*>();
    self->ParticlesActive = Managed::NewList<VorlaEngine::ParticleSystem*>();
}

void PauseIngame::Awake()
{
    // The loader reaches the pause while it builds, before any Start has run.
    Instance = this;
}

void PauseIngame::Start()
{
    // Until this has run, Canvas is unset and Update ignores the keys.
    Canvas = GetComponent<VorlaEngine::Canvas>();
    Instance = this;
}

void PauseIngame::Update()
{
    if (!Object::op_Implicit(Canvas) || !Canvas->get_enabled())
    {
        return;
    }
    // A tapped sign holds the level while its dialog is open.
    if (Object::op_Implicit(Input2::LastInfoDialog))
    {
        return;
    }
    if (!Object::op_Implicit(Instance) || CamTransition::IsTransitioning)
    {
        return;
    }
    // Both inputs feed one condition, so pressing them in the same frame gives one Click. The call
    // goes through Instance, whose frame mark and IsPaused are the ones that count.
    if (VorlaEngine::Input::GetKeyDownInt(kEscapeKey) || VorlaEngine::Input::GetMouseButtonDown(kMiddleButton))
    {
        Instance->Click();
    }
}

void PauseIngame::Click()
{
    if (LevelLoader::LevelCurrent != nullptr)
    {
        VorlaEngine::Transform* container = Container();
        // Searched for at each press because the rules sit inside the loaded level. DisablePause
        // blocks the resume as well as the pause, and the refusal comes before the frame mark is
        // written, so it does not use up the frame.
        RulesSP* rules = container != nullptr ? container->GetComponentInChildren<RulesSP>() : nullptr;
        if (Object::op_Implicit(rules) && rules->DisablePause)
        {
            return;
        }
    }
    // One press is one toggle, and the Escape that closed a dialog is not also a pause.
    const int32_t frame = VorlaEngine::Time::get_frameCount();
    // If a press toggles in frame 500, a second report of it in frame 500 stops here, while one in
    // frame 501 toggles again. Without this, two reports would pause and resume at once.
    if (frame == iLastClickFrame || frame == DialogBox::iEscapeCloseFrame)
    {
        return;
    }
    iLastClickFrame = frame;
    // This order matters: ManualPause flips IsPaused, and the screen must then follow the new
    // value.
    ManualPause();
    SetPauseScreenVisibility(IsPaused);
}

void PauseIngame::ManualPause()
{
    // The flag flips before anything else and picks the direction of the blocks below: record and
    // stop when true, restore from the lists when false.
    IsPaused = !IsPaused;
    const bool mobile = XNAGame::get_IsMobile();
    Input2* input = Input2::Instance;
    // On mobile the touches are dropped in both directions, so a finger held across the toggle
    // does not carry over to the other state.
    if (mobile && Object::op_Implicit(input))
    {
        input->ResetTouches();
    }
    if (Object::op_Implicit(input))
    {
        // Done before the container test, so the input follows the flag even when no level is
        // loaded.
        input->set_enabled(!IsPaused);
    }
    VorlaEngine::Transform* container = Container();
    // With no container there is nothing to freeze or restore, but IsPaused has already changed
    // and stays changed.
    if (container == nullptr)
    {
        return;
    }

    if (IsPaused)
    {
        // Entries can be left over from an earlier pause, for instance one ended by Reset.
        // Uncleared, they would be switched on again by the next resume.
        Monobehaviors->Clear();
        Managed::ArrayOf<VorlaEngine::MonoBehaviour*>* behaviours = Under<VorlaEngine::MonoBehaviour>(container);
        for (int32_t i = 0; behaviours != nullptr && i < behaviours->Length(); ++i)
        {
            VorlaEngine::MonoBehaviour* behaviour = (*behaviours)[i];
            // The test for IDontPause is made on the object's run-time class. Behaviours that are
            // already disabled are not recorded, or the resume would switch on something the level
            // had turned off.
            if (Object::op_Implicit(behaviour) &&
                !Managed::IsInstanceOf(behaviour->AsObject(), Managed::ClassOf<IDontPause>()) &&
                behaviour->get_enabled())
            {
                behaviour->set_enabled(false);
                Monobehaviors->Add(behaviour);
            }
        }
    }
    else
    {
        for (int32_t i = 0; i < Monobehaviors->Count(); ++i)
        {
            // Behaviours destroyed during the pause fail this test and are passed over; the other
            // lists are guarded the same way.
            if (VorlaEngine::MonoBehaviour* behaviour = (*Monobehaviors)[i]; Object::op_Implicit(behaviour))
            {
                behaviour->set_enabled(true);
            }
        }
    }

    if (IsPaused)
    {
        AllAudio->Clear();
        Managed::ArrayOf<VorlaEngine::AudioSource*>* sources = Under<VorlaEngine::AudioSource>(container);
        for (int32_t i = 0; sources != nullptr && i < sources->Length(); ++i)
        {
            VorlaEngine::AudioSource* source = (*sources)[i];
            // Sources that are silent now stay out of the list, so the resume does not start
            // sounds that were not playing. For a paused source, Play carries on from where it
            // stopped.
            if (Object::op_Implicit(source) && source->get_isPlaying())
            {
                source->Pause();
                AllAudio->Add(source);
            }
        }
    }
    else
    {
        for (int32_t i = 0; i < AllAudio->Count(); ++i)
        {
            if (VorlaEngine::AudioSource* source = (*AllAudio)[i]; Object::op_Implicit(source))
            {
                source->Play();
            }
        }
    }

    if (IsPaused)
    {
        CollidersActive->Clear();
        Managed::ArrayOf<VorlaEngine::Collider2D*>* colliders = Under<VorlaEngine::Collider2D>(container);
        for (int32_t i = 0; colliders != nullptr && i < colliders->Length(); ++i)
        {
            VorlaEngine::Collider2D* collider = (*colliders)[i];
            // Triggers alone are switched off, so no trigger contact is reported while the level
            // stands still. Solid colliders keep their state, and a trigger disabled beforehand is
            // not recorded and stays disabled.
            if (Object::op_Implicit(collider) && collider->get_enabled() && collider->get_isTrigger())
            {
                CollidersActive->Add(collider);
                collider->set_enabled(false);
            }
        }
    }
    else
    {
        for (int32_t i = 0; i < CollidersActive->Count(); ++i)
        {
            if (VorlaEngine::Collider2D* collider = (*CollidersActive)[i]; Object::op_Implicit(collider))
            {
                collider->set_enabled(true);
            }
        }
    }

    if (IsPaused)
    {
        ParticlesActive->Clear();
        Managed::ArrayOf<VorlaEngine::ParticleSystem*>* systems = Under<VorlaEngine::ParticleSystem>(container);
        for (int32_t i = 0; systems != nullptr && i < systems->Length(); ++i)
        {
            VorlaEngine::ParticleSystem* system = (*systems)[i];
            // Effects that had stopped or were paused before are left out, so the resume does not
            // set them off.
            if (Object::op_Implicit(system) && system->get_isPlaying())
            {
                ParticlesActive->Add(system);
                system->Pause();
            }
        }
    }
    else
    {
        for (int32_t i = 0; i < ParticlesActive->Count(); ++i)
        {
            if (VorlaEngine::ParticleSystem* system = (*ParticlesActive)[i]; Object::op_Implicit(system))
            {
                system->Play();
            }
        }
    }

    if (IsPaused)
    {
        // The three lists are cleared together because they are read by a shared index.
        RigidbodyVelocities->Clear();
        Rigidbodies->Clear();
        RigidbodyRotations->Clear();
        Managed::ArrayOf<VorlaEngine::Rigidbody2D*>* bodies = Under<VorlaEngine::Rigidbody2D>(container);
        for (int32_t i = 0; bodies != nullptr && i < bodies->Length(); ++i)
        {
            VorlaEngine::Rigidbody2D* body = (*bodies)[i];
            // Bodies that are kinematic by design are skipped; the resume makes every listed body
            // non-kinematic, which would let these fall.
            if (Object::op_Implicit(body) && !body->get_isKinematic())
            {
                Rigidbodies->Add(body);
                // RigidbodyRotations holds angular velocities, not angles. Both speeds must be
                // read before the body is stopped, since the lines below overwrite the velocity.
                // Once kinematic, the body no longer answers to gravity or forces.
                RigidbodyRotations->Add(body->get_angularVelocity());
                RigidbodyVelocities->Add(body->get_velocity());
                body->set_velocity(VorlaEngine::Vector2(0.0f, 0.0f));
                body->set_isKinematic(true);
            }
        }
    }
    else
    {
        // The three lists stay in step: a body gone since the pause skips its own entries only.
        for (int32_t i = 0; i < Rigidbodies->Count(); ++i)
        {
            VorlaEngine::Rigidbody2D* body = (*Rigidbodies)[i];
            // Say bodies A, B and C were stored and B is gone: index 1 is skipped, and C still
            // finds its own speeds at index 2.
            if (!Object::op_Implicit(body))
            {
                continue;
            }
            body->set_velocity((*RigidbodyVelocities)[i]);
            body->set_angularVelocity((*RigidbodyRotations)[i]);
            body->set_isKinematic(false);
        }
    }

    // Animators need no list, as both directions search the level afresh: speed 0 holds the
    // current pose and speed 1 plays on.
    Managed::ArrayOf<VorlaEngine::Animator*>* animators = Under<VorlaEngine::Animator>(container);
    for (int32_t i = 0; animators != nullptr && i < animators->Length(); ++i)
    {
        if (VorlaEngine::Animator* animator = (*animators)[i]; Object::op_Implicit(animator))
        {
            animator->set_speed(IsPaused ? 0.0f : 1.0f);
        }
    }
}

// Changes the screen only, not IsPaused or the level. The pause button is drawn at full opacity
// while the menu is open and at half opacity during play.
void PauseIngame::SetPauseScreenVisibility(bool visible)
{
    SetImage(ObscureObj, visible);
    if (Object::op_Implicit(PauseButton))
    {
        if (auto* image = PauseButton->GetComponent<VorlaEngine::UI::Image>())
        {
            image->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, visible ? 1.0f : 0.5f));
        }
    }
    VorlaEngine::Transform* container = Container();
    // A level that holds a TutorialMobile keeps the trajectory and invert buttons as they are.
    // Elsewhere they are hidden while the menu is shown and come back with play.
    const bool lesson =
        container != nullptr && Object::op_Implicit(container->GetComponentInChildren<TutorialMobile>());
    if (!lesson)
    {
        for (VorlaEngine::UI::Button* button : {TrajectoryButton, InvertButton})
        {
            if (Object::op_Implicit(button))
            {
                button->get_gameObject()->SetActive(!visible);
            }
        }
    }
    for (int32_t i = 0; PauseMenuObjs != nullptr && i < PauseMenuObjs->Length(); ++i)
    {
        if (VorlaEngine::GameObject* object = (*PauseMenuObjs)[i]; Object::op_Implicit(object))
        {
            object->SetActive(visible);
        }
    }
}

// The recorded lists are left as they are, and the next pause clears each before filling it. The
// input must be enabled here because a pause switches it off and no resume will follow.
void PauseIngame::Reset()
{
    IsPaused = false;
    SetPauseScreenVisibility(false);
    Input2* input = Input2::Instance;
    if (XNAGame::get_IsMobile() && Object::op_Implicit(input))
    {
        input->ResetTouches();
    }
    if (Object::op_Implicit(input))
    {
        input->set_enabled(true);
    }
}

void PauseIngame::SetEnabled(bool enable)
{
    // Hiding the canvas also stops Update from reading the pause keys. IsPaused does not change.
    if (Object::op_Implicit(Canvas))
    {
        Canvas->set_enabled(enable);
    }
}

void PauseIngame::OnApplicationFocus(bool isFocused)
{
    // The phone path's pause on leaving the game; coming back leaves the level paused.
    if (!XNAGame::get_IsMobile() || LevelLoader::LevelCurrent == nullptr || CamTransition::IsTransitioning)
    {
        return;
    }
    // Click is a toggle, so without the IsPaused test, leaving the game from the pause menu would
    // resume the level. Going through Click also keeps the DisablePause rule and the pause screen
    // in step.
    if (!isFocused && !IsPaused && Object::op_Implicit(Instance))
    {
        Instance->Click();
    }
}

void PauseIngame::ShowNoticeText(Managed::String* text)
{
    // A non-empty last text means a notice is still on its way. It is stopped first, otherwise two
    // coroutines would move the same text at once.
    if (strLastNoticeText != nullptr && strLastNoticeText->m_Length > 0)
    {
        StopCoroutine(Managed::InternString("showNoticeText"));
    }
    // Started by name so that StopCoroutine can find it by the same name; both strings must match
    // the method name registered below.
    StartCoroutine(Managed::InternString("showNoticeText"), text);
}

// Slides the text in from beyond the left edge, holds it, then slides it out to the right. With
// the values set in Construct this takes about 0.25 + 2 + 0.25 = 2.5 seconds. Every way to the end
// empties strLastNoticeText, which tells ShowNoticeText there is nothing to stop.
Managed::Coroutine PauseIngame::showNoticeText(Managed::String* text)
{
    using Edge = VorlaEngine::RectTransform::Edge;
    strLastNoticeText = text;
    if (!Object::op_Implicit(NoticeText))
    {
        strLastNoticeText = Managed::NewString("");
        co_return;
    }
    VorlaEngine::RectTransform* rect = NoticeText->get_rectTransform();
    // The inset is measured from the parent's left edge, so -w puts the text just outside it and 0
    // lines it up with the edge.
    const float w = rect->get_rect().width();
    NoticeText->set_text(text);
    NoticeText->set_enabled(true);
    rect->SetInsetAndSizeFromParentEdge(Edge::Left, -w, w);
    co_yield nullptr;
    // For a width of 400, halfway through at f = 0.125 the inset is -200.
    for (float f = 0.0f; f <= NoticeSpeed; f += VorlaEngine::Time::get_deltaTime())
    {
        rect->SetInsetAndSizeFromParentEdge(Edge::Left, Lerp(-w, 0.0f, f / NoticeSpeed), w);
        co_yield nullptr;
    }
    // The loop ends on the first frame past NoticeSpeed, so its last inset may fall short of 0;
    // this sets the resting place exactly.
    rect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, w);
    co_yield VorlaEngine::WaitForSeconds::New(NoticeLinger);
    for (float f = 0.0f; f <= NoticeSpeed; f += VorlaEngine::Time::get_deltaTime())
    {
        // The inset now grows from 0 to w, so a text 400 wide stands at 200 halfway through.
        rect->SetInsetAndSizeFromParentEdge(Edge::Left, Lerp(0.0f, w, f / NoticeSpeed), w);
        co_yield nullptr;
    }
    NoticeText->set_enabled(false);
    strLastNoticeText = Managed::NewString("");
}

namespace
{
using P = PauseIngame;

// Clears the static pointer on a statics reset, so it does not go on naming an object from before.
const GameStaticsReset s_Reset([] { P::Instance = nullptr; });

// Registered as an interface, which lets ManualPause ask any behaviour whether it implements it.
Managed::Class* const s_IDontPause =
    Managed::ClassBuilder<IDontPause>(kGameImage, "Game.Scene", "IDontPause").Interface().Register();

// The strings are the names under which the engine finds members. "showNoticeText" in particular
// must stay equal to the name used in ShowNoticeText.
Managed::Class* const s_PauseIngame = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PauseIngame")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Constructor<&P::Construct>()
                                          .Field<&P::PauseButton>("PauseButton")
                                          .Field<&P::OuterInvertButton>("OuterInvertButton")
                                          .Field<&P::OuterTrajectoryButton>("OuterTrajectoryButton")
                                          .Field<&P::TrajectoryButton>("TrajectoryButton")
                                          .Field<&P::InvertButton>("InvertButton")
                                          .Field<&P::PauseMenuObjs>("PauseMenuObjs")
                                          .Field<&P::ObscureObj>("ObscureObj")
                                          .Field<&P::NoticeText>("NoticeText")
                                          .Field<&P::NoticeSpeed>("NoticeSpeed")
                                          .Field<&P::NoticeLinger>("NoticeLinger")
                                          .StaticField<P*>("Instance", &P::Instance)
                                          .Field<&P::Canvas>("Canvas")
                                          .Field<&P::strLastNoticeText>("strLastNoticeText", Managed::kFieldPrivate)
                                          .Field<&P::IsPaused>("IsPaused")
                                          .Field<&P::Monobehaviors>("Monobehaviors", Managed::kFieldPrivate)
                                          .Field<&P::AllAudio>("AllAudio", Managed::kFieldPrivate)
                                          .Field<&P::Rigidbodies>("Rigidbodies", Managed::kFieldPrivate)
                                          .Field<&P::RigidbodyVelocities>("RigidbodyVelocities", Managed::kFieldPrivate)
                                          .Field<&P::RigidbodyRotations>("RigidbodyRotations", Managed::kFieldPrivate)
                                          .Field<&P::CollidersActive>("CollidersActive", Managed::kFieldPrivate)
                                          .Field<&P::ParticlesActive>("ParticlesActive", Managed::kFieldPrivate)
                                          .Field<&P::iLastClickFrame>("iLastClickFrame", Managed::kFieldPrivate)
                                          .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                          .Method<&P::Start>("Start", Managed::kMethodPrivate)
                                          .Method<&P::Update>("Update", Managed::kMethodPrivate)
                                          .Method<&P::Click>("Click")
                                          .Method<&P::ManualPause>("ManualPause")
                                          .Method<&P::SetPauseScreenVisibility>("SetPauseScreenVisibility")
                                          .Method<&P::Reset>("Reset")
                                          .Method<&P::SetEnabled>("SetEnabled")
                                          .Method<&P::OnApplicationFocus>("OnApplicationFocus", Managed::kMethodPrivate)
                                          .Method<&P::ShowNoticeText>("ShowNoticeText")
                                          .Method<&P::showNoticeText>("showNoticeText", Managed::kMethodPrivate)
                                          .Register();
} // namespace
} // namespace Game::Scene

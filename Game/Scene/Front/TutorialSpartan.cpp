// The first campaign level's lesson (drag, lift and throw, grab with one thumb and aim with the
// other, then the exit) and the second level's reveal once its info sign has been read.
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/TutorialMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/ColoredObject2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/Touch.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

namespace Game::Scene
{
namespace
{
using VorlaEngine::Object;
using VorlaEngine::RectTransform;

// False for null and also for an object the engine has destroyed, whose pointer is still not null.
// After a yield a plain null check is therefore not enough.
bool Live(const Object* object)
{
    return Object::op_Implicit(object);
}

// `crit` itself must be live. A critter without a body counts as standing still, so it cannot pass
// the throw test; the direction of the movement plays no part.
float SpeedOf(Critter2* crit)
{
    return Live(crit->Rigidbody) ? crit->Rigidbody->get_velocity().magnitude() : 0.0f;
}

// A missing array, entry or text counts as off, so the caller just asks `ShowOnlyText` again on
// the next frame, which skips what is missing.
bool TextOn(Managed::ArrayOf<VorlaEngine::UI::Text*>* texts, int32_t i)
{
    return texts != nullptr && i < texts->Length() && Live((*texts)[i]) && (*texts)[i]->get_enabled();
}

// Switches on entry `shown` and switches off the others among 0 to 2.
void ShowOnlyText(Managed::ArrayOf<VorlaEngine::UI::Text*>* texts, int32_t shown)
{
    for (int32_t i = 2; texts != nullptr && i >= 0; --i)
    {
        if (i < texts->Length() && Live((*texts)[i]))
        {
            (*texts)[i]->set_enabled(i == shown);
        }
    }
}

// How fast a thrown critter leaves, and how long after a release the drag lesson watches for it.
constexpr float kThrowSpeed = 256.0f;
// `spartan1_3` uses the same window after a double-tap release, so a change here moves both
// lessons.
constexpr float kThrowWatchTime = 0.5f;

// The critter the routine follows; another one once it is gone (captured critters stay).
Critter2* Follow(Critter2* crit)
{
    // Falls back to null when no active critter is left, so callers have to test the result before
    // using it.
    return Live(crit) ? crit : TutorialMobile::TheCritter();
}
} // namespace

// Opens the chain: brings in the drag panel, starts its moving hint and hands over. The panel is
// left up on purpose, as `spartan1_1` watches the drag under it and takes it away.
Managed::Coroutine TutorialMobile::spartan1_0()
{
    m_Lesson = "spartan1_0";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 0);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    // The slide runs as its own coroutine, and this one flag serves every panel. The wait works
    // only because the flag is already up when `SlideTutorial` returns, and it allows for one
    // slide at a time.
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    auto* animator = panel->GetComponent<VorlaEngine::Animator>();
    if (!Live(animator))
    {
        ReportMissing("animator on Tutorial1Rects entry 0");
        co_return;
    }
    animator->Play(Managed::NewString(SceneNames::kTutorialPanelStates[0]));
    StartLesson("spartan1_1");
}

Managed::Coroutine TutorialMobile::spartan1_1()
{
    m_Lesson = "spartan1_1";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 0);
    if (panel == nullptr)
    {
        co_return;
    }
    // Sideways travel adds up in both directions: dragging from x = 100 to 150 and back to 90
    // gives 50 + 60 = 110, still 50 short of the 160 asked for.
    float dist = 0.0f;
    float lastX = -1.0f;
    // A player who throws before dragging has done the later lesson: the drag's panel goes and the
    // throw's is not asked for. A throw is an object let go that flies off as the throw lesson asks.
    PhysObject2* released = nullptr;
    // What was held on the previous frame. Held then and nothing now is how the loop recognises
    // the moment of release.
    PhysObject2* held = nullptr;
    float sinceRelease = 0.0f;
    bool thrown = false;
    while (dist < 160.0f && !thrown)
    {
        PhysObject2* dragged = Dragged();
        if (dragged == nullptr && held != nullptr)
        {
            released = held;
            sinceRelease = 0.0f;
        }
        held = dragged;
        if (dragged == nullptr && Live(released) && sinceRelease < kThrowWatchTime)
        {
            sinceRelease += VorlaEngine::Time::get_deltaTime();
            // All three must hold on one frame within the watch time: off the ground, with a body,
            // and fast enough. An object merely put down stays grounded and does not count.
            thrown = !released->IsGrounded && Live(released->Rigidbody) &&
                     released->Rigidbody->get_velocity().magnitude() >= kThrowSpeed;
        }
        // The first frame of a grab only sets the starting point. Without this, grabbing at x =
        // 400 would be measured from the marker -1 and add 401, ending the lesson at once.
        if (dragged != nullptr && lastX == -1.0f)
        {
            lastX = XOf(dragged);
        }
        if (dragged != nullptr)
        {
            dist += std::abs(XOf(dragged) - lastX);
        }
        else
        {
            // Letting go loses the progress.
            dist = 0.0f;
        }
        lastX = dragged != nullptr ? XOf(dragged) : -1.0f;
        co_yield nullptr;
    }
    PlaySound(SceneNames::kTutorialSuccessSound);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    panel->get_gameObject()->SetActive(false);
    // After an early throw the chain skips `spartan1_2`, whose only aim is that throw, and goes on
    // with the praise panel.
    StartLesson(thrown ? "spartanIntermezzo" : "spartan1_2");
}

Managed::Coroutine TutorialMobile::spartan1_2()
{
    m_Lesson = "spartan1_2";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 1);
    if (panel == nullptr)
    {
        co_return;
    }
    auto* animator = panel->GetComponent<VorlaEngine::Animator>();
    if (!Live(animator))
    {
        ReportMissing("animator on Tutorial1Rects entry 1");
        co_return;
    }
    // The panel's animator is on from the prefab: switching it on here raised before the animator's
    // natives are bound, so only the frame it waited for is kept.
    co_yield nullptr;
    // State 1 covers the time the panel is sliding and state 2 starts once it has arrived, so the
    // two calls have to stay on either side of the wait.
    animator->Play(Managed::NewString(SceneNames::kTutorialPanelStates[1]));
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    panel->get_gameObject()->SetActive(true);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    animator->Play(Managed::NewString(SceneNames::kTutorialPanelStates[2]));
    Critter2* crit = TheCritter();
    if (crit == nullptr)
    {
        ReportMissing("critter in the level");
        co_return;
    }
    // The panel's hint shows the throw on the critter itself, so its animator stops moving it.
    auto* hint = static_cast<RectTransform*>(panel->Find(Managed::NewString(SceneNames::kTutorialHintName)));
    if (Live(hint))
    {
        // A frame for the state to be taken up, then the animator rests.
        co_yield nullptr;
        animator->set_enabled(false);
    }
    float shown = 0.0f;
    // Measured once, before the throw, and kept even if `Follow` moves on to another critter. A
    // critter standing at y = 100 has to reach 132 while moving at 256 or more.
    const float ypos = YOf(crit);
    // Height first: both must hold in one frame.
    while (!Live(crit) || YOf(crit) < ypos + 32.0f || SpeedOf(crit) < kThrowSpeed)
    {
        pointerShowThrow(hint, crit, shown);
        shown += VorlaEngine::Time::get_deltaTime();
        co_yield nullptr;
        // The critter may have gone during the yield, so it is looked up again before the loop
        // condition reads it. With none left the routine ends and starts no further lesson.
        crit = Follow(crit);
        if (crit == nullptr)
        {
            co_return;
        }
    }
    PlaySound(SceneNames::kTutorialSuccessSound);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    panel->get_gameObject()->SetActive(false);
    StartLesson("spartanIntermezzo");
}

Managed::Coroutine TutorialMobile::spartanIntermezzo()
{
    m_Lesson = "spartanIntermezzo";
    // The praise panel is entry 3 although it is shown before entry 2: the list's order is not the
    // order of the lessons.
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 3);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    co_yield VorlaEngine::WaitForSeconds::New(4.0f);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("spartan1_3");
}

// Runs three steps as a small state machine, testing one per pass: grab, aim with a second finger,
// let go. A slip clears the flag of an earlier step, which sends the player back to it. A throw by
// double tap is watched beside the steps and can finish the lesson from any of them.
Managed::Coroutine TutorialMobile::spartan1_3()
{
    m_Lesson = "spartan1_3";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 2);
    if (panel == nullptr)
    {
        co_return;
    }
    // Checked once up front, since the loop below uses the pointer and text 2 without testing them
    // again.
    if (!Live(SpartanPointerImage) || !Live(SpartanSmallDevice) || !Live(SpartanLargeDevice) ||
        SpartanThumbTexts == nullptr || SpartanThumbTexts->Length() < 3)
    {
        ReportMissing("device picture, pointer or thumb texts");
        co_return;
    }
    Critter2* crit = TheCritter();
    if (crit == nullptr)
    {
        ReportMissing("critter in the level");
        co_return;
    }
    // Leaving the ground is what counts as a throw below, so a critter still in the air from the
    // last one should land first. The two-second limit keeps the lesson from hanging on one that
    // does not.
    for (float f = 0.0f; Live(crit) && !crit->IsGrounded && f < 2.0f; f += VorlaEngine::Time::get_deltaTime())
    {
        co_yield nullptr;
    }
    // Picture and hand pair are chosen together, before the panel comes in; otherwise
    // `SpartanCurrentHands` could name the hands of the hidden device.
    const bool large = ShowsLargeDevice();
    SpartanLargeDevice->SetActive(large);
    SpartanSmallDevice->SetActive(!large);
    SpartanCurrentHands = large ? SpartanHandsLRLarge : SpartanHandsLR;
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    auto* rtCanvas = static_cast<RectTransform*>(SpartanPointerImage->get_transform()->get_parent());
    bool actuallydone = false;
    bool part1done = false;
    bool part2done = false;
    bool part3done = false;
    // A player who throws with the double tap (let go, touch again, pull, let go) has thrown without a
    // second thumb: the step passes once the object so aimed leaves the ground soon after it is let go.
    // While that is watched, the release is not taken for a drop.
    PhysObject2* tapAimed = nullptr;
    PhysObject2* tapReleased = nullptr;
    float sinceTapRelease = 0.0f;
    // The level's end takes the panel away and the lesson stops there.
    bool levelEnded = false;
    while (!actuallydone)
    {
        crit = Follow(crit);
        if (crit == nullptr || Rules2::LevelDone)
        {
            levelEnded = true;
            break;
        }
        const bool mobile = VorlaEngine::Application::get_isMobilePlatform();
        PhysObject2* held = Dragged();
        Target2* target = Target2::Instance;
        // Noted once and kept until the object is let go, even if the aiming state ends earlier in
        // the same hold.
        if (held != nullptr && Live(target) && target->DoubleTapAiming)
        {
            tapAimed = held;
        }
        else if (held == nullptr && tapAimed != nullptr)
        {
            tapReleased = tapAimed;
            tapAimed = nullptr;
            sinceTapRelease = 0.0f;
        }
        // Once the object is gone or half a second has passed on the ground, the watch ends and
        // the normal steps judge again, so an empty hand then counts as a drop.
        if (tapReleased != nullptr && (!Live(tapReleased) || sinceTapRelease >= kThrowWatchTime))
        {
            tapReleased = nullptr;
        }
        if (tapReleased != nullptr)
        {
            // Unlike the drag lesson's test, no speed is asked for here: being off the ground is
            // enough.
            if (!tapReleased->IsGrounded)
            {
                PlaySound(SceneNames::kTutorialSuccessSound);
                actuallydone = true;
                part3done = true;
                co_yield nullptr;
                continue;
            }
            sinceTapRelease += VorlaEngine::Time::get_deltaTime();
            // With nothing held the steps are skipped for this frame, or they would play the
            // failure sound for a throw still under way. A new grab goes on to the steps while the
            // watch continues.
            if (held == nullptr)
            {
                co_yield nullptr;
                continue;
            }
        }
        if (!part1done)
        {
            if (!TextOn(SpartanThumbTexts, 0))
            {
                ShowOnlyText(SpartanThumbTexts, 0);
            }
            pointerFollowCritter(rtCanvas, crit);
            // This step accepts only the followed critter; the aiming step below is content with
            // any held object.
            if (Dragged() == crit)
            {
                PlaySound(SceneNames::kTutorialSuccessSound);
                part1done = true;
            }
            co_yield nullptr;
        }
        else if (!part2done)
        {
            if (!TextOn(SpartanThumbTexts, 1))
            {
                ShowOnlyText(SpartanThumbTexts, 1);
            }
            pointerShowAimArea(rtCanvas, crit);
            if (Dragged() != nullptr)
            {
                if (AimingTouchDown())
                {
                    PlaySound(SceneNames::kTutorialSuccessSound);
                    part2done = true;
                }
                else if (!mobile)
                {
                    // A mouse has no second finger: holding the grab a while counts.
                    co_yield VorlaEngine::WaitForSeconds::New(2.0f);
                    // The grab is not checked during those two seconds. If the player let go
                    // meanwhile, the third step notices it on the next pass.
                    PlaySound(SceneNames::kTutorialSuccessSound);
                    part2done = true;
                }
                else
                {
                    co_yield nullptr;
                }
            }
            else
            {
                // No yield is needed here: the next pass runs in the same frame, takes the first
                // step's branch and yields there.
                part1done = false;
                PlaySound(SceneNames::kTutorialFailureSound);
            }
        }
        else if (!part3done)
        {
            if (!TextOn(SpartanThumbTexts, 2))
            {
                ShowOnlyText(SpartanThumbTexts, 2);
            }
            // Has to come before the text is coloured, because it gives the pointer the grabbing
            // hand's colour, which the text then copies.
            pointerFollowCritter(rtCanvas, crit);
            (*SpartanThumbTexts)[2]->set_color(SpartanPointerImage->get_color());
            // The ground is tested before the grip: a critter in the air has been thrown, while an
            // empty hand with the critter on the ground means it was dropped.
            if (crit->IsGrounded)
            {
                if (Dragged() == nullptr)
                {
                    PlaySound(SceneNames::kTutorialFailureSound);
                    // `part2done` stays set, so a new grab leads straight back to this step. On a
                    // phone the check below then returns to the aiming step if no second finger is
                    // down.
                    part1done = false;
                }
                else if (mobile && !AimingTouchDown())
                {
                    PlaySound(SceneNames::kTutorialFailureSound);
                    part2done = false;
                }
            }
            else
            {
                PlaySound(SceneNames::kTutorialSuccessSound);
                actuallydone = true;
                part3done = true;
            }
            co_yield nullptr;
        }
    }
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    panel->get_gameObject()->SetActive(false);
    // The panel leaves in either case, but after the level's end no further lesson may start.
    if (!levelEnded)
    {
        StartLesson("spartan1_4");
    }
}

Managed::Coroutine TutorialMobile::spartan1_4()
{
    m_Lesson = "spartan1_4";
    Critter2* crit = TheCritter();
    if (crit == nullptr)
    {
        ReportMissing("critter in the level");
        co_return;
    }
    // Gives the thrown critter up to two seconds to land before the exit is switched on.
    for (float f = 0.0f; Live(crit) && !crit->IsGrounded && f < 2.0f; f += VorlaEngine::Time::get_deltaTime())
    {
        co_yield nullptr;
    }
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    Elevator2* el = Live(container) ? container->GetComponentInChildren<Elevator2>() : nullptr;
    if (!Live(el))
    {
        ReportMissing("elevator in the level");
        co_return;
    }
    el->Enabled = true;
    PlaySound(SceneNames::kTutorialElevatorSound);
    VorlaEngine::ParticleSystem* emitter = nullptr;
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    // The sparkle is optional: without the prefab `emitter` stays null and the lesson runs on
    // without it.
    if (Live(prefabs) && Live(prefabs->FXSparkleBox))
    {
        auto* go = static_cast<VorlaEngine::GameObject*>(
            Object::CastTo(Object::Instantiate(prefabs->FXSparkleBox, el->get_transform()->get_position(),
                                               VorlaEngine::Quaternion::identity()),
                           Managed::ClassOf<VorlaEngine::GameObject>()));
        if (Live(go))
        {
            emitter = go->GetComponent<VorlaEngine::ParticleSystem>();
            LevelLoader::Grab(go);
        }
    }
    // Only the followed critter's capture ends the wait; another one is looked at once the
    // followed one is gone.
    while (!crit->Captured)
    {
        co_yield nullptr;
        crit = Follow(crit);
        if (crit == nullptr)
        {
            co_return;
        }
    }
    if (Live(emitter))
    {
        // Stops new sparkles while those already in the air fade out. No lesson is started after
        // this, so the chain ends here.
        emitter->set_enableEmission(false);
    }
}

Managed::Coroutine TutorialMobile::spartan2_1()
{
    m_Lesson = "spartan2_1";
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    if (!Live(container))
    {
        co_return;
    }
    // In a level without a sign there is nothing to wait for: the hint stays hidden, the loop
    // below is skipped and the critters appear at once.
    InfoDialog* diag = container->GetComponentInChildren<InfoDialog>();
    // The hidden critters are explained while they wait: they come out once the sign is read.
    RectTransform* hint = Live(diag) && Live(SignHintRect) ? SignHintRect : nullptr;
    if (hint != nullptr)
    {
        SlideTutorial(hint, TutorialSlide::InFromLeft);
    }
    // Our signs stay in the level once read, so reading one (its box opened from it, then closed)
    // ends the wait as its removal does.
    bool opened = false;
    // Two things are needed in order: the box seen open with this sign as its source, then seen
    // closed. A box opened from elsewhere leaves `opened` false, so closing it does not end the
    // wait.
    while (Live(diag))
    {
        DialogBox* box = DialogBox::DefaultDialogBox;
        const bool open = Live(box) && box->IsOpen();
        if (Input2::LastInfoDialog == diag && open)
        {
            opened = true;
        }
        else if (opened && !open)
        {
            break;
        }
        co_yield nullptr;
    }
    if (hint != nullptr)
    {
        // The loop above does not wait for the panel to arrive, so a quickly read sign can end it
        // in mid-slide. The way out must not start until that slide is over.
        while (isSlidingText)
        {
            co_yield nullptr;
        }
        SlideTutorial(hint, TutorialSlide::OutRight);
    }
    // The reveal does not wait for the hint to leave: critters appear while the panel is still
    // sliding out. Only their renderers are switched, and a critter without one is skipped.
    auto* critters = container->GetComponentsInChildren<Critter2>();
    for (int32_t i = 0; critters != nullptr && i < critters->Length(); ++i)
    {
        if (Live((*critters)[i]) && Live((*critters)[i]->Renderer))
        {
            (*critters)[i]->Renderer->set_enabled(true);
        }
    }
    // Covers every coloured object found under the level container, whether or not it belongs to a
    // critter. The flag is cleared first so that `SetState` already sees the new value.
    auto* coloured = container->GetComponentsInChildren<ColoredObject2>();
    for (int32_t i = 0; coloured != nullptr && i < coloured->Length(); ++i)
    {
        if (Live((*coloured)[i]))
        {
            (*coloured)[i]->Enabled = false;
            (*coloured)[i]->SetState();
        }
    }
}
} // namespace Game::Scene

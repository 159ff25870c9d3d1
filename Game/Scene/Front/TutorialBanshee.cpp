// The hold, drag-sideways, strong-aim and high-flick lesson; a release during the drag goes back to
// the hold, and the lesson ends by opening the exit.
#include "Game/Scene/Front/TutorialMobile.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::RectTransform;

// Lesson one, the hold. Like the other three it records its name, slides in its own panel and
// waits for the slide before judging the player; without the panel it ends there and starts no
// further lesson.
Managed::Coroutine TutorialMobile::banshee1()
{
    m_Lesson = "banshee1";
    RectTransform* panel = Panel(Tutorial2Rects, "Tutorial2Rects", 0);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    float timer = 0.0f;
    while (timer < 0.5f)
    {
        // The hold must be unbroken, since a release puts the timer back to 0. With frames of 0.25
        // seconds two held frames in a row are enough, and a release between them starts the count
        // anew.
        timer = Dragged() != nullptr ? timer + VorlaEngine::Time::get_deltaTime() : 0.0f;
        co_yield nullptr;
    }
    PlaySound(SceneNames::kTutorialSuccessSound);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("banshee2");
}

// Lesson two, the sideways drag. The critter must still be held when the panel has arrived, or the
// lesson fails at once and returns to the first.
Managed::Coroutine TutorialMobile::banshee2()
{
    m_Lesson = "banshee2";
    RectTransform* panel = Panel(Tutorial2Rects, "Tutorial2Rects", 1);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    float dist = 0.0f;
    // Stands for no position taken yet. The start is read after the slide, so movement made during
    // it does not count.
    float lastX = -1.0f;
    if (PhysObject2* dragged = Dragged())
    {
        lastX = XOf(dragged);
    }
    while (dist < 160.0f)
    {
        PhysObject2* dragged = Dragged();
        if (dragged == nullptr)
        {
            PlaySound(SceneNames::kTutorialFailureSound);
            SlideTutorial(panel, TutorialSlide::OutLeft);
            while (isSlidingText)
            {
                co_yield nullptr;
            }
            // The distance is local to this coroutine, so the next attempt starts again from 0.
            StartLesson("banshee1");
            co_return;
        }
        if (lastX == -1.0f)
        {
            lastX = XOf(dragged);
        }
        // Adds up the path in both directions, not the distance from the start: 100 to the right
        // and 60 back make the 160 needed.
        dist += std::abs(XOf(dragged) - lastX);
        lastX = XOf(dragged);
        co_yield nullptr;
    }
    PlaySound(SceneNames::kTutorialSuccessSound);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("banshee3");
}

Managed::Coroutine TutorialMobile::banshee3()
{
    m_Lesson = "banshee3";
    RectTransform* panel = Panel(Tutorial2Rects, "Tutorial2Rects", 2);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    // Waits without a time limit and without a failure: a weak aim or a release simply keeps the
    // lesson open.
    while (FlickPower() < 0.65f)
    {
        co_yield nullptr;
    }
    PlaySound(SceneNames::kTutorialSuccessSound);
    if (PhysObject2* dragged = Dragged())
    {
        // Taken at the moment the aim is strong enough, before the panel leaves, as the base
        // height for the next lesson. If nothing is held the earlier value stays.
        bansheeHeight = YOf(dragged);
    }
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("banshee4");
}

// Lesson four, the high flick, measured against the height that the third lesson left in
// bansheeHeight.
Managed::Coroutine TutorialMobile::banshee4()
{
    m_Lesson = "banshee4";
    RectTransform* panel = Panel(Tutorial2Rects, "Tutorial2Rects", 3);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    Critter2* crit = TheCritter();
    if (crit == nullptr)
    {
        ReportMissing("critter in the level");
        co_return;
    }
    // A negative height means that none was recorded.
    if (bansheeHeight < 0.0f)
    {
        // Nothing recorded: the height of what is held, else of the critter where it is now.
        PhysObject2* dragged = Dragged();
        bansheeHeight = dragged != nullptr ? YOf(dragged) : YOf(crit);
    }
    while (true)
    {
        // The critter can be destroyed while the lesson waits, so it is looked up afresh; if there
        // is none left, the lesson stops without a success.
        if (!VorlaEngine::Object::op_Implicit(crit))
        {
            crit = TheCritter();
            if (crit == nullptr)
            {
                co_return;
            }
        }
        // Both conditions must hold in the same frame: from a base of 100 the critter has to be at
        // 164 or higher and off the ground, so standing on a high ledge is not enough.
        if (YOf(crit) >= bansheeHeight + 64.0f && !crit->IsGrounded)
        {
            PlaySound(SceneNames::kTutorialSuccessSound);
            SlideTutorial(panel, TutorialSlide::OutRight);
            // Starts at once, without waiting for the panel to slide out as the earlier lessons
            // do.
            StartLesson("spartan1_4");
            co_return;
        }
        co_yield nullptr;
    }
}
} // namespace Game::Scene

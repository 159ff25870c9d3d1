// The hand-choice lesson: the player picks a hand, sees the device picture that fits the screen,
// then holds, drags the critter sideways, grabs-aims-releases under three marks and walks it out.
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/TutorialMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/Touch.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"

#include <cmath>

namespace Game::Scene
{
namespace
{
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::UI::Image;

// Every object pointer in these lessons goes through this test before use, so callers hand it null
// as freely as a real object.
bool Live(const Object* object)
{
    return Object::op_Implicit(object);
}

// Treats null like an empty string. ParseMessage hands back an empty string while nothing is
// queued, so this is the test that keeps a lesson waiting.
bool Empty(Managed::String* text)
{
    return text == nullptr || Managed::StringView(text).empty();
}

// Accepts null so that the result of ChildOf can be passed straight in. A missing child and a
// child without an Image both come back as null.
Image* ImageOn(VorlaEngine::Transform* child)
{
    Image* image = child != nullptr ? child->GetComponent<Image>() : nullptr;
    return Live(image) ? image : nullptr;
}

// A null array makes the loop end before its first pass, and dead entries are skipped, so a panel
// without buttons needs no special case.
void SetInteractable(Managed::ArrayOf<VorlaEngine::UI::Button*>* buttons, bool value)
{
    for (int32_t i = 0; buttons != nullptr && i < buttons->Length(); ++i)
    {
        if (Live((*buttons)[i]))
        {
            (*buttons)[i]->set_interactable(value);
        }
    }
}

// The aiming touch as the platform has it: the second finger on a phone, the right mouse button
// elsewhere.
bool AimPresent()
{
    if (Game::XNAGame::get_IsMobile())
    {
        return TutorialMobile::AimingTouchDown();
    }
    return VorlaEngine::Input::GetMouseButton(1);
}
} // namespace

// Sets the pattern for the chain: slide the panel in, wait for the player, slide it out, then
// start the next lesson by name. Only one lesson of the chain runs at a time, because each starts
// its successor as its last act.
Managed::Coroutine TutorialMobile::Tutorial_i1()
{
    // Set before Panel is called, because ReportMissing prints this name in its message.
    m_Lesson = "Tutorial_i1";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 0);
    // Panel has already logged the gap. Returning here ends the whole chain, since nothing starts
    // the next lesson.
    if (panel == nullptr)
    {
        co_return;
    }
    // The slide switches the panel on and raises isSlidingText before its first yield. The button
    // search and the wait below both rely on that, so this call has to come first.
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    auto* buttons = panel->GetComponentsInChildren<VorlaEngine::UI::Button>();
    // Buttons stay dead while the panel moves, so a tap cannot answer before the panel has
    // arrived.
    SetInteractable(buttons, false);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    SetInteractable(buttons, true);
    Managed::String* test = Managed::NewString("");
    // Polls the message slot once a frame. The yield follows the read, so one more frame passes
    // after an answer has come in.
    while (Empty(test))
    {
        test = ParseMessage();
        co_yield nullptr;
    }
    // The answer is the chosen hand. Tutorial_i2 compares it to decide on mirroring, and
    // InsertCorrectHandPlacement writes it into the texts of later panels.
    strHand = test;
    SetInteractable(buttons, false);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("Tutorial_i2");
}

Managed::Coroutine TutorialMobile::Tutorial_i2()
{
    m_Lesson = "Tutorial_i2";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 1);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    VorlaEngine::UI::Button* b = panel->GetComponentInChildren<VorlaEngine::UI::Button>();
    if (!Live(b))
    {
        ReportMissing("button on Tutorial1Rects entry 1");
        co_return;
    }
    b->set_interactable(false);
    const bool small = ShowsSmallPicture();
    // Child 2 is the picture for small screens and child 3 the one for the rest: 4.7 inches takes
    // child 2, 9.7 inches takes child 3.
    Image* picture = ImageOn(ChildOf(panel, small ? 2 : 3));
    if (picture == nullptr)
    {
        co_return;
    }
    picture->set_enabled(true);
    // Half a turn about the y axis flips the picture left to right. Only the larger picture is
    // turned, and only for the mirrored hand.
    if (!small && strHand != nullptr && Managed::ToUtf8(strHand) == SceneNames::kTutorialMirroredHand)
    {
        picture->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    }
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    b->set_interactable(true);
    Managed::String* test = Managed::NewString("");
    // Any message that isn't empty moves on. Its text is dropped here, unlike in Tutorial_i1.
    while (Empty(test))
    {
        test = ParseMessage();
        co_yield nullptr;
    }
    b->set_interactable(false);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("Tutorial_i3");
}

Managed::Coroutine TutorialMobile::Tutorial_i3()
{
    m_Lesson = "Tutorial_i3";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 2);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    // The four seconds start once the panel stands still, so the slide time comes on top of them.
    co_yield VorlaEngine::WaitForSeconds::New(4.0f);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("Tutorial_i4");
}

// Also the place Tutorial_i5 falls back to when the player lets go, so it has to work when run
// more than once.
Managed::Coroutine TutorialMobile::Tutorial_i4()
{
    m_Lesson = "Tutorial_i4";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 3);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    // Runs after the slide has switched the panel on and before the first wait, so the
    // placeholders are replaced while the panel is still coming in.
    InsertCorrectHandPlacement(panel);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    // Strictly more than a second of holding.
    float timer = 0.0f;
    // With frames of 0.25 s the timer reads 1.0 after four frames, which is not enough; the fifth
    // brings 1.25 and ends the loop.
    while (!(timer > 1.0f))
    {
        timer += VorlaEngine::Time::get_deltaTime();
        // A frame without a grab throws away all the time gathered so far, so the second must be
        // held in one go. Any dragged object counts.
        if (Dragged() == nullptr)
        {
            timer = 0.0f;
        }
        co_yield nullptr;
    }
    PlaySound(SceneNames::kTutorialSuccessSound);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("Tutorial_i5");
}

Managed::Coroutine TutorialMobile::Tutorial_i5()
{
    m_Lesson = "Tutorial_i5";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 4);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    // This lesson looks for its critter in the whole scene.
    const auto critterX = []()
    {
        Critter2* crit = Object::FindObjectOfType<Critter2>();
        return Live(crit) ? crit->get_transform()->get_position().x : 0.0f;
    };
    float dist = 0.0f;
    float old = critterX();
    float curX = old;
    // Adds up the sideways path, not the distance from the start, so moving back and forth counts.
    // From x 100 to 140, 110 and 136 gives 40 + 30 + 26 = 96, which is enough.
    while (dist < 96.0f)
    {
        // The first check comes as soon as the panel has arrived, so the grab from Tutorial_i4
        // must last through the slide. Letting go starts the holding lesson again, and the next
        // try counts from zero.
        if (Dragged() == nullptr)
        {
            SlideTutorial(panel, TutorialSlide::OutLeft);
            PlaySound(SceneNames::kTutorialFailureSound);
            while (isSlidingText)
            {
                co_yield nullptr;
            }
            StartLesson("Tutorial_i4");
            co_return;
        }
        curX = critterX();
        dist += std::abs(curX - old);
        old = curX;
        co_yield nullptr;
    }
    PlaySound(SceneNames::kTutorialSuccessSound);
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("Tutorial_i6");
}

Managed::Coroutine TutorialMobile::Tutorial_i6()
{
    m_Lesson = "Tutorial_i6";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 5);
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
    StartLesson("Tutorial_i7");
}

Managed::Coroutine TutorialMobile::Tutorial_i7()
{
    m_Lesson = "Tutorial_i7";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 6);
    if (panel == nullptr)
    {
        co_return;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    Image* star1 = ImageOn(ChildOf(panel, 1));
    // Each lookup runs only if the one before it succeeded, so the single test on star3 covers all
    // three marks.
    Image* star2 = star1 != nullptr ? ImageOn(ChildOf(panel, 2)) : nullptr;
    Image* star3 = star2 != nullptr ? ImageOn(ChildOf(panel, 3)) : nullptr;
    if (star3 == nullptr)
    {
        ReportMissing("mark image on Tutorial1Rects entry 6");
        co_return;
    }
    // The enabled flags of the marks are the lesson's state as well as its display, so all three
    // must be off before the loop reads them.
    star3->set_enabled(false);
    star2->set_enabled(false);
    star1->set_enabled(false);
    InsertCorrectHandPlacement(panel);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    bool flicked = false;
    while (!flicked)
    {
        const bool held = Dragged() != nullptr;
        // Reads the marks as the previous frame left them. It must stand before the letting-go
        // branch, which would otherwise take a proper throw for a failure and clear the marks.
        if (star1->get_enabled() && star2->get_enabled() && star3->get_enabled() && !held)
        {
            flicked = true;
            break;
        }
        if (!star1->get_enabled() && held)
        {
            PlaySound(SceneNames::kTutorialSuccessSound);
            star1->set_enabled(true);
        }
        // The tests below still run in this frame, so a mark whose condition holds lights up again
        // at once.
        if (star1->get_enabled() && !held)
        {
            // Letting go of the grab clears every mark.
            PlaySound(SceneNames::kTutorialFailureSound);
            star3->set_enabled(false);
            star2->set_enabled(false);
            star1->set_enabled(false);
        }
        const bool aiming = AimPresent();
        if (!star2->get_enabled() && aiming)
        {
            PlaySound(SceneNames::kTutorialSuccessSound);
            star2->set_enabled(true);
        }
        if (star2->get_enabled() && !aiming)
        {
            PlaySound(SceneNames::kTutorialFailureSound);
            star2->set_enabled(false);
        }
        const float power = FlickPower();
        // A power of exactly 0.5 lights the mark, and 0.49 puts it out. Both tests use the one
        // value read above, so they cannot both fire in a frame.
        if (!star3->get_enabled() && power >= 0.5f)
        {
            PlaySound(SceneNames::kTutorialSuccessSound);
            star3->set_enabled(true);
        }
        if (star3->get_enabled() && power < 0.5f)
        {
            PlaySound(SceneNames::kTutorialFailureSound);
            star3->set_enabled(false);
        }
        co_yield nullptr;
    }
    SlideTutorial(panel, TutorialSlide::OutRight);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    StartLesson("Tutorial_i8");
}

Managed::Coroutine TutorialMobile::Tutorial_i8()
{
    m_Lesson = "Tutorial_i8";
    RectTransform* panel = Panel(Tutorial1Rects, "Tutorial1Rects", 7);
    if (panel == nullptr)
    {
        co_return;
    }
    Critter2* crit = TheCritter();
    if (crit == nullptr)
    {
        ReportMissing("critter in the level");
        co_return;
    }
    // The panel waits until the critter has landed. The critter may be destroyed during a yield,
    // so the pointer is tested after each one and looked up again; the lesson ends if none is
    // left.
    while (!crit->IsGrounded)
    {
        co_yield nullptr;
        if (!Live(crit) && (crit = TheCritter()) == nullptr)
        {
            co_return;
        }
    }
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    // The way out opens only after the landing. A level without an elevator simply goes on.
    if (Elevator2* el = Live(container) ? container->GetComponentInChildren<Elevator2>() : nullptr; Live(el))
    {
        el->Enabled = true;
    }
    SlideTutorial(panel, TutorialSlide::InFromLeft);
    while (isSlidingText)
    {
        co_yield nullptr;
    }
    while (!crit->Captured)
    {
        co_yield nullptr;
        if (!Live(crit) && (crit = TheCritter()) == nullptr)
        {
            co_return;
        }
    }
    // Last of the chain: no further lesson is started, and the slide coroutine hides the panel on
    // its own.
    SlideTutorial(panel, TutorialSlide::OutRight);
}
} // namespace Game::Scene

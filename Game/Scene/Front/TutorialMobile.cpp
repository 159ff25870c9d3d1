/*
 * Picks and runs the tutorial that belongs to the current level. Start matches the level's name
 * against a list and launches a coroutine that waits for the level to settle, then starts the
 * paired lesson by its registered name. Lessons move panels with slide coroutines and wait on one
 * shared flag, isSlidingText; button answers reach them through a single message slot. The pointer
 * helpers project the critter through the game camera and place images on the canvas. The
 * registration at the end supplies the names that the lesson lookup depends on.
 */
#include "Game/Scene/Front/TutorialMobile.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/CanvasParts.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/ColoredObject2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/Touch.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <cmath>
#include <string>
#include <utility>

namespace Game::Scene
{
namespace
{
using VorlaEngine::Vector2;

// Start and end are anchored positions. The hidden flag tells the slide to switch its object off
// on arrival, which is wanted for the outward styles only.
struct SlidePath
{
    Vector2 start;
    Vector2 end;
    bool hidden;
};

// One screen width is the distance travelled. At a width of 1080, InFromLeft runs from x -1080 to
// 0 and OutRight from 0 to 1080. The width is read once per slide, when it begins.
SlidePath PathOf(TutorialSlide style)
{
    const float w = float(VorlaEngine::Screen::get_width());
    const Vector2 centre(0.0f, 0.0f);
    const Vector2 left(-w, 0.0f);
    const Vector2 right(w, 0.0f);
    switch (style)
    {
        case TutorialSlide::InFromLeft:
            return {left, centre, false};
        case TutorialSlide::InFromRight:
            // From the right edge in, as the name says.
            return {right, centre, false};
        case TutorialSlide::OutLeft:
            return {centre, left, true};
        // Takes OutRight and any value outside the enum.
        default:
            return {centre, right, true};
    }
}

bool Live(const VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (from.empty())
    {
        return text;
    }
    // The search goes on behind the inserted text, so a replacement that contains the search text
    // is not replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Bridge from a native coroutine to the engine, which takes it as an enumerator. A routine that
// yields no object is not started.
void StartOn(TutorialMobile* self, Managed::Coroutine routine)
{
    if (Managed::Object* started = routine.ToObject())
    {
        self->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(started));
    }
}
} // namespace

void TutorialMobile::Construct(TutorialMobile* self)
{
    // Despite the name this is a duration: the seconds one slide takes.
    self->TextSpeed = 0.5f;
    // An empty string means that no message is waiting, which is how the lessons poll it.
    self->strMessage = Managed::NewString("");
    self->strTemp = Managed::NewString("");
    // Holds until the hand lesson stores the player's choice, so texts filled in earlier name this
    // hand.
    self->strHand = Managed::NewString(SceneNames::kTutorialDefaultHand);
    self->isSlidingText = false;
    self->iActiveHand = 0;
    self->timerHand = 0.0f;
    self->bansheeHeight = -1000.0f;
    // Gives ReportMissing something to print before a lesson has set its own name.
    self->m_Lesson = "TutorialMobile";
}

namespace
{
// Gives the level's root only when both the loader and the container are live, so callers need a
// single null test.
VorlaEngine::Transform* Container()
{
    LevelLoader* loader = LevelLoader::Instance;
    return Live(loader) && Live(loader->LevelContainer) ? loader->LevelContainer : nullptr;
}

// Compares the characters, not the pointers. Without a current level, or with either name null,
// the answer is false.
bool LevelNamed(Managed::String* name)
{
    Game::Level* level = LevelLoader::LevelCurrent;
    return level != nullptr && name != nullptr && level->Name != nullptr &&
           Managed::StringView(level->Name) == Managed::StringView(name);
}

// The component search leaves out inactive objects by default, hence the name. The action is a
// plain function pointer, so a lambda passed in cannot capture anything.
template <typename T>
void ForEachActiveUnderContainer(void (*act)(T*))
{
    VorlaEngine::Transform* container = Container();
    if (container == nullptr)
    {
        return;
    }
    auto* found = container->GetComponentsInChildren<T>();
    for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
    {
        if (Live((*found)[i]))
        {
            act((*found)[i]);
        }
    }
}

// Start calls this with false and OnDestroy with true, so the two buttons are gone just as long as
// the tutorial lives. Without the invert button neither is touched; the trajectory button may be
// missing.
void SetOptionButtons(bool active)
{
    PauseIngame* pause = PauseIngame::Instance;
    if (!Live(pause) || !Live(pause->OuterInvertButton))
    {
        return;
    }
    pause->OuterInvertButton->SetActive(active);
    if (Live(pause->OuterTrajectoryButton))
    {
        pause->OuterTrajectoryButton->SetActive(active);
    }
}

// Callers have to test for null, since the camera object or the camera it holds may not be there.
VorlaEngine::Camera* GameCamera()
{
    CamMobile* mobile = CamMobile::Instance;
    return Live(mobile) && Live(mobile->Camera) ? mobile->Camera : nullptr;
}

// The game camera's second child carries the camera the tutorial's canvas draws on, over the level.
VorlaEngine::Camera* OverlayCamera()
{
    CamMobile* mobile = CamMobile::Instance;
    if (!Live(mobile))
    {
        return nullptr;
    }
    VorlaEngine::Transform* own = mobile->get_transform();
    // GetChild(1) needs at least two children.
    if (own->get_childCount() < 2)
    {
        return nullptr;
    }
    return own->GetChild(1)->GetComponent<VorlaEngine::Camera>();
}

// Gives the screen point at the top of the critter's collider, or at its position if it has no
// collider. Without a camera or critter the result is (0, 0), which the pointer helpers read as
// the left half.
Vector2 ScreenPointOf(Critter2* crit)
{
    VorlaEngine::Camera* camera = GameCamera();
    if (camera == nullptr || !Live(crit))
    {
        return Vector2(0.0f, 0.0f);
    }
    VorlaEngine::Vector3 top = crit->get_transform()->get_position();
    if (Live(crit->Collider))
    {
        const VorlaEngine::Bounds bounds = crit->Collider->get_bounds();
        // Extents are half the size: a centre at y 40 with an extent of 16 puts the top at y 56.
        top = bounds.center() + VorlaEngine::Vector3(0.0f, 1.0f, 0.0f) * bounds.extents().y;
    }
    const VorlaEngine::Vector3 screen = camera->WorldToScreenPoint(top);
    return Vector2(screen.x, screen.y);
}

void PlacePointer(VorlaEngine::UI::Image* pointer, VorlaEngine::RectTransform* rtCanvas, Vector2 screen)
{
    if (!Live(pointer) || !Live(rtCanvas))
    {
        return;
    }
    Vector2 local(0.0f, 0.0f);
    // Uses the same camera that ScreenPointOf projected with, so that the way back from screen to
    // canvas matches the way there.
    VorlaEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rtCanvas, screen, GameCamera(), &local);
    pointer->get_rectTransform()->set_anchoredPosition(local);
}
} // namespace

// Runs before Start and prepares the picture: on the level in entry 1 of the list it switches off
// the renderers of critters and coloured objects. Only drawing stops; the objects themselves stay
// active.
void TutorialMobile::Awake()
{
    if (LevelLoader::LevelCurrent != nullptr && TutorialLevels != nullptr && TutorialLevels->Length() > 1 &&
        LevelNamed((*TutorialLevels)[1]))
    {
        ForEachActiveUnderContainer<Critter2>(
            [](Critter2* critter)
            {
                if (Live(critter->Renderer))
                {
                    critter->Renderer->set_enabled(false);
                }
            });
        ForEachActiveUnderContainer<ColoredObject2>(
            [](ColoredObject2* coloured)
            {
                if (Live(coloured->Renderer))
                {
                    coloured->Renderer->set_enabled(false);
                }
            });
    }
    if (Live(Canvas))
    {
        // The game camera serves until Start hands the canvas to the overlay camera.
        Canvas->set_worldCamera(GameCamera());
        Canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceCamera);
    }
}

void TutorialMobile::Start()
{
    if (LevelLoader::LevelCurrent != nullptr && TutorialLevels != nullptr)
    {
        // The first entry that matches the level and also has a routine name wins. A match with an
        // empty routine does not stop the search.
        for (int32_t i = 0; i < TutorialLevels->Length(); ++i)
        {
            // The two lists run side by side by index. If the routine list is shorter, the levels
            // beyond its end have no tutorial.
            Managed::String* routine =
                TutorialRoutines != nullptr && i < TutorialRoutines->Length() ? (*TutorialRoutines)[i] : nullptr;
            if (LevelNamed((*TutorialLevels)[i]) && routine != nullptr && !Managed::StringView(routine).empty())
            {
                StartOn(this, StartTutorialRoutine(routine));
                break;
            }
        }
    }
    if (Live(Canvas))
    {
        VorlaEngine::Camera* overlay = OverlayCamera();
        // The pointer is placed through the game camera: the overlay camera sees what it sees.
        if (Live(overlay) && GameCamera() != nullptr)
        {
            // With equal sizes, a canvas point worked out through the game camera lands on the
            // same spot of the level when the overlay camera draws it.
            overlay->set_orthographicSize(GameCamera()->get_orthographicSize());
        }
        Canvas->set_worldCamera(overlay);
    }
    SetOptionButtons(false);
}

// Undoes the hiding in Start. The pause menu may already be gone when the scene is torn down,
// which SetOptionButtons allows for.
void TutorialMobile::OnDestroy()
{
    SetOptionButtons(true);
}

// Holds the lesson back until the loader is live, a level is set and the camera transition is
// over, since lessons look up objects in the loaded level.
Managed::Coroutine TutorialMobile::StartTutorialRoutine(Managed::String* routine)
{
    while (!Live(LevelLoader::Instance) || LevelLoader::LevelCurrent == nullptr || CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    // One more second passes after the transition, and only then is the canvas switched on and the
    // lesson started.
    co_yield VorlaEngine::WaitForSeconds::New(1.0f);
    if (Live(Canvas))
    {
        Canvas->set_enabled(true);
    }
    const std::string name = Managed::ToUtf8(routine);
    StartLesson(name.c_str());
}

// Every lesson starts through here, by name. The name must be one registered at the end of the
// file, or the chain stops with a log entry.
void TutorialMobile::StartLesson(const char* routine)
{
    // Looked up first so that an unknown name is reported together with the lesson that asked for
    // it, and is never passed on to the engine.
    if (MethodNamed(Managed::ClassOf<TutorialMobile>(), routine) == nullptr)
    {
        ReportMissing(std::string("the routine ") + routine);
        return;
    }
    VorlaEngine::Debug::Log(Managed::NewString(std::string(SceneNames::kTutorialRoutineLog) + routine));
    StartCoroutine(Managed::NewString(routine));
}

// Builds lines such as "TutorialMobile: Tutorial_i2 ends: no Tutorial1Rects entry 1". It only
// logs; stopping is left to the caller.
void TutorialMobile::ReportMissing(const std::string& what)
{
    VorlaEngine::Debug::LogError(Managed::NewString(std::string("TutorialMobile: ") + m_Lesson + " ends: no " + what));
}

// The list name serves the log message alone. A null list, an index out of range and a dead entry
// all end in a report and null, on which the lesson must return.
VorlaEngine::RectTransform* TutorialMobile::Panel(Managed::ArrayOf<VorlaEngine::RectTransform*>* rects,
                                                  const char* list, int32_t index)
{
    VorlaEngine::RectTransform* rect =
        rects != nullptr && index >= 0 && index < rects->Length() ? (*rects)[index] : nullptr;
    if (!Live(rect))
    {
        ReportMissing(std::string(list) + " entry " + std::to_string(index));
        return nullptr;
    }
    return rect;
}

// Same contract as Panel: the gap is reported here, so a caller that gets null only has to stop.
VorlaEngine::Transform* TutorialMobile::ChildOf(VorlaEngine::RectTransform* rect, int32_t index)
{
    if (!Live(rect) || index < 0 || index >= rect->get_childCount())
    {
        ReportMissing("child " + std::to_string(index) + " of a panel");
        return nullptr;
    }
    return rect->GetChild(index);
}

// Searches the level's container each time it is called. Lessons keep the result over several
// frames and ask again once it has died.
Critter2* TutorialMobile::TheCritter()
{
    VorlaEngine::Transform* container = Container();
    Critter2* critter = container != nullptr ? container->GetComponentInChildren<Critter2>() : nullptr;
    return Live(critter) ? critter : nullptr;
}

// Null stands for no target, no drag and a dragged object that has been destroyed. The lessons
// read each of these as the player having let go.
PhysObject2* TutorialMobile::Dragged()
{
    Target2* target = Target2::Instance;
    return Live(target) && Live(target->DragObject) ? target->DragObject : nullptr;
}

// Neither this nor YOf tests its argument, so pass a live component.
float TutorialMobile::XOf(VorlaEngine::Component* c)
{
    return c->get_transform()->get_position().x;
}

float TutorialMobile::YOf(VorlaEngine::Component* c)
{
    return c->get_transform()->get_position().y;
}

// Without a target the power is 0, which a lesson sees as no pull at all.
float TutorialMobile::FlickPower()
{
    Target2* target = Target2::Instance;
    return Live(target) ? target->FlickPower : 0.0f;
}

// False as long as the input object or its aiming touch is missing, so a lesson just keeps
// waiting.
bool TutorialMobile::AimingTouchDown()
{
    Input2* input = Input2::Instance;
    return Live(input) && input->TouchAim != nullptr && input->TouchAim->get_IsDown();
}

// Without a sound manager the lesson goes on in silence.
void TutorialMobile::PlaySound(const char* name)
{
    if (Live(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Managed::NewString(name), 1.0f);
    }
}

// Both conditions must hold. A 9.7 inch screen at 4:3 (1.33) passes; a 10 inch one at 16:9 (1.78)
// does not, and neither does an aspect of exactly 1.6.
bool TutorialMobile::ShowsLargeDevice()
{
    VorlaEngine::Camera* camera = GameCamera();
    return CamMobile::CalculateScreenInches() > 7.5f && camera != nullptr && camera->get_aspect() < 1.6f;
}

// A screen of exactly 5 inches still counts as small.
bool TutorialMobile::ShowsSmallPicture()
{
    return CamMobile::CalculateScreenInches() <= 5.0f;
}

// Puts the pointer on the critter and marks the hand on the critter's side of the screen. Call it
// once a frame at most, because pulseHands adds a frame's time on each call.
void TutorialMobile::pointerFollowCritter(VorlaEngine::RectTransform* rtCanvas, Critter2* crit)
{
    if (SpartanCurrentHands == nullptr || SpartanCurrentHands->Length() < 2 || !Live(SpartanPointerImage))
    {
        return;
    }
    const Vector2 screen = ScreenPointOf(crit);
    PlacePointer(SpartanPointerImage, rtCanvas, screen);
    const float half = float(VorlaEngine::Screen::get_width()) / 2.0f;
    // The middle belongs to the left hand: at a width of 1000, x 500 gives hand 0 and x 501 gives
    // hand 1.
    const int32_t hand = screen.x <= half ? 0 : 1;
    VorlaEngine::UI::Image* image = (*SpartanCurrentHands)[hand];
    // The pointer's colour remembers which hand is shown, so the switch is done only on a change
    // of side. The two hands therefore need different colours.
    if (Live(image) && ColoursDiffer(SpartanPointerImage->get_color(), image->get_color()))
    {
        iActiveHand = hand;
        if (SpartanThumbTexts != nullptr && SpartanThumbTexts->Length() > 0 && Live((*SpartanThumbTexts)[0]))
        {
            (*SpartanThumbTexts)[0]->set_color(image->get_color());
        }
        SpartanPointerImage->set_color(image->get_color());
    }
    pulseHands();
}

// Takes the tutorial off the screen once the level is done. Testing the enabled flag keeps it from
// setting the canvas again every frame.
void TutorialMobile::LateUpdate()
{
    if (Rules2::LevelDone && Live(Canvas) && Canvas->get_enabled())
    {
        Canvas->set_enabled(false);
    }
}

// Plays a looping throw gesture: tap, lift, press again, pull back, let go. Position, size and
// opacity follow from t alone, so nothing is stored between calls; t is in seconds and should
// count up from 0.
void TutorialMobile::pointerShowThrow(VorlaEngine::RectTransform* hint, Critter2* crit, float t)
{
    VorlaEngine::Camera* camera = GameCamera();
    if (!Live(hint) || !Live(crit) || camera == nullptr)
    {
        return;
    }
    auto* parent = static_cast<VorlaEngine::RectTransform*>(hint->get_parent());
    VorlaEngine::Vector3 centre = crit->get_transform()->get_position();
    if (Live(crit->Collider))
    {
        centre = crit->Collider->get_bounds().center();
    }
    const VorlaEngine::Vector3 on = camera->WorldToScreenPoint(centre);
    // Scales the pull from the design width to the real screen, so it covers the same share of any
    // width. Half the design width gives half the pull.
    const float pull = kThrowPull * float(VorlaEngine::Screen::get_width()) / kDesignWidth;
    const Vector2 start(on.x, on.y);
    // Screen y grows upwards, so taking the pull off both coordinates leads down and to the left.
    const Vector2 end(on.x - pull, on.y - pull);
    const float phase = std::fmod(t, kThrowLoopSeconds);
    // The stages' end times, in seconds into the loop.
    constexpr float kTap = 0.15f;
    constexpr float kLift = 0.3f;
    constexpr float kSecondPress = 0.45f;
    constexpr float kPulled = 1.05f;
    constexpr float kReleased = 1.35f;
    // These defaults cover the stages without a branch of their own: the lift from 0.15 to 0.3 s
    // and the rest of the loop from 1.35 s on, both on the critter and not pressed.
    Vector2 screen = start;
    bool pressed = false;
    if (phase < kTap || (phase >= kLift && phase < kSecondPress))
    {
        pressed = true;
    }
    else if (phase >= kSecondPress && phase < kPulled)
    {
        // Runs from 0 to 1 over the pull. At phase 0.75 it is 0.3 / 0.6 = 0.5, halfway to the end
        // point.
        const float f = (phase - kSecondPress) / (kPulled - kSecondPress);
        screen = Vector2(start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f);
        pressed = true;
    }
    else if (phase >= kPulled && phase < kReleased)
    {
        // Stays at the end of the pull but is no longer pressed, which shows the finger coming
        // off.
        screen = end;
    }
    Vector2 local(0.0f, 0.0f);
    // Converted into the parent's rectangle, because the hint's anchored position is measured
    // within its parent.
    VorlaEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, screen, camera, &local);
    hint->set_anchoredPosition(local);
    const float scale = pressed ? 0.7f : 1.0f;
    hint->set_localScale(VorlaEngine::Vector3(scale, scale, 1.0f));
    if (auto* image = hint->GetComponent<VorlaEngine::UI::Image>())
    {
        VorlaEngine::Color colour = image->get_color();
        // Half transparent after the release, until the loop starts over.
        colour.a = phase >= kReleased ? 0.5f : 1.0f;
        image->set_color(colour);
    }
}

// Counterpart of pointerFollowCritter for the second thumb: the pointer circles in the half of the
// screen where the critter is not.
void TutorialMobile::pointerShowAimArea(VorlaEngine::RectTransform* rtCanvas, Critter2* crit)
{
    if (SpartanCurrentHands == nullptr || SpartanCurrentHands->Length() < 2 || !Live(SpartanPointerImage))
    {
        return;
    }
    const Vector2 screen = ScreenPointOf(crit);
    const float w = float(VorlaEngine::Screen::get_width());
    const bool critterLeft = screen.x <= w / 2.0f;
    // The aiming thumb is the hand of the other half.
    const int32_t hand = critterLeft ? 1 : 0;
    VorlaEngine::UI::Image* image = (*SpartanCurrentHands)[hand];
    // Same change test by colour as in pointerFollowCritter, but the text it colours is entry 1
    // instead of entry 0.
    if (Live(image) && ColoursDiffer(SpartanPointerImage->get_color(), image->get_color()))
    {
        iActiveHand = hand;
        if (SpartanThumbTexts != nullptr && SpartanThumbTexts->Length() > 1 && Live((*SpartanThumbTexts)[1]))
        {
            (*SpartanThumbTexts)[1]->set_color(image->get_color());
        }
        SpartanPointerImage->set_color(image->get_color());
    }
    // Both coordinates of the aim centre are fractions of the width.
    const Vector2 centre(critterLeft ? 0.75f * w : 0.25f * w, 0.25f * w);
    // One full turn a second; the circle below has a radius of 32 screen pixels.
    const float a = 2.0f * 3.14159265f * VorlaEngine::Time::get_time();
    PlacePointer(SpartanPointerImage, rtCanvas, centre + Vector2(std::cos(a), std::sin(a)) * 32.0f);
    pulseHands();
}

// There is one slot, so a new message replaces one that has not been read. Null is stored as an
// empty string and so counts as no message.
void TutorialMobile::QueueMessage(Managed::String* message)
{
    strMessage = message != nullptr ? message : Managed::NewString("");
}

// Takes the message out of the slot, so each is delivered once and a second call straight after
// gives an empty string.
Managed::String* TutorialMobile::ParseMessage()
{
    strTemp = strMessage;
    strMessage = Managed::NewString("");
    return strTemp;
}

// Returns while the slide is still under way. A caller that needs it finished has to wait until
// isSlidingText is false.
void TutorialMobile::SlideTutorial(VorlaEngine::RectTransform* rect, TutorialSlide slideStyle)
{
    StartOn(this, slideTutorial(rect, slideStyle));
}

void TutorialMobile::SlideTutorial(VorlaEngine::UI::Text* text, TutorialSlide slideStyle)
{
    StartOn(this, slideTutorialText(text, slideStyle));
}

// Moves a panel along its path over TextSpeed seconds and switches the whole object on and off.
// All slides share one flag, so start the next only after the last has ended; otherwise the first
// to finish would release everyone waiting.
Managed::Coroutine TutorialMobile::slideTutorial(VorlaEngine::RectTransform* rect, TutorialSlide slideStyle)
{
    // Must be raised before the first yield, or a caller that polls the flag right after starting
    // the slide would run on at once.
    isSlidingText = true;
    const SlidePath path = PathOf(slideStyle);
    if (!Live(rect))
    {
        // Lowered again on the early exit, or the waiting lesson would hang for good.
        isSlidingText = false;
        co_return;
    }
    // Switched on and moved to the start within one frame, so the panel is never drawn at its old
    // place.
    rect->get_gameObject()->SetActive(true);
    rect->set_anchoredPosition(path.start);
    co_yield nullptr;
    // If the panel was switched off during that frame, it is switched on again and gets one more
    // frame.
    if (!rect->get_gameObject()->get_activeInHierarchy())
    {
        rect->get_gameObject()->SetActive(true);
        co_yield nullptr;
    }
    // f is elapsed time: with TextSpeed 0.5, f 0.25 is halfway. TextSpeed is the divisor, so it
    // has to be above 0.
    for (float f = 0.0f; f <= TextSpeed; f += VorlaEngine::Time::get_deltaTime())
    {
        rect->set_anchoredPosition(Vector2::Lerp(path.start, path.end, f / TextSpeed));
        co_yield nullptr;
    }
    // The last step of the loop usually falls a little short of the end, so the end is set
    // exactly.
    rect->set_anchoredPosition(path.end);
    // Hidden before the flag drops, so the next lesson begins with this panel already gone.
    if (path.hidden)
    {
        rect->get_gameObject()->SetActive(false);
    }
    isSlidingText = false;
}

// The same slide for a single text. It switches the Text component instead of the game object, so
// the object has to be active already.
Managed::Coroutine TutorialMobile::slideTutorialText(VorlaEngine::UI::Text* text, TutorialSlide slideStyle)
{
    isSlidingText = true;
    const SlidePath path = PathOf(slideStyle);
    if (!Live(text))
    {
        isSlidingText = false;
        co_return;
    }
    VorlaEngine::RectTransform* rect = text->get_rectTransform();
    rect->set_anchoredPosition(path.start);
    co_yield nullptr;
    // Enabled a frame after the move to the start, so the text does not flash where it stood
    // before.
    text->set_enabled(true);
    for (float f = 0.0f; f <= TextSpeed; f += VorlaEngine::Time::get_deltaTime())
    {
        rect->set_anchoredPosition(Vector2::Lerp(path.start, path.end, f / TextSpeed));
        co_yield nullptr;
    }
    rect->set_anchoredPosition(path.end);
    if (path.hidden)
    {
        text->set_enabled(false);
    }
    isSlidingText = false;
}

// Makes the active hand swell between 1 and 1.15 times its size. The absolute sine of four times
// the time repeats about every 0.79 s.
void TutorialMobile::pulseHands()
{
    // iActiveHand is used as an index below, so anything but 0 or 1 is turned away.
    if (SpartanCurrentHands == nullptr || SpartanCurrentHands->Length() < 2 || iActiveHand < 0 || iActiveHand > 1)
    {
        return;
    }
    // Gives the other hand: 0 becomes 1 and 1 becomes 0.
    VorlaEngine::UI::Image* resting = (*SpartanCurrentHands)[std::abs(iActiveHand - 1)];
    VorlaEngine::UI::Image* active = (*SpartanCurrentHands)[iActiveHand];
    if (Live(resting))
    {
        // Reset on each call, or a hand that has just lost its turn would stay frozen at whatever
        // size the pulse had reached.
        resting->get_transform()->set_localScale(VorlaEngine::Vector3(1.0f, 1.0f, 1.0f));
    }
    timerHand += VorlaEngine::Time::get_deltaTime();
    if (Live(active))
    {
        const float t = std::abs(std::sin(4.0f * timerHand));
        const float s = 1.0f + 0.15f * t;
        active->get_transform()->set_localScale(VorlaEngine::Vector3(s, s, s));
    }
}

// Writes the chosen hand and its side into every text under the panel. The panel must be active,
// as the search skips inactive texts. The result overwrites the placeholders, so a later run with
// another hand does not change texts that are already filled in.
void TutorialMobile::InsertCorrectHandPlacement(VorlaEngine::RectTransform* rect)
{
    if (!Live(rect))
    {
        return;
    }
    const std::string hand = Managed::ToUtf8(strHand != nullptr ? strHand : Managed::NewString(""));
    const bool defaultHand = hand == SceneNames::kTutorialDefaultHand;
    auto* texts = rect->GetComponentsInChildren<VorlaEngine::UI::Text>();
    for (int32_t i = 0; texts != nullptr && i < texts->Length(); ++i)
    {
        VorlaEngine::UI::Text* text = (*texts)[i];
        Managed::String* current = text->get_text();
        std::string value = current != nullptr ? Managed::ToUtf8(current) : std::string();
        value = ReplacedAll(std::move(value), SceneNames::kTutorialHandPlaceholder,
                            std::string(SceneNames::kTutorialHandOpen) + hand + SceneNames::kTutorialHandClose);
        // Only the default hand gets the default side; any other value, even an empty one, gets
        // the mirrored side.
        value = ReplacedAll(std::move(value), SceneNames::kTutorialSidePlaceholder,
                            defaultHand ? SceneNames::kTutorialSideDefault : SceneNames::kTutorialSideMirrored);
        text->set_text(Managed::NewString(value));
    }
}

bool TutorialMobile::ColoursDiffer(const VorlaEngine::Color& a, const VorlaEngine::Color& b)
{
    return a != b;
}

namespace
{
using T = TutorialMobile;

// Registration takes the address of each value here, so the table has to outlive it and cannot be
// a local.
std::pair<const char*, TutorialSlide> s_Slides[] = {{"InFromLeft", TutorialSlide::InFromLeft},
                                                    {"InFromRight", TutorialSlide::InFromRight},
                                                    {"OutLeft", TutorialSlide::OutLeft},
                                                    {"OutRight", TutorialSlide::OutRight}};

Managed::Class* RegisterTutorialSlide()
{
    Managed::ClassBuilder<TutorialSlide> builder(kGameImage, "Game.Scene", "TutorialSlide");
    // Must be a reference: a copy would give the builder the address of a loop variable that is
    // soon gone.
    for (auto& member : s_Slides)
    {
        builder.StaticField<TutorialSlide>(member.first, &member.second,
                                           Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}

// Registration happens as a side effect of initialising this constant at start-up. Within one
// source file that runs from top to bottom, so the enum is registered before the class whose
// methods take it.
Managed::Class* const s_TutorialSlide = RegisterTutorialSlide();

// The strings are the names by which StartLesson finds its routines, so a renamed lesson must be
// changed here, in the StartLesson calls and in the TutorialRoutines data. The casts pick one
// overload of SlideTutorial each, and slideTutorialText goes under the same name as slideTutorial,
// told apart by its parameter.
Managed::Class* const s_TutorialMobile =
    Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TutorialMobile")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&T::TextSpeed>("TextSpeed")
        .Field<&T::Canvas>("Canvas")
        .Field<&T::Tutorial1Rects>("Tutorial1Rects")
        .Field<&T::Tutorial2Rects>("Tutorial2Rects")
        .Field<&T::SignHintRect>("SignHintRect")
        .Field<&T::TutorialLevels>("TutorialLevels")
        .Field<&T::TutorialRoutines>("TutorialRoutines")
        .Field<&T::SpartanSmallDevice>("SpartanSmallDevice")
        .Field<&T::SpartanLargeDevice>("SpartanLargeDevice")
        .Field<&T::SpartanThumbTexts>("SpartanThumbTexts")
        .Field<&T::SpartanHandsLR>("SpartanHandsLR")
        .Field<&T::SpartanHandsLRLarge>("SpartanHandsLRLarge")
        .Field<&T::SpartanCurrentHands>("SpartanCurrentHands")
        .Field<&T::SpartanPointerImage>("SpartanPointerImage")
        .Field<&T::strMessage>("strMessage", Managed::kFieldPrivate)
        .Field<&T::strTemp>("strTemp", Managed::kFieldPrivate)
        .Field<&T::strHand>("strHand", Managed::kFieldPrivate)
        .Field<&T::isSlidingText>("isSlidingText", Managed::kFieldPrivate)
        .Field<&T::iActiveHand>("iActiveHand", Managed::kFieldPrivate)
        .Field<&T::timerHand>("timerHand", Managed::kFieldPrivate)
        .Field<&T::bansheeHeight>("bansheeHeight", Managed::kFieldPrivate)
        .Constructor<&T::Construct>()
        .Method<&T::QueueMessage>("QueueMessage")
        .Method<&T::ParseMessage>("ParseMessage")
        .Method<static_cast<void (T::*)(VorlaEngine::RectTransform*, TutorialSlide)>(&T::SlideTutorial)>(
            "SlideTutorial")
        .Method<static_cast<void (T::*)(VorlaEngine::UI::Text*, TutorialSlide)>(&T::SlideTutorial)>("SlideTutorial")
        .Method<&T::slideTutorial>("slideTutorial", Managed::kMethodPrivate)
        .Method<&T::slideTutorialText>("slideTutorial", Managed::kMethodPrivate)
        .Method<&T::pulseHands>("pulseHands", Managed::kMethodPrivate)
        .Method<&T::InsertCorrectHandPlacement>("InsertCorrectHandPlacement", Managed::kMethodPrivate)
        .Method<&T::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&T::Start>("Start", Managed::kMethodPrivate)
        .Method<&T::OnDestroy>("OnDestroy", Managed::kMethodPrivate)
        .Method<&T::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
        .Method<&T::StartTutorialRoutine>("StartTutorialRoutine", Managed::kMethodPrivate)
        .Method<&T::pointerFollowCritter>("pointerFollowCritter", Managed::kMethodPrivate)
        .Method<&T::pointerShowAimArea>("pointerShowAimArea", Managed::kMethodPrivate)
        .Method<&T::spartan1_0>("spartan1_0", Managed::kMethodPrivate)
        .Method<&T::spartan1_1>("spartan1_1", Managed::kMethodPrivate)
        .Method<&T::spartan1_2>("spartan1_2", Managed::kMethodPrivate)
        .Method<&T::spartanIntermezzo>("spartanIntermezzo", Managed::kMethodPrivate)
        .Method<&T::spartan1_3>("spartan1_3", Managed::kMethodPrivate)
        .Method<&T::spartan1_4>("spartan1_4", Managed::kMethodPrivate)
        .Method<&T::spartan2_1>("spartan2_1", Managed::kMethodPrivate)
        .Method<&T::banshee1>("banshee1", Managed::kMethodPrivate)
        .Method<&T::banshee2>("banshee2", Managed::kMethodPrivate)
        .Method<&T::banshee3>("banshee3", Managed::kMethodPrivate)
        .Method<&T::banshee4>("banshee4", Managed::kMethodPrivate)
        .Method<&T::Tutorial_i1>("Tutorial_i1", Managed::kMethodPrivate)
        .Method<&T::Tutorial_i2>("Tutorial_i2", Managed::kMethodPrivate)
        .Method<&T::Tutorial_i3>("Tutorial_i3", Managed::kMethodPrivate)
        .Method<&T::Tutorial_i4>("Tutorial_i4", Managed::kMethodPrivate)
        .Method<&T::Tutorial_i5>("Tutorial_i5", Managed::kMethodPrivate)
        .Method<&T::Tutorial_i6>("Tutorial_i6", Managed::kMethodPrivate)
        .Method<&T::Tutorial_i7>("Tutorial_i7", Managed::kMethodPrivate)
        .Method<&T::Tutorial_i8>("Tutorial_i8", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene

#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>
#include <string>

namespace VorlaEngine
{
class Canvas;
class Component;
class GameObject;
class RectTransform;
class Transform;
struct Color;

namespace UI
{
class Image;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
class Critter2;
class PhysObject2;

// How a lesson panel moves: in from the left or the right edge to the centre, or out to either edge
// (then hidden).
enum class TutorialSlide : int32_t
{
    InFromLeft = 0,
    InFromRight = 1,
    OutLeft = 2,
    OutRight = 3,
};

// The phone's lesson in a level: the level's name picks a chain of routines from the prefab's
// tables; each routine slides a panel in, waits for what the player does in the running level
// (never pausing it) and starts the next. The panels' buttons leave one message, the pointer's hand
// pulses, and the chosen hand is written into the panels' texts. While one is under the level
// container, the pause leaves the aiming buttons as the lesson has them.
//
// A routine missing a panel, child, animator or routine it needs ends with one logged error; the
// level plays on.
class TutorialMobile : public VorlaEngine::MonoBehaviour
{
public:
    float TextSpeed;
    VorlaEngine::Canvas* Canvas;
    Managed::ArrayOf<VorlaEngine::RectTransform*>* Tutorial1Rects;
    Managed::ArrayOf<VorlaEngine::RectTransform*>* Tutorial2Rects;
    // The panel the reveal shows while the level's critters wait for its sign to be read; may be unset.
    VorlaEngine::RectTransform* SignHintRect;
    Managed::ArrayOf<Managed::String*>* TutorialLevels;
    Managed::ArrayOf<Managed::String*>* TutorialRoutines;
    VorlaEngine::GameObject* SpartanSmallDevice;
    VorlaEngine::GameObject* SpartanLargeDevice;
    Managed::ArrayOf<VorlaEngine::UI::Text*>* SpartanThumbTexts;
    Managed::ArrayOf<VorlaEngine::UI::Image*>* SpartanHandsLR;
    Managed::ArrayOf<VorlaEngine::UI::Image*>* SpartanHandsLRLarge;
    Managed::ArrayOf<VorlaEngine::UI::Image*>* SpartanCurrentHands;
    VorlaEngine::UI::Image* SpartanPointerImage;
    Managed::String* strMessage;
    Managed::String* strTemp;
    Managed::String* strHand;
    bool isSlidingText;
    int32_t iActiveHand;
    float timerHand;
    float bansheeHeight;
    // The routine running, for error lines (a literal).
    const char* m_Lesson;

    static void Construct(TutorialMobile* self);

    void Awake();
    void Start();
    void OnDestroy();
    // A level that has ended hides the lessons' canvas: a panel left up would cover the level-end panel.
    void LateUpdate();
    // Waits for the loader, its level and no camera transition, then a second; then the canvas
    // goes on and `routine` starts.
    Managed::Coroutine StartTutorialRoutine(Managed::String* routine);

    // Leaves `message` in the one-slot box, over an unread one.
    void QueueMessage(Managed::String* message);
    // The queued message, the box emptied.
    Managed::String* ParseMessage();
    void SlideTutorial(VorlaEngine::RectTransform* rect, TutorialSlide slideStyle);
    void SlideTutorial(VorlaEngine::UI::Text* text, TutorialSlide slideStyle);
    Managed::Coroutine slideTutorial(VorlaEngine::RectTransform* rect, TutorialSlide slideStyle);
    Managed::Coroutine slideTutorialText(VorlaEngine::UI::Text* text, TutorialSlide slideStyle);
    // The active hand grows and shrinks, back at its size every quarter pi seconds; the other rests.
    void pulseHands();
    // The chosen hand and its side written into the placeholders of the active texts under `rect`.
    void InsertCorrectHandPlacement(VorlaEngine::RectTransform* rect);
    // The pointer on the critter's top, in the grabbing hand's colour.
    void pointerFollowCritter(VorlaEngine::RectTransform* rtCanvas, Critter2* crit);
    // The pointer circling the aiming area on the other half of the screen, in the aiming hand's colour.
    void pointerShowAimArea(VorlaEngine::RectTransform* rtCanvas, Critter2* crit);
    // The one-finger throw performed by `hint` on the critter, `t` seconds into the loop: a tap, a
    // second press within the double tap's time, a pull down and back to the left, the lift at the
    // pull's end, then a rest on the critter. A pressed pointer is drawn smaller.
    void pointerShowThrow(VorlaEngine::RectTransform* hint, Critter2* crit, float t);
    // Seconds of one loop of the throw, and the pull's length in design pixels (in both axes).
    static constexpr float kThrowLoopSeconds = 2.5f;
    static constexpr float kThrowPull = 70.0f;

    // Drag, flick and exit, and the reveal after the level's info sign.
    Managed::Coroutine spartan1_0();
    Managed::Coroutine spartan1_1();
    Managed::Coroutine spartan1_2();
    Managed::Coroutine spartanIntermezzo();
    Managed::Coroutine spartan1_3();
    Managed::Coroutine spartan1_4();
    Managed::Coroutine spartan2_1();
    // Hold, drag sideways, aim strongly and flick high.
    Managed::Coroutine banshee1();
    Managed::Coroutine banshee2();
    Managed::Coroutine banshee3();
    Managed::Coroutine banshee4();
    // Choose a hand, then hold, drag, and grab-aim-release with three marks, to the exit.
    Managed::Coroutine Tutorial_i1();
    Managed::Coroutine Tutorial_i2();
    Managed::Coroutine Tutorial_i3();
    Managed::Coroutine Tutorial_i4();
    Managed::Coroutine Tutorial_i5();
    Managed::Coroutine Tutorial_i6();
    Managed::Coroutine Tutorial_i7();
    Managed::Coroutine Tutorial_i8();

    // Starts the routine of that name with a log line naming it; a name no routine has is logged
    // as an error and starts nothing.
    void StartLesson(const char* routine);
    // Entry `index` of the panel list, or null after one logged error naming what is missing.
    VorlaEngine::RectTransform* Panel(Managed::ArrayOf<VorlaEngine::RectTransform*>* rects, const char* list,
                                      int32_t index);
    // Child `index` of `rect`, or null after one logged error.
    VorlaEngine::Transform* ChildOf(VorlaEngine::RectTransform* rect, int32_t index);
    // Logs that `what` is missing for the running routine.
    void ReportMissing(const std::string& what);
    // The first active critter under the level container, or null.
    static Critter2* TheCritter();
    // What the grab finger holds, or null.
    static PhysObject2* Dragged();
    static void PlaySound(const char* name);
    static float XOf(VorlaEngine::Component* c);
    static float YOf(VorlaEngine::Component* c);
    // The aim's strength; 0 without a target.
    static float FlickPower();
    // The touch controller's aiming finger is down.
    static bool AimingTouchDown();
    // The two-thumb lesson's large device picture: a screen above 7.5 inches, narrower than 1.6.
    static bool ShowsLargeDevice();
    // The hand-choice lesson's small picture: a screen of 5 inches or less.
    static bool ShowsSmallPicture();

    // The engine's colour inequality: the squared channel differences add up to 1e-10 or more.
    static bool ColoursDiffer(const VorlaEngine::Color& a, const VorlaEngine::Color& b);
};
} // namespace Game::Scene

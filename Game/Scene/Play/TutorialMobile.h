#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
class GameObject;
class RectTransform;
struct Color;

namespace UI
{
class Image;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
// How a lesson panel moves: in from the left or the right edge to the centre, or out to either edge
// (then hidden).
enum class TutorialSlide : int32_t
{
    InFromLeft = 0,
    InFromRight = 1,
    OutLeft = 2,
    OutRight = 3,
};

// The phone's lesson in a level: its panels slide in and out, the pointer's hand pulses, the panels'
// buttons leave one message, and the chosen hand is written into the panels' texts. While one runs
// under the level container, the pause leaves the aiming buttons as the lesson has them. The
// lessons themselves and their start with the level are not built yet.
class TutorialMobile : public VorlaEngine::MonoBehaviour
{
public:
    float TextSpeed;
    VorlaEngine::Canvas* Canvas;
    Managed::ArrayOf<VorlaEngine::RectTransform*>* Tutorial1Rects;
    Managed::ArrayOf<VorlaEngine::RectTransform*>* Tutorial2Rects;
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

    static void Construct(TutorialMobile* self);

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

    // The engine's colour inequality: the squared channel differences add up to 1e-10 or more.
    static bool ColoursDiffer(const VorlaEngine::Color& a, const VorlaEngine::Color& b);
};
} // namespace Game::Scene

/*
 * Slides tutorial panels and texts across the screen, hands over one message at a time, pulses the
 * active hand and writes the chosen hand into the texts. Both SlideTutorial overloads start a
 * coroutine that takes its route from PathOf and moves the anchored position once per frame for
 * TextSpeed seconds. Both coroutines raise the shared isSlidingText at their start and drop it at
 * their end. pulseHands adds one frame's time per call, so it has to be called once per frame. The
 * statics at the end register the enum and the class.
 */
#include "Game/Scene/Play/TutorialMobile.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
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

struct SlidePath
{
    Vector2 start;
    Vector2 end;
    bool hidden;
};

// The ends are offsets from the anchored centre, one full screen width to either side. On a screen
// 1080 wide, OutLeft runs from (0, 0) to (-1080, 0) and is hidden afterwards.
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
        // OutRight lands here, and so would a value outside the enum.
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
    // An empty search text matches at every position, so the loop below would not end.
    if (from.empty())
    {
        return text;
    }
    // The search goes on behind the inserted text, so a replacement that contains the placeholder
    // is not replaced again. With "a" to "aa", "ba" becomes "baa" and the loop stops.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

void StartOn(TutorialMobile* self, Managed::Coroutine routine)
{
    // A routine that yields no object is dropped without starting anything.
    if (Managed::Object* started = routine.ToObject())
    {
        self->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(started));
    }
}
} // namespace

void TutorialMobile::Construct(TutorialMobile* self)
{
    // Seconds a slide takes, despite the name.
    self->TextSpeed = 0.5f;
    self->strMessage = Managed::NewString("");
    self->strTemp = Managed::NewString("");
    self->strHand = Managed::NewString(SceneNames::kTutorialDefaultHand);
    self->isSlidingText = false;
    self->iActiveHand = 0;
    self->timerHand = 0.0f;
    self->bansheeHeight = -1000.0f;
}

void TutorialMobile::QueueMessage(Managed::String* message)
{
    // Null is stored as an empty string, so ParseMessage hands out a string after it too.
    strMessage = message != nullptr ? message : Managed::NewString("");
}

Managed::String* TutorialMobile::ParseMessage()
{
    // Reading empties the box: a second call without a new message in between returns an empty
    // string. strTemp keeps the last message taken.
    strTemp = strMessage;
    strMessage = Managed::NewString("");
    return strTemp;
}

void TutorialMobile::SlideTutorial(VorlaEngine::RectTransform* rect, TutorialSlide slideStyle)
{
    StartOn(this, slideTutorial(rect, slideStyle));
}

void TutorialMobile::SlideTutorial(VorlaEngine::UI::Text* text, TutorialSlide slideStyle)
{
    StartOn(this, slideTutorialText(text, slideStyle));
}

Managed::Coroutine TutorialMobile::slideTutorial(VorlaEngine::RectTransform* rect, TutorialSlide slideStyle)
{
    isSlidingText = true;
    const SlidePath path = PathOf(slideStyle);
    // This early way out has to drop the flag as well, or it would stay up with no slide running.
    if (!Live(rect))
    {
        isSlidingText = false;
        co_return;
    }
    rect->get_gameObject()->SetActive(true);
    // The panel is put at its start before the first yield, so it does not show a frame at its old
    // place once activated.
    rect->set_anchoredPosition(path.start);
    co_yield nullptr;
    // The panel can be inactive again after the wait, and an inactive parent counts here too. It
    // gets one more activation and one more frame, then the slide runs in either case.
    if (!rect->get_gameObject()->get_activeInHierarchy())
    {
        rect->get_gameObject()->SetActive(true);
        co_yield nullptr;
    }
    // The time is added after each yield. With TextSpeed 0.5 and frames of 0.2 s the panel is
    // placed at 0, 0.4 and 0.8 of the way; then f is 0.6 and the loop ends.
    for (float f = 0.0f; f <= TextSpeed; f += VorlaEngine::Time::get_deltaTime())
    {
        rect->set_anchoredPosition(Vector2::Lerp(path.start, path.end, f / TextSpeed));
        co_yield nullptr;
    }
    // The loop seldom hits the end exactly, so the last stretch is set here.
    rect->set_anchoredPosition(path.end);
    if (path.hidden)
    {
        // Deactivated last, once the panel is at its end position.
        rect->get_gameObject()->SetActive(false);
    }
    isSlidingText = false;
}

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
    // Texts are switched by their component, not by their game object as panels are. A text that
    // was off appears one frame after it was placed at the start.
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

void TutorialMobile::pulseHands()
{
    // The index arithmetic below needs exactly the hands 0 and 1. An unassigned or shorter array,
    // or another index, leaves scales and timer alone.
    if (SpartanCurrentHands == nullptr || SpartanCurrentHands->Length() < 2 || iActiveHand < 0 || iActiveHand > 1)
    {
        return;
    }
    // The absolute value swaps the two: active 0 gives resting 1, active 1 gives resting 0.
    VorlaEngine::UI::Image* resting = (*SpartanCurrentHands)[std::abs(iActiveHand - 1)];
    VorlaEngine::UI::Image* active = (*SpartanCurrentHands)[iActiveHand];
    if (Live(resting))
    {
        // Set back on each call, so a hand that was active a moment ago does not stay at a
        // half-grown size.
        resting->get_transform()->set_localScale(VorlaEngine::Vector3(1.0f, 1.0f, 1.0f));
    }
    timerHand += VorlaEngine::Time::get_deltaTime();
    if (Live(active))
    {
        // The scale runs between 1 and 1.15. At timerHand 0.39 the sine argument is about pi / 2,
        // so t is close to 1 and the hand is at its largest.
        const float t = std::abs(std::sin(4.0f * timerHand));
        const float s = 1.0f + 0.15f * t;
        active->get_transform()->set_localScale(VorlaEngine::Vector3(s, s, s));
    }
}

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
        // The hand goes in between its opening and closing text. Each replacement uses up its
        // placeholder, so another hand can be written later only where the text holds the
        // placeholder again.
        value = ReplacedAll(std::move(value), SceneNames::kTutorialHandPlaceholder,
                            std::string(SceneNames::kTutorialHandOpen) + hand + SceneNames::kTutorialHandClose);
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

// Static storage, because the registration takes the address of each value. It stands above
// s_TutorialSlide, whose initializer reads it.
std::pair<const char*, TutorialSlide> s_Slides[] = {{"InFromLeft", TutorialSlide::InFromLeft},
                                                    {"InFromRight", TutorialSlide::InFromRight},
                                                    {"OutLeft", TutorialSlide::OutLeft},
                                                    {"OutRight", TutorialSlide::OutRight}};

Managed::Class* RegisterTutorialSlide()
{
    Managed::ClassBuilder<TutorialSlide> builder(kGameImage, "Game.Scene", "TutorialSlide");
    // By reference: a copy would hand the builder the address of a loop variable that is gone
    // after the step.
    for (auto& member : s_Slides)
    {
        builder.StaticField<TutorialSlide>(member.first, &member.second,
                                           Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}

Managed::Class* const s_TutorialSlide = RegisterTutorialSlide();

// The casts pick one of the two SlideTutorial overloads. slideTutorialText is registered as
// "slideTutorial" too, so the two coroutines share one name there and differ by their parameters.
Managed::Class* const s_TutorialMobile =
    Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TutorialMobile")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&T::TextSpeed>("TextSpeed")
        .Field<&T::Canvas>("Canvas")
        .Field<&T::Tutorial1Rects>("Tutorial1Rects")
        .Field<&T::Tutorial2Rects>("Tutorial2Rects")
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
        .Register();
} // namespace
} // namespace Game::Scene

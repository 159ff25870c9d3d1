// The phone lessons' framework on the scene generation's game scene: the panels' slides, the hand's
// pulse, the one-slot message box, the chosen hand written into the panels and the colour test.
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/TutorialMobile.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using Game::Scene::TutorialMobile;
using Game::Scene::TutorialSlide;
using VorlaEngine::GameObject;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;

bool SelfActive(GameObject* object)
{
    auto* native = dynamic_cast<Vorla::GameObject*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(object)));
    return native != nullptr && native->IsActive();
}

std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

class Tutorial : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        m_Root = NewRect("Tutorial", m_Scene.mainMenu->get_gameObject());
        m_Tutorial = m_Root->AddComponent<TutorialMobile>();
        ASSERT_NE(m_Tutorial, nullptr);
        m_Panel = static_cast<RectTransform*>(NewRect("Panel", m_Root)->get_transform());
        m_Panel->get_gameObject()->SetActive(false);
    }

    static GameObject* NewRect(const char* name, GameObject* parent)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        object->AddComponent<RectTransform>();
        object->get_transform()->SetParent(parent->get_transform(), false);
        return object;
    }

    GameObject* m_Root = nullptr;
    TutorialMobile* m_Tutorial = nullptr;
    RectTransform* m_Panel = nullptr;
};

TEST_F(Tutorial, ASlideStartsAtItsStartTwiceThenEndsExactlyAtItsEnd)
{
    const float w = float(VorlaEngine::Screen::get_width());

    struct Case
    {
        TutorialSlide style;
        float start;
        float end;
        bool hidden;
    };

    const Case cases[] = {
        {TutorialSlide::InFromLeft, -w, 0.0f, false},
        {TutorialSlide::InFromRight, w, 0.0f, false},
        {TutorialSlide::OutLeft, 0.0f, -w, true},
        {TutorialSlide::OutRight, 0.0f, w, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.style));
        m_Tutorial->SlideTutorial(m_Panel, c.style);
        EXPECT_TRUE(m_Tutorial->isSlidingText);
        EXPECT_TRUE(SelfActive(m_Panel->get_gameObject()));
        EXPECT_EQ(m_Panel->get_anchoredPosition().x, c.start) << "placed at the start";
        RunFrames(1);
        EXPECT_EQ(m_Panel->get_anchoredPosition().x, c.start) << "the first motion frame";
        int32_t frames = 1;
        while (m_Tutorial->isSlidingText && frames < 60)
        {
            RunFrames(1);
            ++frames;
            const float x = m_Panel->get_anchoredPosition().x;
            EXPECT_TRUE(x >= std::min(c.start, c.end) && x <= std::max(c.start, c.end)) << frames;
        }
        EXPECT_FALSE(m_Tutorial->isSlidingText);
        EXPECT_GE(frames, 31) << "half a second of frames";
        EXPECT_LE(frames, 32);
        EXPECT_EQ(m_Panel->get_anchoredPosition().x, c.end);
        EXPECT_EQ(SelfActive(m_Panel->get_gameObject()), !c.hidden);
    }
}

TEST_F(Tutorial, TheActiveHandPulsesBackToItsSizeEveryQuarterPiAndTheOtherRests)
{
    auto* hands = reinterpret_cast<Managed::ArrayOf<VorlaEngine::UI::Image*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::UI::Image>(), 2));
    (*hands)[0] = NewRect("Left hand", m_Root)->AddComponent<VorlaEngine::UI::Image>();
    (*hands)[1] = NewRect("Right hand", m_Root)->AddComponent<VorlaEngine::UI::Image>();
    m_Tutorial->SpartanCurrentHands = hands;
    RunFrames(1);
    const auto scale = [&](int32_t i)
    {
        return (*hands)[i]->get_transform()->get_localScale().x;
    };
    // The pulse adds the frame's delta time before it reads the timer.
    const float dt = VorlaEngine::Time::get_deltaTime();
    const float quarterPi = 3.14159265f / 4.0f;
    m_Tutorial->timerHand = quarterPi / 2.0f - dt;
    m_Tutorial->pulseHands();
    EXPECT_NEAR(scale(0), 1.15f, 1e-4f) << "largest half way";
    m_Tutorial->timerHand = quarterPi - dt;
    m_Tutorial->pulseHands();
    EXPECT_NEAR(scale(0), 1.0f, 1e-4f) << "back at its size";
    m_Tutorial->timerHand = quarterPi / 2.0f - dt;
    m_Tutorial->pulseHands();
    m_Tutorial->iActiveHand = 1;
    m_Tutorial->pulseHands();
    EXPECT_FLOAT_EQ(scale(0), 1.0f) << "the hand no longer active rests on the next call";
    EXPECT_GT(scale(1), 1.0f);
}

TEST_F(Tutorial, TheMessageBoxHoldsOnlyTheLatestMessageAndEmptiesOnRead)
{
    EXPECT_EQ(Utf8(m_Tutorial->ParseMessage()), "");
    m_Tutorial->QueueMessage(Managed::NewString("next"));
    EXPECT_EQ(Utf8(m_Tutorial->ParseMessage()), "next");
    EXPECT_EQ(Utf8(m_Tutorial->ParseMessage()), "");
    m_Tutorial->QueueMessage(Managed::NewString("left"));
    m_Tutorial->QueueMessage(Managed::NewString("right"));
    EXPECT_EQ(Utf8(m_Tutorial->ParseMessage()), "right");
}

TEST_F(Tutorial, TheChosenHandAndItsSideAreWrittenIntoThePanelsTexts)
{
    namespace N = Game::Scene::SceneNames;
    // Built piece by piece: GCC 12 warns falsely about a long chain of string additions.
    std::string text = "Grab with your ";
    text += N::kTutorialHandPlaceholder;
    text += " on the ";
    text += N::kTutorialSidePlaceholder;
    text += " side, ";
    text += N::kTutorialHandPlaceholder;
    for (const char* hand : {N::kTutorialDefaultHand, N::kTutorialMirroredHand})
    {
        SCOPED_TRACE(hand);
        m_Panel->get_gameObject()->SetActive(true);
        auto* label = NewRect("Text", m_Panel->get_gameObject())->AddComponent<VorlaEngine::UI::Text>();
        label->set_text(Managed::NewString(text));
        m_Tutorial->strHand = Managed::NewString(hand);
        m_Tutorial->InsertCorrectHandPlacement(m_Panel);
        const std::string side =
            hand == std::string(N::kTutorialDefaultHand) ? N::kTutorialSideDefault : N::kTutorialSideMirrored;
        const std::string written = std::string(N::kTutorialHandOpen) + hand + N::kTutorialHandClose;
        EXPECT_EQ(Utf8(label->get_text()), "Grab with your " + written + " on the " + side + " side, " + written);
        label->get_gameObject()->SetActive(false);
    }
}

TEST(TutorialColours, DifferOnlyFromTheEnginesThreshold)
{
    const VorlaEngine::Color base(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_FALSE(TutorialMobile::ColoursDiffer(base, VorlaEngine::Color(0.5f + 5e-6f, 0.5f, 0.5f, 1.0f)));
    EXPECT_TRUE(TutorialMobile::ColoursDiffer(base, VorlaEngine::Color(0.5f + 2e-5f, 0.5f, 0.5f, 1.0f)));
}
} // namespace

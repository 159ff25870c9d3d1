// The postcard transition on the game scene: the photo taken once the screen shows and no fling runs,
// the hidden card over the view, the fling's shrink, pause and throw with the loader's flag held, the
// directions it takes, and the bilinear resample.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/MenuTransition.h"
#include "Game/Scene/Front/OptionsNavigation.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

// Shared start and helpers for the transition tests. The scene fixture supplies the running game
// scene and its frame stepping; this class resets the static state of MenuTransition, which
// outlives a single test.
class MenuTransitions : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        // The tests read the view through CamMobile::Instance, so the scene runs two frames first;
        // the assert stops a test here rather than on a null camera.
        RunFrames(2);
        ASSERT_NE(CamMobile::Instance, nullptr);
        // Order supplies the number at the end of a card's name. Starting from 1 is what makes the
        // names ending in "1" and "2" below predictable, whichever tests ran before.
        MenuTransition::Order = 1;
        MenuTransition::IsTransitioning = false;
    }

    void TearDown() override
    {
        // Cleared before the scene goes, because a test may end in mid-fling and a flag left up
        // would hold back photos elsewhere.
        MenuTransition::IsTransitioning = false;
        ScenePlayFixture::TearDown();
    }

    // A transition on a screen canvas of its own, shown or not; it takes its photo by itself.
    static MenuTransition* OnScreen(bool shown, bool manual = false)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString("Menu Screen"));
        // The object stays inactive while its canvas state and ManuallySnap are set, so the
        // transition first becomes active with both already in place. Activating it earlier would
        // let it start with default settings.
        object->SetActive(false);
        object->AddComponent<VorlaEngine::Canvas>()->set_enabled(shown);
        auto* transition = object->AddComponent<MenuTransition>();
        transition->ManuallySnap = manual;
        object->SetActive(true);
        return transition;
    }

    // Tells whether all renderers of the card are off. It reads PostcardRenderers without a null
    // check, so call it once a photo exists. An empty array also counts as hidden, which is why
    // the first test asserts a length above zero.
    static bool Hidden(const MenuTransition* transition)
    {
        for (int32_t k = 0; k < transition->PostcardRenderers->Length(); ++k)
        {
            if ((*transition->PostcardRenderers)[k]->get_enabled())
            {
                return false;
            }
        }
        return true;
    }
};

TEST_F(MenuTransitions, ThePhotoWaitsForAShownScreenAndNoFlingAndMakesAHiddenCardOverTheView)
{
    MenuTransition* transition = OnScreen(false);
    EXPECT_EQ(MenuTransition::Instance, transition);
    RunFrames(3);
    EXPECT_EQ(transition->Postcard, nullptr) << "the screen is not shown";
    // The flag goes up before the canvas is shown, so the running fling is the one condition left
    // that can hold the photo back in the next three frames.
    MenuTransition::IsTransitioning = true;
    transition->canvas->set_enabled(true);
    RunFrames(3);
    EXPECT_EQ(transition->Postcard, nullptr) << "a fling runs";
    MenuTransition::IsTransitioning = false;
    RunFrames(2);
    ASSERT_NE(transition->Postcard, nullptr);
    EXPECT_EQ(Managed::ToUtf8(transition->Postcard->get_name()), std::string(FrontNames::kPostcardName) + "1");
    ASSERT_NE(transition->texMenuSnapshot, nullptr);
    // The photo is square whatever the shape of the view; the card's scale, checked below, gives
    // it the view's proportions again.
    EXPECT_EQ(transition->texMenuSnapshot->get_width(), 512);
    EXPECT_EQ(transition->texMenuSnapshot->get_height(), 512);
    ASSERT_NE(transition->PostcardRenderers, nullptr);
    ASSERT_GT(transition->PostcardRenderers->Length(), 0);
    EXPECT_TRUE(Hidden(transition));

    VorlaEngine::Camera* camera = CamMobile::Instance->Camera;
    // The card's expected place is the middle of the view, 10 units beyond the near clip plane.
    const Vector3 centre = camera->ViewportToWorldPoint(Vector3(0.5f, 0.5f, camera->get_nearClipPlane() + 10.0f));
    VorlaEngine::Transform* card = transition->Postcard->get_transform();
    EXPECT_NEAR((card->get_position() - centre).magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR(card->get_localScale().x, CamMobile::Width, 1e-3f);
    // An orthographic size is half the height of the view, hence the factor of two.
    EXPECT_NEAR(card->get_localScale().y, 2.0f * camera->get_orthographicSize(), 1e-3f);

    // A new photo replaces the card, numbered on.
    GameObject* first = transition->Postcard;
    transition->SnapNew(0.0f);
    RunFrames(2);
    // The pointer itself is still not null after the object is destroyed; the engine's conversion
    // to bool is what reports the destruction.
    EXPECT_FALSE(Object::op_Implicit(first));
    ASSERT_NE(transition->Postcard, nullptr);
    EXPECT_EQ(Managed::ToUtf8(transition->Postcard->get_name()), std::string(FrontNames::kPostcardName) + "2");
}

// The main menu's Options button: the photo is taken while the menu shows, then the options screen
// opens under the card's fling, which holds the loader back until the card is thrown and hidden.
TEST_F(MenuTransitions, TheMenusOptionsButtonPhotographsTheMenuAndFlingsItOverTheOptions)
{
    ASSERT_NE(m_Scene.options, nullptr);
    MenuTransition* transition = m_Scene.options->Transition;
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->Postcard, nullptr) << "no photo before the press";
    VorlaEngine::Canvas* options = m_Scene.options->OptionsCanvas;
    // Drawn by the game camera behind the card, not as an overlay over it.
    EXPECT_EQ(options->get_renderMode(), VorlaEngine::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(options->get_worldCamera(), m_Scene.camera);
    m_Scene.options->Open();
    // Open does not switch screens at once. If the menu went off here, the photo would show the
    // wrong screen.
    EXPECT_TRUE(m_Scene.mainMenu->get_enabled()) << "the menu stays for its photo";
    RunFrames(3);
    ASSERT_NE(transition->Postcard, nullptr);
    EXPECT_FALSE(m_Scene.mainMenu->get_enabled());
    EXPECT_TRUE(options->get_enabled());
    EXPECT_TRUE(MenuTransition::IsTransitioning);
    EXPECT_FALSE(Hidden(transition)) << "the card shows over the options";
    // Sixty frames are one second of game time, enough for this transition's own timings to run
    // out.
    RunFrames(60);
    EXPECT_FALSE(MenuTransition::IsTransitioning);
    EXPECT_TRUE(Hidden(transition));
    EXPECT_TRUE(options->get_enabled());
}

TEST_F(MenuTransitions, AFlingShowsShrinksPausesThrowsAndPutsTheCardBackHidden)
{
    MenuTransition* transition = OnScreen(true);
    RunFrames(2);
    ASSERT_NE(transition->Postcard, nullptr);
    // Unequal phase lengths let the frame counts below land inside a chosen phase. At 60 frames a
    // second the shrink ends at 1.0 s, the pause at 1.25 s and the throw at 1.75 s.
    transition->ShrinkTime = 0.5f;
    transition->PauseTime = 0.25f;
    transition->FlingTime = 0.5f;
    VorlaEngine::Transform* card = transition->Postcard->get_transform();
    const Vector3 place = card->get_position();
    const Vector3 scale = card->get_localScale();

    transition->FlingPostcard();
    RunFrames(1);
    EXPECT_TRUE(MenuTransition::IsTransitioning);
    EXPECT_FALSE(Hidden(transition)) << "the old screen's photo covers the new one";
    EXPECT_EQ(card->get_localScale(), scale) << "the first wait";

    // A photo asked for during the fling waits for its end.
    transition->CreatePostcard(0.0f);
    // Kept to show that the request just made does not replace the card in flight.
    GameObject* flying = transition->Postcard;
    // 0.5 s of waiting and 0.5 s of shrinking, then into the 0.25 s pause.
    RunFrames(60 + 8);
    EXPECT_NEAR(card->get_localScale().x, scale.x * 0.67f, scale.x * 0.02f) << "shrunk and paused";
    EXPECT_EQ(card->get_position(), place);
    // This makes 84 frames since the fling began, or 1.4 s: about 0.15 s into the throw.
    RunFrames(15);
    EXPECT_GT((card->get_position() - place).magnitude(), 1.0f) << "flying off";
    EXPECT_EQ(transition->Postcard, flying);
    // Now 109 frames, or about 1.82 s, just past the end at 1.75 s. The card must be back at its
    // first place and scale, ready for another fling.
    RunFrames(25);
    EXPECT_FALSE(MenuTransition::IsTransitioning);
    EXPECT_EQ(card->get_position(), place);
    EXPECT_EQ(card->get_localScale(), scale);
    RunFrames(2);
    ASSERT_TRUE(Object::op_Implicit(transition->Postcard));
    EXPECT_NE(transition->Postcard, flying) << "the waiting photo came after the fling";
    EXPECT_TRUE(Hidden(transition));

    // With this set the card is destroyed at the end of the fling instead of being put back. Zero
    // times let the whole fling finish within three frames.
    transition->DeleteWhenDone = true;
    GameObject* last = transition->Postcard;
    transition->ShrinkTime = transition->PauseTime = transition->FlingTime = 0.0f;
    transition->FlingPostcard();
    RunFrames(3);
    EXPECT_FALSE(Object::op_Implicit(last));
    EXPECT_FALSE(MenuTransition::IsTransitioning);
}

// The card can go with its screen while it flies; the loader must not wait for ever then.
TEST_F(MenuTransitions, ACardDestroyedWhileItFliesEndsTheTransition)
{
    MenuTransition* transition = OnScreen(true);
    RunFrames(2);
    ASSERT_NE(transition->Postcard, nullptr);
    transition->ShrinkTime = 0.1f;
    transition->PauseTime = 0.1f;
    transition->FlingTime = 0.5f;
    transition->FlingPostcard();
    // Twenty frames are a third of a second, less than the 0.5 s throw alone. The fling cannot
    // have run out by itself here or two frames later, so the flag's fall must come from the
    // destroyed card.
    RunFrames(20);
    ASSERT_TRUE(MenuTransition::IsTransitioning);
    Object::Destroy(transition->Postcard);
    RunFrames(2);
    EXPECT_FALSE(MenuTransition::IsTransitioning);
}

TEST_F(MenuTransitions, AboutHalfTheFlingsGoUpAndAQuarterEachToTheSides)
{
    MenuTransition* transition = OnScreen(true);
    RunFrames(2);
    ASSERT_NE(transition->Postcard, nullptr);
    transition->ShrinkTime = 0.0f;
    transition->PauseTime = 0.0f;
    transition->FlingTime = 0.1f;
    VorlaEngine::Transform* card = transition->Postcard->get_transform();
    const Vector3 place = card->get_position();
    int32_t up = 0;
    int32_t left = 0;
    int32_t right = 0;
    constexpr int32_t kFlings = 120;
    for (int32_t n = 0; n < kFlings; ++n)
    {
        transition->FlingPostcard();
        Vector3 moved = place;
        // A throw of 0.1 s takes about 6 frames, so 12 leave room to finish. The loop ends early
        // when the flag drops.
        for (int32_t f = 0; f < 12 && MenuTransition::IsTransitioning; ++f)
        {
            RunFrames(1);
            // The card returns to its place when the fling ends, so the last position more than
            // one unit away is kept as the direction. If the card never moved, the offset stays
            // zero and no counter rises.
            if ((card->get_position() - place).magnitude() > 1.0f)
            {
                moved = card->get_position();
            }
        }
        ASSERT_FALSE(MenuTransition::IsTransitioning) << n;
        const Vector3 d = moved - place;
        up += d.y > 1.0f && std::fabs(d.x) < 1.0f ? 1 : 0;
        left += d.x < -1.0f && std::fabs(d.y) < 1.0f ? 1 : 0;
        right += d.x > 1.0f && std::fabs(d.y) < 1.0f ? 1 : 0;
    }
    // The three conditions exclude one another, so a full total means each fling went straight up,
    // left or right, with none going down or diagonally.
    EXPECT_EQ(up + left + right, kFlings);
    // The direction is random, so the bounds are wide: of 120 flings about 60 should go up, and 37
    // to 83 pass. Each side should get about 30 and needs at least 13.
    EXPECT_GT(up, kFlings * 3 / 10);
    EXPECT_LT(up, kFlings * 7 / 10);
    EXPECT_GT(left, kFlings / 10);
    EXPECT_GT(right, kFlings / 10);
}

TEST_F(MenuTransitions, TheResampleSamplesTheSourceBilinearlyAndKeepsItsName)
{
    auto* source =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(source, 4, 3);
    source->set_name(Managed::NewString("Screen"));
    for (int32_t y = 0; y < 3; ++y)
    {
        for (int32_t x = 0; x < 4; ++x)
        {
            // Red rises with x and green with y, both from 0 to 1, so a mix-up of the axes would
            // show in the colours.
            source->SetPixel(x, y, VorlaEngine::Color(float(x) / 3.0f, float(y) / 2.0f, 0.5f, 1.0f));
        }
    }
    source->Apply();
    VorlaEngine::Texture2D* resized = MenuTransition::ResizeTexture(source, 8, 6);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->get_width(), 8);
    EXPECT_EQ(resized->get_height(), 6);
    EXPECT_EQ(Managed::ToUtf8(resized->get_name()), "Screen");
    for (const auto& [i, j] : {std::pair{0, 0}, std::pair{2, 5}, std::pair{5, 7}})
    {
        SCOPED_TRACE(testing::Message() << i << "," << j);
        // Here i is the row and j the column. Pixel coordinates are divided by the new size with
        // no half-pixel shift: for 5,7 the source is sampled at 7/8 across and 5/6 up.
        const VorlaEngine::Color want = source->GetPixelBilinear(float(j) / 8.0f, float(i) / 6.0f);
        const VorlaEngine::Color got = resized->GetPixel(j, i);
        // The tolerance is one step of an 8-bit colour channel, which allows for rounding when the
        // pixel is stored.
        EXPECT_NEAR(got.r, want.r, 1.0f / 255.0f);
        EXPECT_NEAR(got.g, want.g, 1.0f / 255.0f);
    }
    // A null source or a zero width gives null rather than an empty texture.
    EXPECT_EQ(MenuTransition::ResizeTexture(nullptr, 8, 8), nullptr);
    EXPECT_EQ(MenuTransition::ResizeTexture(source, 0, 8), nullptr);
}
} // namespace

// The game's input chores: the aim correction, the About box links, clickable HUD messages and the
// developer console.
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/FluidManager.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Game/SpriteBatch/tests/TextDrawingFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace SpriteBatchTesting;
using Game::InputManager;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// The start of the report that is written when an address is opened. The tests count it in the
// captured reports, so if that wording changes, the checks that expect a count of 0 would go on
// passing without testing anything.
constexpr const char* kOpening = "PCOperations: opening ";

TEST(GameInput, AnAimWithNoDirectionPointsUp)
{
    struct Case
    {
        Vector2 in;
        Vector2 out;
    };

    // Minus y is up. Negative zero compares equal to zero, so (-0, 0) is also turned into (0, -1).
    // The tiny -0.0001 comes back as it is, which rules out a dead zone, and (2, 0) shows that the
    // length is not normalised.
    for (const Case& c : {Case{{0.0f, 0.0f}, {0.0f, -1.0f}}, Case{{-0.0f, 0.0f}, {0.0f, -1.0f}},
                          Case{{0.0f, -0.0001f}, {0.0f, -0.0001f}}, Case{{2.0f, 0.0f}, {2.0f, 0.0f}}})
    {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y);
        Vector2 velocity = c.in;
        InputManager::CorrectVelocityInput(velocity);
        EXPECT_EQ(velocity.x, c.out.x);
        EXPECT_EQ(velocity.y, c.out.y);
    }
}

// Fixture for two classes of the same name: Input() is the engine's manager, which holds the key
// states, and m_Input is the game's component, whose Update is called by hand. Much of what the
// game's manager works on is static, so SetUp gives each test a known start.
class GameInputManager : public TextDrawing
{
protected:
    void SetUp() override
    {
        TextDrawing::SetUp();
        // The engine's manager sits in a global slot. It is made if the slot is empty and TearDown
        // leaves it there, so keys left from an earlier test are dropped by ResetInputAxes.
        if (GetInputManager() == nullptr)
        {
            SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
        }
        Input().ResetInputAxes();
        InputManager::GetSettings() = InputManager::Settings();
        InputManager::mboxCommand = nullptr;
        InputManager::DebugCommand = nullptr;
        InputManager::RecentChange = false;
        Game::MKMain::DevConsole = false;
        Game::GUIWrapper::TextEntry = nullptr;
        Game::GUIWrapper::bDrawNewLevelTextInput = false;
        Game::MKMain::MKHUD = Game::MKHUD::New();
        Game::MKMain::MKMainMenu = Game::MKMainMenu::New();
        Game::MKMain::GameState = Game::GameState::MainMenu;
        Game::MKHUD::CurrentMessageBox = nullptr;
        Vorla::GameObject& holder = NewGameObjectWithComponents("Input", true, 0, "Transform", nullptr);
        m_Input = AddScript<InputManager>(holder);
        ASSERT_NE(m_Input, nullptr);
    }

    void TearDown() override
    {
        Input().InputEndFrame();
        Input().ResetInputAxes();
        Game::MKMain::MKMainMenu = nullptr;
        Game::MKMain::InputManager = nullptr;
        Game::MKMain::DevConsole = false;
        Game::MKHUD::CurrentMessageBox = nullptr;
        InputManager::mboxCommand = nullptr;
        TextDrawing::TearDown();
    }

    static ::InputManager& Input() { return *GetInputManager(); }

    // One frame with the given keys going down this frame.
    void Frame(std::initializer_list<int32_t> keysDown)
    {
        // The keys must be down before Update, which sees them as pressed in this frame. The first
        // InputEndFrame ends that frame, the keys are then released, and the second ends the frame
        // of the release, so the next call does not see it. Keys that a test holds itself stay
        // down, because just the listed ones are released.
        for (int32_t key : keysDown)
        {
            Input().SetKeyState(key, true);
        }
        m_Input->Update();
        Input().InputEndFrame();
        for (int32_t key : keysDown)
        {
            Input().SetKeyState(key, false);
        }
        Input().InputEndFrame();
    }

    std::string ClickAt(Game::Point point)
    {
        // The point goes straight into MousePoint, past StoreMouseInputStates, so it is already in
        // design pixels. The reports written during the frame are returned, which is how the link
        // test sees what was opened.
        Game::MKMain::MousePoint = point;
        return CaptureReports([&] { Frame({kMouseButton0}); });
    }

    InputManager* m_Input = nullptr;
};

TEST_F(GameInputManager, StartRegistersTheComponentAndTheMouseIsKeptInDesignPixels)
{
    m_Input->Start();
    EXPECT_EQ(Game::MKMain::InputManager, m_Input);
    // Fractions are cut off, not rounded: 3.7 becomes 3 and 9.9 becomes 9.
    Input().SetMousePosition(Vector2f(3.7f, 9.9f));
    InputManager::StoreMouseInputStates();
    EXPECT_EQ(Game::MKMain::MousePoint.x, 3);
    EXPECT_EQ(Game::MKMain::MousePoint.y, 9);
    EXPECT_EQ(Game::MKMain::OldMousePoint.y, 9);
}

TEST_F(GameInputManager, OneClickOnTheAboutBoxOpensOnlyTheFirstLinkHitInItsOrder)
{
    Game::MessageBox* about =
        Game::MessageBox::New(Managed::NewString("About"), nullptr, Game::MessageBoxPrompt::Okay, 600, 500);
    // The links are placed relative to this corner: the checks below expect the first at y 50 +
    // 321 = 371 and the third at x 100 + 26 = 126.
    about->DrawRectFront = Rect(100.0f, 50.0f, 600.0f, 500.0f);
    // A link opens when page 2 is showing and the same box is both the main menu's About box and
    // the current box.
    about->TexCurrentImage = 2;
    Game::MKMain::MKMainMenu->mboxInAbout = about;
    Game::MKHUD::set_CurrentMessageBox(about);
    const std::u16string_view second = InputManager::GetSettings().LinkAddresses[1];
    const std::string secondAddress(second.begin(), second.end());

    // On the shared edge of the second and third links only the second opens.
    std::string log = ClickAt(Game::Point(130, 50 + 386));
    EXPECT_EQ(CountOccurrences(log, kOpening), 1u) << log;
    EXPECT_NE(log.find(kOpening + secondAddress), std::string::npos) << log;
    EXPECT_EQ(m_Input->AboutLink1.y(), 50.0f + 321.0f);
    EXPECT_EQ(m_Input->AboutLink3.x(), 126.0f);

    // The point is (268, 371): on the first link's top edge, and 142 to the right of x 126.
    log = ClickAt(Game::Point(126 + 142, 50 + 321));
    EXPECT_EQ(CountOccurrences(log, kOpening), 1u) << "the first link's far corner is inside: " << log;

    // From here one condition at a time is taken away, using the click that opened a link before:
    // first the page, then, with the page put back, the About box pointer.
    about->TexCurrentImage = 1;
    EXPECT_EQ(CountOccurrences(ClickAt(Game::Point(130, 50 + 386)), kOpening), 0u) << "another page of the box";
    about->TexCurrentImage = 2;
    Game::MKMain::MKMainMenu->mboxInAbout = nullptr;
    EXPECT_EQ(CountOccurrences(ClickAt(Game::Point(130, 50 + 386)), kOpening), 0u) << "not the About box";
}

TEST_F(GameInputManager, MessagesTakeClicksOnlyWithoutAVisibleBox)
{
    Managed::List<Game::Message*>* messages = Game::MKHUD::get_MessageList();
    auto add = [&](bool visible, bool clickable, Rect zone)
    {
        Game::Message* message = Game::Message::New();
        message->Visible = visible;
        message->isClickable = clickable;
        // Position is the zone's top left corner, while clickXY holds its width and height.
        message->Position = Vector2(zone.x(), zone.y());
        message->clickXY = Game::Point(int32_t(zone.width()), int32_t(zone.height()));
        messages->Add(message);
        return message;
    };
    // The first zone runs from 10 to 30 and the second begins at 30, so the point (30, 30) lies on
    // a corner of both. The other two cover the same area as the first, so it is their flags that
    // must keep them from being clicked.
    Game::Message* plain = add(true, true, Rect(10.0f, 10.0f, 20.0f, 20.0f));
    Game::Message* overlapping = add(true, true, Rect(30.0f, 30.0f, 5.0f, 5.0f));
    Game::Message* hidden = add(false, true, Rect(10.0f, 10.0f, 20.0f, 20.0f));
    Game::Message* notClickable = add(true, false, Rect(10.0f, 10.0f, 20.0f, 20.0f));

    ClickAt(Game::Point(30, 30));
    EXPECT_TRUE(plain->WasClicked) << "edges are inside";
    EXPECT_TRUE(overlapping->WasClicked) << "one press clicks every message under it";
    EXPECT_FALSE(hidden->WasClicked);
    EXPECT_FALSE(notClickable->WasClicked);

    // The pointer is still inside the first message but no button goes down, so Update has to
    // clear the flag by itself.
    Game::MKMain::MousePoint = Game::Point(15, 15);
    Frame({});
    EXPECT_FALSE(plain->WasClicked) << "the flag lasts one frame";

    Game::MessageBox* box =
        Game::MessageBox::New(Managed::NewString("Box"), nullptr, Game::MessageBoxPrompt::Okay, 200, 100);
    Game::MKHUD::set_CurrentMessageBox(box);
    ClickAt(Game::Point(15, 15));
    EXPECT_FALSE(plain->WasClicked) << "a visible box takes the click";
    // The hidden box is not taken away as the current one, so this step turns on its visibility
    // and not on a null pointer.
    box->set_Visible(false);
    ClickAt(Game::Point(15, 15));
    EXPECT_TRUE(plain->WasClicked) << "a box that is not visible does not";
    EXPECT_EQ(Game::MKHUD::OldState, Game::GameState::MainMenu);
}

TEST_F(GameInputManager, TheChordUnlocksTheConsoleWhichRunsWhatIsTypedWhenItCloses)
{
    constexpr int32_t kBackQuote = 96;
    Game::SpriteFont* font = FontOfSize(24);
    Game::MKMain::Font24 = font;
    // Zero stands for no key. With l held, the other half of the chord, an unset first key must
    // not count as pressed.
    InputManager::GetSettings().ChordFirst = 0;
    Input().SetKeyState('l', true);
    Frame({});
    EXPECT_FALSE(Game::MKMain::DevConsole) << "an unset chord key never unlocks";
    InputManager::GetSettings() = InputManager::Settings();
    // l is still down from the step above, as Frame releases just the keys it was given. With the
    // default settings back, holding k and l together unlocks the console.
    Input().SetKeyState('k', true);
    Frame({});
    Input().SetKeyState('k', false);
    Input().SetKeyState('l', false);
    ASSERT_TRUE(Game::MKMain::DevConsole);

    Game::MKHUD::OkayButton = Game::MenuButton::New(font, Managed::NewString("Okay"), Game::MKHUD::cWhite);
    Game::MKHUD::CancelButton = Game::MenuButton::New(font, Managed::NewString("Okay"), Game::MKHUD::cWhite);
    Game::MKHUD::CloseButton = Game::ExitButton::New();
    // SetUp cleared mboxCommand, so the first back quote has to make the box, show it and turn on
    // the text entry.
    Frame({kBackQuote});
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, InputManager::mboxCommand);
    EXPECT_EQ(InputManager::mboxCommand->Prompt, Game::MessageBoxPrompt::OkayAndCancel);
    ASSERT_NE(InputManager::mboxCommand->Message, nullptr);
    EXPECT_EQ(InputManager::mboxCommand->Message->Font, font);
    EXPECT_TRUE(Game::GUIWrapper::bDrawNewLevelTextInput);
    EXPECT_TRUE(InputManager::RecentChange);

    const bool before = Game::MKHUD::ShowBoundingBoxes;
    // The text is set directly in place of typing. The buttons are then made visible and two of
    // them clicked, so that the reset on closing has something to undo.
    Game::GUIWrapper::TextEntry = Managed::NewString("BOXES");
    Game::MKHUD::OkayButton->set_Visible(true);
    Game::MKHUD::CancelButton->set_Visible(true);
    Game::MKHUD::CancelButton->WasClicked = true;
    Game::MKHUD::CloseButton->set_Visible(true);
    Game::MKHUD::CloseButton->WasClicked = true;
    // The second back quote closes the box and runs the text: boxes flips ShowBoundingBoxes, and
    // the command buffer ends up empty.
    Frame({kBackQuote});
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr);
    EXPECT_FALSE(Game::MKHUD::OkayButton->get_Visible());
    EXPECT_FALSE(Game::MKHUD::CancelButton->get_Visible());
    EXPECT_FALSE(Game::MKHUD::CancelButton->WasClicked);
    EXPECT_TRUE(Game::MKHUD::CloseButton->get_Visible()) << "the close button is only reset";
    EXPECT_FALSE(Game::MKHUD::CloseButton->WasClicked);
    Game::MKHUD::OkayButton = nullptr;
    Game::MKHUD::CancelButton = nullptr;
    Game::MKHUD::CloseButton = nullptr;
    Game::MKMain::Font24 = nullptr;
    EXPECT_FALSE(InputManager::mboxCommand->get_Visible());
    EXPECT_NE(Game::MKHUD::ShowBoundingBoxes, before) << "upper case runs as lower case";
    EXPECT_EQ(InputManager::DebugCommand->m_Length, 0);
    Game::MKHUD::ShowBoundingBoxes = before;

    // DevConsole is still unlocked here, so it is the game state that blocks the key.
    Game::MKMain::GameState = Game::GameState::Setup;
    Frame({kBackQuote});
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr) << "no console while the game sets up";
}

TEST(GameConsole, PrefixCommandsNeedANumberAfterThePrefix)
{
    struct Case
    {
        const char* command;
        int32_t saved;
    };

    // The first two rows show that case does not matter and that a negative number is taken. The
    // rest must leave the count alone: no space after the prefix, no digits, 40000, which is past
    // the signed 16-bit limit of 32767 and is refused rather than clamped, and a missing number.
    for (const Case& c :
         {Case{"setcritterssaved 25", 25}, Case{"SetCrittersSaved -7", -7}, Case{"setcritterssaved1", 0},
          Case{"setcritterssaved x", 0}, Case{"setcritterssaved 40000", 0}, Case{"setcritterssaved", 0}})
    {
        SCOPED_TRACE(c.command);
        // Reset for each row, so that an expected 0 means the command stored no number.
        Game::MKMain::PlayerCrittersSaved = 0;
        InputManager::RunDebugCommand(Managed::NewString(c.command));
        EXPECT_EQ(Game::MKMain::PlayerCrittersSaved, c.saved);
    }

    const bool safeArea = Game::MKHUD::ShowTitleSafeArea;
    InputManager::RunDebugCommand(Managed::NewString("safearea2"));
    EXPECT_EQ(Game::MKHUD::ShowTitleSafeArea, safeArea) << "an exact word matches the whole command only";
    Game::MKIngame::IgnoreRecentMouseMovement = true;
    InputManager::RunDebugCommand(Managed::NewString("MouseRecent"));
    EXPECT_FALSE(Game::MKIngame::IgnoreRecentMouseMovement);
    // No result is checked for these two; they have to run through without a failure.
    InputManager::RunDebugCommand(Managed::NewString("vol_m12"));
    InputManager::RunDebugCommand(Managed::NewString("difficulty 3"));
}

// Constructs an object by hand and appends it to the level. The order of the calls matters, since
// the elevator and boss commands act on the last elevator or boss in the list. The position is set
// after Construct, so that the constructor cannot overwrite it.
template <class T>
T* Place(Game::Level* level, Vector2 position)
{
    auto* object = reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
    T::Construct(object);
    object->set_Position(position);
    level->ListAllObjects->Add(object);
    return object;
}

TEST(GameConsole, LevelCommandsActOnTheCurrentLevelAndDoNothingWithoutOne)
{
    Game::MKIngame::LevelCurrent = nullptr;
    for (const char* command : {"elevator", "bosslife 9", "bosshit", "fadein"})
    {
        InputManager::RunDebugCommand(Managed::NewString(command));
    }

    Game::Level* level = Game::Level::New();
    Game::MKIngame::LevelCurrent = level;
    auto* wanderer = Place<Game::Critter>(level, Vector2(10.0f, 10.0f));
    // The elevator command goes by this flag: the critter that is not enabled is moved to the last
    // elevator, while an enabled one dies unless it is Permanent.
    wanderer->Enabled = false;
    InputManager::RunDebugCommand(Managed::NewString("elevator"));
    EXPECT_EQ(wanderer->get_Position().x, 10.0f) << "no elevator to move into";

    auto* first = Place<Game::Elevator>(level, Vector2(100.0f, 50.0f));
    auto* last = Place<Game::Elevator>(level, Vector2(600.0f, 400.0f));
    auto* walker = Place<Game::Critter>(level, Vector2(20.0f, 20.0f));
    walker->Enabled = true;
    auto* permanent = Place<Game::Critter>(level, Vector2(30.0f, 30.0f));
    permanent->Enabled = true;
    permanent->Permanent = true;
    InputManager::RunDebugCommand(Managed::NewString("Elevator"));
    EXPECT_TRUE(first->Enabled);
    EXPECT_TRUE(last->Enabled);
    EXPECT_TRUE(walker->Dead);
    EXPECT_FALSE(permanent->Dead);
    EXPECT_EQ(wanderer->get_Position().x, 600.0f) << "moved into the last elevator";
    EXPECT_EQ(wanderer->get_Position().y, 400.0f);
    EXPECT_FALSE(wanderer->Dead);

    auto* earlier = Place<Game::BossBot>(level, Vector2(0.0f, 0.0f));
    auto* boss = Place<Game::BossBot>(level, Vector2(0.0f, 0.0f));
    // The earlier boss must keep its 4 while 12 goes to the later one. The x in the next command
    // is not a number, so that 12 stays in place.
    earlier->HP = 4.0f;
    InputManager::RunDebugCommand(Managed::NewString("bosslife 12"));
    EXPECT_EQ(boss->HP, 12.0f);
    EXPECT_EQ(earlier->HP, 4.0f) << "only the last boss";
    InputManager::RunDebugCommand(Managed::NewString("bosslife x"));
    EXPECT_EQ(boss->HP, 12.0f);
    InputManager::RunDebugCommand(Managed::NewString("bosshit"));
    EXPECT_EQ(boss->HP, 0.0f) << "set to one and hit once";

    Game::MKMain::SCREENAREA = Rect(0.0f, 0.0f, 1280.0f, 720.0f);
    // The count before the command is also the index of the object it appends. The balloon lands
    // at the centre of the 1280 by 720 screen, (640, 360), so SCREENAREA must be set first.
    const int32_t before = level->ListAllObjects->Count();
    InputManager::RunDebugCommand(Managed::NewString("waterballoon"));
    ASSERT_EQ(level->ListAllObjects->Count(), before + 1);
    Game::LevelObject* balloon = (*level->ListAllObjects)[before];
    EXPECT_EQ(balloon->Kind, Game::LevelObjectKind::puWaterBalloon);
    EXPECT_EQ(balloon->get_Position().x, 640.0f);
    EXPECT_EQ(balloon->get_Position().y, 360.0f);
    EXPECT_EQ(static_cast<Game::PhysObject*>(balloon)->Velocity.y, 0.0f);

    // The test fade-in needs the particle manager too.
    InputManager::RunDebugCommand(Managed::NewString("fadein"));
    Game::ParticleManager::InitializeClass();
    Game::ParticleManager* particles = Game::ParticleManager::New();
    particles->Activate(level);
    // The fadein above ran with this pointer unset and just had to return. Once the manager is
    // made, activated for the level and stored here, the same command adds exactly one emitter.
    Game::MKMain::ParticleManager = particles;
    const int32_t emitters = particles->ParticleEmitterList->Count();
    InputManager::RunDebugCommand(Managed::NewString("fadein"));
    EXPECT_EQ(particles->ParticleEmitterList->Count(), emitters + 1);
    Game::MKMain::ParticleManager = nullptr;

    const bool fluids = Game::FluidManager::Debugging;
    InputManager::RunDebugCommand(Managed::NewString("FLUIDS"));
    EXPECT_NE(Game::FluidManager::Debugging, fluids);
    Game::FluidManager::Debugging = fluids;
    Game::MKIngame::LevelCurrent = nullptr;
    Game::MKMain::SCREENAREA = Rect();
}

TEST(GameConsole, TheCampaignCommandLoadsAndRetrievesEveryCampaignLevelInTurn)
{
    // The command works with the transition and the campaign list, so both are made here and set
    // back to null at the end.
    Game::Transition::Instance = Game::Transition::New();
    Game::MKMainMenu::SPCampaignShadowList = Managed::NewList<Managed::String*>();
    Game::MKMainMenu::SPCampaignShadowList->Add(Managed::NewString("FirstOfAll"));
    Game::MKMainMenu::SPCampaignShadowList->Add(Managed::NewString("SecondOfAll"));
    const std::string log = CaptureReports([] { InputManager::RunDebugCommand(Managed::NewString("loadcampaign")); });
    const size_t first = log.find("FirstOfAll");
    const size_t second = log.find("SecondOfAll");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    // Comparing the positions of the two names in the log proves the order of the loads, not just
    // that both happened.
    EXPECT_LT(first, second);
    EXPECT_TRUE(Game::Transition::Instance->bLevelRetrieved);
    EXPECT_FALSE(Game::StorageHandler::get_ReadyToRetrieveLevel()) << "each level was collected";
    Game::MKMainMenu::SPCampaignShadowList = nullptr;
    Game::Transition::Instance = nullptr;
}
} // namespace

// The options screen's two pages (immediate stores, the display notice, boxes that keep clicks from
// the controls below, key remapping, leaving with its saves) and the versus set-up's value keys,
// lists and match start.
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/DrawLog.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/LevelEditorTexts.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKOptionsPC.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/ScrollBar.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/WidgetSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace WidgetTesting;
using Game::DropDownBox;
using Game::MKLevelEditor;
using Game::MKMultiplayerMenu;
using Game::MKOptionsPC;
using Game::StorageHandler;
using Game::StorageNames;

constexpr int32_t kEscape = 27;
constexpr int32_t kSpace = 32;
constexpr int32_t kLeftValue = 310;
constexpr int32_t kRightValue = 309;
constexpr int32_t kEnter = 271;

// Null reads as empty text, so a missing caption fails its comparison instead of stopping the test
// run.
std::string TextOf(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

std::string KeyCaption(int32_t key)
{
    return KeyToString(key).c_str();
}

// Builds the statics the menu screens read and a scratch folder for their files, and takes both
// away again. The later fixtures build on it, so anything it left behind in a static would reach
// their tests too.
class FrontEndScreens : public Widgets
{
protected:
    int32_t HolderCount() const override { return 96; }

    void SetUp() override
    {
        Widgets::SetUp();
        // The list in place before the test is held aside, so messages made during the test do not
        // end up in it.
        m_Messages = MKHUD::MessageList;
        MKHUD::MessageList = nullptr;
        const auto font = [&](int32_t size)
        {
            Game::SpriteFont* made = Game::SpriteFont::New();
            made->Size = size;
            made->Font = m_Texter->DefaultFont;
            return made;
        };
        MKMain::Font18 = font(18);
        MKMain::Font24 = font(24);
        MKMain::Font36 = font(36);
        Game::Campaign::Instance = NewScript<Game::Campaign>();
        Game::Campaign::Instance->LevelsPerStage = 10;
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        MKMain::PlayerOptions = Game::PlayerOptionsInfo::New();
        MKMain::PlayerBestResults = Managed::NewList<int32_t>();
        MKMain::MKMainMenu = Game::MKMainMenu::New();

        // mkdtemp writes the chosen letters over the X's, so the name has to be a writable array
        // and not a pointer to a literal. m_Folder keeps a closing slash, which lets the tests
        // append file names directly.
        char folder[] = "/tmp/vorla-frontend-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = std::string(folder) + "/";
        m_PreviousMain = MKMain::Instance;
        // No Construct is called on this object: the tests need its ApplicationCustomPath, which
        // sends the saves to the scratch folder.
        auto* main = reinterpret_cast<MKMain*>(Managed::NewObject(Managed::ClassOf<MKMain>()));
        main->ApplicationCustomPath = Managed::NewString(m_Folder);
        MKMain::Instance = main;
        MKMain::isWebPlayer = false;
        Game::GUIWrapper::LastKeyPressed = VorlaEngine::KeyCode::None;
    }

    void TearDown() override
    {
        // A save may still be running when a test ends. It has to finish before the main object
        // with the folder's path is swapped back and the folder is removed, or it could write into
        // a folder that is being deleted.
        StorageHandler::WaitForSaves();
        MKMain::Instance = m_PreviousMain;
        std::filesystem::remove_all(m_Folder);
        MKMain::Font18 = nullptr;
        MKMain::Font24 = nullptr;
        MKMain::Font36 = nullptr;
        MKMain::PlayerInfo = nullptr;
        MKMain::PlayerOptions = nullptr;
        MKMain::PlayerBestResults = nullptr;
        MKMain::MKMainMenu = nullptr;
        Game::Campaign::Instance = nullptr;
        Game::MKMainMenu::SPCampaignCostList = nullptr;
        MKMultiplayerMenu::msgPlayer1Name = nullptr;
        MKMultiplayerMenu::msgPlayer2Name = nullptr;
        // The versus set-up keeps its choices in statics, so a limit or level chosen in one test
        // would otherwise be the starting value of the next.
        MKMultiplayerMenu::bTimerNotScore = false;
        MKMultiplayerMenu::ScoreSelection = 0;
        MKMultiplayerMenu::TimerSelection = 0;
        MKMultiplayerMenu::SpeedSelection = 0;
        MKMultiplayerMenu::selectedSource = 0;
        MKMultiplayerMenu::selectedLevel = 0;
        Game::GUIWrapper::LastKeyPressed = VorlaEngine::KeyCode::None;
        Widgets::TearDown();
        // Put back last, so the base's own tear-down still works on the test's list.
        MKHUD::MessageList = m_Messages;
    }

    // A press and a release of the left button at a point, one frame each.
    void ClickAt(const std::function<void()>& update, Point at)
    {
        MKMain::MousePoint = at;
        Mouse(true);
        Tick(update);
        Mouse(false);
        Tick(update);
    }

    // Drops the fraction: a rectangle from 10 to 15 has its centre at 12.5 and gives 12, which is
    // still inside.
    static Point Inside(const Rect& r) { return Point(int32_t(r.center().x), int32_t(r.center().y)); }

    // Opens a box, points at one of its rows and clicks it shut on that row.
    void Choose(const std::function<void()>& update, DropDownBox* box, int32_t row)
    {
        // An ASSERT in a helper returns from the helper alone, so a box that fails to open ends
        // Choose but not the calling test.
        ClickAt(update, Inside(box->get_rectMainArea()));
        ASSERT_TRUE(box->IsOpen);
        const Rect list = box->get_rectDropdownArea();
        // Aims at the row's middle: row 2 lies 2.5 spacings below the top of the list. The point
        // is 2 pixels in from the left edge.
        ClickAt(update, Point(int32_t(list.x()) + 2, int32_t(list.y() + box->spacing * (float(row) + 0.5f))));
        ASSERT_FALSE(box->IsOpen);
    }

    // The options screen on its option page, as the main menu's slide leaves it.
    MKOptionsPC* OptionPage()
    {
        MKOptionsPC* screen = MKOptionsPC::New();
        screen->menuOptions->set_Active(true);
        return screen;
    }

    // The options screen on its key page.
    MKOptionsPC* KeyPage()
    {
        MKOptionsPC* screen = MKOptionsPC::New();
        screen->menuOptions->set_Active(false);
        screen->decoyMenu->set_Active(true);
        return screen;
    }

    std::string m_Folder;
    MKMain* m_PreviousMain = nullptr;
    Managed::List<Game::Message*>* m_Messages = nullptr;
};

// A click on a key button starts the wait, and the awaited key is then put straight into
// LastKeyPressed. readingKeys holds the index of the waiting button and is -1 when none waits.
TEST_F(FrontEndScreens, AWaitingKeyButtonRefusesMouseKeysRestoresOnEscapeAndSwapsATakenKey)
{
    struct Case
    {
        const char* what;
        int32_t pressed;
        bool stillWaiting;
        std::string rightCaption;
        int32_t rightKey;
        int32_t precisionKey;
    };

    // Button 1 starts on 100 and button 3, precision, on space. A mouse button changes nothing and
    // the wait goes on; escape ends it with 100 kept; space is taken from precision, which gets
    // the 100 in exchange, so the two do not share a key.
    const Case cases[] = {
        {"a mouse button", 324, true, Game::MenuTexts::kPressAKey, 100, kSpace},
        {"escape", kEscape, false, "d", 100, kSpace},
        {"space, held by precision", kSpace, false, "space", kSpace, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Fresh options for each case, so a change of keys in one round cannot be the starting
        // state of another.
        MKMain::PlayerOptions = Game::PlayerOptionsInfo::New();
        MKOptionsPC* screen = KeyPage();
        const auto update = [&]
        {
            screen->Update();
        };
        Game::MenuButton* right = (*MKOptionsPC::cmdKeys)[1];
        ClickAt(update, Inside(right->get_RectClickArea()));
        ASSERT_EQ(screen->readingKeys, 1);
        EXPECT_TRUE(Game::GUIWrapper::bGetKeyPresses) << "the key page polls keys";

        Game::GUIWrapper::LastKeyPressed = static_cast<VorlaEngine::KeyCode>(c.pressed);
        Tick(update);
        EXPECT_EQ(screen->readingKeys >= 0, c.stillWaiting);
        EXPECT_EQ(TextOf(right->get_Text()), c.rightCaption);
        EXPECT_EQ(int32_t(MKMain::PlayerOptions->GetKey(1)), c.rightKey);
        EXPECT_EQ(int32_t(MKMain::PlayerOptions->GetKey(3)), c.precisionKey);
        EXPECT_EQ(TextOf((*MKOptionsPC::cmdKeys)[3]->get_Text()), KeyCaption(c.precisionKey));
        EXPECT_EQ(right->IsDown, c.stillWaiting) << "an accepted key releases the button";
        // The mouse codes run from 323 to 329 with both ends included; 330 is the first one past
        // them.
        EXPECT_TRUE(MKOptionsPC::IsAMouseKey(323) && MKOptionsPC::IsAMouseKey(329) && !MKOptionsPC::IsAMouseKey(330));
        Game::GUIWrapper::LastKeyPressed = VorlaEngine::KeyCode::None;
    }
}

// Escape reaches the page in two ways, as a key state through Keys and as LastKeyPressed. While a
// button waits, the first must not leave the page, and the second ends the wait with the old key
// still on the button.
TEST_F(FrontEndScreens, EscapeWhileAKeyIsAwaitedCancelsTheWaitWithoutLeavingThePage)
{
    MKOptionsPC* screen = KeyPage();
    const auto update = [&]
    {
        screen->Update();
    };
    ClickAt(update, Inside((*MKOptionsPC::cmdKeys)[0]->get_RectClickArea()));
    ASSERT_EQ(screen->readingKeys, 0);
    Keys(update, {kEscape});
    EXPECT_FALSE(screen->decoyMenu->TransitionOut);
    Game::GUIWrapper::LastKeyPressed = static_cast<VorlaEngine::KeyCode>(kEscape);
    Tick(update);
    EXPECT_EQ(screen->readingKeys, -1);
    EXPECT_EQ(TextOf((*MKOptionsPC::cmdKeys)[0]->get_Text()), "a");

    // With no key awaited, escape leaves for the option page and asks for the options save.
    Keys(update, {kEscape});
    EXPECT_TRUE(screen->decoyMenu->TransitionOut);
    EXPECT_TRUE(screen->menuOptions->TransitionIn);
    // The save can outlast the frame of the key, so the file is looked for only once the save has
    // ended.
    StorageHandler::WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(m_Folder + StorageNames::kOptionsFile));
}

// Resolution is a pair of list positions, not pixels: x picks the aspect ratio and y the row in
// that ratio's resolution list.
TEST_F(FrontEndScreens, LeavingTheOptionsStoresTheScreenChoicesAndWritesBothSavesInTheFrameOfTheKey)
{
    // A stored pair the lists cannot show: both boxes are expected to come up on row 0.
    MKMain::PlayerOptions->Resolution = Point(7, 9);
    MKOptionsPC* screen = OptionPage();
    const auto update = [&]
    {
        screen->Update();
    };
    EXPECT_EQ(screen->dropAspectRatio->get_CurrentSelection(), 0);
    EXPECT_EQ((*screen->dropResolution)[0]->get_CurrentSelection(), 0);
    // Set on the boxes without a click, so it is leaving the screen that has to read them: ratio 2
    // and its row 5 become Resolution (2, 5), and row 0 of the windowed box means full screen.
    screen->dropAspectRatio->set_CurrentSelection(2);
    (*screen->dropResolution)[2]->set_CurrentSelection(5);
    screen->dropWindowed->set_CurrentSelection(0);

    Keys(update, {kEscape});
    EXPECT_TRUE(MKMain::PlayerOptions->FullScreen);
    EXPECT_EQ(MKMain::PlayerOptions->Resolution.x, 2);
    EXPECT_EQ(MKMain::PlayerOptions->Resolution.y, 5);
    EXPECT_TRUE(screen->menuOptions->TransitionOut);
    EXPECT_TRUE(MKMain::MKMainMenu->MainMenu->TransitionIn);
    EXPECT_EQ(MKMain::TransitionState, Game::GameState::MainMenu);
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuClick), 1u);
    StorageHandler::WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(m_Folder + StorageNames::kOptionsFile));
    EXPECT_TRUE(std::filesystem::exists(m_Folder + StorageNames::kProgressFile));
}

TEST_F(FrontEndScreens, ADisplayChoiceShowsTheNoticeOnceAndTheAspectRatioPicksItsResolutionList)
{
    MKOptionsPC* screen = OptionPage();
    const auto update = [&]
    {
        screen->Update();
    };
    // One update is needed before the lists' visibility is looked at. The aspect ratio starts on
    // row 1 here, so list 1 is the one shown.
    Tick(update);
    EXPECT_TRUE((*screen->dropResolution)[1]->Visible);
    EXPECT_FALSE((*screen->dropResolution)[2]->Visible);
    EXPECT_FALSE(screen->msgDisplayChanged->Visible);

    Choose(update, screen->dropAspectRatio, 2);
    Tick(update);
    EXPECT_EQ(screen->dropAspectRatio->get_CurrentSelection(), 2);
    EXPECT_TRUE((*screen->dropResolution)[2]->Visible);
    EXPECT_FALSE((*screen->dropResolution)[1]->Visible);
    EXPECT_TRUE(screen->msgDisplayChanged->Visible);
    EXPECT_TRUE(screen->DisplaySettingsChanged);

    // Hidden by hand, so that a second notice would be seen. The next choice is made in another
    // display box, which shows that the notice belongs to the screen and not to one box.
    screen->msgDisplayChanged->Visible = false;
    Choose(update, screen->dropWindowed, 0);
    Tick(update);
    EXPECT_FALSE(screen->msgDisplayChanged->Visible) << "the notice is shown once per screen";
}

// Two rules are tested: a slider writes its volume to the player's record without waiting for the
// screen to be left, and an open box takes the clicks meant for what lies below it.
TEST_F(FrontEndScreens, SlidersStoreOnTheFrameTheySnapAndAnOpenBoxKeepsClicksFromSlidersAndRemap)
{
    MKOptionsPC* screen = OptionPage();
    const auto update = [&]
    {
        screen->Update();
    };
    MKMain::PlayerInfo->VolumeSoundFX = 3;
    const Rect track = screen->barSFX->Area;
    // Two pixels in from the track's right end falls in its last slot, which stands for 10, well
    // away from the 3 stored before.
    const Point lastSlot(int32_t(track.xMax()) - 2, int32_t(track.y()) + 2);
    ClickAt(update, lastSlot);
    EXPECT_EQ(MKMain::PlayerInfo->VolumeSoundFX, 10);

    // Bar and stored volume both start at 2, so a click that got through to the last slot would
    // show in either of them.
    screen->barMusic->set_CurrentValue(2);
    Tick(update);
    MKMain::PlayerInfo->VolumeMusic = 2;
    ClickAt(update, Inside(screen->dropProfanity->get_rectMainArea()));
    ASSERT_EQ(DropDownBox::OpenBox, screen->dropProfanity);
    const Rect music = screen->barMusic->Area;
    MKMain::MousePoint = Point(int32_t(music.xMax()) - 2, int32_t(music.y()) + 2);
    Mouse(true);
    Tick(update);
    Mouse(false);
    Tick(update);
    Tick(update);
    EXPECT_EQ(MKMain::PlayerInfo->VolumeMusic, 2);
    EXPECT_EQ(screen->barMusic->get_CurrentValue(), 2);

    // The click beside the list may have closed it, so the box is opened again by hand. The shared
    // OpenBox and the box's own IsOpen are set together, as both tell that a box is open.
    DropDownBox::OpenBox = screen->dropProfanity;
    screen->dropProfanity->IsOpen = true;
    MKMain::MousePoint = Inside(screen->cmdRemap->get_RectClickArea());
    Mouse(true);
    Tick(update);
    Mouse(false);
    Tick(update);
    EXPECT_FALSE(screen->decoyMenu->get_Active());
}

// Escape over an open list closes the list and stays; the next click reaches the screen again, and
// a tap on Remap (its press and release within one frame) opens the key page.
TEST_F(FrontEndScreens, EscapeClosesAnOpenListFirstAndATapOnRemapOpensTheKeyPage)
{
    MKOptionsPC* screen = OptionPage();
    const auto update = [&]
    {
        screen->Update();
    };
    ClickAt(update, Inside(screen->dropProfanity->get_rectMainArea()));
    ASSERT_EQ(DropDownBox::OpenBox, screen->dropProfanity);
    Keys(update, {kEscape});
    EXPECT_EQ(DropDownBox::OpenBox, nullptr);
    EXPECT_FALSE(screen->dropProfanity->IsOpen);
    EXPECT_FALSE(screen->menuOptions->TransitionOut) << "the first escape only closes the list";

    MKMain::MousePoint = Inside(screen->cmdRemap->get_RectClickArea());
    // No tick lies between press and release, so a button that only compared the held state from
    // frame to frame would see nothing. The tap has to be kept until the update.
    Mouse(true);
    Mouse(false);
    Tick(update);
    EXPECT_TRUE(screen->decoyMenu->get_Active()) << "the tap on Remap was lost";

    // Escape with no list open leaves the screen, and closes a list the code left open.
    MKOptionsPC* again = OptionPage();
    DropDownBox::OpenBox = again->dropFlick;
    again->dropFlick->IsOpen = true;
    again->LeaveOptions();
    EXPECT_EQ(DropDownBox::OpenBox, nullptr);
}

// A damaged file is reported by its name with what the game kept, and the file itself stays: the
// progress and options files (kept aside), a custom level chosen for play, and one level's entry of
// the campaign collection, whose other entries are still listed.
TEST_F(FrontEndScreens, DamagedDataIsReportedByNameWithWhatWasKept)
{
    const bool wasOnPC = MKMain::IsOnPC;
    MKMain::IsOnPC = true;
    StorageHandler::Initialize();
    const auto readText = [](const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Cut off inside a tag after one whole entry, as a write that stopped half way would leave it.
    // The closing tags are missing, so none of the loaders can read it as a whole document.
    const std::string junk = "<PlayerStoredInfo><PlayerBestResults><int>3</int><in";

    struct Case
    {
        const char* file;
        std::function<void()> read;
        std::vector<std::string> said;
    };

    // Each case writes the junk under a name, reads it through its loader and lists words the
    // message must contain: the file, what became of the data and, for the two player files, the
    // name of the copy kept aside.
    const Case cases[] = {
        {StorageNames::kProgressFile,
         [] { StorageHandler::LoadPlayerInfo(); },
         {"PlayerProgress.xml", "anew", "PlayerProgress.xml.corrupt"}},
        {StorageNames::kOptionsFile,
         [] { StorageHandler::LoadPlayerOptions(); },
         {"PlayerOptions.xml", "defaults", "PlayerOptions.xml.corrupt"}},
        {"Broken.lvl",
         [&] {
             EXPECT_EQ(Game::Transition::LoadLevel(Managed::NewString(m_Folder), Managed::NewString("Broken"), false),
                       nullptr);
         },
         {"Broken.lvl", "damaged", "left"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::ofstream(m_Folder + c.file) << junk;
        // Cleared first, so the box found after the read was raised by that read and is not left
        // over from the case before.
        MKHUD::set_CurrentMessageBox(nullptr);
        c.read();
        Game::MessageBox* shown = MKHUD::get_CurrentMessageBox();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown, StorageHandler::mboxFileCorrupted);
        ASSERT_NE(shown->Message, nullptr);
        const std::string text = TextOf(shown->Message->Text);
        for (const std::string& part : c.said)
        {
            EXPECT_NE(text.find(part), std::string::npos) << part << " not in: " << text;
        }
    }
    EXPECT_EQ(readText(m_Folder + "Broken.lvl"), junk) << "the damaged level is left as it was";
    EXPECT_EQ(readText(m_Folder + StorageNames::kProgressFile + StorageNames::kCorruptBackupSuffix), junk);

    // Three levels in one collection, the second's entry holding 300 bytes of junk after its name.
    auto* collection =
        reinterpret_cast<Game::LevelCollection*>(Managed::NewObject(Managed::ClassOf<Game::LevelCollection>()));
    Game::LevelCollection::Construct(collection);
    for (const char* name : {"Alpha", "Beta", "Gamma"})
    {
        Game::Level* level = Game::Level::New();
        level->Name = Managed::NewString(name);
        collection->Levels->Add(level);
    }
    // The collection is written whole and damaged afterwards in its text, so the entries around
    // the second are just as the serializer writes them.
    std::string text = Managed::XmlSerialize(Managed::ClassOf<Game::LevelCollection>(), collection);
    std::string noise;
    for (int32_t i = 0; i < 300; ++i)
    {
        // Seven characters in turn, among them brackets, a quote and a bare ampersand, so the
        // entry cannot be read as well-formed XML.
        noise += char("<&>x\"/;"[i % 7]);
    }
    // The noise goes behind the closing Name tag, so the damaged entry's name can still be read
    // and given in the report.
    const size_t beta = text.find("<Name>Beta</Name>");
    ASSERT_NE(beta, std::string::npos);
    text.insert(beta + std::string("<Name>Beta</Name>").size(), noise);
    MKHUD::set_CurrentMessageBox(nullptr);
    Game::LevelCollection* read = MKMain::ReadCampaignList(Managed::NewString(text));
    ASSERT_NE(read, nullptr) << "one damaged entry leaves the others";
    ASSERT_EQ(read->Levels->Count(), 3);
    EXPECT_EQ(TextOf((*read->Levels)[0]->Name), "Alpha");
    EXPECT_EQ((*read->Levels)[1], nullptr) << "the damaged entry keeps its place, empty";
    EXPECT_EQ(TextOf((*read->Levels)[2]->Name), "Gamma");
    ASSERT_NE(MKHUD::get_CurrentMessageBox(), nullptr);
    const std::string report = TextOf(MKHUD::get_CurrentMessageBox()->Message->Text);
    EXPECT_NE(report.find("\"Beta\""), std::string::npos) << report;
    // The report counts the levels that are still listed, 3 - 1 = 2.
    EXPECT_NE(report.find("other 2"), std::string::npos) << report;
    MKMain::IsOnPC = wasOnPC;
}

// Starts with the versus set-up's first list active. The base's fonts, campaign and player records
// are in place before the screen is built.
class VersusSetup : public FrontEndScreens
{
protected:
    void SetUp() override
    {
        FrontEndScreens::SetUp();
        m_Screen = MKMultiplayerMenu::New();
        MKMultiplayerMenu::menuMultiplayer->set_Active(true);
    }

    void Press(int32_t key)
    {
        Keys([&] { m_Screen->Update(); }, {key});
    }

    void Select(Game::MenuSystem* menu, int32_t row) { menu->set_CurrentSelection(row); }

    // `to` as the one list on screen, as a finished slide leaves it.
    void Enter(Game::MenuSystem* to)
    {
        for (Game::MenuSystem* list : {MKMultiplayerMenu::menuMultiplayer, MKMultiplayerMenu::menuOfficialLevels,
                                       MKMultiplayerMenu::menuCustomLevels, MKMultiplayerMenu::menuPowerups})
        {
            list->set_Active(list == to);
            list->TransitionIn = false;
            list->TransitionOut = false;
        }
        // A slide begun by an earlier step may have set this flag, so it is cleared with the
        // lists' own, and the next key finds the menus at rest.
        MKMain::MenuTransitioning = false;
    }

    MKMultiplayerMenu* m_Screen = nullptr;
};

// The limit row serves two settings, and bTimerNotScore picks the one a value key changes. The
// pointer in each case leads to the static that has to move.
TEST_F(VersusSetup, TheValueKeysWrapEachSettingAndRecolourItsLabels)
{
    struct Case
    {
        const char* what;
        bool timer;
        int32_t row;
        int32_t count;
        int32_t* value;
    };

    const Case cases[] = {
        {"score limit", false, MKMultiplayerMenu::kRowLimit, 4, &MKMultiplayerMenu::ScoreSelection},
        {"time limit", true, MKMultiplayerMenu::kRowLimit, 3, &MKMultiplayerMenu::TimerSelection},
        {"speed", false, MKMultiplayerMenu::kRowSpeed, 3, &MKMultiplayerMenu::SpeedSelection},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKMultiplayerMenu::bTimerNotScore = c.timer;
        *c.value = 0;
        Select(MKMultiplayerMenu::menuMultiplayer, c.row);
        // With four score limits the presses give 1, 2, 3 and then 0 again; the left key
        // afterwards steps from 0 back to 3.
        for (int32_t i = 1; i <= c.count; ++i)
        {
            Press(kRightValue);
            EXPECT_EQ(*c.value, i % c.count);
        }
        Press(kLeftValue);
        EXPECT_EQ(*c.value, c.count - 1);
    }
    // The speed case ran last and ended on its third choice, 2, so the third label is the
    // highlighted one. Another order of the cases would need other labels here.
    EXPECT_EQ(m_Screen->msgGamespeed3->Color, MKHUD::cMaroon);
    EXPECT_EQ(m_Screen->msgGamespeed1->Color, MKHUD::cBlack);
}

TEST_F(VersusSetup, TogglingTheGameTypeSwitchesTheLimitLabelsAndTheLimitRowsCaption)
{
    Game::MenuSystem* setup = MKMultiplayerMenu::menuMultiplayer;
    Select(setup, MKMultiplayerMenu::kRowGameType);
    // The labels follow the setting in an update, so a frame has to pass before they are looked
    // at.
    Tick([&] { m_Screen->Update(); });
    EXPECT_TRUE(m_Screen->msgScoretype1->Visible);
    EXPECT_FALSE(m_Screen->msgTimetype1->Visible);
    EXPECT_TRUE(MKMultiplayerMenu::msgPlayer1Name->Visible);

    Press(kRightValue);
    Tick([&] { m_Screen->Update(); });
    EXPECT_TRUE(MKMultiplayerMenu::bTimerNotScore);
    EXPECT_FALSE(m_Screen->msgScoretype1->Visible);
    EXPECT_TRUE(m_Screen->msgTimetype1->Visible);
    EXPECT_EQ(TextOf((*setup->MenuEntryList)[MKMultiplayerMenu::kRowLimit].Text), "Time limit");
    EXPECT_EQ(m_Screen->msgGametype2->Color, MKHUD::cMaroon);
    EXPECT_EQ(m_Screen->msgGametype1->Color, MKHUD::cBlack);
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuClick), 1u);

    // The level row takes a value key silently.
    Select(setup, MKMultiplayerMenu::kRowLevel);
    Press(kRightValue);
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuClick), 1u);
}

TEST_F(VersusSetup, PowerUpValuesStayInTheirRangeAndEscapeSavesProgressOnlyFromThePowerUpList)
{
    Enter(MKMultiplayerMenu::menuPowerups);
    auto& values = *MKMain::PlayerInfo->MP_Powerups;
    // Power-up values run from 0 to 3. Row 1 stands at the top, row 2 at the bottom, and row 3
    // holds a 9 that is out of range.
    values[1] = 3;
    values[2] = 0;
    values[3] = 9;
    Select(MKMultiplayerMenu::menuPowerups, 1);
    Press(kRightValue);
    EXPECT_EQ(values[1], 3);
    Select(MKMultiplayerMenu::menuPowerups, 2);
    Press(kLeftValue);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuClick), 0u) << "no sound when nothing can change";
    EXPECT_EQ(MKMultiplayerMenu::PowerupValue(3), 3) << "a stored value out of range reads clamped";
    Select(MKMultiplayerMenu::menuPowerups, 3);
    Press(kLeftValue);
    // The step starts from the clamped value: 9 counts as 3, so one step left stores 2 and not 8.
    EXPECT_EQ(values[3], 2);

    MKMultiplayerMenu::menuOfficialLevels->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("Arena")));
    Enter(MKMultiplayerMenu::menuOfficialLevels);
    Press(kEscape);
    EXPECT_TRUE(MKMultiplayerMenu::menuOfficialLevels->TransitionOut);
    StorageHandler::WaitForSaves();
    // Leaving a level list writes no progress. This has to be checked before the power-up list is
    // left, because that does write the file.
    EXPECT_FALSE(std::filesystem::exists(m_Folder + StorageNames::kProgressFile));

    Enter(MKMultiplayerMenu::menuPowerups);
    Press(kEscape);
    EXPECT_TRUE(MKMultiplayerMenu::menuMultiplayer->TransitionIn);
    StorageHandler::WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(m_Folder + StorageNames::kProgressFile));
}

TEST_F(VersusSetup, ChoosingALevelRowRecordsItAndAMissingCustomFileStartsNoMatch)
{
    Game::MenuSystem* custom = MKMultiplayerMenu::menuCustomLevels;
    custom->MenuEntryList->Add(Game::MenuEntry(Managed::NewString(StorageNames::kNoLevelsPlaceholder)));
    Enter(custom);
    Press(kEnter);
    EXPECT_EQ(MKMultiplayerMenu::selectedSource, 0) << "the placeholder row cannot be chosen";

    custom->MenuEntryList->Clear();
    custom->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("Gone")));
    Select(custom, 0);
    Press(kEnter);
    // Source 1 stands for the custom list, and selectedLevel is the row in it. The row is recorded
    // although no file called Gone exists.
    EXPECT_EQ(MKMultiplayerMenu::selectedSource, 1);
    EXPECT_EQ(MKMultiplayerMenu::selectedLevel, 0);

    Enter(MKMultiplayerMenu::menuMultiplayer);
    Select(MKMultiplayerMenu::menuMultiplayer, MKMultiplayerMenu::kRowStart);
    // The missing file matters only at the start of the match: no transition begins.
    Press(kEnter);
    EXPECT_FALSE(MKMain::bTransitioning);

    // Page down on a level list slides to the other one.
    Enter(custom);
    Press(kPageDown);
    EXPECT_TRUE(custom->TransitionOut);
    EXPECT_TRUE(MKMultiplayerMenu::menuOfficialLevels->TransitionIn);
}

// Arrows are counted by texture name in a draw log, which records what the screen hands to the
// sprite batch.
TEST_F(VersusSetup, ThePowerUpListDrawsArrowsOnlyWhereAValueCanMove)
{
    Enter(MKMultiplayerMenu::menuPowerups);
    MKHUD::texArrowLeft = SpriteBatchScene::Registered(32, 32, "ArrowLeft");
    MKHUD::texArrowRight = SpriteBatchScene::Registered(32, 32, "ArrowRight");
    auto& values = *MKMain::PlayerInfo->MP_Powerups;
    for (int32_t r = 0; r < MKMultiplayerMenu::kPowerupRows; ++r)
    {
        // Row 0 stands at the lowest value and the others at the highest, so each row can move one
        // way only: one right arrow in all, and a left arrow on each row but the first.
        values[r] = r == 0 ? 0 : 3;
    }
    Game::DrawLog log;
    Game::SpriteBatch::SetDrawLog(&log);
    m_Screen->Draw();
    // The log is a local of this test, so it is taken out of the batch right after the drawing.
    Game::SpriteBatch::SetDrawLog(nullptr);
    int32_t left = 0;
    int32_t right = 0;
    for (const Game::DrawRecord& record : log.Current())
    {
        left += record.texture == "ArrowLeft" ? 1 : 0;
        right += record.texture == "ArrowRight" ? 1 : 0;
    }
    EXPECT_EQ(right, 1) << "only the row at 0 can rise";
    EXPECT_EQ(left, MKMultiplayerMenu::kPowerupRows - 1);
    MKHUD::texArrowLeft = nullptr;
    MKHUD::texArrowRight = nullptr;
}

// Adds the level editor to the front end: more fonts, a set of 64 small texture sheets and an
// editor built after them. The editor's statics are reset both before and after a test.
class LevelList : public FrontEndScreens
{
protected:
    void SetUp() override
    {
        FrontEndScreens::SetUp();
        const auto font = [&](int32_t size)
        {
            Game::SpriteFont* made = Game::SpriteFont::New();
            made->Size = size;
            made->Font = m_Texter->DefaultFont;
            return made;
        };
        MKMain::Font30 = font(30);
        MKMain::Font24b = font(24);
        MKMain::Font30b = font(30);
        MKMain::Font36b = font(36);
        // The editor's menu, level and status are statics, so what an earlier test left in them is
        // cleared before a new editor is built.
        MKLevelEditor::ResetStatics();
        m_Sheets = MKMain::texDebug;
        MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 64));
        for (int32_t i = 0; i < 64; ++i)
        {
            (*MKMain::texDebug)[i] = SpriteBatchScene::Registered(8, 8, ("Sheet" + std::to_string(i)).c_str());
        }
        m_Editor = MKLevelEditor::New();
        MKMain::MKLevelEditor = m_Editor;
        MKMultiplayerMenu::menuCustomLevels = MenuSystem::New(8);
        StorageHandler::Initialize();
        // The first-visit notice has been seen: it would hold the editing view's input.
        MKMain::PlayerInfo->Notice_LevelEditorFirstTime = true;
    }

    void TearDown() override
    {
        MKMain::MKLevelEditor = nullptr;
        MKLevelEditor::ResetStatics();
        MKMain::texDebug = m_Sheets;
        MKMain::Font30 = MKMain::Font24b = MKMain::Font30b = MKMain::Font36b = nullptr;
        FrontEndScreens::TearDown();
    }

    // An empty level element is enough for the file to be listed and loaded. The folder is made on
    // the first call, and later calls leave it as it is.
    void LevelFile(const std::string& name)
    {
        const std::string folder = m_Folder + StorageNames::kSingleFolder;
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + name + StorageNames::kLevelExtension) << "<Level />";
    }

    // The list as the storage handler builds it from the files, shown.
    void ShowList()
    {
        MKMain::UpdateCustomLevels();
        // A save of an earlier test may have asked for a rebuild, which would replace the rows.
        StorageHandler::UpdateCustomLevels = false;
        MKLevelEditor::menuLevelEditor->set_Active(true);
        // Startup is the status in which the list takes the keys. Loading a level moves it to
        // Editing, so a test that calls ShowList again gets back to the list.
        MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Startup;
    }

    void Frame()
    {
        Tick([&] { m_Editor->Update(); });
    }

    void Press(int32_t key)
    {
        Keys([&] { m_Editor->Update(); }, {key});
    }

    // The palette's template of a kind.
    Game::LevelObject* Template(Game::LevelObjectKind kind) const
    {
        // Returns the palette's own object, or null when it has none of the kind. A caller has to
        // clone it before changing or placing it, or the palette would change too.
        for (int32_t j = 0; j < m_Editor->iAvailableObjects; ++j)
        {
            if ((*m_Editor->iconLvlObject)[j]->Kind == kind)
            {
                return (*m_Editor->iconLvlObject)[j];
            }
        }
        return nullptr;
    }

    MKLevelEditor* m_Editor = nullptr;
    Managed::ArrayOf<VorlaEngine::Texture2D*>* m_Sheets = nullptr;
};

TEST_F(LevelList, ARowLoadsItsLevelOnlyWhenTheFileIsThere)
{
    LevelFile("Caves");
    ShowList();
    MenuSystem* menu = MKLevelEditor::menuLevelEditor;
    // Row 0 asks for a new level, so the one file makes two rows and Caves is row 1.
    ASSERT_EQ(menu->Count(), 2);
    // A row whose file went away since the list was built.
    menu->MenuEntryList->Add(MenuEntry(Managed::NewString("Gone")));
    // ListSPorMP runs beside the menu's rows, so a row added by hand gets its entry there too.
    MKLevelEditor::ListSPorMP->Add(0);
    menu->set_CurrentSelection(2);
    const std::string reports = CaptureReports([&] { Press(kEnter); });
    EXPECT_EQ(MKLevelEditor::levelEditorStatus, Game::LevelEditorStatus::Startup);
    EXPECT_EQ(MKLevelEditor::LevelCurrent, nullptr);
    EXPECT_NE(reports.find("Gone"), std::string::npos) << reports;

    menu->set_CurrentSelection(1);
    Press(kEnter);
    EXPECT_EQ(MKLevelEditor::levelEditorStatus, Game::LevelEditorStatus::Editing);
    ASSERT_NE(MKLevelEditor::LevelCurrent, nullptr);
    Frame();
    EXPECT_FALSE(MKLevelEditor::msgBack->Visible || m_Editor->msgLoad->Visible) << "the list's messages are hidden";
}

// Caves is in the folder, so typing it again gives Caves (1), while Fresh is taken as typed. For
// the third name only what it must not be is checked: it may hold no slash and may not be the
// parent folder.
TEST_F(LevelList, ATypedNameTakesACounterWhenTheListHasItAndAnEscapingNameStaysInTheFolder)
{
    struct Case
    {
        const char* typed;
        bool expectExact;
        const char* expected;
    };

    const Case cases[] = {
        {"Caves", true, "Caves (1)"},
        {"Fresh", true, "Fresh"},
        {"../evil", false, nullptr},
    };
    LevelFile("Caves");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Rebuilds the list and goes back to Startup, since the round before ended in the editor.
        ShowList();
        MKLevelEditor::menuLevelEditor->set_CurrentSelection(0);
        Press(kEnter);
        ASSERT_EQ(MKHUD::get_CurrentMessageBox(), MKLevelEditor::mboxInputLevelName);
        EXPECT_TRUE(MKLevelEditor::NLwaitingOnText);
        EXPECT_TRUE(Game::GUIWrapper::bDrawNewLevelTextInput);

        // The HUD's confirmation closes the box and hands over the text.
        MKHUD::set_CurrentMessageBox(nullptr);
        MKLevelEditor::strLevelName = Managed::NewString(c.typed);
        Frame();
        EXPECT_EQ(MKLevelEditor::levelEditorStatus, Game::LevelEditorStatus::Editing);
        ASSERT_NE(MKLevelEditor::LevelCurrent, nullptr);
        const std::string name = TextOf(MKLevelEditor::LevelCurrent->Name);
        if (c.expectExact)
        {
            EXPECT_EQ(name, c.expected);
        }
        else
        {
            EXPECT_EQ(name.find('/'), std::string::npos) << name;
            EXPECT_NE(name, "..");
        }
        EXPECT_FALSE(MKLevelEditor::NLstartingNewLevel || MKLevelEditor::NLwaitingOnText);
    }
    // This is where ../evil would land when taken from the folder of single levels.
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "evil" + StorageNames::kLevelExtension));
}

// Every file under a folder, as paths relative to it.
static std::vector<std::string> FilesUnder(const std::string& folder)
{
    // The listing is sorted because a directory is walked in no fixed order and two listings are
    // compared as they are. With the error code, a missing folder gives an empty list instead of
    // an exception.
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    {
        if (!entry.is_directory())
        {
            files.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(LevelList, ATypedNameThatWouldLeaveTheCustomFolderSavesNothingOutsideIt)
{
    constexpr int32_t kF5 = 286;
    // The custom folder sits one level below the scratch folder, so a file written beside it or
    // above it is seen; a file kept outside it shows that nothing there is replaced or removed.
    const std::string custom = m_Folder + "custom/";
    std::filesystem::create_directories(custom);
    MKMain::Instance->ApplicationCustomPath = Managed::NewString(custom);
    std::ofstream(m_Folder + "Kept" + StorageNames::kLevelExtension) << "<Level />";
    std::filesystem::create_directories(m_Folder + StorageNames::kSingleFolder);
    // A second Kept, under the same folder name the saves use. The third typed name below, taken
    // from the custom folder itself, would hit just this file.
    std::ofstream(m_Folder + StorageNames::kSingleFolder + "/Kept" + StorageNames::kLevelExtension) << "<Level />";
    // Taken before the first save, so whatever a typed name adds or removes outside the custom
    // folder shows as a difference.
    const std::vector<std::string> outside = FilesUnder(m_Folder);

    // The destructor clears the statics even when an ASSERT leaves the test early.
    struct TransitionReset
    {
        ~TransitionReset()
        {
            Game::MKIngame::LevelCurrent = nullptr;
            Game::Transition::IsTransitioning = false;
            Game::Transition::Instance = nullptr;
            MKMain::GameState = Game::GameState::Setup;
        }
    } transitionReset;

    const std::string absolute = m_Folder + "abs";
    // The names try parent steps with both kinds of slash, bare dots, a detour through a
    // subfolder, an absolute path and the lone root.
    const std::string cases[] = {
        "../evil",
        "../../evil",
        "../" + std::string(StorageNames::kSingleFolder) + "/Kept",
        "..",
        ".",
        "a/b",
        "a\\b",
        "sub/../../evil",
        absolute,
        "/",
        "..\\evil",
        "./../evil",
    };
    for (const std::string& typed : cases)
    {
        SCOPED_TRACE(typed);
        ShowList();
        MKLevelEditor::menuLevelEditor->set_CurrentSelection(0);
        Press(kEnter);
        ASSERT_EQ(MKHUD::get_CurrentMessageBox(), MKLevelEditor::mboxInputLevelName);
        MKHUD::set_CurrentMessageBox(nullptr);
        MKLevelEditor::strLevelName = Managed::NewString(typed);
        Frame();
        ASSERT_EQ(MKLevelEditor::levelEditorStatus, Game::LevelEditorStatus::Editing);
        ASSERT_NE(MKLevelEditor::LevelCurrent, nullptr);

        // The test play saves the level under the name it was given.
        Game::Transition::Instance = Game::Transition::New();
        Game::Transition::IsTransitioning = false;
        Press(kF5);
        StorageHandler::WaitForSaves();
        // A transition still marked as running would refuse the next round's F5, so it is ended by
        // hand.
        Game::Transition::IsTransitioning = false;
        Game::MKIngame::LevelCurrent = nullptr;
        const std::string saved = TextOf(MKLevelEditor::LevelCurrent->Name);
        EXPECT_TRUE(std::filesystem::is_regular_file(custom + StorageNames::kSingleFolder + "/" + saved +
                                                     StorageNames::kLevelExtension))
            << "the filtered name " << saved << " is saved inside the custom folder";

        std::vector<std::string> now = FilesUnder(m_Folder);
        // The custom folder gains files from round to round, so they are left out here; the rest
        // must match the first listing exactly. The loop below then checks the custom folder on
        // its own.
        std::erase_if(now, [](const std::string& file) { return file.starts_with("custom/"); });
        EXPECT_EQ(now, outside) << "no file written or removed outside the custom folder";
        for (const std::string& file : FilesUnder(custom))
        {
            EXPECT_TRUE(file.starts_with(std::string(StorageNames::kSingleFolder) + "/")) << file;
        }
        EXPECT_FALSE(std::filesystem::exists(absolute + StorageNames::kLevelExtension));
        MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Startup;
    }
}

TEST_F(LevelList, EscapeClosesAnOpenDeleteBoxFirstAndLeavesForTheMainMenuOtherwise)
{
    LevelFile("Caves");
    ShowList();
    MKHUD::set_CurrentMessageBox(m_Editor->mboxDeleteLevel);
    // Press updates the editor but not the HUD, so this flag is set and cleared by hand along with
    // the box.
    MKHUD::MessageBoxOpen = true;
    Press(kEscape);
    EXPECT_EQ(MKHUD::get_CurrentMessageBox(), nullptr);
    EXPECT_FALSE(MKLevelEditor::menuLevelEditor->TransitionOut);

    MKHUD::MessageBoxOpen = false;
    Press(kEscape);
    EXPECT_TRUE(MKLevelEditor::menuLevelEditor->TransitionOut);
    EXPECT_EQ(MKMain::TransitionState, Game::GameState::MainMenu);
}

TEST_F(LevelList, RowButtonsSkipTheNewLevelRowCountFromTheFirstVisibleLevelAndWaitForSaves)
{
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
    {
        LevelFile(name);
    }
    ShowList();
    MenuSystem* menu = MKLevelEditor::menuLevelEditor;
    const float line = menu->TextSpacing + menu->TextHeight;
    const auto buttonY = [&](int32_t row)
    {
        return (*MKLevelEditor::IconButtonDelete)[row]->Position.y;
    };
    // The y of a button on the first screen row: the row's middle less 32 times the button's
    // scale.
    const float top = menu->get_OffsetY() + menu->HalfHeight - 32.0f * (*MKLevelEditor::IconButtonDelete)[1]->Scale;
    m_Editor->Draw();
    EXPECT_FALSE((*MKLevelEditor::IconButtonDelete)[0]->get_Visible()) << "the new-level row has no buttons";
    EXPECT_TRUE((*MKLevelEditor::IconButtonDelete)[1]->get_Visible());
    // Nothing is scrolled yet, so the new-level row takes the first screen row and row 1 sits one
    // line lower.
    EXPECT_FLOAT_EQ(buttonY(1), top + line);

    // The list now starts at row 2, so a button's place counts from there: row 2 is 2 - 2 = 0
    // lines below the top.
    menu->set_BoundStart(2);
    menu->set_BoundEnd(2 + menu->get_MaxDisplayEntries());
    m_Editor->Draw();
    EXPECT_FLOAT_EQ(buttonY(2), top) << "the first visible level takes the first screen row";

    (*MKLevelEditor::IconButtonDelete)[3]->Position.y = -1.0f;
    // The -1 just set is a mark: a layout would replace it with the row's own height, so finding
    // it again shows that none took place.
    StorageHandler::set_SaveInProcess(true);
    m_Editor->Draw();
    StorageHandler::set_SaveInProcess(false);
    EXPECT_FLOAT_EQ(buttonY(3), -1.0f) << "no layout while a save runs";
}

// What a saved level must keep of an edit: its name and style and, per object, its kind, place,
// turn, switches, link and boss type.
std::string EditOf(const Game::Level* level)
{
    // The edit is written as text, so one comparison covers the whole level and a failure prints
    // both sides readably. Floats go out with the stream's six significant digits, so a smaller
    // difference does not count.
    std::ostringstream out;
    out << TextOf(level->Name) << " style " << int32_t(level->LevelStyle) << "\n";
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        const Game::LevelObject* object = (*level->ListAllObjects)[k];
        const Vector2 at = object->get_Position();
        out << int32_t(object->Kind) << " id " << object->UniqueID << " at " << at.x << "," << at.y << " turn "
            << object->Rotation << " on " << object->Enabled << " stays " << object->Permanent << " link "
            << object->Activator;
        // Only an object of this kind may be cast to BossBot; the others have no BossType to read.
        if (object->Kind == Game::LevelObjectKind::BossBot)
        {
            out << " boss " << int32_t(static_cast<const Game::BossBot*>(object)->BossType);
        }
        out << "\n";
    }
    return out.str();
}

// Goes through one session with the HUD running: name box, palette, drag, links and switches, test
// play, screenshot, delete, save and reload. EditOf is taken twice, as played and as edited, and
// each file read back is compared with the text of its moment.
TEST_F(LevelList, AWholeEditFromATypedNameThroughTestPlayLeavesTheLevelAndItsScreenshotAndLoadsBackAsEdited)
{
    constexpr int32_t kRightMouse = 324;
    constexpr int32_t kF5 = 286;
    MKHUD* hud = MKHUD::New();
    MKHUD::Construct(hud);

    // Runs at the end of the test body, before TearDown, and also when an ASSERT ends the test
    // early. The HUD's and the transition's statics would otherwise reach the next test.
    struct HudReset
    {
        ~HudReset()
        {
            MKHUD::set_CurrentMessageBox(nullptr);
            MKHUD::ResetStatics();
            Game::Transition::IsTransitioning = false;
            Game::Transition::Instance = nullptr;
            Game::MKIngame::LevelCurrent = nullptr;
            MKMain::GameState = Game::GameState::Setup;
        }
    } hudReset;

    MKMain::GameState = Game::GameState::LevelEditor;
    MKHUD::OldState = Game::GameState::LevelEditor;
    // The shell's order: the HUD, the editor, then the HUD's drawing, which lays out the box buttons.
    const std::function<void()> frame = [&]
    {
        hud->Update();
        m_Editor->Update();
        hud->LateUpdate();
    };
    const auto click = [&](Point at)
    {
        ClickAt(frame, at);
    };
    const auto key = [&](int32_t code)
    {
        Keys(frame, {code});
    };
    const auto clickButton = [&](Game::CommandButton* button)
    {
        ASSERT_TRUE(button->get_Visible());
        click(Inside(button->get_RectClickArea()));
    };

    // The new-level row asks for a name, which comes from the text field through the box's Okay.
    ShowList();
    MKLevelEditor::menuLevelEditor->set_CurrentSelection(0);
    key(kEnter);
    ASSERT_EQ(MKHUD::get_CurrentMessageBox(), MKLevelEditor::mboxInputLevelName);
    Frame();
    Game::GUIWrapper::TextEntry = Managed::NewString("Workshop");
    clickButton(MKHUD::OkayButton);
    Frame();
    ASSERT_EQ(MKLevelEditor::levelEditorStatus, Game::LevelEditorStatus::Editing);
    Game::Level* level = MKLevelEditor::LevelCurrent;
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(TextOf(level->Name), "Workshop");

    // Each object: the palette opens on the right button, a cell picks its template, a click places
    // a copy and the right button puts the template down.
    const auto place = [&](Game::LevelObjectKind kind, std::initializer_list<Point> spots)
    {
        key(kRightMouse);
        ASSERT_TRUE(m_Editor->IconWindowOpen);
        int32_t cell = -1;
        for (int32_t j = 0; j < m_Editor->iAvailableObjects && cell < 0; ++j)
        {
            // Stops at the first cell of the kind. cell stays -1 when the palette has none, which
            // the ASSERT below catches.
            cell = (*m_Editor->iconLvlObject)[j]->Kind == kind ? j : -1;
        }
        ASSERT_GE(cell, 0);
        click(Inside((*m_Editor->rectIcon)[cell]));
        ASSERT_NE(m_Editor->lvlActiveObject, nullptr);
        for (Point spot : spots)
        {
            click(spot);
        }
        // With a template in hand the right button drops it; with an empty hand, as at the top of
        // this lambda, it opens the palette. A template left in hand would turn the next call's
        // first press into a drop.
        key(kRightMouse);
        EXPECT_EQ(m_Editor->lvlActiveObject, nullptr);
        EXPECT_FALSE(m_Editor->IconWindowOpen);
    };
    using Kind = Game::LevelObjectKind;
    place(Kind::Target, {Point(640, 560)});
    place(Kind::Elevator, {Point(1008, 544)});
    place(Kind::Critter, {Point(208, 208), Point(400, 208), Point(592, 208)});
    place(Kind::Button, {Point(800, 400)});
    place(Kind::Fan, {Point(496, 400)});
    place(Kind::BossBot, {Point(1008, 160)});
    Managed::List<Game::LevelObject*>* objects = level->ListAllObjects;
    // One target, one elevator, three critters, one button, one fan and one boss make eight. The
    // list keeps the order of placing, so the critters are 2 to 4, the button 5, the fan 6 and the
    // boss 7.
    ASSERT_EQ(objects->Count(), 8);
    EXPECT_EQ(level->MP_TargetPlayer1, (*objects)[0]->UniqueID);
    Game::LevelObject* critter = (*objects)[4];
    Game::LevelObject* button = (*objects)[5];
    Game::LevelObject* fan = (*objects)[6];
    Game::LevelObject* boss = (*objects)[7];
    EXPECT_EQ(critter->get_Position(), Vector2(592, 208)) << "placed on the 16-pixel grid";

    // Drag the last critter: it follows the cursor, snapped, and stays where the button comes up.
    MKMain::MousePoint = Point(592, 208);
    Mouse(true);
    Frame();
    // Snapping goes down to a multiple of 16: 700 becomes 43 * 16 = 688 and 301 becomes 18 * 16 =
    // 288.
    MKMain::MousePoint = Point(700, 301);
    Frame();
    Mouse(false);
    Frame();
    EXPECT_EQ(critter->get_Position(), Vector2(688, 288));

    // Turn the fan, link it to the button, wake the first critter for good, step the boss.
    MKMain::MousePoint = Inside(fan->BoundingRect);
    key('r');
    EXPECT_FLOAT_EQ(fan->Rotation, 1.5707964f);
    // A link is made by pressing Q over the object to be switched and letting go over the button,
    // so press and release are given separately with the pointer moved in between.
    Input().SetKeyState('q', true);
    Frame();
    MKMain::MousePoint = Inside(button->BoundingRect);
    Input().SetKeyState('q', false);
    Frame();
    EXPECT_EQ(fan->Activator, button->UniqueID);
    MKMain::MousePoint = Point(208, 208);
    Game::LevelObject* sleeper = (*objects)[2];
    // Z steps a critter from on to on for good, then to off, then to on again. Two presses are
    // enough from either of the other states, and the loop stops once it is there, as one more
    // press would switch the critter off.
    for (int32_t press = 0; press < 2 && !(sleeper->Enabled && sleeper->Permanent); ++press)
    {
        key('z');
    }
    EXPECT_TRUE(sleeper->Enabled && sleeper->Permanent);
    MKMain::MousePoint = Inside(boss->BoundingRect);
    key('z');
    key('z');
    EXPECT_EQ(static_cast<Game::BossBot*>(boss)->BossType, Game::BossBotType::Buzzsaw);
    // Changes the level's style too, so the comparison after loading has a changed style to find.
    key(kPageDown);
    const std::string played = EditOf(level);

    // F5 saves a copy of the level as it stands and starts the test play's cover.
    Game::Transition::Instance = Game::Transition::New();
    MKMain::MousePoint = Point(1200, 700);
    key(kF5);
    EXPECT_TRUE(Game::Transition::IsTransitioning);
    StorageHandler::WaitForSaves();
    const std::string file = m_Folder + StorageNames::kSingleFolder + "/Workshop" + StorageNames::kLevelExtension;
    ASSERT_TRUE(std::filesystem::exists(file));
    Game::Level* tested = StorageHandler::LoadLevel(Managed::NewString("Workshop"));
    ASSERT_NE(tested, nullptr);
    EXPECT_EQ(EditOf(tested), played);

    // The cover has opened on the test play, where the screenshot is taken; quitting back to the
    // editor writes it beside the level.
    Game::Transition::IsTransitioning = false;
    MKMain::GameState = Game::GameState::Preview;
    // The screenshot is a coroutine, stepped here by hand. It pauses four times during the
    // preview; the step after the return to the editor writes the picture and ends it, so MoveNext
    // gives false.
    Managed::Object* shot = Game::XNAGame::customLevelScreenshot(level->Name).ToObject();
    for (int32_t step = 0; step < 4; ++step)
    {
        ASSERT_TRUE(Managed::EnumeratorMoveNext(shot));
    }
    MKMain::GameState = Game::GameState::LevelEditor;
    Game::MKIngame::LevelCurrent = nullptr;
    EXPECT_FALSE(Managed::EnumeratorMoveNext(shot));
    std::ifstream jpeg(m_Folder + Game::XNAGame::kScreenshotSeparator + "Workshop.jpg", std::ios::binary);
    // The bytes FF D8 FF open a JPEG file. The array starts out as zeros, so a missing or too
    // short file fails the check.
    unsigned char magic[3] = {0, 0, 0};
    jpeg.read(reinterpret_cast<char*>(magic), 3);
    EXPECT_TRUE(magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) << "a JPEG screenshot";

    // Back in the editor the edit goes on: one critter goes, then the help box saves and leaves.
    MKMain::MousePoint = Point(400, 208);
    // The pointer is on the second critter. objects is still the list of the level being edited,
    // since the test play ran on a copy, so the count falls from 8 to 7 here.
    key(kDelete);
    ASSERT_EQ(objects->Count(), 7);
    const std::string edited = EditOf(level);
    EXPECT_NE(edited, played);
    MKMain::MousePoint = Point(1200, 700);
    key(kEscape);
    ASSERT_EQ(MKHUD::get_CurrentMessageBox(), MKLevelEditor::mboxLevelEditorInfo);
    Frame();
    clickButton(MKHUD::QuitSaveButton);
    EXPECT_EQ(MKLevelEditor::levelEditorStatus, Game::LevelEditorStatus::Startup);
    EXPECT_EQ(MKHUD::get_CurrentMessageBox(), nullptr);
    StorageHandler::WaitForSaves();

    // The list has the level; choosing its row loads the file as it was left.
    ShowList();
    MenuSystem* menu = MKLevelEditor::menuLevelEditor;
    int32_t row = -1;
    // Row 0 asks for a new level and is passed over. row stays -1 when the name is not listed.
    for (int32_t i = 1; i < menu->Count(); ++i)
    {
        row = TextOf((*menu->MenuEntryList)[i].Text) == "Workshop" ? i : row;
    }
    ASSERT_GE(row, 1);
    menu->set_CurrentSelection(row);
    key(kEnter);
    ASSERT_EQ(MKLevelEditor::levelEditorStatus, Game::LevelEditorStatus::Editing);
    ASSERT_NE(MKLevelEditor::LevelCurrent, level) << "read from the file, not the edited object";
    EXPECT_EQ(EditOf(MKLevelEditor::LevelCurrent), edited);
}

// Skips the list and starts in the editing view with an empty level. The pointer at (200, 200) is
// the middle of the square Add uses, so added objects lie under the cursor, one over another,
// until a test moves them or the pointer.
class Editing : public LevelList
{
protected:
    void SetUp() override
    {
        LevelList::SetUp();
        m_Level = Game::Level::New();
        MKLevelEditor::LevelCurrent = m_Level;
        MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Editing;
        Game::InputManager::RecentChange = false;
        MKMain::MousePoint = Point(200, 200);
    }

    // A plain object of a kind over the square at (180, 180), 40 pixels a side.
    Game::LevelObject* Add(Game::LevelObjectKind kind, int32_t id)
    {
        // This is a base LevelObject with only its Kind set, whatever the kind. A test that needs
        // BossType has to clone the palette's BossBot instead, since the cast would not be valid
        // on this object.
        auto* object = reinterpret_cast<Game::LevelObject*>(Managed::NewObject(Managed::ClassOf<Game::LevelObject>()));
        Game::LevelObject::Construct(object);
        object->Kind = kind;
        object->UniqueID = id;
        object->set_Position(VorlaEngine::Vector2(200.0f, 200.0f));
        object->BoundingRect = Rect(180.0f, 180.0f, 40.0f, 40.0f);
        object->Enabled = true;
        m_Level->ListAllObjects->Add(object);
        return object;
    }

    Game::Level* m_Level = nullptr;
};

TEST_F(Editing, KeysOverOverlappingObjectsActOnAllOrOnTheFirstAsEachOneSays)
{
    // The order of adding is the order in the list, and it decides which object counts as the
    // first under the cursor: critter, generic, later.
    Game::LevelObject* critter = Add(Game::LevelObjectKind::Critter, 1);
    Game::LevelObject* generic = Add(Game::LevelObjectKind::LevelSolidObject, 2);
    Game::LevelObject* later = Add(Game::LevelObjectKind::LevelSolidObject, 3);
    generic->Toggleable = later->Toggleable = true;
    generic->Rotatable = later->Rotatable = true;

    Press('r');
    EXPECT_FLOAT_EQ(generic->Rotation, later->Rotation);
    EXPECT_GT(generic->Rotation, 1.5f) << "R turns every object under the cursor";
    EXPECT_EQ(critter->SpriteEffects, Game::SpriteEffects::FlipHorizontally);

    struct Step
    {
        bool enabled;
        bool permanent;
    };

    // Add leaves the critter on, so the presses go from there to on for good, to off and back to
    // plain on. Each press also flips generic, which ends the scan, so later is not reached.
    const Step cycle[] = {{true, true}, {false, false}, {true, false}};
    for (const Step& step : cycle)
    {
        Press('z');
        EXPECT_EQ(critter->Enabled, step.enabled);
        EXPECT_EQ(critter->Permanent, step.permanent);
    }
    EXPECT_TRUE(later->Enabled) << "Z stops at the first generic toggleable object";
    EXPECT_FALSE(generic->Enabled) << "three presses flipped it three times";
    critter->Enabled = false;
    critter->Permanent = true;
    Press('z');
    EXPECT_FALSE(critter->Enabled);
    EXPECT_TRUE(critter->Permanent) << "(off, permanent) is left as it is";

    // Draw order, not the place in the list, picks the object to drag: later has the lowest, 0.2,
    // though it was added last. The modifiers are set to zero so that these values alone count.
    generic->DrawOrder = 0.5f;
    later->DrawOrder = 0.2f;
    critter->DrawOrder = 0.9f;
    for (Game::LevelObject* object : {generic, later, critter})
    {
        object->DrawOrderModifier = 0.0f;
    }
    Input().SetKeyState(kMouseButton0, true);
    // The object's x snaps down from here to 12 * 16 = 192.
    MKMain::MousePoint = Point(203, 205);
    Frame();
    Input().SetKeyState(kMouseButton0, false);
    Frame();
    EXPECT_FLOAT_EQ(later->get_Position().x, 192.0f) << "the lowest draw order is dragged, snapped to 16";

    MKMain::MousePoint = Point(200, 200);
    // Delete goes by list order again: the critter comes first and is removed, which moves generic
    // to index 0.
    Press(kDelete);
    ASSERT_EQ(m_Level->ListAllObjects->Count(), 2);
    EXPECT_EQ((*m_Level->ListAllObjects)[0], generic) << "only the first object under the cursor goes";
}

TEST_F(Editing, ZStepsABossThroughItsTypesWithTheOthersUnderTheCursorAndItsHoverLineNamesTheType)
{
    // A clone, so the palette's template keeps its type, and a real BossBot, as the cast in type
    // needs. It goes into the list ahead of the door, so a scan that stopped at the boss would
    // leave the door as it was.
    Game::LevelObject* boss = Template(Game::LevelObjectKind::BossBot)->Clone();
    ASSERT_NE(boss, nullptr);
    boss->BoundingRect = Rect(180.0f, 180.0f, 40.0f, 40.0f);
    m_Level->ListAllObjects->Add(boss);
    Game::LevelObject* door = Add(Game::LevelObjectKind::LevelSolidObject, 2);
    door->Toggleable = true;
    const auto type = [&]
    {
        return static_cast<Game::BossBot*>(boss)->BossType;
    };
    const auto hoverLine = [&]
    {
        // Draw fills the tooltips, so it runs first. The text after the boss prefix is returned,
        // or an empty string when no line starts with it or no name follows it.
        m_Editor->Draw();
        std::string found;
        for (int32_t k = 0; k < m_Editor->TooltipList->Count(); ++k)
        {
            const std::string text = TextOf((*m_Editor->TooltipList)[k]->Text);
            if (text.rfind(Game::LevelEditorTexts::kBossPrefix, 0) == 0)
            {
                found = text.substr(std::string(Game::LevelEditorTexts::kBossPrefix).size());
            }
        }
        return found;
    };
    ASSERT_EQ(type(), Game::BossBotType::Timebombs);
    EXPECT_EQ(hoverLine(), "Timebombs");

    const char* const names[] = {"Drill", "Buzzsaw", "Zapper", "Flamethrower", "Rampaging", "Timebombs"};
    // Timebombs is type 0, so press 1 gives Drill at 1, press 5 Rampaging at 5, and press 6 gives
    // 6 % 6 = 0. The door starts on and flips with each press, so it is on after the even ones.
    for (int32_t press = 1; press <= 6; ++press)
    {
        SCOPED_TRACE(press);
        Press('z');
        EXPECT_EQ(int32_t(type()), press % Game::BossBot::NumberOfTypes) << "the sixth press wraps to the first";
        EXPECT_EQ(hoverLine(), names[press - 1]);
        EXPECT_EQ(door->Enabled, press % 2 == 0) << "the scan goes on past the boss to the door";
    }

    // A type a file carried past the known ones, even the largest, steps back to the first and is shown without a name.
    static_cast<Game::BossBot*>(boss)->BossType = Game::BossBotType(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(hoverLine(), "");
    // Adding one to the largest value would overflow, so the step has to treat a type out of range
    // apart from the plain count upwards.
    Press('z');
    EXPECT_EQ(type(), Game::BossBotType::Timebombs);
}

TEST_F(Editing, TheHundredAndTwentyFirstObjectIsPlacedAndTheNextOneRefused)
{
    for (int32_t i = 0; i < 120; ++i)
    {
        // One-pixel boxes in the corner, away from the clicks below, so only their number matters.
        Add(Game::LevelObjectKind::LevelSolidObject, i + 1)->BoundingRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    }
    Game::LevelObject* block = nullptr;
    for (int32_t j = 0; j < m_Editor->iAvailableObjects && block == nullptr; ++j)
    {
        if ((*m_Editor->iconLvlObject)[j]->Kind == Game::LevelObjectKind::LevelSolidObject)
        {
            block = (*m_Editor->iconLvlObject)[j]->Clone();
        }
    }
    ASSERT_NE(block, nullptr);
    m_Editor->lvlActiveObject = block;
    // With 120 objects in the level one more is still taken, so the refusal begins at 121.
    ClickAt([&] { m_Editor->Update(); }, Point(400, 300));
    EXPECT_EQ(m_Level->ListAllObjects->Count(), 121);
    EXPECT_FALSE(m_Editor->msgTooMany->Visible);
    // The block stays in hand after it is placed, so a second click tries to place another one and
    // meets the limit.
    ClickAt([&] { m_Editor->Update(); }, Point(420, 300));
    EXPECT_EQ(m_Level->ListAllObjects->Count(), 121);
    EXPECT_TRUE(m_Editor->msgTooMany->Visible);
    EXPECT_FLOAT_EQ(m_Editor->msgTooMany->DisplayTime, 3.0f);
}

TEST_F(Editing, LinksFollowTheirButtonsAndStylesWrapAndNeverStayDebug)
{
    Game::LevelObject* button = Add(Game::LevelObjectKind::Button, 7);
    Game::LevelObject* door = Add(Game::LevelObjectKind::LevelSolidObject, 8);
    door->set_Position(VorlaEngine::Vector2(420.0f, 420.0f));
    door->BoundingRect = Rect(400.0f, 400.0f, 40.0f, 40.0f);
    door->Toggleable = true;
    door->Activator = 7;
    // Takes the button out of the list while the test keeps the object, so it can be added again
    // below with the same id, 7.
    m_Level->ListAllObjects->RemoveAt(0);
    // The update finds no object with id 7 any more and sets the link to 0, which stands for no
    // link.
    Frame();
    EXPECT_EQ(door->Activator, 0) << "a deleted button's links go with it";
    m_Level->ListAllObjects->Add(button);

    MKMain::MousePoint = Point(410, 410);
    Input().SetKeyState('q', true);
    Frame();
    // Q was pressed over the door and is released over the button, so the door takes the button's
    // id. In the second round the release falls on no object.
    MKMain::MousePoint = Point(200, 200);
    Input().SetKeyState('q', false);
    Frame();
    EXPECT_EQ(door->Activator, 7);
    MKMain::MousePoint = Point(410, 410);
    Input().SetKeyState('q', true);
    Frame();
    MKMain::MousePoint = Point(900, 600);
    Input().SetKeyState('q', false);
    Frame();
    EXPECT_EQ(door->Activator, 0) << "released over empty space, the link is removed";

    m_Level->LevelStyle = Game::LevelStyle::Debug;
    Frame();
    EXPECT_EQ(m_Level->LevelStyle, Game::LevelStyle::Swamp);
    // Swamp and Storm are the two ends of the round of styles, so page up from Swamp wraps to
    // Storm and page down wraps back.
    Press(kPageUp);
    EXPECT_EQ(m_Level->LevelStyle, Game::LevelStyle::Storm);
    Press(kPageDown);
    EXPECT_EQ(m_Level->LevelStyle, Game::LevelStyle::Swamp);
}

TEST_F(Editing, TestPlayIsRefusedDuringATransitionAndOtherwiseSavesACopyAndPreviews)
{
    constexpr int32_t kF5 = 286;
    m_Level->Name = Managed::NewString("Caves");
    Game::Transition::Instance = Game::Transition::New();
    // With a transition running the key changes nothing: the game state is not the preview and no
    // save is started.
    Game::Transition::IsTransitioning = true;
    Press(kF5);
    EXPECT_NE(MKMain::GameState, Game::GameState::Preview);
    EXPECT_FALSE(StorageHandler::get_SaveInProcess());

    Game::Transition::IsTransitioning = false;
    Press(kF5);
    // The test play itself starts once the cover has closed, which the transition's own tests follow.
    EXPECT_TRUE(Game::Transition::IsTransitioning);
    StorageHandler::WaitForSaves();
    EXPECT_TRUE(
        std::filesystem::exists(m_Folder + StorageNames::kSingleFolder + "/Caves" + StorageNames::kLevelExtension));
    // The test play leaves its level, the transition and the game state in statics that the
    // fixtures' TearDown does not reset.
    Game::MKIngame::LevelCurrent = nullptr;
    Game::Transition::IsTransitioning = false;
    Game::Transition::Instance = nullptr;
    MKMain::GameState = Game::GameState::Setup;
}

TEST_F(Editing, TheFirstVisitNoticeHoldsEveryInputWhileItShows)
{
    // The fixture marked the notice as seen, which makes it due again only when undone here. The
    // update then shows it and marks it once more.
    MKMain::PlayerInfo->Notice_LevelEditorFirstTime = false;
    Add(Game::LevelObjectKind::LevelSolidObject, 1);
    Frame();
    EXPECT_TRUE(MKMain::PlayerInfo->Notice_LevelEditorFirstTime);
    ASSERT_EQ(MKHUD::get_CurrentMessageBox(), m_Editor->mboxEditorFirstTime);
    // The pointer is on the object, so the key would remove it if the box did not hold the input
    // back. The same press after the box is gone does remove it.
    Press(kDelete);
    EXPECT_EQ(m_Level->ListAllObjects->Count(), 1);
    MKHUD::set_CurrentMessageBox(nullptr);
    Press(kDelete);
    EXPECT_EQ(m_Level->ListAllObjects->Count(), 0);
}

TEST_F(Editing, LinkLinesHaveAHorizontalAndAVerticalLegFromTheObjectToItsButton)
{
    struct Case
    {
        const char* what;
        Vector2 object;
        Vector2 button;
        // Compared with the whole of xRect. Of yRect the height is compared, and its x only when
        // there is a height, since a leg of no length has no place to check.
        Rect horizontal;
        float verticalX;
        float verticalHeight;
    };

    // From (100, 100) to a button at (260, 300) the first leg runs 260 - 100 = 160 at the object's
    // height and the second 300 - 100 = 200 at the button's x. Straight above the button the first
    // leg is one pixel wide instead of none, and 300.5 is cut to 300.
    const Case cases[] = {
        {"exactly above", {300.5f, 100.0f}, {300.5f, 250.0f}, Rect(300, 100, 1, 1), 300.0f, 150.0f},
        {"level with it", {100.0f, 240.0f}, {260.0f, 240.0f}, Rect(100, 240, 160, 2), 0.0f, 0.0f},
        {"left and above", {100.0f, 100.0f}, {260.0f, 300.0f}, Rect(100, 100, 160, 2), 260.0f, 200.0f},
    };
    Game::LevelObject* button = Add(Game::LevelObjectKind::Button, 5);
    Game::LevelObject* door = Add(Game::LevelObjectKind::LevelSolidObject, 6);
    door->Activator = 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        door->set_Position(c.object);
        button->set_Position(c.button);
        m_Editor->Draw();
        EXPECT_EQ(m_Editor->xRect, c.horizontal);
        EXPECT_FLOAT_EQ(m_Editor->yRect.height(), c.verticalHeight);
        if (c.verticalHeight != 0.0f)
        {
            EXPECT_FLOAT_EQ(m_Editor->yRect.x(), c.verticalX);
        }
    }
}

TEST_F(Editing, HoverLinesOpenAwayFromTheScreenEdgesAndHideUnderABox)
{
    Game::LevelObject* block = Add(Game::LevelObjectKind::LevelSolidObject, 1);
    block->Toggleable = true;
    block->Colorable = true;
    // Close to the right and lower edges, where lines opened to the right and downwards would
    // leave the screen.
    block->BoundingRect = Rect(1200.0f, 660.0f, 60.0f, 50.0f);
    MKMain::MousePoint = Point(1220, 680);
    m_Editor->Draw();
    ASSERT_GE(m_Editor->TooltipList->Count(), 2);
    for (int32_t k = 0; k < m_Editor->TooltipList->Count(); ++k)
    {
        Game::Message* line = (*m_Editor->TooltipList)[k];
        EXPECT_TRUE(line->Visible);
        EXPECT_LT(line->Position.x, 1200.0f) << "opens to the left";
        EXPECT_LT(line->Position.y, 660.0f) << "opens above";
        EXPECT_LE(line->Position.x + line->Dimensions.x, MKMain::TITLESAFEAREA.xMax() + 0.5f);
    }
    // The box needs to be current only during the drawing, which reads it to decide whether the
    // lines show.
    MKHUD::set_CurrentMessageBox(m_Editor->mboxLevelEditorInfo);
    m_Editor->Draw();
    MKHUD::set_CurrentMessageBox(nullptr);
    ASSERT_GE(m_Editor->TooltipList->Count(), 2) << "still laid out";
    EXPECT_FALSE((*m_Editor->TooltipList)[0]->Visible);
}

TEST_F(Editing, ThePaletteDrawsAllTwentyEightCellsAndLightsOnlyFilledOnes)
{
    MKMain::texDebugShape = SpriteBatchScene::Registered(128, 128, "CellFrame");
    m_Editor->IconWindowOpen = true;
    // The last of the 28 cells lies beyond the 26 templates, so the pointer rests on an empty cell
    // and no cell's message may show.
    const Rect lastCell = (*m_Editor->rectIcon)[Game::MKLevelEditor::ObjectsPerPage - 1];
    MKMain::MousePoint = Point(int32_t(lastCell.center().x), int32_t(lastCell.center().y));
    Game::DrawLog log;
    Game::SpriteBatch::SetDrawLog(&log);
    m_Editor->Draw();
    Game::SpriteBatch::SetDrawLog(nullptr);
    int32_t frames = 0;
    for (const Game::DrawRecord& record : log.Current())
    {
        // A cell draws its frame texture once, so counting that texture counts the cells, the
        // empty ones included.
        frames += record.texture == "CellFrame" ? 1 : 0;
    }
    EXPECT_EQ(frames, Game::MKLevelEditor::ObjectsPerPage);
    for (int32_t k = 0; k < m_Editor->iconLvlMsg->Length(); ++k)
    {
        EXPECT_FALSE((*m_Editor->iconLvlMsg)[k]->Visible) << k;
    }
    EXPECT_FALSE(m_Editor->msgNextObjects->Visible) << "26 templates fit on one page";
    MKMain::texDebugShape = nullptr;
}
} // namespace

namespace
{
// A level built with the editor's own placement, played as its test play plays a copy: the palette's
// templates placed on the 16-pixel grid, a floor of blocks and an elevator on it, then a critter put
// down to its left, which walks right along the floor. The cage's rectangle shrinks by a pixel on
// each side in play; standing on the floor, the grid puts its bottom two pixels into the floor, so the
// cage holds the walking critter whole. A cage a grid step higher hangs over the floor and holds
// nothing that walks under it.
TEST_F(Editing, AnElevatorPlacedOnTheFloorCatchesACritterWalkingIn)
{
    struct Case
    {
        const char* what;
        int32_t elevatorY;
        bool caught;
    };

    // Both heights lie on the grid, 36 * 16 and 35 * 16, so snapping leaves the cage at just the
    // height given.
    const Case cases[] = {
        {"standing on the floor", 576, true},
        {"a grid step above the floor", 560, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Level = Game::Level::New();
        MKLevelEditor::LevelCurrent = m_Level;
        // Puts a copy of the first fitting template in hand. Width 0 accepts any width, while the
        // floor asks for the block 64 wide. FAIL returns without a value, so the lambda may not
        // return one either.
        const auto pick = [&](Game::LevelObjectKind kind, float width)
        {
            for (int32_t j = 0; j < m_Editor->iAvailableObjects; ++j)
            {
                Game::LevelObject* icon = (*m_Editor->iconLvlObject)[j];
                if (icon->Kind == kind && (width == 0.0f || icon->BoundingRect.width() == width))
                {
                    m_Editor->lvlActiveObject = icon->Clone();
                    return;
                }
            }
            FAIL() << "no template";
        };
        const auto place = [&](Point at)
        {
            ClickAt([&] { m_Editor->Update(); }, at);
        };
        pick(Game::LevelObjectKind::LevelSolidObject, 64.0f);
        // The middles run 32, 96 and so on to 1248: twenty blocks, 64 wide, which cover 1280
        // pixels without a gap. With the elevator and the critter that makes the 22 checked below.
        for (int32_t x = 32; x < 1280; x += 64)
        {
            place(Point(x, 688));
        }
        pick(Game::LevelObjectKind::Elevator, 0.0f);
        place(Point(640, c.elevatorY));
        pick(Game::LevelObjectKind::Critter, 0.0f);
        place(Point(400, 624));
        m_Editor->lvlActiveObject = nullptr;
        ASSERT_EQ(m_Level->ListAllObjects->Count(), 22);

        // Play runs on the copy and leaves the placed level as it was built, so the critter and
        // the elevator have to be looked up in the copy's own list.
        Game::Level* played = m_Level->Clone();
        Game::MKIngame::LevelCurrent = played;
        Game::MKIngame::Activate();
        Game::Critter* critter = nullptr;
        Game::Elevator* elevator = nullptr;
        for (int32_t i = 0; i < played->ListAllObjects->Count(); ++i)
        {
            Game::LevelObject* object = (*played->ListAllObjects)[i];
            if (object->Kind == Game::LevelObjectKind::Critter)
            {
                critter = static_cast<Game::Critter*>(object);
            }
            else if (object->Kind == Game::LevelObjectKind::Elevator)
            {
                elevator = static_cast<Game::Elevator*>(object);
            }
        }
        ASSERT_NE(critter, nullptr);
        ASSERT_NE(elevator, nullptr);
        elevator->Enabled = true;
        // Fifteen seconds: the daze after being put down, then the walk past the cage's far side.
        for (int32_t frame = 0; frame < 900 && !critter->Captured; ++frame)
        {
            Tick(
                [&]
                {
                    // The critter moves first, so the elevator's update sees the place it reached
                    // in the same frame.
                    critter->Update(played);
                    elevator->Update(played);
                });
        }
        EXPECT_EQ(critter->Captured, c.caught) << "the critter stopped at x " << critter->get_Position().x;
        if (c.caught)
        {
            EXPECT_TRUE(Game::Extensions::MyExtensions::Contains2(elevator->BoundingRect, critter->BoundingRect));
        }
        else
        {
            // Being past the cage's far side shows that the critter went through under it and did
            // not merely stop short of it.
            EXPECT_GT(critter->get_Position().x, elevator->BoundingRect.xMax()) << "it walked on under the cage";
        }
        Game::MKIngame::LevelCurrent = nullptr;
    }
}
} // namespace

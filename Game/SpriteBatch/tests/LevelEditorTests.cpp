// The level editor's construction (palette, captions, help box, level list), its status switch, the
// shared-level flags and id look-ups, the new level, the typed-text filter and the object helpers.
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/TextDrawingFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace
{

template <class T>
Managed::List<T>* ListOf(std::initializer_list<T> values)
{
    auto* list = Managed::NewList<T>();
    for (T value : values)
    {
        list->Add(value);
    }
    return list;
}

using namespace SpriteBatchTesting;
using Game::LevelEditorStatus;
using Game::LevelObject;
using Game::LevelObjectKind;
using Game::MKHUD;
using Game::MKLevelEditor;
using Game::MKMain;
using VorlaEngine::Texture2D;

// Textures are looked up by texture id, so this must stay above the highest id the palette uses;
// the slot table below goes up to 59.
constexpr int32_t kSheets = 64;

std::u16string U(Managed::String* text)
{
    // A null string gives (null), so a comparison with it fails with a readable message and null
    // is not mistaken for an empty string.
    return text != nullptr ? std::u16string(Managed::StringView(text)) : std::u16string(u"(null)");
}

bool InHudList(Game::Message* message)
{
    // Compares by identity, not by text, because several captions carry the same words.
    Managed::List<Game::Message*>* list = MKHUD::get_MessageList();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if ((*list)[i] == message)
        {
            return true;
        }
    }
    return false;
}

// The text drawing scene on a 16:9 screen with the shell's fonts, a fresh HUD list, the shared
// texture set and the editor's class set-up.
class LevelEditor : public TextDrawing
{
protected:
    void SetUp() override
    {
        TextDrawing::SetUp();
        // The safe area leaves 5 percent at each side: 64 of 1280 and 36 of 720. The layout checks
        // below are worked out from these two rectangles and from the fonts, so they must be set
        // before an editor is made.
        MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
        MKMain::TITLESAFEAREA = Rect(64, 36, 1152, 648);
        MKMain::Font18 = FontOfSize(18);
        MKMain::Font24 = FontOfSize(24);
        MKMain::Font30 = FontOfSize(30);
        MKMain::Font48 = FontOfSize(48);
        MKMain::Font24b = FontOfSize(24);
        MKHUD::ResetStatics();
        // Icons other suites loaded may be destroyed by now; the help box's tokens then stay blank.
        MKHUD::btnA = MKHUD::btnB = MKHUD::btnX = MKHUD::btnY = MKHUD::btnStart = MKHUD::btnBack = nullptr;
        MKHUD::btnLStick = MKHUD::btnRStick = MKHUD::btnLTrig = MKHUD::btnRTrig = MKHUD::btnLShoulder = nullptr;
        MKHUD::btnRShoulder = MKHUD::btnDUp = MKHUD::btnDDown = MKHUD::btnDLeft = MKHUD::btnDRight = nullptr;
        MKHUD::keyEscape = MKHUD::keyF5 = MKHUD::keyDelete = MKHUD::keyPageDown = MKHUD::keyPageUp = nullptr;
        MKHUD::keyQ = MKHUD::keyZ = MKHUD::keyC = MKHUD::keyR = MKHUD::mouseL = MKHUD::mouseR = nullptr;
        MKLevelEditor::ResetStatics();
        // The texture set is shared with other suites, so it is kept for TearDown. The
        // replacements are separate 8 by 8 textures, so a pointer tells which id was used.
        m_Saved = MKMain::texDebug;
        MKMain::texDebug =
            reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(Managed::NewArray(Managed::ClassOf<Texture2D>(), kSheets));
        for (int32_t i = 0; i < kSheets; ++i)
        {
            auto* sheet = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
            Texture2D::Construct(sheet, 8, 8);
            (*MKMain::texDebug)[i] = sheet;
        }
    }

    void TearDown() override
    {
        // The sheets must be destroyed while texDebug still points at this test's array. Once the
        // saved array is back, the same loop would destroy the textures of the other suites.
        for (int32_t i = 0; i < kSheets; ++i)
        {
            VorlaEngine::Object::DestroyImmediate((*MKMain::texDebug)[i]);
        }
        MKMain::texDebug = m_Saved;
        MKLevelEditor::ResetStatics();
        MKHUD::ResetStatics();
        MKMain::Font18 = MKMain::Font24 = MKMain::Font30 = MKMain::Font48 = MKMain::Font24b = nullptr;
        MKMain::SCREENAREA = Rect();
        MKMain::TITLESAFEAREA = Rect();
        TextDrawing::TearDown();
    }

    static Texture2D* Debug(int32_t id) { return (*MKMain::texDebug)[id]; }

    Managed::ArrayOf<Texture2D*>* m_Saved = nullptr;
};

TEST_F(LevelEditor, PaletteHoldsTwentySixTemplatesCentredOnTheirSlots)
{
    MKLevelEditor* editor = MKLevelEditor::New();
    ASSERT_EQ(editor->iAvailableObjects, 26);
    ASSERT_EQ(editor->iconLvlObject->Length(), 26);
    ASSERT_EQ(editor->iconLvlMsg->Length(), 26);
    // 56 is two pages of 28 cells, and a page is 4 rows of 7.
    ASSERT_EQ(editor->rectIcon->Length(), 56);
    EXPECT_LT(editor->iAvailableObjects, MKLevelEditor::ObjectsPerPage) << "one page shows every template";

    struct Slot
    {
        int32_t slot;
        LevelObjectKind kind;
        int32_t texID;
        float width;
        float height;
    };

    // The slot number is not the texture id: slots 10 and 11 share sheet 10 at two sizes, slot 16
    // uses 22 and slot 24 uses 48. Width and height are the size shown in the palette.
    const Slot slots[] = {
        {0, LevelObjectKind::LevelSolidObject, 0, 64, 64}, {3, LevelObjectKind::LevelSolidObject, 3, 64, 128},
        {5, LevelObjectKind::Critter, 5, 50, 60},          {6, LevelObjectKind::Target, 6, 64, 64},
        {8, LevelObjectKind::Spring, 8, 64, 128},          {9, LevelObjectKind::BubbleMaker, 9, 64, 64},
        {10, LevelObjectKind::Buzzsaw, 10, 128, 128},      {11, LevelObjectKind::Buzzsaw, 10, 64, 64},
        {13, LevelObjectKind::Livewire, 13, 32, 128},      {16, LevelObjectKind::Button, 22, 64, 32},
        {19, LevelObjectKind::Elevator, 19, 132, 164},     {20, LevelObjectKind::LevelColoredObject, 23, 64, 32},
        {24, LevelObjectKind::BossBot, 48, 256, 256},      {25, LevelObjectKind::StopSign, 59, 64, 64},
    };
    const float cx = 640;
    const float cy = 360;
    for (const Slot& s : slots)
    {
        SCOPED_TRACE(s.slot);
        LevelObject* object = (*editor->iconLvlObject)[s.slot];
        EXPECT_EQ(object->Kind, s.kind);
        EXPECT_EQ(object->TextureID, s.texID);
        // Cells fill rows of seven from the top left, and the 896 by 512 grid is centred on (640,
        // 360). Slot 16 is in column 2 of row 2, so its cell starts at (640 - 448 + 256, 360 - 256
        // + 256) = (448, 360). Its 64 by 32 button is centred in the cell, at (448 + 64 - 32, 360
        // + 64 - 16) = (480, 408).
        const int32_t column = s.slot % 7;
        const int32_t row = s.slot / 7;
        const Rect cell = (*editor->rectIcon)[s.slot];
        EXPECT_EQ(cell, Rect(cx - 448 + 128 * column, cy - 256 + 128 * row, 128, 128));
        EXPECT_EQ((*editor->rectIcon)[28 + s.slot], cell) << "both pages share the rectangles";
        EXPECT_EQ(object->BoundingRect,
                  Rect(cell.m_XMin + 64 - s.width / 2, cell.m_YMin + 64 - s.height / 2, s.width, s.height));
    }

    // The small saw draws the whole 128 by 128 sheet at half scale, which gives its 64 by 64 box.
    // The boss frame is 512 by 512 although its palette box is 256 by 256.
    LevelObject* small = (*editor->iconLvlObject)[11];
    EXPECT_FLOAT_EQ(small->Scale, 0.5f);
    EXPECT_FLOAT_EQ(small->ScaleLevelEditor, 0.5f);
    EXPECT_FLOAT_EQ((*editor->iconLvlObject)[10]->Scale, 1.0f);
    auto* still = static_cast<Game::Animation*>(small->AnimationCurrent);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->texture, Debug(10));
    EXPECT_EQ(still->animationFrame, Rect(0, 0, 128, 128));
    auto* boss = static_cast<Game::Animation*>((*editor->iconLvlObject)[24]->AnimationCurrent);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->animationFrame, Rect(0, 0, 512, 512));
    // Slots 15 and 16 are both buttons and are told apart by OneTouch.
    EXPECT_TRUE(static_cast<Game::Button*>((*editor->iconLvlObject)[15])->OneTouch);
    EXPECT_FALSE(static_cast<Game::Button*>((*editor->iconLvlObject)[16])->OneTouch);
    EXPECT_EQ((*editor->iconLvlObject)[17]->Color, VorlaEngine::Color(1, 0, 0, 1));
    EXPECT_EQ((*editor->iconLvlObject)[13]->PositionOffsetLE, Vector2(0, -32));

    // Slots 0 to 3 share one caption; every other slot has its own, and all are on the HUD outlined.
    for (int32_t i = 0; i < 26; ++i)
    {
        SCOPED_TRACE(i);
        Game::Message* caption = (*editor->iconLvlMsg)[i];
        EXPECT_TRUE(caption->OutlineEnabled);
        EXPECT_TRUE(InHudList(caption));
        for (int32_t j = i + 1; j < 26; ++j)
        {
            // Each pair is compared once, with j above i, so j <= 3 means that both are among the
            // first four: 2 and 3 must match, 3 and 4 must differ.
            EXPECT_EQ(U(caption->Text) == U((*editor->iconLvlMsg)[j]->Text), j <= 3);
        }
    }
}

TEST_F(LevelEditor, CaptionsBoxesAndTheLevelListAreLaidOut)
{
    // Read after ResetStatics and before an editor exists, so this is the starting value.
    EXPECT_EQ(MKLevelEditor::IllegalChars, std::u16string(128, u'\0'));
    MKLevelEditor::IllegalChars = u"#%";
    MKLevelEditor::ListSPorMP = ListOf<int32_t>({0, 1});
    MKLevelEditor* editor = MKLevelEditor::New();
    EXPECT_EQ(MKLevelEditor::IllegalChars, u"#%") << "what the storage handler loaded before stays";
    EXPECT_EQ(MKLevelEditor::ListSPorMP->Count(), 2);
    EXPECT_EQ(U(MKLevelEditor::strLevelName), u"");
    EXPECT_EQ(editor->rectArrow, Rect(640, 360, 32, 32));
    EXPECT_EQ(editor->posArrow, Vector2(640, 360));
    EXPECT_EQ(editor->MP_PlayerPointerOrigin, Vector2(0, 32));
    EXPECT_TRUE(editor->ExactStep);

    for (int32_t k = 0; k < 5; ++k)
    {
        EXPECT_TRUE(InHudList((*editor->msgTooltip)[k]));
    }
    EXPECT_TRUE(InHudList(editor->msgTooMany));
    EXPECT_FALSE(editor->msgTooMany->Visible);
    EXPECT_FLOAT_EQ(editor->msgTooMany->DisplayTime, 3.0f);
    EXPECT_TRUE(editor->msgNextObjects->get_IsClickable());
    // The caption's lower edge is 16 above the first row of icons, which starts at y 360 - 256 =
    // 104.
    EXPECT_FLOAT_EQ(editor->msgNextObjects->Position.y,
                    (*editor->rectIcon)[0].m_YMin - editor->msgNextObjects->Dimensions.y - 16);

    // The level list's captions: only the back caption is on the HUD, the other three sit in a row.
    EXPECT_TRUE(InHudList(MKLevelEditor::msgBack));
    EXPECT_TRUE(MKLevelEditor::msgBack->get_IsClickable());
    for (Game::Message* caption : {editor->msgLoad, editor->msgDelete, editor->msgShare})
    {
        EXPECT_FALSE(InHudList(caption));
    }
    // Each caption begins 4 before the end of the one to its left, so their boxes overlap
    // slightly.
    EXPECT_FLOAT_EQ(editor->msgDelete->Position.x, editor->msgLoad->Position.x + editor->msgLoad->Dimensions.x - 4);
    // The next check reads the delete caption's Dimensions, so they are brought up to date first.
    editor->msgDelete->StoreDimensions();
    EXPECT_FLOAT_EQ(editor->msgShare->Position.x, editor->msgDelete->Position.x + editor->msgDelete->Dimensions.x - 4);

    // The help box: line 11 on line 8's row, 96 to its right, every line but the first moved by 16.
    Managed::ArrayOf<Game::Message*>* lines = MKLevelEditor::mboxLevelEditorInfo->Messages;
    ASSERT_EQ(lines->Length(), 12);
    EXPECT_EQ((*lines)[0]->Font, MKMain::Font24);
    EXPECT_FLOAT_EQ((*lines)[11]->Position.y, (*lines)[8]->Position.y);
    EXPECT_FLOAT_EQ((*lines)[11]->Position.x, (*lines)[8]->Position.x + 96);
    const std::u16string spacer = U((*lines)[10]->Text);
    EXPECT_TRUE(std::all_of(spacer.begin(), spacer.end(), [](char16_t c) { return c == u' '; })) << "a blank line";
    EXPECT_EQ(MKLevelEditor::mboxLevelEditorInfo->Prompt, Game::MessageBoxPrompt::OkayAndQuit);
    EXPECT_EQ(editor->mboxDeleteLevel->Prompt, Game::MessageBoxPrompt::OkayAndCancel);
    EXPECT_EQ(MKLevelEditor::mboxInputLevelName->Prompt, Game::MessageBoxPrompt::OkayAndCancel);
    EXPECT_NE(MKLevelEditor::mboxInputText, MKLevelEditor::mboxInputLevelName);

    Game::MenuSystem* menu = MKLevelEditor::menuLevelEditor;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_SpriteFont(), MKMain::Font24b);
    EXPECT_FLOAT_EQ(menu->TextSpacing, 16);
    EXPECT_FLOAT_EQ(menu->OffsetX, 64 + 32);
    // The menu is fitted to the safe area. With a text height of 24 the pitch would be 40, giving
    // int((648 - 128) / 40) - 1 = 12 entries and a top at 684 - 40 * 13 = 164, where 684 is the
    // safe area's bottom edge, 36 + 648. The left offset is the safe area's 64 plus 32.
    const float pitch = menu->TextHeight + menu->TextSpacing;
    ASSERT_GT(menu->TextHeight, 0);
    EXPECT_EQ(menu->MaxDisplayEntries, int32_t((648 - 128) / pitch) - 1);
    EXPECT_FLOAT_EQ(menu->get_OffsetY(), 684 - pitch * float(menu->MaxDisplayEntries + 1));
    EXPECT_EQ(menu->get_CurrentSelection(), -1) << "an empty list selects nothing";

    // The loader answers null for one name and a texture for the rest, so a missing asset must not
    // stop the others from loading.
    editor->LoadContent([this](Managed::String* name) -> Texture2D*
                        { return U(name) == u"EditorArrow" ? nullptr : NewTexture(8, 8, "editor"); });
    EXPECT_EQ(editor->rectTSA_720p, Rect(640 - 512, 360 - 288, 1024, 576));
    EXPECT_EQ(MKLevelEditor::texArrow, nullptr) << "a texture the data lacks stays null";
    EXPECT_NE(editor->texTSA_720p, nullptr);
    // The names the editor loads must also stand in the asset table as textures. Whoever adds one
    // has to extend that table and the count of 10 here.
    const std::vector<std::string> names = MKLevelEditor::ContentNamesInLoadOrder();
    EXPECT_EQ(names.size(), 10u);
    for (const std::string& name : names)
    {
        const auto written = std::find_if(std::begin(Game::kGameAssets), std::end(Game::kGameAssets),
                                          [&](const Game::GameAssetEntry& entry)
                                          { return name == entry.name && entry.kind == Game::GameAssetKind::Texture; });
        EXPECT_NE(written, std::end(Game::kGameAssets)) << name << " is written by the data builder";
    }
}

TEST_F(LevelEditor, AStatusChangeHidesVisibleTransientMessagesAndSkipsTheInput)
{
    MKLevelEditor::New();
    // Three messages for three outcomes: visible and transient, visible but persistent, and one
    // that is left as New makes it and so is not visible.
    Game::Message* shown = Game::Message::New(Managed::NewString("shown"), MKMain::Font24, MKHUD::cWhite, 0,
                                              Game::HorizontalPosition::Left, Game::VerticalPosition::Top);
    Game::Message* kept = Game::Message::New(Managed::NewString("kept"), MKMain::Font24, MKHUD::cWhite, 0,
                                             Game::HorizontalPosition::Left, Game::VerticalPosition::Top);
    Game::Message* hidden = Game::Message::New(Managed::NewString("hidden"), MKMain::Font24, MKHUD::cWhite, 0,
                                               Game::HorizontalPosition::Left, Game::VerticalPosition::Top);
    shown->Visible = true;
    kept->Visible = true;
    kept->Persistent = true;
    for (Game::Message* m : {shown, kept, hidden})
    {
        // Cleared by hand, so a flag that is set afterwards comes from the status change.
        m->ResetVisibility = false;
        MKHUD::AddMessage(m);
    }
    Game::InputManager::RecentChange = false;
    MKLevelEditor::set_LevelEditorStatus(LevelEditorStatus::Editing);
    EXPECT_EQ(MKLevelEditor::get_LevelEditorStatus(), LevelEditorStatus::Editing);
    EXPECT_TRUE(shown->ResetVisibility);
    EXPECT_FALSE(kept->ResetVisibility);
    EXPECT_FALSE(hidden->ResetVisibility);
    EXPECT_TRUE(Game::InputManager::RecentChange);
}

TEST_F(LevelEditor, SharedFlagsAndIdLookUpsCheckTheirRange)
{
    EXPECT_FALSE(MKLevelEditor::IsShared(0)) << "the service never runs, so the list stays empty";
    // Two entries make 0 and 1 valid, so 2 and -1 test the bounds on either side.
    MKLevelEditor::SharedList = ListOf<bool>({false, true});
    EXPECT_FALSE(MKLevelEditor::IsShared(0));
    EXPECT_TRUE(MKLevelEditor::IsShared(1));
    EXPECT_FALSE(MKLevelEditor::IsShared(2));
    EXPECT_FALSE(MKLevelEditor::IsShared(-1));
    // In this list 1 means multiplayer, 0 single player and -1 the entry for a new level. Index 3
    // is past the end and answers false.
    MKLevelEditor::ListSPorMP = ListOf<int32_t>({-1, 0, 1});
    EXPECT_FALSE(MKLevelEditor::ListsMultiplayer(0)) << "the new-level entry lists no folder of its own";
    EXPECT_FALSE(MKLevelEditor::ListsMultiplayer(1));
    EXPECT_TRUE(MKLevelEditor::ListsMultiplayer(2));
    EXPECT_FALSE(MKLevelEditor::ListsMultiplayer(3));

    MKLevelEditor::New();
    // (5, 6) is a marker: the setter must store the count and leave this vector alone.
    MKLevelEditor::vecSharedLevels = Vector2(5, 6);
    MKLevelEditor::set_iSharedLevels(3);
    EXPECT_EQ(MKLevelEditor::vecSharedLevels, Vector2(5, 6));
    EXPECT_EQ(MKLevelEditor::get_iSharedLevels(), 3);
    EXPECT_EQ(MKLevelEditor::strNumSharedLevels, nullptr) << "no caption while the service does not run";

    Game::Level* level = Game::Level::New();
    MKLevelEditor::LevelCurrent = level;
    LevelObject* first = LevelObject::New();
    LevelObject* second = LevelObject::New();
    LevelObject* other = LevelObject::New();
    first->UniqueID = 7;
    second->UniqueID = 7;
    other->UniqueID = 9;
    // Two objects share id 7, and the list order is other, first, second. Fetch returns the
    // earliest match in the list, so 7 gives first.
    for (LevelObject* o : {other, first, second})
    {
        level->ListAllObjects->Add(o);
    }
    EXPECT_EQ(MKLevelEditor::Fetch(7), first);
    EXPECT_EQ(MKLevelEditor::Fetch(9), other);
    EXPECT_EQ(MKLevelEditor::Fetch(8), nullptr);
    EXPECT_TRUE(MKLevelEditor::Exists(9));
    EXPECT_FALSE(MKLevelEditor::Exists(8));
}

TEST_F(LevelEditor, ANewLevelIsEmptyWithTwiceTheScreenAsItsBounds)
{
    auto* level = reinterpret_cast<Game::Level*>(Managed::NewObject(Managed::ClassOf<Game::Level>()));
    Game::Level::Construct(level, Game::RulesetType::Singleplayer);
    // The bounds come from the screen area: half a screen is added on each side, so x runs from
    // -640 to -640 + 2560 = 1920 and y from -360 to 1080.
    EXPECT_EQ(level->rectOutOfBounds, Rect(-640, -360, 2560, 1440));
    EXPECT_FLOAT_EQ(level->ccGRAVITY, 900);
    EXPECT_FLOAT_EQ(level->testTimer, -1);
    EXPECT_EQ(level->MP_TargetPlayer1, -1);
    EXPECT_EQ(level->MP_TargetPlayer2, -1);
    EXPECT_EQ(level->MP_Elevator1, -1);
    EXPECT_EQ(level->MP_Elevator2, -1);
    EXPECT_EQ(level->ListAllObjects->Count(), 0);
    EXPECT_FALSE(level->IsFromLevelEditor);
    EXPECT_EQ(level->RulesetType, Game::RulesetType::Singleplayer);

    Game::CustomLevelInfo* info = Game::CustomLevelInfo::New(Managed::NewString("mine"), true);
    EXPECT_EQ(U(info->LevelName), u"mine");
    EXPECT_TRUE(info->IsWorkshopSubscribed);
}

TEST_F(LevelEditor, TheTextFilterReplacesOneForOneAndCutsOnlyLevelNames)
{
    MKLevelEditor* editor = MKLevelEditor::New();
    const std::u16string name36(36, u'a');
    const std::u16string text80(80, u'b');
    MKLevelEditor::IllegalChars = u"#";

    struct Case
    {
        const char* what;
        std::u16string in;
        bool b;
        std::u16string out;
    };

    // With b true the text is a level name: it is cut to 36 characters, has the illegal ones
    // replaced and must pass the name rule, or the default name takes its place. With b false the
    // length, the illegal list and the name rule do not apply. A refused character becomes one
    // underscore, so replacing it does not change the length.
    const Case cases[] = {
        {"36 allowed characters stay whole", name36, true, name36},
        {"37 are cut to 36", name36 + u"z", true, name36},
        {"a message keeps any length", text80, false, text80},
        {"outside the allowed set, though the font draws it", u"a\u00e9b", false, u"a_b"},
        {"illegal in names only", u"a#b", false, u"a#b"},
        {"illegal in a name", u"a#b", true, u"a_b"},
        {"a separator is never allowed", u"a/b", true, u"a_b"},
        {"a NUL is replaced", std::u16string(u"a\0b", 3), true, u"a_b"},
        {"a name the rule refuses becomes the default", u"..", true, u"Untitled Level"},
        {"a lone dot too", u".", true, u"Untitled Level"},
        {"and a name holding two dots in a row", u"a..b", true, u"Untitled Level"},
        {"but a message may be dots", u"..", false, u".."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Passed as a view with its length, so that an embedded NUL does not end the string early.
        EXPECT_EQ(U(editor->Evaluatestring(Managed::NewString(std::u16string_view(c.in)), c.b)), c.out);
    }
    const std::u16string allowed = U(editor->strAllowed);
    EXPECT_EQ(allowed.find_first_of(u"/\\"), std::u16string::npos) << "no separator is ever allowed";
    // Null stays null, and an empty name stays empty instead of becoming the default. Neither call
    // changes retval, nor does the message row before them, so it still holds the result for a..b.
    EXPECT_EQ(editor->Evaluatestring(nullptr, true), nullptr);
    EXPECT_EQ(U(editor->Evaluatestring(Managed::NewString(""), true)), u"");
    EXPECT_EQ(U(editor->retval), u"Untitled Level") << "the last level name filtered";

    // A character that is allowed but has no glyph falls in the second pass.
    const std::u16string drawn =
        MKLevelEditor::FilterText(u"abc", false, u"abc", u"", [](char16_t c) { return c != u'b'; });
    EXPECT_EQ(drawn, u"a_c");
}

TEST_F(LevelEditor, BoxesTurnAndTruncateAndObjectsSortByDrawOrder)
{
    LevelObject* object = LevelObject::New();
    // The turn works around the position with its fraction cut off, (100, 50). A 64 by 32 box
    // becomes 32 by 64 at (100 - 16, 50 - 32) = (84, 18), and the next turn gives (100 - 32, 50 -
    // 16) = (68, 34). Each turn maps the offset (x, y) to (-y, x): (3, -5), then (5, 3), then (-3,
    // 5).
    object->position = Vector2(100.7f, 50.2f);
    object->BoundingRect = Rect(0, 0, 64, 32);
    object->BoundingRectOffset = Game::Point(3, -5);
    object->RotateBoundingBox();
    EXPECT_EQ(object->BoundingRect, Rect(84, 18, 32, 64));
    EXPECT_EQ(object->BoundingRectOffset.x, 5);
    EXPECT_EQ(object->BoundingRectOffset.y, 3);
    object->RotateBoundingBox();
    EXPECT_EQ(object->BoundingRect, Rect(68, 34, 64, 32));
    EXPECT_EQ(object->BoundingRectOffset.x, -3);
    EXPECT_EQ(object->BoundingRectOffset.y, 5);

    // In BoundingRect just the size is truncated, 63.9 to 63 and 32.5 to 32; the corner keeps its
    // fraction. The integer copy in brContainer cuts the corner too.
    object->BoundingRect = Rect(10.25f, 20.75f, 63.9f, 32.5f);
    object->PrepBoundingRectangle();
    EXPECT_EQ(object->BoundingRect, Rect(10.25f, 20.75f, 63, 32));
    EXPECT_EQ(object->brContainer.x, 10);
    EXPECT_EQ(object->brContainer.Height, 32);

    auto withOrder = [](float order, float modifier)
    {
        LevelObject* o = LevelObject::New();
        o->DrawOrder = order;
        o->DrawOrderModifier = modifier;
        return o;
    };
    // Objects sort by DrawOrder plus DrawOrderModifier: 0.2 - 0.1 = 0.1 comes before 0.2 + 0.1 =
    // 0.3. NaN needs a place of its own, because ordinary comparisons with it are false and would
    // give a sort an inconsistent order. It goes before numbers, even -1e30, and equals another
    // NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MKLevelEditor::DrawOrderComparison compare = MKLevelEditor::GetDrawOrderComparison();
    EXPECT_EQ(compare, MKLevelEditor::GetDrawOrderComparison()) << "made once";
    EXPECT_EQ(compare(withOrder(0.2f, -0.1f), withOrder(0.2f, 0.1f)), -1);
    EXPECT_EQ(compare(withOrder(0.5f, 0.0f), withOrder(0.2f, 0.1f)), 1);
    EXPECT_EQ(compare(withOrder(0.25f, 0.25f), withOrder(0.25f, 0.25f)), 0);
    EXPECT_EQ(compare(withOrder(nan, 0), withOrder(-1e30f, 0)), -1);
    EXPECT_EQ(compare(withOrder(0, 0), withOrder(nan, 0)), 1);
    EXPECT_EQ(compare(withOrder(nan, 0), withOrder(nan, 0)), 0);

    auto* pipe = reinterpret_cast<Game::WaterPipe*>(Managed::NewObject(Managed::ClassOf<Game::WaterPipe>()));
    Game::WaterPipe::ConstructEditor(pipe, Rect(0, 0, 64, 64), 1);
    std::u16string captions[3];
    // Amounts 2 and 5 share the last caption, so 5 lands in the same array slot as 2 and is also
    // checked against the table's third text.
    for (int32_t amount : {0, 1, 2, 5})
    {
        pipe->Amount = amount;
        captions[std::min(amount, 2)] = U(pipe->GetAmount());
        if (amount == 5)
        {
            EXPECT_EQ(U(pipe->GetAmount()), U(Managed::NewString(Game::SessionTexts::kPipeAmounts[2])));
        }
    }
    EXPECT_NE(captions[0], captions[1]);
    EXPECT_NE(captions[1], captions[2]);
    EXPECT_EQ(U(MKMain::ReturnRandomstring()), u"");
}
} // namespace

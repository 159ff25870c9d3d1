// The HUD's texts, boxes and state over the text drawer's measuring: alignment to the title-safe
// area, box wrapping through the font ladders, click zones, button icons, box layout by prompt,
// score notices, the palette, the text helpers, the credits roll, the box buttons and content loading.
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Menus/CreditsText.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/tests/TextDrawingFixture.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/TextMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::HorizontalPosition;
using Game::MessageBoxPrompt;
using Game::MKHUD;
using Game::MKMain;
using Game::VerticalPosition;

Managed::String* S(const char* text)
{
    return Managed::NewString(text);
}

// A null string reads as empty, so an expectation on the result can't tell null from "" and
// doesn't crash on either.
std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

// The text drawing scene on a 16:9 screen with the shell's fonts and ladders, and a HUD back at its
// class set-up.
class Hud : public TextDrawing
{
protected:
    // The safe area is a 5% margin on both axes: 1280 * 0.05 = 64 and 720 * 0.05 = 36. Its far
    // edges are therefore 64 + 1152 = 1216 and 36 + 648 = 684, the numbers the position checks
    // below rely on.
    void SetUp() override
    {
        TextDrawing::SetUp();
        MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
        MKMain::TITLESAFEAREA = Rect(64, 36, 1152, 648);
        MKMain::FontList = Managed::NewList<Game::SpriteFont*>();
        MKMain::FontListB = Managed::NewList<Game::SpriteFont*>();
        // The order of the sizes fixes the list indices: 0 is 18, 1 is 24, 3 is 36 and 5 is 48.
        // Box wrapping steps down these lists, so they must stay sorted from small to large.
        for (int32_t size : {18, 24, 30, 36, 42, 48})
        {
            MKMain::FontList->Add(FontOfSize(size));
            MKMain::FontListB->Add(FontOfSize(size));
        }
        // The named fonts are the very entries of the lists, not further fonts of the same size,
        // so the tests can compare a message's font by pointer. Changing the sizes above means
        // changing these indices too.
        MKMain::Font18 = (*MKMain::FontList)[0];
        MKMain::Font24 = (*MKMain::FontList)[1];
        MKMain::Font36 = (*MKMain::FontList)[3];
        MKMain::Font48 = (*MKMain::FontList)[5];
        MKMain::Font24b = (*MKMain::FontListB)[1];
        MKMain::Font48b = (*MKMain::FontListB)[5];
        // The HUD's state is static and outlives a test, so it is reset here as well as in
        // TearDown. A test then starts from the class set-up whatever ran before it.
        MKHUD::ResetStatics();
    }

    // The statics are cleared before the base scene goes down, so none of them still points to a
    // font once the scene that made it has ended.
    void TearDown() override
    {
        MKHUD::ResetStatics();
        MKMain::Font18 = MKMain::Font24 = MKMain::Font36 = MKMain::Font48 = nullptr;
        MKMain::Font24b = MKMain::Font48b = nullptr;
        MKMain::FontList = MKMain::FontListB = nullptr;
        MKMain::SCREENAREA = Rect();
        MKMain::TITLESAFEAREA = Rect();
        TextDrawing::TearDown();
    }

    // A constructed HUD, as the shell adds it.
    MKHUD* MakeHud()
    {
        // New and Construct are separate steps, and the palette, indicators and credits are
        // checked only after the second. A test that needs just the statics skips this helper.
        MKHUD* hud = MKHUD::New();
        MKHUD::Construct(hud);
        return hud;
    }

    // Expected positions are built from the font's own measuring, so they hold for whatever
    // metrics the test fonts have.
    Vector2 Measured(Game::SpriteFont* font, Managed::String* text) { return font->Measurestring(text); }
};

// Alignment is worked out once, from the text given at creation, and stored as a top-left
// position. A later text keeps that corner, so a right-aligned message that grows runs past the
// edge it was aligned to.
TEST_F(Hud, AlignedMessagesSitOnTheTitleSafeAreaAndStayWhenTheTextChanges)
{
    struct Case
    {
        HorizontalPosition h;
        VerticalPosition v;
        // The point of the text's box that lands on the expected spot: 0 left/top, 0.5 centre, 1 right/bottom.
        float fx;
        float fy;
        float x;
        float y;
    };

    // The far edges come from the safe area: right is 64 + 1152 = 1216 and bottom is 36 + 648 =
    // 684. The centre is 64 + 576 = 640 by 36 + 324 = 360, which is also the middle of the screen
    // because the margins are even.
    const Case cases[] = {
        {HorizontalPosition::Left, VerticalPosition::Top, 0, 0, 64, 36},
        {HorizontalPosition::Right, VerticalPosition::Bottom, 1, 1, 1216, 684},
        {HorizontalPosition::Center, VerticalPosition::Center, 0.5f, 0.5f, 640, 360},
        {HorizontalPosition::Left, VerticalPosition::Bottom, 0, 1, 64, 684},
    };
    for (const Case& c : cases)
    {
        // Folds the two alignments into one number, so a failure tells which case it came from.
        SCOPED_TRACE(int(c.h) * 3 + int(c.v));
        Game::Message* message = Game::Message::New(S("Aligned text"), MKMain::Font36, kWhite, 2.0f, c.h, c.v);
        const Vector2 size = Measured(MKMain::Font36, message->Text);
        EXPECT_FLOAT_EQ(message->Position.x + size.x * c.fx, c.x);
        EXPECT_FLOAT_EQ(message->Position.y + size.y * c.fy, c.y);
        EXPECT_FALSE(message->Visible);
        EXPECT_FLOAT_EQ(message->DisplayTime, 2.0f);
        const Vector2 before = message->Position;
        message->Text = S("A much longer text than before");
        EXPECT_EQ(message->Position.x, before.x);
        EXPECT_EQ(message->Position.y, before.y);
    }
}

TEST_F(Hud, BoxTextsShrinkThroughTheirLadderOnly)
{
    const Rect roomy(100, 100, 1000, 600);
    Game::Message* fits = Game::Message::New(S("Short words"), MKMain::Font36, kWhite, 3.0f, roomy, 0);
    // Wrapping puts a space after each word, the last one included, so the stored text is one
    // character longer than the text given.
    EXPECT_EQ(Utf8(fits->Text), "Short words ");
    EXPECT_EQ(fits->Font, MKMain::Font36);
    EXPECT_EQ(fits->Position.x, 100.0f);
    EXPECT_EQ(fits->Position.y, 100.0f);
    // The box's corner is also left in a static, which a later box text would overwrite, so it has
    // to be read straight after the call.
    EXPECT_EQ(Game::Message::rectVector.x, 100.0f);

    // Sixty words of five characters make 300 characters, far more than a box 400 wide and 40 high
    // can take in any size of the ladder. That forces the walk down to the smallest font.
    std::string many;
    for (int i = 0; i < 60; ++i)
    {
        many += "word ";
    }
    const Rect low(0, 0, 400, 40);
    Game::Message* tall = Game::Message::New(S(many.c_str()), MKMain::Font36, kWhite, 3.0f, low, 0);
    EXPECT_EQ(tall->Font, MKMain::Font18) << "still too tall in the smallest font, it stays there";
    EXPECT_NE(Utf8(tall->Text).find('\n'), std::string::npos);

    // The largest bold font has a ladder of its own: the walk ends at the first entry of
    // FontListB, not at the regular Font18.
    Game::Message* boldLargest = Game::Message::New(S(many.c_str()), MKMain::Font48b, kWhite, 3.0f, low, 0);
    EXPECT_EQ(boldLargest->Font, (*MKMain::FontListB)[0]);
    Game::Message* bold = Game::Message::New(S(many.c_str()), MKMain::Font24b, kWhite, 3.0f, low, 0);
    EXPECT_EQ(bold->Font, MKMain::Font24b) << "a bold font but the largest is never shrunk";

    // The word is measured in the smallest font and the box made one pixel narrower, so no step of
    // the ladder can fit it on a line. The whole text is then replaced by the fallback, not only
    // the long word.
    const float wide = Measured(MKMain::Font18, S("Unbreakablewordwiderthanthebox")).x;
    Game::Message* fallback = Game::Message::New(S("a Unbreakablewordwiderthanthebox b"), MKMain::Font24, kWhite, 3.0f,
                                                 Rect(0, 0, wide - 1, 900), 0);
    // Line breaks are turned back into spaces, so the comparison doesn't depend on where the
    // fallback wrapped. The extra space at the end is the one wrapping leaves after the last word.
    std::string joined = Utf8(fallback->Text);
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, Managed::ToUtf8(Managed::NewString(Game::HudTexts::kLongWordFallback)) + " ");
}

TEST_F(Hud, ABoxTextWithoutAFontIsRefusedWithAReport)
{
    Game::Message* message = nullptr;
    // The message is still returned, empty and hidden, so a caller gets an object and not null.
    // Only the captured report tells that the font was missing.
    const std::string log = CaptureReports(
        [&] { message = Game::Message::New(S("body"), nullptr, kWhite, 3.0f, Rect(0, 0, 100, 100), 0); });
    EXPECT_NE(log.find("no font"), std::string::npos) << log;
    EXPECT_EQ(Utf8(message->Text), "");
    EXPECT_FALSE(message->Visible);

    Game::MessageBox* box = nullptr;
    CaptureReports(
        [&]
        {
            // The cast picks the overload that takes a list of texts. A bare nullptr would fit the
            // single-text overload just as well and not compile.
            box = Game::MessageBox::New(static_cast<Managed::ArrayOf<Managed::String*>*>(nullptr), MKMain::Font24,
                                        MessageBoxPrompt::Okay, 300, 200);
        });
    // The body list is an empty array, not null, so showing the box afterwards can go through it
    // without a special case.
    EXPECT_EQ(box->Messages->Length(), 0) << "a column box given no list has no body";
    box->set_Visible(true);
    EXPECT_TRUE(box->get_Visible());
}

TEST_F(Hud, TheClickZoneStartsOnWholePixelsAndKeepsItsMeasuredSize)
{
    // The fractions .7 and .2 tell truncating from rounding: 10.7 must give 10, where rounding
    // would give 11.
    Game::Message* message = Game::Message::New(S("Click me"), MKMain::Font24, kWhite, 0.0f, Vector2(10.7f, 20.2f));
    const Vector2 size = Measured(MKMain::Font24, message->Text);
    message->MakeClickable(MKHUD::cRed);
    EXPECT_TRUE(message->get_IsClickable());
    // The zone was measured by MakeClickable, so a new text leaves its size alone. Only
    // StoreDimensions, called further down, takes the new text's size; a message whose text
    // changes needs that call for the zone to follow.
    message->Text = S("A far longer text after the zone was measured");
    const Rect zone = message->get_ClickZone();
    EXPECT_EQ(zone.x(), 10.0f);
    EXPECT_EQ(zone.y(), 20.0f);
    EXPECT_EQ(zone.width(), std::trunc(size.x));
    EXPECT_EQ(zone.height(), std::trunc(size.y));
    message->StoreDimensions();
    EXPECT_GT(message->Dimensions.x, size.x);
    message->AddOutline(1.5f, MKHUD::cBlue);
    EXPECT_TRUE(message->OutlineEnabled);
    EXPECT_EQ(message->OutlineOffset, 1.5f);
}

// AddButtons swaps a token for enough blanks to cover its icon and stores the icon with a position
// of its own. The position comes from the message's place, so the message must be placed first.
TEST_F(Hud, ButtonTokensBecomeBlanksWithTheirIconOnTheFirstLine)
{
    // The widths set the number of blanks and the height sets the icon's vertical place, so the
    // two textures differ in size.
    MKHUD::btnA = NewTexture(40, 24, "GlyphA");
    MKHUD::mouseR = NewTexture(32, 32, "MouseRight");
    Game::Message* message = Game::Message::New(S("[BA] jumps, [BA] again, click [MR]"), MKMain::Font24, kWhite, 0.0f,
                                                Vector2(100.0f, 200.0f));
    message->AddButtons();
    // The reference text counts as two and a half units, and an icon takes its width divided by
    // one unit, rounded down. With a unit of 6, the 40-pixel icon would get 6 blanks and the
    // 32-pixel one 5.
    const float unit = Measured(MKMain::Font24, Managed::NewString(Game::HudTexts::kSpacingReference)).x / 2.5f;
    const float line = Measured(MKMain::Font24, Managed::NewString(Game::HudTexts::kLineHeightReference)).y;
    const std::string blankA(size_t(40.0f / unit), ' ');
    const std::string blankR(size_t(32.0f / unit), ' ');
    EXPECT_EQ(Utf8(message->Text), blankA + " jumps, " + blankA + " again, click " + blankR)
        << "a token twice and one in the last four characters";
    // The text holds three tokens but the list two entries: [BA] appears twice and is stored once.
    ASSERT_EQ(message->ButtonList->Count(), 2);
    const Game::ButtonMsgInfo& first = (*message->ButtonList)[0];
    EXPECT_EQ(first.Texture, MKHUD::btnA);
    EXPECT_FLOAT_EQ(first.Position.x, 100.0f);
    // The icon is centred on the first line and then raised by 4: half of its height of 24 is 12,
    // so its top is at 200 plus half a line minus 16.
    EXPECT_FLOAT_EQ(first.Position.y, 200.0f + line * 0.5f - 12.0f - 4.0f);
    EXPECT_EQ((*message->ButtonList)[1].Texture, MKHUD::mouseR);
    EXPECT_FLOAT_EQ((*message->ButtonList)[1].Position.x, 100.0f) << "every icon at the message's own x";
}

TEST_F(Hud, BoxesCentreOnTheTitleSafeAreaWithTheirPromptsCaptions)
{
    Game::MessageBox* box = Game::MessageBox::New(S("Body"), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 800, 600);
    // Centring gives x = 64 + (1152 - 800) / 2 = 240 and y = 36 + (648 - 600) / 2 = 60. The back
    // panel is the same size moved by 32 both ways. The text area starts 16 in and 32 down, and is
    // 32 narrower and 48 lower than the box.
    EXPECT_EQ(box->DrawRectFront, Rect(240, 60, 800, 600));
    EXPECT_EQ(box->get_DrawRectBack(), Rect(272, 92, 800, 600));
    EXPECT_EQ(box->get_DisplayRect(), Rect(256, 92, 768, 552));
    // For an odd width the exact centre would be 640 - 400.5 = 239.5. The box must still start on
    // a whole pixel, at 240, which is what half the width cut to 400 gives.
    EXPECT_EQ(Game::MessageBox::New(S("Odd"), MKMain::Font24, MessageBoxPrompt::Okay, 801, 601)->DrawRectFront.x(),
              240.0f);

    // dx counts from the box's left edge and dy upwards from its bottom edge. For the 800 by 600
    // box these are 240 and 60 + 600 = 660, so {16, 96} is the point (256, 564).
    struct Caption
    {
        float dx;
        float dy;
        bool bold;
    };

    struct Case
    {
        MessageBoxPrompt prompt;
        bool multiple;
        std::vector<Caption> captions;
    };

    // Rows of captions are 48 apart, counted from the bottom, and the last row is always 48 up.
    // Paused differs by kind of box: its bottom two captions are bold with a single body and plain
    // with a column.
    const Case cases[] = {
        {MessageBoxPrompt::Okay, false, {{16, 48, false}}},
        {MessageBoxPrompt::YesAndNo, false, {{16, 96, false}, {16, 48, false}}},
        {MessageBoxPrompt::OkayAndCancel, false, {{16, 96, false}, {16, 48, false}}},
        {MessageBoxPrompt::OkayAndDelete, true, {{16, 96, false}, {16, 48, false}}},
        {MessageBoxPrompt::Paused, false, {{16, 144, false}, {16, 96, false}, {16, 48, true}, {112, 48, true}}},
        {MessageBoxPrompt::Paused, true, {{16, 144, false}, {16, 96, false}, {16, 48, false}, {112, 48, false}}},
        {MessageBoxPrompt::Instructions, false, {{16, 96, false}, {160, 96, false}, {16, 48, false}}},
        {MessageBoxPrompt::OkayAndQuit, false, {{16, 48, false}}},
        {MessageBoxPrompt(5), false, {{16, 48, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.prompt)) + (c.multiple ? " column" : ""));
        // NewArray takes the element class at run time and its result doesn't carry the element
        // type, so it is cast. The class passed and the type cast to must name the same element.
        auto* texts = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
            Managed::NewArray(Managed::ClassOf<Managed::String>(), 1));
        (*texts)[0] = S("Body");
        Game::MessageBox* made = c.multiple ? Game::MessageBox::New(texts, MKMain::Font24, c.prompt, 800, 600)
                                            : Game::MessageBox::New(S("Body"), MKMain::Font24, c.prompt, 800, 600);
        // An assertion and not an expectation, because the loop below indexes the captions by the
        // expected count and would run past a shorter array.
        ASSERT_EQ(made->Input->Length(), int32_t(c.captions.size()));
        for (size_t i = 0; i < c.captions.size(); ++i)
        {
            Game::Message* caption = (*made->Input)[int32_t(i)];
            EXPECT_EQ(caption->Position.x, 240.0f + c.captions[i].dx);
            EXPECT_EQ(caption->Position.y, 660.0f - c.captions[i].dy);
            EXPECT_EQ(caption->Font, c.captions[i].bold ? MKMain::Font24b : MKMain::Font24);
            EXPECT_EQ(caption->DisplayTime, 10.0f);
        }
    }
    Game::MessageBox* cancel =
        Game::MessageBox::New(S("Body"), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 800, 600);
    EXPECT_EQ(Utf8((*cancel->Input)[0]->Text), Game::HudTexts::kAffirm);
    EXPECT_EQ(Utf8((*cancel->Input)[1]->Text), Game::HudTexts::kCancel);
}

TEST_F(Hud, ABoxShowsAndRegistersItsBodyAndCaptionsTogether)
{
    Managed::List<Game::Message*>* list = MKHUD::get_MessageList();
    // Made before the HUD's palette is set, as the storage handler's boxes are, its texts are white
    // on the box's dark panel all the same.
    const Color palette = MKHUD::cWhite;
    // An all-zero colour has no alpha, so a text that took its colour from the palette would come
    // out transparent and fail the check below. The old value is put back before the other checks.
    MKHUD::cWhite = Color();
    Game::MessageBox* box =
        Game::MessageBox::New(S("Are you sure?"), MKMain::Font24, MessageBoxPrompt::YesAndNo, 600, 400);
    MKHUD::cWhite = palette;
    for (const Game::Message* text : {box->Message, (*box->Input)[0], (*box->Input)[1]})
    {
        EXPECT_EQ(text->Color, Color(1, 1, 1, 1));
    }
    // Making the box is enough to register its texts; showing it isn't needed. The order is fixed,
    // body first and then the captions from the top row down.
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ((*list)[0], box->Message) << "the body first";
    EXPECT_EQ((*list)[1], (*box->Input)[0]);
    EXPECT_EQ((*list)[2], (*box->Input)[1]);
    // The box is 400 high, so it starts at 36 + (648 - 400) / 2 = 160 and the body lies 32 below
    // that, at 192.
    EXPECT_EQ(box->Message->Position.y, box->DrawRectFront.y() + 32.0f);

    box->set_Visible(true);
    EXPECT_TRUE(box->Message->Visible && (*box->Input)[0]->Visible && (*box->Input)[1]->Visible);
    // The slot is emptied first so that setting the box is a real change. Emptying it again must
    // hide the box that was current, and its texts with it.
    MKHUD::set_CurrentMessageBox(nullptr);
    MKHUD::set_CurrentMessageBox(box);
    EXPECT_TRUE(box->get_Visible());
    MKHUD::set_CurrentMessageBox(nullptr);
    EXPECT_FALSE(box->get_Visible());
    EXPECT_FALSE(box->Message->Visible || (*box->Input)[1]->Visible);

    auto* texts = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 3));
    (*texts)[0] = S("First");
    (*texts)[1] = S("Second line that is long enough to wrap onto another line of the box");
    (*texts)[2] = S("Third");
    // Cleared so that the count below covers only the column box: three bodies and one caption.
    list->Clear();
    Game::MessageBox* column = Game::MessageBox::New(texts, MKMain::Font24, MessageBoxPrompt::Okay, 400, 500);
    ASSERT_EQ(column->Messages->Length(), 3);
    // The 400 by 500 box starts at (440, 110). A column's text area is inset by 16 on all sides,
    // giving (456, 126) and 368 by 468, whereas a single body starts 32 down.
    EXPECT_EQ(column->get_DisplayRect(), Rect(456, 126, 368, 468));
    // A body's place depends on the wrapped height of the one above plus a gap of 24. The second
    // text wraps, so a fixed line step would put the third one too high.
    for (int32_t i = 1; i < 3; ++i)
    {
        Game::Message* above = (*column->Messages)[i - 1];
        EXPECT_FLOAT_EQ((*column->Messages)[i]->Position.y,
                        above->Position.y + Measured(MKMain::Font24, above->Text).y + 24.0f);
    }
    ASSERT_EQ(list->Count(), 4) << "the bodies, then the caption";
    EXPECT_EQ((*list)[3], (*column->Input)[0]);
    column->set_Visible(true);
    EXPECT_TRUE((*column->Messages)[2]->Visible);
}

TEST_F(Hud, OutsideTextIsDrawnAsItsCharactersAndTheGamesOwnTipsAreColoured)
{
    // Reads the flag from the native mesh that was drawn, not from the message, so it shows that
    // the setting got through. Slots follow the order of drawing: the level name is 0 and the tip
    // 1.
    auto richTextOf = [&](int32_t slot)
    {
        return dynamic_cast<TextRenderingPrivate::TextMesh*>(NativeOf(Mesh(slot)))->GetRichText();
    };
    Game::Message* levelName =
        Game::Message::New(S("My <color=#FF0000FF>level</color> < 3"), MKMain::Font24, kWhite, 0.0f, Vector2(10, 10));
    // Must be set before drawing. With it off, the tags in a text from outside can't colour or
    // hide anything.
    levelName->RichText = false;
    const Color red(1, 0, 0, 1);
    Game::Message* tip = Game::Message::New(MKHUD::AddRichColor(S("Press [R] to restart"), nullptr, nullptr, red),
                                            MKMain::Font24, kWhite, 0.0f, Vector2(10, 40));
    MKHUD::DrawMessageText(levelName);
    MKHUD::DrawMessageText(tip);
    EXPECT_FALSE(richTextOf(0));
    EXPECT_TRUE(richTextOf(1));
    // Drawn as characters, the level name has 37 of them against the tip's 20. With its tags read
    // as markup only the 12 of "My level < 3" would show, and it would be the narrower one.
    EXPECT_GT(Renderer(0)->get_bounds().size().x, Renderer(1)->get_bounds().size().x)
        << "the level name's tags are drawn as characters";
}

TEST_F(Hud, ScoreNoticesJoinTheListAndTruncateTheirColourAlpha)
{
    // Making a notice adds it to the static list by itself. Its movement is 64 to the right and 64
    // up, as y grows downwards.
    Game::PlusOneNotice* notice = Game::PlusOneNotice::New(Vector2(5, 6));
    ASSERT_EQ(MKHUD::PlusOneList->Count(), 1);
    EXPECT_EQ((*MKHUD::PlusOneList)[0], notice);
    EXPECT_EQ(notice->MovementAmount.x, 64.0f);
    EXPECT_EQ(notice->MovementAmount.y, -64.0f);
    EXPECT_EQ(notice->get_Alpha(), 255.0f);
    // Alpha runs from 0 to 255 here. The notice keeps the exact 127.6, so a slow fade loses
    // nothing between steps, while both colours get the whole number 127.
    notice->set_Alpha(127.6f);
    EXPECT_FLOAT_EQ(notice->get_AlphaFloat(), 127.6f);
    EXPECT_EQ(notice->ColorFront.a, 127.0f);
    EXPECT_EQ(notice->ColorBack.a, 127.0f);

    // Saves in quick succession at one place stack their notices a line apart instead of on each other.
    Game::PlusOneNotice* second = Game::PlusOneNotice::New(Vector2(5, 6));
    // Four pixels to the side still counts as the same place, so this one must clear the second
    // notice too: the second is at -34 or higher up, the third at -74 or higher up.
    Game::PlusOneNotice* third = Game::PlusOneNotice::New(Vector2(9, 6));
    EXPECT_EQ(second->Position.x, 5.0f);
    EXPECT_LE(second->Position.y, 6.0f - 40.0f);
    EXPECT_LE(third->Position.y, second->Position.y - 40.0f);
    // Far from the others a notice keeps its place.
    EXPECT_EQ(Game::PlusOneNotice::New(Vector2(600, 6))->Position.y, 6.0f);
}

TEST_F(Hud, ThePaletteAfterConstruction)
{
    // Has to be read before the HUD is made, since construction replaces this grey with 0.5.
    EXPECT_FLOAT_EQ(MKHUD::cGray.r, 0.66f) << "the class set-up's grey";
    MakeHud();

    struct Case
    {
        const char* name;
        Color actual;
        Color expected;
    };

    // The table copies the colours, so it must come after construction. cGold stays at zero in all
    // four channels even then, and cMaroonA0 has a red channel but no alpha.
    const Case cases[] = {
        {"cWhite", MKHUD::cWhite, {1, 1, 1, 1}},
        {"cBlack", MKHUD::cBlack, {0, 0, 0, 1}},
        {"cGray", MKHUD::cGray, {0.5f, 0.5f, 0.5f, 1}},
        {"cDarkGray", MKHUD::cDarkGray, {48 / 255.0f, 48 / 255.0f, 48 / 255.0f, 1}},
        {"cOrange", MKHUD::cOrange, {1, 160 / 255.0f, 0, 1}},
        {"cYellow", MKHUD::cYellow, {1, 235 / 255.0f, 4 / 255.0f, 1}},
        {"cObscure", MKHUD::cObscure, {0, 0, 0, 192 / 255.0f}},
        {"cPink", MKHUD::cPink, {155 / 255.0f, 33 / 255.0f, 33 / 255.0f, 1}},
        {"cMaroonA0", MKHUD::cMaroonA0, {0.5f, 0, 0, 0}},
        {"cSkyBlue", MKHUD::cSkyBlue, {0.5f, 1, 1, 1}},
        {"cGold", MKHUD::cGold, {0, 0, 0, 0}},
        {"ColorDropShadow", MKHUD::ColorDropShadow, {0, 0, 0, 48 / 255.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.actual.r, c.expected.r);
        EXPECT_FLOAT_EQ(c.actual.g, c.expected.g);
        EXPECT_FLOAT_EQ(c.actual.b, c.expected.b);
        EXPECT_FLOAT_EQ(c.actual.a, c.expected.a);
    }
}

TEST_F(Hud, TextHelpers)
{
    EXPECT_EQ(Utf8(MKHUD::RGBToHex(Color(1, 1, 1, 1))), "FFFFFFFF");
    EXPECT_EQ(Utf8(MKHUD::RGBToHex(Color(0.5f, 0, 0, 1))), "7F0000FF") << "127.5 truncates";
    // 2.0 * 255 = 510 is 0x1FE, whose low byte is FE, and -255 ends in the byte 01. Channels out
    // of range wrap and are not clamped.
    EXPECT_EQ(Utf8(MKHUD::RGBToHex(Color(2.0f, -1.0f, NAN, 1))), "FE0100FF") << "low eight bits; NaN gives 0";

    const Color red(1, 0, 0, 1);
    // A null start marker and an empty end marker both mean the default square brackets, and the
    // markers stay inside the coloured part.
    EXPECT_EQ(Utf8(MKHUD::AddRichColor(S("Hold [Q] to aim"), nullptr, S(""), red)),
              "Hold <color=#FF0000FF>[Q]</color> to aim");
    EXPECT_EQ(Utf8(MKHUD::AddRichColor(S("Open *ended"), S("*"), S("~"), red)), "Open <color=#FF0000FF>*ended</color>")
        << "a start marker without an end marker gets the end tag appended";
    EXPECT_EQ(Utf8(MKHUD::AddRichColor(S("plain"), nullptr, nullptr, red)), "plain");

    MKHUD::DebugLine(S("one"));
    MKHUD::DebugLine(S("two"));
    MKHUD::DebugLine(S("three"));
    // The break goes between lines and not after the last one, unlike FormatText below, where a
    // bar at the end does become a break.
    EXPECT_EQ(Utf8(MKHUD::strDebugText), "one\ntwo\nthree");
    EXPECT_EQ(Utf8(MKHUD::FormatText(S("a|b|"))), "a\nb\n");

    MKHUD::set_ShowControls(true);
    EXPECT_TRUE(MKHUD::get_ShowControls());
    // Setting the same value again must leave it on: the setter stores a state and doesn't toggle
    // it.
    MKHUD::set_ShowControls(true);
    EXPECT_TRUE(MKHUD::get_ShowControls());
    EXPECT_TRUE(Game::MKMainMenu::get_DrawOutlines());
}

TEST_F(Hud, ConstructionBuildsTheIndicatorsAndTheCreditsRoll)
{
    MKHUD* hud = MakeHud();
    ASSERT_NE(MKHUD::msgSaving, nullptr);
    EXPECT_TRUE(MKHUD::msgSaving->Persistent);
    // Top right of the title-safe area, the loading caption under the saving one: clear of the
    // start-up's caption and the lists' page hints along the bottom, and of each other.
    const Vector2 saving = Measured(MKMain::Font36, MKHUD::msgSaving->Text);
    EXPECT_FLOAT_EQ(MKHUD::msgSaving->Position.x + saving.x, 1280.0f - 64.0f);
    EXPECT_FLOAT_EQ(MKHUD::msgSaving->Position.y, 36.0f);
    EXPECT_GE(MKHUD::msgLoading->Position.y, MKHUD::msgSaving->Position.y + saving.y);
    ASSERT_EQ(MKHUD::get_MessageList()->Count(), 2);
    EXPECT_EQ((*MKHUD::MessageList)[1], MKHUD::msgLoading);
    EXPECT_EQ(hud->CreditsPos.y, 720.0f);
    EXPECT_EQ(hud->CreditsOffset.y, 28.0f);
    EXPECT_EQ(MKHUD::vecTitlePos.y, 36.0f + 128.0f);

    // The right column is placed so that its reference text ends 320 from the screen's right edge,
    // at 960, matching the left column's indent of 320.
    const float right = 1280.0f - 320.0f - Measured(MKMain::Font24, S(Game::CreditsText::RightColumnReference())).x;
    EXPECT_FLOAT_EQ(Game::CreditsText::RightIndent, right);
    EXPECT_EQ(Game::CreditsText::LeftIndent, 320.0f);
    Managed::List<Game::CreditsText>* roll = Game::CreditsText::CreditsList;
    ASSERT_EQ(roll->Count(), 130);
    int32_t rights = 0;
    int32_t lefts = 0;
    int32_t breaks = 0;
    for (int32_t i = 0; i < roll->Count(); ++i)
    {
        const Game::CreditsText& row = (*roll)[i];
        if (row.IsBreak)
        {
            ++breaks;
            EXPECT_EQ(row.Font, MKMain::Font36);
            continue;
        }
        EXPECT_EQ(row.Font, MKMain::Font24);
        // The right column is known by its PosMod of -7 and is tested first, so a row can't be
        // counted in both columns. Of the 130 rows, 7 + 59 + 38 = 104 are counted, and the other
        // 26 lie elsewhere.
        if (row.PosMod == -7)
        {
            ++rights;
            EXPECT_FLOAT_EQ(row.Position.x, right);
        }
        else if (row.Position.x == 320.0f)
        {
            ++lefts;
        }
    }
    EXPECT_EQ(rights, 7);
    EXPECT_EQ(lefts, 59);
    EXPECT_EQ(breaks, 38);
    EXPECT_TRUE((*roll)[3].IsBreak && (*roll)[4].Position.x == 320.0f && (*roll)[11].PosMod == -7)
        << "group 4 follows group 3";

    // An alignment value that isn't handled leaves x at 0. Make also appends the row to the static
    // roll, so the count goes from 130 to 131.
    const Game::CreditsText odd = Game::CreditsText::Make(S("odd"), HorizontalPosition(7), MKMain::Font24);
    EXPECT_EQ(odd.Position.x, 0.0f);
    EXPECT_EQ(roll->Count(), 131);
}

TEST_F(Hud, InitializeReplacesTheBoxButtons)
{
    MKHUD* hud = MakeHud();
    // Kept to show that Initialize puts a new button in the slot. A pointer taken before that call
    // is no longer the button the HUD uses, so it must be fetched again.
    Game::MenuButton* okay = MKHUD::OkayButton;
    hud->Initialize();
    EXPECT_NE(MKHUD::OkayButton, okay);
    EXPECT_EQ(hud->vecUpperRight.x, 1216.0f);
    // The safe area's left edge of 64, then 32 and 96 more, gives 192.
    EXPECT_EQ(MKHUD::vecSPScore.x, 64.0f + 32.0f + 96.0f);
    Game::CommandButton* const buttons[] = {MKHUD::CloseButton,    MKHUD::OkayButton,     MKHUD::CancelButton,
                                            MKHUD::DeleteButton,   MKHUD::RestartButton,  MKHUD::QuitButton,
                                            MKHUD::QuitSaveButton, MKHUD::TutorialButton, MKHUD::ControlsButton,
                                            MKHUD::NextButton,     MKHUD::PrevButton};
    for (Game::CommandButton* button : buttons)
    {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->MessageBoxButton);
    }
    EXPECT_FALSE(MKHUD::CloseButton->get_Visible());
    EXPECT_TRUE(MKHUD::ControlsButton->IsSticky && MKHUD::ControlsButton->UnstickManually);
    EXPECT_EQ(MKHUD::OkayButton->Width, 192);
    EXPECT_EQ(MKHUD::OkayButton->Font, MKMain::Font18);
}

TEST_F(Hud, LoadContentFillsEverySlotByItsNameInOrder)
{
    MKHUD* hud = MakeHud();
    // A texture is put in the slot first, so the null expected below proves that loading wrote it
    // and didn't merely skip the slot.
    MKHUD::btnB = NewTexture(8, 8, "stale");
    std::vector<std::string> asked;
    // The loader passed in stands for the content data: it notes the names in the order asked and
    // has a texture for all but GlyphB.
    hud->LoadContent(
        [&](Managed::String* name) -> VorlaEngine::Texture2D*
        {
            asked.push_back(Utf8(name));
            return asked.back() == "GlyphB" ? nullptr : NewTexture(8, 8, asked.back().c_str());
        });
    const std::vector<std::string> names = MKHUD::ContentNamesInLoadOrder();
    EXPECT_EQ(asked, names);
    EXPECT_EQ(MKHUD::btnB, nullptr) << "a name the data lacks stores null; the rest still load";
    // The terms are the groups in load order and add up to 166. Adding a texture means raising its
    // group's term, and the assertion guards the look at the first name below.
    ASSERT_EQ(names.size(), 1u + 30 + 3 + 9 + 1 + 1 + 3 + 6 + 1 + 15 + 6 + 48 + 24 + 2 + 5 + 3 + 5 + 3);
    EXPECT_EQ(names.front(), "HudControlsPC");
    auto nameOf = [](VorlaEngine::Texture2D* texture)
    {
        return texture != nullptr ? Utf8(texture->get_name()) : std::string("(null)");
    };
    EXPECT_EQ(nameOf(hud->texControls), "HudControlsPC");
    EXPECT_EQ(nameOf(MKHUD::mouseR), "MouseRight");
    EXPECT_EQ(nameOf(MKHUD::texTitleAchievements), "TitleAchievementsPC");
    // Slots count from 0 and names from 1, so slot 4 holds page 5 and slot 23 holds number 24.
    EXPECT_EQ(nameOf((*MKHUD::texInMP)[4]), "MultiplayerPage5");
    EXPECT_EQ(nameOf((*MKHUD::texAchievement)[0]), "Achievement01");
    EXPECT_EQ(nameOf((*MKHUD::texAchievement)[14]), "Achievement15PC");
    EXPECT_EQ(nameOf((*MKHUD::texAchievement)[23]), "Achievement24");
    EXPECT_EQ(nameOf((*MKHUD::texAchievementIcon)[23]), "AchievementIcon24")
        << "the real icons come after the placeholders";
    EXPECT_EQ(nameOf(MKHUD::texWorkshopButtonHighlight), "RowSharedHighlight");
    EXPECT_EQ((*MKHUD::rectBorder)[4], Rect(56, 56, 24, 24));
    EXPECT_EQ((*MKHUD::rectBorder)[7], Rect(0, 24, 24, 24));
    // Gives a name's place in the load order, so the checks below compare when two textures are
    // asked for.
    const auto at = [&](const char* name)
    {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_LT(at("TitleCustomSP"), at("TitleCreateLevel"));
    // Load order isn't the order of the numbers: page 6 is asked for before page 5, yet each still
    // has to land in its own slot.
    EXPECT_LT(at("MultiplayerPage6"), at("MultiplayerPage5"));
    EXPECT_LT(at("AchieveBoss"), at("AchieveFlay"));
    EXPECT_EQ(at("AchievementIconHidden"), at("Achievement01") + 1);

    // The data builder writes each name as a main-bundle placeholder.
    for (const std::string& name : names)
    {
        const auto entry = std::find_if(std::begin(Game::kGameAssets), std::end(Game::kGameAssets),
                                        [&](const Game::GameAssetEntry& e) { return name == e.name; });
        // Stops before the entry is read, as the end of the table can't be dereferenced. A name
        // added to the HUD therefore also needs a texture entry in the main bundle.
        ASSERT_NE(entry, std::end(Game::kGameAssets)) << name;
        EXPECT_EQ(entry->kind, Game::GameAssetKind::Texture) << name;
        EXPECT_EQ(entry->bundle, Game::GameAssetBundle::Main) << name;
    }
}
} // namespace

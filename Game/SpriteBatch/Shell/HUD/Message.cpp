/*
 * Builds the HUD's text messages and prepares what drawing and mouse handling read from them. The
 * New overloads run SetCommon first and then differ in how they place the text: aligned to the
 * title-safe area, at a given point, or wrapped into a box by MessageLayout. The remaining methods
 * work on the finished message and measure its current Text in its current Font, so they belong
 * after the last change to either; without a font they log a warning and change nothing.
 * AddButtons also reads Position, so the message has to be in place before it is called. The end
 * of the code registers the types with the managed runtime and resets the one static.
 */
#include "Game/SpriteBatch/Shell/HUD/Message.h"

#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/MessageLayout.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace Game
{
// Shared by all messages and overwritten by each box construction, so it holds the corner of the
// latest box and not that of a particular message.
VorlaEngine::Vector2 Message::rectVector;

namespace
{
// A blank wider than this many separators comes only from a font that measures nothing.
constexpr int32_t kMostBlankSeparators = 256;

// The outline colour a message carries until AddOutline gives it another.
const VorlaEngine::Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);

// The object comes from the managed runtime and not from a C++ new expression, so a field that
// SetCommon leaves out keeps whatever NewObject put there.
Message* Allocate()
{
    return reinterpret_cast<Message*>(Managed::NewObject(Managed::ClassOf<Message>()));
}

// Only logs. Each caller returns early by itself and decides what state the message is left in.
void ReportNoFont(const char* what)
{
    VorlaEngine::Debug::LogWarning(Managed::NewString(std::string("Message: no font to measure ") + what));
}

// Measurestring takes a managed string, so each call makes a new one. Wrapping calls this for each
// word and each candidate line, which makes long box texts the costly case.
VorlaEngine::Vector2 Measure(SpriteFont* font, std::u16string_view text)
{
    return font->Measurestring(Managed::NewString(text));
}

// The fonts a box text may shrink through: the bold ladder for the largest bold font, else the regular one.
std::vector<SpriteFont*> LadderOf(SpriteFont* font)
{
    // Only Font48b itself selects the bold list. Another font, bold or not, is looked up in the
    // regular list, and WrapIntoBox handles the case where it isn't there.
    Managed::List<SpriteFont*>* list = font == MKMain::Font48b ? MKMain::FontListB : MKMain::FontList;
    std::vector<SpriteFont*> ladder;
    if (list != nullptr)
    {
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            // Null entries are dropped, so an index into the result may differ from the index in
            // the managed list. The order is kept, and WrapIntoBox depends on it: it takes the
            // front as the smallest font and steps down towards it.
            if ((*list)[i] != nullptr)
            {
                ladder.push_back((*list)[i]);
            }
        }
    }
    return ladder;
}
} // namespace

ButtonMsgInfo ButtonMsgInfo::Make(VorlaEngine::Texture2D* texture, VorlaEngine::Vector2 position)
{
    ButtonMsgInfo info;
    info.Position = position;
    info.Texture = texture;
    return info;
}

// Gives every New overload the same start state. Text is never left null, since the callers go on
// to measure or wrap it. The message starts invisible at (0, 0), so an overload only has to set
// what differs, and it must do so after this call, which resets Position.
void Message::SetCommon(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime)
{
    Color = MKHUD::cWhite;
    OutlineColor = kBlack;
    Text = text != nullptr ? text : Managed::NewString("");
    Font = font;
    DisplayTime = disptime;
    Color = color;
    Visible = false;
    Position = VorlaEngine::Vector2();
    ButtonList = Managed::NewList<ButtonMsgInfo>();
    RichText = true;
}

Message* Message::New()
{
    Message* message = Allocate();
    message->SetCommon(nullptr, nullptr, MKHUD::cWhite, 0.0f);
    return message;
}

// The position is worked out once from the size of the text given here. A later change of Text or
// Font does not align the message again.
Message* Message::New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                      HorizontalPosition hpos, VerticalPosition vpos)
{
    Message* message = Allocate();
    message->SetCommon(text, font, color, disptime);
    // Without a size there is nothing to align, so the message keeps its text and stays at (0, 0).
    // The box overload differs here by emptying the text as well.
    if (font == nullptr)
    {
        ReportNoFont("an aligned text");
        return message;
    }
    // Measures message->Text and not the parameter, which may be null where SetCommon has put an
    // empty string.
    const VorlaEngine::Vector2 size = font->Measurestring(message->Text);
    const VorlaEngine::Rect& area = MKMain::TITLESAFEAREA;
    float x = 0.0f;
    switch (hpos)
    {
        case HorizontalPosition::Left:
            x = area.x();
            break;
        case HorizontalPosition::Center:
            // Half the text width is taken off the middle of the area. With an area starting at 64
            // and 1152 wide, a text 200 wide starts at 64 + 576 - 100 = 540.
            x = area.x() + area.width() * 0.5f - size.x * 0.5f;
            break;
        case HorizontalPosition::Right:
            // The text ends at the area's edge: with xMax at 1216 and a width of 200 it starts at
            // 1016.
            x = area.xMax() - size.x;
            break;
    }
    float y = 0.0f;
    switch (vpos)
    {
        case VerticalPosition::Top:
            y = area.y();
            break;
        case VerticalPosition::Center:
            y = area.y() + area.height() * 0.5f - size.y * 0.5f;
            break;
        case VerticalPosition::Bottom:
            y = area.yMax() - size.y;
            break;
    }
    message->Position = VorlaEngine::Vector2(x, y);
    return message;
}

Message* Message::New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                      VorlaEngine::Vector2 position)
{
    Message* message = Allocate();
    message->SetCommon(text, font, color, disptime);
    message->Position = position;
    return message;
}

Message* Message::New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                      const VorlaEngine::Rect& box, int32_t numInputs)
{
    Message* message = Allocate();
    message->SetCommon(text, font, color, disptime);
    // The box only supplies its top left corner as the position; its width and height matter to
    // the wrapping alone.
    rectVector = VorlaEngine::Vector2(box.x(), box.y());
    message->Position = rectVector;
    if (font == nullptr)
    {
        ReportNoFont("a box text");
        message->Text = Managed::NewString("");
        return message;
    }
    message->WrapIntoBox(box, numInputs);
    return message;
}

// Picks the font ladder and the start index, lets MessageLayout break the lines, then replaces
// both Text and Font. Font must not be null. The unwrapped text is not kept, so a later change of
// font or box needs a new message from the original text.
void Message::WrapIntoBox(const VorlaEngine::Rect& box, int32_t numInputs)
{
    std::vector<SpriteFont*> ladder = LadderOf(Font);
    int32_t start = 0;
    bool shrink = true;
    const auto found = std::find(ladder.begin(), ladder.end(), Font);
    if (found != ladder.end())
    {
        start = int32_t(found - ladder.begin());
    }
    else
    {
        // A font outside its ladder never shrinks; long words are still judged in the ladder's smallest.
        SpriteFont* smallest = ladder.empty() ? Font : ladder.front();
        // Index 0 must be the font that long words are judged in and index 1 the font to draw
        // with. For a ladder A, B, C and an outside font F this gives {A, F}; with an empty ladder
        // it gives {F, F}.
        ladder = {smallest, Font};
        start = 1;
        shrink = false;
    }
    // Turns a ladder index into a real font. It captures the local ladder by reference, so it must
    // not outlive this call.
    const MessageLayout::Measurer measure = [&](std::u16string_view text, int32_t index)
    {
        const VorlaEngine::Vector2 size = Measure(ladder[size_t(index)], text);
        return MessageLayout::Size{size.x, size.y};
    };
    // The height limit is the box height less 56 for each input row, plus 16. A box 200 high with
    // 2 inputs allows 200 - 112 + 16 = 104, so a text measuring 130 at index 3 is wrapped afresh
    // at index 2. At index 0 the result is kept however tall it is.
    const MessageLayout::WrapResult wrapped = MessageLayout::WrapIntoBox(
        Managed::StringView(Text), box.width(), box.height(), numInputs, start, shrink, measure);
    Text = Managed::NewString(wrapped.text);
    // The index refers to the local ladder, including the two-entry one, where it is still 1
    // because shrinking is off.
    Font = ladder[size_t(wrapped.fontIndex)];
}

void Message::MakeClickable(VorlaEngine::Color color)
{
    if (Font == nullptr)
    {
        ReportNoFont("a clickable text");
        return;
    }
    const VorlaEngine::Vector2 size = Font->Measurestring(Text);
    // Fractions are cut off, so a text measuring 120.7 by 30.2 gives a zone of 120 by 30.
    clickXY = Point(int32_t(size.x), int32_t(size.y));
    isClickable = true;
    MouseOverColor = color;
}

VorlaEngine::Rect Message::get_ClickZone()
{
    // Rebuilt from Position on every call, so the zone follows a message that moves. The casts cut
    // towards zero: x 10.9 becomes 10 and -3.5 becomes -3.
    clickZone =
        VorlaEngine::Rect(float(int32_t(Position.x)), float(int32_t(Position.y)), float(clickXY.x), float(clickXY.y));
    return clickZone;
}

void Message::AddOutline(float offset, VorlaEngine::Color color)
{
    OutlineEnabled = true;
    OutlineColor = color;
    OutlineOffset = offset;
}

// Stores a snapshot that does not follow later changes of Text or Font. Without a font the earlier
// Dimensions stay as they were.
void Message::StoreDimensions()
{
    if (Font == nullptr)
    {
        ReportNoFont("its dimensions");
        return;
    }
    Dimensions = Font->Measurestring(Text);
}

void Message::AddButtons()
{
    if (Font == nullptr)
    {
        ReportNoFont("its button icons");
        return;
    }
    if (ButtonList == nullptr)
    {
        ButtonList = Managed::NewList<ButtonMsgInfo>();
    }
    // The width one blank is counted as, taken from a reference string in the message's own font,
    // so the gap grows and shrinks with the text.
    const float unit = Measure(Font, HudTexts::kSpacingReference).x / 2.5f;
    const float lineHeight = Measure(Font, HudTexts::kLineHeightReference).y;
    std::u16string text(Managed::StringView(Text));
    const std::vector<int32_t> found = MessageLayout::ReplaceTokens(
        text, std::span<const char16_t* const>(HudTexts::kButtonTokens),
        [&](int32_t token) -> int32_t
        {
            VorlaEngine::Texture2D* icon = MKHUD::ButtonIcon(token);
            if (icon == nullptr)
            {
                return -1;
            }
            // With a unit of 10, an icon 48 wide gives 4.8, cut to 4 blanks by the cast below. A
            // unit of zero would divide by zero, so it takes the upper limit instead.
            const float blanks = unit > 0.0f ? float(icon->get_width()) / unit : float(kMostBlankSeparators);
            return std::clamp(int32_t(std::isfinite(blanks) ? blanks : 0.0f), 0, kMostBlankSeparators);
        });
    for (int32_t token : found)
    {
        // The list holds only tokens whose icon was not null in the callback above, which is why
        // the result is used unchecked. ButtonIcon has to give the same answer in both passes.
        VorlaEngine::Texture2D* icon = MKHUD::ButtonIcon(token);
        // With Position.y at 100, a line height of 30 and an icon 40 high, the icon's top is at
        // 100 + 15 - 20 - 4 = 91. The point is absolute, so moving the message later leaves its
        // icons where they are.
        const VorlaEngine::Vector2 at(Position.x,
                                      Position.y + lineHeight * 0.5f - float(icon->get_height()) * 0.5f - 4.0f);
        // Entries are added to those already in the list; nothing here clears it.
        ButtonList->Add(ButtonMsgInfo::Make(icon, at));
    }
    Text = Managed::NewString(text);
}

namespace
{
using M = Message;

Managed::Class* const s_HorizontalPosition =
    Managed::ClassBuilder<HorizontalPosition>(kGameImage, "Game", "HorizontalPosition").Register();
Managed::Class* const s_VerticalPosition =
    Managed::ClassBuilder<VerticalPosition>(kGameImage, "Game", "VerticalPosition").Register();
Managed::Class* const s_ButtonMsgInfo = Managed::ClassBuilder<ButtonMsgInfo>(kGameImage, "Game", "ButtonMsgInfo")
                                            .Field<&ButtonMsgInfo::Position>("Position")
                                            .Field<&ButtonMsgInfo::Texture>("Texture")
                                            .Register();
// Lists each instance field of Message by name, so a field added to the struct needs its line here
// too. The New overloads are not registered as methods.
Managed::Class* const s_Message = Managed::ClassBuilder<M>(kGameImage, "Game", "Message")
                                      .Field<&M::BlurTexture>("BlurTexture", Managed::kFieldPrivate)
                                      .Field<&M::Text>("Text")
                                      .Field<&M::Font>("Font")
                                      .Field<&M::DisplayTime>("DisplayTime")
                                      .Field<&M::Position>("Position")
                                      .Field<&M::Color>("Color")
                                      .StaticField<VorlaEngine::Vector2>("rectVector", &M::rectVector)
                                      .Field<&M::ButtonList>("ButtonList")
                                      .Field<&M::Visible>("Visible")
                                      .Field<&M::TimerActive>("TimerActive")
                                      .Field<&M::Persistent>("Persistent")
                                      .Field<&M::ResetVisibility>("ResetVisibility")
                                      .Field<&M::ButtonsAdded>("ButtonsAdded")
                                      .Field<&M::OutlineEnabled>("OutlineEnabled")
                                      .Field<&M::OutlineOffset>("OutlineOffset")
                                      .Field<&M::OutlineColor>("OutlineColor")
                                      .Field<&M::isClickable>("isClickable", Managed::kFieldPrivate)
                                      .Field<&M::clickXY>("clickXY", Managed::kFieldPrivate)
                                      .Field<&M::clickZone>("clickZone", Managed::kFieldPrivate)
                                      .Field<&M::IsMouseOver>("IsMouseOver")
                                      .Field<&M::MouseOverColor>("MouseOverColor")
                                      .Field<&M::WasClicked>("WasClicked")
                                      .Field<&M::MouseOverBlur>("MouseOverBlur")
                                      .Field<&M::Dimensions>("Dimensions")
                                      .Field<&M::RichText>("RichText")
                                      .Method<&M::MakeClickable>("MakeClickable")
                                      .Method<&M::get_IsClickable>("get_IsClickable")
                                      .Method<&M::get_ClickZone>("get_ClickZone")
                                      .Method<&M::AddOutline>("AddOutline")
                                      .Method<&M::StoreDimensions>("StoreDimensions")
                                      .Method<&M::FormatText>("FormatText")
                                      .Method<&M::AddButtons>("AddButtons")
                                      .Register();
} // namespace
} // namespace Game

namespace Game
{
namespace
{
// Back at their start values for the next game started in the process.
void ResetMessageStatics()
{
    Message::rectVector = VorlaEngine::Vector2();
}

// Constructing this object hands the reset function over; nothing else here calls it.
const GameStaticsReset s_MessageReset(&ResetMessageStatics);
} // namespace
} // namespace Game

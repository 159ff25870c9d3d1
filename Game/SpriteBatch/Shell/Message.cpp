/*
 * Creates HUD messages and prepares their placement, click zone and outline. Both public factories
 * go through MakeMessage, which takes a new object from the parameterless New and fills in the
 * shared fields; they differ only in how they find the position. Measurements are snapshots:
 * nothing here measures again when the text, font or position changes, so callers repeat the step
 * they need.
 */
#include "Game/SpriteBatch/Shell/Message.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/WidgetDrawing.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
// Leaves a message visible, unlike the factories that take a text, which hide it again afterwards.
void Message::Construct(Message* self)
{
    self->Visible = true;
    self->isClickable = false;
    self->WasClicked = false;
    self->m_ClickZone = VorlaEngine::Rect();
}

namespace
{
Message* MakeMessage(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime)
{
    Message* message = Message::New();
    // Sets a colour only; the outline itself is switched on by AddOutline.
    message->OutlineColor = VorlaEngine::Color::black();
    message->Text = text;
    message->Font = font;
    message->DisplayTime = disptime;
    message->Color = color;
    // Overrides the true set by Construct, so the caller decides when the message appears.
    message->Visible = false;
    message->RichText = true;
    return message;
}
} // namespace

Message* Message::New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                      HorizontalPosition hpos, VerticalPosition vpos)
{
    Message* message = MakeMessage(text, font, color, disptime);
    // Without a font or text the size is zero, and the alignment then places a bare point: Right
    // gives exactly the area's right edge.
    const VorlaEngine::Vector2 size = WidgetDrawing::Measure(font, text);
    const VorlaEngine::Rect& area = MKMain::TITLESAFEAREA;
    // For an area starting at 64 and 1152 wide and a text 200 wide, Left gives 64, Center gives 64
    // + 576 - 100 = 540 and Right gives 1216 - 200 = 1016. Any value other than Left or Center is
    // treated as Right.
    const float x = hpos == HorizontalPosition::Left     ? area.x()
                    : hpos == HorizontalPosition::Center ? area.x() + area.width() * 0.5f - size.x * 0.5f
                                                         : area.xMax() - size.x;
    // The same rule on the y axis, where anything but Top or Center is treated as Bottom.
    const float y = vpos == VerticalPosition::Top      ? area.y()
                    : vpos == VerticalPosition::Center ? area.y() + area.height() * 0.5f - size.y * 0.5f
                                                       : area.yMax() - size.y;
    message->Position = VorlaEngine::Vector2(x, y);
    return message;
}

Message* Message::New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                      VorlaEngine::Vector2 position)
{
    Message* message = MakeMessage(text, font, color, disptime);
    // The position is taken as the top left corner without measuring or clamping, so a long text
    // may run past the safe area.
    message->Position = position;
    return message;
}

// Needs Text, Font and Position set beforehand, because the zone is built from all three. Moving
// the message later leaves the zone behind until this is called again or set_ClickZone replaces
// it.
void Message::MakeClickable(VorlaEngine::Color color)
{
    const VorlaEngine::Vector2 size = WidgetDrawing::Measure(Font, Text);
    clickXY = Point(size.x, size.y);
    isClickable = true;
    MouseOverColor = color;
    // The cast drops the fraction of the position, so a message at x 100.7 gets a zone starting at
    // 100, in whole pixels like its size.
    m_ClickZone =
        VorlaEngine::Rect(float(int32_t(Position.x)), float(int32_t(Position.y)), float(clickXY.x), float(clickXY.y));
}

// Calling it again replaces the earlier colour and offset.
void Message::AddOutline(float offset, VorlaEngine::Color color)
{
    OutlineEnabled = true;
    OutlineColor = color;
    OutlineOffset = offset;
}

// Records the size of the current text in Dimensions and leaves the click zone alone. Call it
// again after changing Text or Font.
void Message::StoreDimensions()
{
    Dimensions = WidgetDrawing::Measure(Font, Text);
}

namespace
{
// The enumerations are registered as types of their own, apart from the class that follows.
Managed::Class* const s_HorizontalPosition =
    Managed::ClassBuilder<HorizontalPosition>(kGameImage, "Game", "HorizontalPosition").Register();
Managed::Class* const s_VerticalPosition =
    Managed::ClassBuilder<VerticalPosition>(kGameImage, "Game", "VerticalPosition").Register();

Managed::Class* const s_Message = Managed::ClassBuilder<Message>(kGameImage, "Game", "Message")
                                      .Field<&Message::Visible>("Visible")
                                      .Field<&Message::isClickable>("isClickable")
                                      .Field<&Message::WasClicked>("WasClicked")
                                      .Field<&Message::m_ClickZone>("m_ClickZone", Managed::kFieldPrivate)
                                      .Field<&Message::Text>("Text")
                                      .Field<&Message::Font>("Font")
                                      .Field<&Message::DisplayTime>("DisplayTime")
                                      .Field<&Message::Position>("Position")
                                      .Field<&Message::Color>("Color")
                                      .Field<&Message::OutlineEnabled>("OutlineEnabled")
                                      .Field<&Message::OutlineOffset>("OutlineOffset")
                                      .Field<&Message::OutlineColor>("OutlineColor")
                                      .Field<&Message::MouseOverColor>("MouseOverColor")
                                      .Field<&Message::clickXY>("clickXY", Managed::kFieldPrivate)
                                      .Field<&Message::Dimensions>("Dimensions")
                                      .Field<&Message::RichText>("RichText")
                                      .Constructor<&Message::Construct>()
                                      .Method<&Message::MakeClickable>("MakeClickable")
                                      .Method<&Message::AddOutline>("AddOutline")
                                      .Method<&Message::StoreDimensions>("StoreDimensions")
                                      .Method<&Message::get_IsClickable>("get_IsClickable")
                                      .Method<&Message::get_ClickZone>("get_ClickZone")
                                      .Method<&Message::set_ClickZone>("set_ClickZone")
                                      .Register();
} // namespace

// The object is allocated from its registered class and then constructed by an explicit call,
// which the defaults of Visible and the click fields depend on.
Message* Message::New()
{
    auto* message = reinterpret_cast<Message*>(Managed::NewObject(Managed::ClassOf<Message>()));
    Construct(message);
    return message;
}
} // namespace Game

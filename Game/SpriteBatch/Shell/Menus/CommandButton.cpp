/*
 * Runs a mouse button of the front end. Update turns the mouse state into IsDown and WasClicked,
 * and the owner reads WasClicked before the button's next Update clears it. Update also refreshes
 * the stored click area, which Draw then uses through IsHighlighted to choose the face, so Update
 * should run before Draw in a frame. Icon and image buttons share the click handling but are drawn
 * by IconButton.
 */
#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/IconButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Input.h"

namespace Game
{
// The one empty caption shared by new buttons, made on first use.
Managed::String* CommandButton::strNull = nullptr;

namespace
{
// Creates the string again whenever strNull is null, which is also the case after the statics are
// reset.
Managed::String* EmptyText()
{
    if (CommandButton::strNull == nullptr)
    {
        CommandButton::strNull = Managed::NewString("");
    }
    return CommandButton::strNull;
}

// Goes by the Type field, not by the object's own class, and compares for equality, so a class
// derived from either of the two would not match.
bool IsPictureButton(const CommandButton* button)
{
    const Managed::Class* type = Managed::GetClassFromSystemType(button->Type);
    return type != nullptr && (type == Managed::ClassOf<IconButton>() || type == Managed::ClassOf<ImageButton>());
}
} // namespace

// Leaves size, font, textures and visibility to the caller.
void CommandButton::Construct(CommandButton* self)
{
    self->Scale = 1.0f;
    // Assigned directly, because set_Text would measure the text with a font that is not set yet.
    self->text = EmptyText();
    self->vecZero = VorlaEngine::Vector2(0.0f, 0.0f);
    // A pressed button draws its caption 2 lower.
    self->vec2 = VorlaEngine::Vector2(0.0f, 2.0f);
}

CommandButton* CommandButton::New()
{
    auto* button = reinterpret_cast<CommandButton*>(Managed::NewObject(Managed::ClassOf<CommandButton>()));
    Construct(button);
    return button;
}

// Showing or hiding drops a click that has not been read yet.
void CommandButton::set_Visible(bool value)
{
    visible = value;
    WasClicked = false;
}

void CommandButton::set_Text(Managed::String* value)
{
    text = value;
    const VorlaEngine::Vector2 size = WidgetDrawing::Measure(Font, value);
    // Worked out only here, from the present font and size, so a later change to Font, Width or
    // Height needs another set_Text. A text of 100 x 20 on a button of 192 x 64 gets the offset
    // (46, 22). Scale plays no part.
    vecstringPos = VorlaEngine::Vector2(float(Width) * 0.5f - size.x * 0.5f, float(Height) * 0.5f - size.y * 0.5f);
}

// Update never releases a sticky button that has UnstickManually set; this call does.
void CommandButton::Unstick()
{
    WasClicked = false;
    IsDown = false;
}

VorlaEngine::Rect CommandButton::get_RectClickArea()
{
    // Each part is cut to a whole number: x 10.9 becomes 10, and a width of 192 at scale 0.75
    // becomes 144. The result is stored as well as returned, since IsHighlighted reads the stored
    // copy.
    rectClickArea = VorlaEngine::Rect(float(int32_t(Position.x)), float(int32_t(Position.y)),
                                      float(int32_t(float(Width) * Scale)), float(int32_t(float(Height) * Scale)));
    return rectClickArea;
}

// After a move, this still tests the old area until get_RectClickArea runs again, which Update
// does.
bool CommandButton::IsHighlighted() const
{
    return Extensions::MyExtensions::Contains2(rectClickArea, MKMain::MousePoint);
}

void CommandButton::Update()
{
    // Both early returns come before WasClicked is cleared, so a button stopped here keeps its
    // last click state until set_Visible, ResetWasClicked or Unstick changes it.
    if (!visible || IsFrozen)
    {
        return;
    }
    MessageBox* box = MKHUD::get_CurrentMessageBox();
    // A visible message box blocks every button except those marked as belonging to a box.
    if (box != nullptr && box->get_Visible() && !MessageBoxButton)
    {
        return;
    }
    // A click lasts for one Update only.
    WasClicked = false;
    const bool over = Extensions::MyExtensions::Contains2(get_RectClickArea(), MKMain::MousePoint);
    const bool pressed = VorlaEngine::Input::GetMouseButtonDown(0);
    if (IsSticky)
    {
        // Sticky buttons click on the press, not on the release. A first press sets IsDown and a
        // second clears it, each with WasClicked set; with UnstickManually the second press does
        // nothing, not even the sound.
        if (over && pressed && !(UnstickManually && IsDown))
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
            IsDown = !IsDown;
            WasClicked = true;
        }
        return;
    }
    const bool released = VorlaEngine::Input::GetMouseButtonUp(0);
    // Lifts the lock once the mouse button is up. This comes before the press test, so a new press
    // can still set the lock again.
    if (!VorlaEngine::Input::GetMouseButton(0))
    {
        locked = false;
    }
    // Each press decides afresh: one that begins off the button locks it until the button is let go,
    // one on it unlocks it even when the release of the last press came in the same frame.
    if (pressed)
    {
        locked = !over;
    }
    // Ends here for a press that began elsewhere, so dragging onto the button and letting go is no
    // click.
    if (locked)
    {
        return;
    }
    if (released && IsDown)
    {
        IsDown = false;
        // IsDown stays set while the mouse is dragged off the button. Letting go there ends the
        // press without a click; coming back first and then letting go does click.
        WasClicked = over;
    }
    if (over && pressed)
    {
        // The sound plays only when the button goes from up to down.
        if (!IsDown)
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
        }
        IsDown = true;
        // A press released within its own frame (a quick tap) is a click as well.
        if (released)
        {
            IsDown = false;
            WasClicked = true;
        }
    }
}

void CommandButton::Draw()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    if (!visible || batch == nullptr)
    {
        return;
    }
    if (IsPictureButton(this))
    {
        // The cast needs an object laid out as an IconButton, so Type may name one of the picture
        // classes only on such objects; image buttons take this path too.
        static_cast<IconButton*>(this)->DrawPictures();
        return;
    }
    // The mouse position picks the texture and IsDown picks the frame within it, so the two
    // effects combine freely. With no texture the caption is still drawn.
    VorlaEngine::Texture2D* face = IsHighlighted() ? TextureLight : Texture;
    if (face != nullptr)
    {
        batch->Draw(face, Position, IsDown ? rectDrawFrameDown : rectDrawFrameUp, MKHUD::cWhite);
    }
    if (text == nullptr || text->m_Length == 0 || Font == nullptr)
    {
        return;
    }
    const VorlaEngine::Vector2 shift = IsDown ? vec2 : vecZero;
    // With the button at (100, 50), a caption offset of (46, 22) and the button down, the text
    // lands at (146, 74).
    const VorlaEngine::Vector2 at(Position.x + vecstringPos.x + shift.x, Position.y + vecstringPos.y + shift.y);
    if (MKMain::MKHUD != nullptr)
    {
        // Drawn before the caption so that the text lies on top; without a HUD the caption appears
        // with no outline.
        MKMain::MKHUD->DrawOutline(Font, text, at, MKHUD::cBlack, 1.0f);
    }
    batch->Drawstring(Font, text, at, ColorText);
}

namespace
{
using B = CommandButton;

// Registers the class during static initialisation, with Construct as its constructor, the same
// function New calls.
Managed::Class* const s_CommandButton = Managed::ClassBuilder<B>(kGameImage, "Game", "CommandButton")
                                            .Field<&B::MessageBoxButton>("MessageBoxButton")
                                            .Field<&B::IsSticky>("IsSticky")
                                            .Field<&B::UnstickManually>("UnstickManually")
                                            .Field<&B::IsDown>("IsDown")
                                            .Field<&B::IsFrozen>("IsFrozen")
                                            .Field<&B::visible>("visible", Managed::kFieldPrivate)
                                            .Field<&B::Scale>("Scale")
                                            .Field<&B::WasClicked>("WasClicked")
                                            .Field<&B::rectClickArea>("rectClickArea", Managed::kFieldPrivate)
                                            .Field<&B::rectDrawFrameUp>("rectDrawFrameUp")
                                            .Field<&B::rectDrawFrameDown>("rectDrawFrameDown")
                                            .Field<&B::Width>("Width")
                                            .Field<&B::Height>("Height")
                                            .Field<&B::Position>("Position")
                                            .Field<&B::Font>("Font")
                                            .Field<&B::text>("text", Managed::kFieldPrivate)
                                            .StaticField<Managed::String*>("strNull", &B::strNull)
                                            .Field<&B::vecstringPos>("vecstringPos")
                                            .Field<&B::vecZero>("vecZero")
                                            .Field<&B::vec2>("vec2")
                                            .Field<&B::ColorText>("ColorText")
                                            .Field<&B::Texture>("Texture")
                                            .Field<&B::TextureLight>("TextureLight")
                                            .Field<&B::locked>("locked")
                                            .Field<&B::Type>("Type")
                                            .Constructor<&B::Construct>()
                                            .Method<&B::get_Visible>("get_Visible")
                                            .Method<&B::set_Visible>("set_Visible")
                                            .Method<&B::get_Text>("get_Text")
                                            .Method<&B::set_Text>("set_Text")
                                            .Method<&B::ResetWasClicked>("ResetWasClicked")
                                            .Method<&B::Unstick>("Unstick")
                                            .Method<&B::get_RectClickArea>("get_RectClickArea")
                                            .Method<&B::IsHighlighted>("IsHighlighted")
                                            .Method<&B::Update>("Update")
                                            .Method<&B::Draw>("Draw")
                                            .Register();
} // namespace
} // namespace Game

namespace Game
{
namespace
{
// Back at their start values for the next game started in the process.
void ResetCommandButtonStatics()
{
    // EmptyText makes a string only when this is null, so clearing it gives the next game a new
    // one.
    CommandButton::strNull = nullptr;
}

// Passes the function to GameStaticsReset during static initialisation; nothing else in this code
// calls it.
const GameStaticsReset s_CommandButtonReset(&ResetCommandButtonStatics);
} // namespace
} // namespace Game

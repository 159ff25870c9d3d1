/*
 * Registers a three-level family of buttons, each class naming the one above as its parent, and
 * makes the two picture-bearing kinds. Both factories go through one helper that allocates the
 * object, then store the given pictures and scale. They leave position, size, visibility, text and
 * font to the caller.
 */
#include "Game/SpriteBatch/Shell/CommandButton.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
namespace
{
using B = CommandButton;

// The fields visible and text are registered as private and are meant to change through their
// setters; set_Visible also clears WasClicked, which a direct write to visible would miss.
Managed::Class* const s_CommandButton = Managed::ClassBuilder<B>(kGameImage, "Game", "CommandButton")
                                            .Field<&B::Position>("Position")
                                            .Field<&B::Width>("Width")
                                            .Field<&B::Height>("Height")
                                            .Field<&B::Scale>("Scale")
                                            .Field<&B::visible>("visible", Managed::kFieldPrivate)
                                            .Field<&B::text>("text", Managed::kFieldPrivate)
                                            .Field<&B::Font>("Font")
                                            .Field<&B::TextColor>("TextColor")
                                            .Field<&B::TexUp>("TexUp")
                                            .Field<&B::TexHighlight>("TexHighlight")
                                            .Field<&B::WasClicked>("WasClicked")
                                            .Field<&B::IsDown>("IsDown")
                                            .Field<&B::IsSticky>("IsSticky")
                                            .Field<&B::UnstickManually>("UnstickManually")
                                            .Field<&B::MessageBoxButton>("MessageBoxButton")
                                            .Method<&B::get_Visible>("get_Visible")
                                            .Method<&B::set_Visible>("set_Visible")
                                            .Method<&B::set_Text>("set_Text")
                                            .Method<&B::ResetWasClicked>("ResetWasClicked")
                                            .Method<&B::Unstick>("Unstick")
                                            .Register();
} // namespace

namespace
{
// These picture names differ only in case from the base class's TexUp and TexHighlight and are
// separate fields. Setting one does not set the other, so the exact spelling matters in code and
// in the registered names.
Managed::Class* const s_ImageButton = Managed::ClassBuilder<ImageButton>(kGameImage, "Game", "ImageButton")
                                          .Parent<CommandButton>()
                                          .Field<&ImageButton::texUp>("texUp")
                                          .Field<&ImageButton::texDown>("texDown")
                                          .Field<&ImageButton::texHighlight>("texHighlight")
                                          .Register();

// The parent is ImageButton, so the up, down and highlight pictures are inherited and only the
// icon is added here.
Managed::Class* const s_IconButton = Managed::ClassBuilder<IconButton>(kGameImage, "Game", "IconButton")
                                         .Parent<ImageButton>()
                                         .Field<&IconButton::texIcon>("texIcon")
                                         .Register();

// T must be a registered class derived from CommandButton: ClassOf picks the managed class to
// allocate, and the cast is right only because the same T is used for both.
template <class T>
T* NewButton()
{
    T* button = reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
    // Gives a full-size button when a maker sets no scale; both factories below overwrite it with
    // their own argument, so passing 0.5 ends as 0.5, not as a product of the two.
    button->Scale = 1.0f;
    return button;
}
} // namespace

// The button keeps the texture pointers it is given and makes no copies, so several buttons can
// share one set of pictures.
ImageButton* ImageButton::New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down,
                              VorlaEngine::Texture2D* highlight, float scale)
{
    auto* button = NewButton<ImageButton>();
    button->texUp = up;
    button->texDown = down;
    button->texHighlight = highlight;
    button->Scale = scale;
    return button;
}

// Repeats the assignments of ImageButton::New instead of calling it, because that function
// allocates an ImageButton, which has no room for texIcon. A picture field added to ImageButton
// therefore has to be filled in both factories.
IconButton* IconButton::New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* highlight,
                            VorlaEngine::Texture2D* icon, float scale)
{
    auto* button = NewButton<IconButton>();
    button->texUp = up;
    button->texDown = down;
    button->texHighlight = highlight;
    button->texIcon = icon;
    button->Scale = scale;
    return button;
}
} // namespace Game

#include "Game/SpriteBatch/Shell/CommandButton.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game
{
namespace
{
template <class T>
T* NewButton()
{
    T* button = reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
    button->Scale = 1.0f;
    return button;
}
} // namespace

ExitButton* ExitButton::New()
{
    return NewButton<ExitButton>();
}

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

namespace
{
Managed::Class* const s_CommandButton = Managed::ClassBuilder<CommandButton>(kGameImage, "Game", "CommandButton")
                                            .Field<&CommandButton::Position>("Position")
                                            .Field<&CommandButton::Width>("Width")
                                            .Field<&CommandButton::Height>("Height")
                                            .Field<&CommandButton::Scale>("Scale")
                                            .Field<&CommandButton::IsSticky>("IsSticky")
                                            .Register();

Managed::Class* const s_ExitButton =
    Managed::ClassBuilder<ExitButton>(kGameImage, "Game", "ExitButton").Parent<CommandButton>().Register();

Managed::Class* const s_ImageButton = Managed::ClassBuilder<ImageButton>(kGameImage, "Game", "ImageButton")
                                          .Parent<CommandButton>()
                                          .Field<&ImageButton::texUp>("texUp")
                                          .Field<&ImageButton::texDown>("texDown")
                                          .Field<&ImageButton::texHighlight>("texHighlight")
                                          .Register();

Managed::Class* const s_IconButton = Managed::ClassBuilder<IconButton>(kGameImage, "Game", "IconButton")
                                         .Parent<ImageButton>()
                                         .Field<&IconButton::texIcon>("texIcon")
                                         .Register();
} // namespace
} // namespace Game

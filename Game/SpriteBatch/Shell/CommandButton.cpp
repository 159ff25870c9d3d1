#include "Game/SpriteBatch/Shell/CommandButton.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
namespace
{
Managed::Class* const s_CommandButton = Managed::ClassBuilder<CommandButton>(kGameImage, "Game", "CommandButton")
                                            .Field<&CommandButton::visible>("visible", Managed::kFieldPrivate)
                                            .Field<&CommandButton::WasClicked>("WasClicked")
                                            .Field<&CommandButton::RectClickArea>("RectClickArea")
                                            .Method<&CommandButton::get_Visible>("get_Visible")
                                            .Method<&CommandButton::set_Visible>("set_Visible")
                                            .Method<&CommandButton::ResetWasClicked>("ResetWasClicked")
                                            .Register();
Managed::Class* const s_MenuButton =
    Managed::ClassBuilder<MenuButton>(kGameImage, "Game", "MenuButton").Parent<CommandButton>().Register();
Managed::Class* const s_ExitButton =
    Managed::ClassBuilder<ExitButton>(kGameImage, "Game", "ExitButton").Parent<CommandButton>().Register();
} // namespace

MenuButton* MenuButton::New()
{
    return reinterpret_cast<MenuButton*>(Managed::NewObject(s_MenuButton));
}

ExitButton* ExitButton::New()
{
    return reinterpret_cast<ExitButton*>(Managed::NewObject(s_ExitButton));
}
} // namespace Game

#include "Game/SpriteBatch/Shell/CommandButton.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
namespace
{
using B = CommandButton;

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
} // namespace Game

/*
 * Defines the static text-field state the shell shares and registers it as a static managed class,
 * whose two methods switch Shown on and off; Shown itself is not registered as a field.
 */
#include "Game/SpriteBatch/Shell/GUIWrapper.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
// Null until some text is set, so readers have to allow for that.
Managed::String* GUIWrapper::TextEntry = nullptr;
bool GUIWrapper::RetrieveTextWithReturn = false;
bool GUIWrapper::Shown = false;

namespace
{
Managed::Class* const s_GUIWrapper =
    Managed::ClassBuilder<GUIWrapper>(kGameImage, "Game", "GUIWrapper")
        .StaticClass()
        .StaticField<Managed::String*>("TextEntry", &GUIWrapper::TextEntry)
        .StaticField<bool>("RetrieveTextWithReturn", &GUIWrapper::RetrieveTextWithReturn)
        .Method<&GUIWrapper::DrawNewLevelTextInput>("DrawNewLevelTextInput")
        .Method<&GUIWrapper::TurnOff>("TurnOff")
        .Register();
} // namespace
} // namespace Game

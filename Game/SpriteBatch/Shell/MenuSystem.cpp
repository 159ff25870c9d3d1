#include "Game/SpriteBatch/Shell/MenuSystem.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/HudTexts.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/SpriteFont.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

namespace Game
{
namespace
{
Managed::Class* const s_MenuSystem = Managed::ClassBuilder<MenuSystem>(kGameImage, "Game", "MenuSystem")
                                         .Field<&MenuSystem::CurrentSelection>("CurrentSelection")
                                         .Field<&MenuSystem::Active>("Active")
                                         .Field<&MenuSystem::spriteFont>("spriteFont")
                                         .Field<&MenuSystem::OffsetX>("OffsetX")
                                         .Field<&MenuSystem::OffsetY>("OffsetY")
                                         .Field<&MenuSystem::TextSpacing>("TextSpacing")
                                         .Field<&MenuSystem::TextHeight>("TextHeight")
                                         .Field<&MenuSystem::MaxDisplayEntries>("MaxDisplayEntries")
                                         .Method<&MenuSystem::get_CurrentSelection>("get_CurrentSelection")
                                         .Method<&MenuSystem::set_Active>("set_Active")
                                         .Register();
} // namespace

MenuSystem* MenuSystem::New()
{
    return reinterpret_cast<MenuSystem*>(Managed::NewObject(s_MenuSystem));
}

MenuSystem* MenuSystem::New(int32_t maxDisplayEntries)
{
    MenuSystem* menu = New();
    menu->MaxDisplayEntries = maxDisplayEntries;
    menu->set_SpriteFont(MKMain::Font48);
    menu->TextSpacing = 8.0f;
    menu->TextHeight =
        MKMain::Font48 != nullptr
            ? MKMain::Font48->Measurestring(Managed::NewString(std::u16string_view(HudTexts::kLineHeightReference))).y
            : 0.0f;
    return menu;
}

void MenuSystem::set_SpriteFont(Game::SpriteFont* value)
{
    spriteFont = value;
    HalfHeight =
        value != nullptr
            ? value->Measurestring(Managed::NewString(std::u16string_view(HudTexts::kLineHeightReference))).y * 0.5f
            : 0.0f;
}
} // namespace Game

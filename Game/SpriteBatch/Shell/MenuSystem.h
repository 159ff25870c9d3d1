#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace Game
{
// A scrolling list menu, as far as the shell's menu slides reach it: where it sits and which way
// it slides. The entries, layout and drawing come with the menus.
struct MenuSystem : Managed::Object
{
    float OffsetX;
    float OffsetY;
    bool Active;
    bool TransitionIn;
    bool TransitionOut;
    VorlaEngine::Vector2 TransitionOffset;

    static MenuSystem* New();
};
} // namespace Game

#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace Game
{
// A scrolling list menu, as far as the storage handler, the input manager and the shell's menu
// slides reach it: its selection, whether it takes input, where it sits and which way it slides.
// The entries, layout and drawing come with the menus.
struct MenuSystem : Managed::Object
{
    int32_t CurrentSelection;
    float OffsetX;
    float OffsetY;
    bool Active;
    bool TransitionIn;
    bool TransitionOut;
    VorlaEngine::Vector2 TransitionOffset;

    int32_t get_CurrentSelection() const { return CurrentSelection; }

    void set_Active(bool value) { Active = value; }

    static MenuSystem* New();
};
} // namespace Game

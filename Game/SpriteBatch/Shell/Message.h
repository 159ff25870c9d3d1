#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

namespace Game
{
// A HUD message as the drawing layer sees it: whether it shows, whether it takes clicks, and where.
struct Message : Managed::Object
{
    bool Visible;
    // Kept on screen across game-state changes.
    bool Persistent;
    // Marked by a game-state change; the HUD no longer draws a message so marked.
    bool ResetVisibility;
    bool isClickable;
    bool WasClicked;
    VorlaEngine::Rect m_ClickZone;

    static void Construct(Message* self);

    bool get_IsClickable() const { return isClickable; }

    VorlaEngine::Rect get_ClickZone() const { return m_ClickZone; }

    void set_ClickZone(const VorlaEngine::Rect& value) { m_ClickZone = value; }

    static Message* New();
};
} // namespace Game

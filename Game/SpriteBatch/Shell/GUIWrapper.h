#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
// The platform text field, as far as the shell reads it; the text-entry issue grows it.
struct GUIWrapper
{
    // The field's text; set before showing it to give an initial text.
    static Managed::String* TextEntry;
    // Return was pressed in the field.
    static bool RetrieveTextWithReturn;
    // The field is shown.
    static bool Shown;

    static void DrawNewLevelTextInput(bool show) { Shown = show; }

    static void TurnOff() { Shown = false; }
};
} // namespace Game

#pragma once

#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace Game
{
struct SpriteFont;

// One row of the credits roll. Each constructor appends a copy of the new row to CreditsList.
struct CreditsText
{
    static float LeftIndent;
    static float RightIndent;
    static Managed::List<CreditsText>* CreditsList;

    Managed::String* Text;
    // x only; y stays 0.
    VorlaEngine::Vector2 Position;
    bool IsBreak;
    SpriteFont* Font;
    // The row is drawn this many rows from its place in the list.
    int32_t PosMod;

    // At LeftIndent, RightIndent, or centred on the title-safe area in its font; any other alignment
    // leaves x at 0.
    static CreditsText Make(Managed::String* text, HorizontalPosition pos, SpriteFont* font);
    static CreditsText Make(Managed::String* text, HorizontalPosition pos, SpriteFont* font, int32_t posMod);
    // An empty row in Font36.
    static CreditsText Make(bool isbreak);

    // Appends the game's 130 rows, in Font24.
    static void BuildRoll();
    // Every right-column row but two carries this text; RightIndent ends it 320 pixels from the edge.
    static const char* RightColumnReference();

    // Back to the class set-up: indents 0, a new empty list.
    static void ResetStatics();
};
} // namespace Game

#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Font;
class GUIContent;
} // namespace VorlaEngine

namespace Game
{
// The font handle drawing and layout code pass around: a size in design pixels over an engine
// font. Every content-loaded font shares the text drawer's font, so fonts differ only in size.
struct SpriteFont : Managed::Object
{
    int32_t Size;
    VorlaEngine::Font* Font;
    VorlaEngine::GUIContent* testContent;
    // The last measured size; menus take their line heights from it.
    VorlaEngine::Vector2 vecHeight;

    static void Construct(SpriteFont* self);
    static SpriteFont* New();

    bool HasChar(char16_t c);
    // The text drawer's measuring style at `Size`: its width, and its height with line spacing 1.2.
    VorlaEngine::Vector2 Measurestring(Managed::String* str);
};
} // namespace Game

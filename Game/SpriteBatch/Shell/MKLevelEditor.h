#pragma once

#include <cstdint>
#include <string>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
// The level editor's statics that the storage handler reads; the editor issue grows it.
struct MKLevelEditor
{
    // Which custom folder the editor's lists show: 0 single-player, anything else multiplayer.
    static int32_t ListSPorMP;
    // Characters no level name may hold, read from the player's illegal-characters file.
    static std::u16string IllegalChars;
    // A white picture that widgets stretch to fill rectangles; null until the content is loaded.
    static VorlaEngine::Texture2D* texWhite;
};
} // namespace Game

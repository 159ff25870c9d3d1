#pragma once

#include "tools/databuilder/DataBuilder.h"

#include <string>
#include <vector>

namespace Vorla
{
class GameObject;
}

// The game's first scene as the data builder stores it: the game's font, a dynamic font embedding
// DejaVu Sans with its glyph texture and its material over the game's font shader, named by one
// inactive object (a text mesh and its renderer) that the player reads when it builds the game's
// scene in code. The objects are made live and stored through `BuildDataFolder`.
struct GameFontSceneContent
{
    // The glyph texture the dynamic font renders into: Alpha8, square.
    static constexpr int32_t kGlyphTextureSide = 256;

    GameFontSceneContent() = default;
    GameFontSceneContent(const GameFontSceneContent&) = delete;
    GameFontSceneContent& operator=(const GameFontSceneContent&) = delete;
    // Destroys the carrier object and the assets.
    ~GameFontSceneContent();

    // The objects with their local ids; valid while this lives.
    FirstScene scene;
    Vorla::GameObject* carrier = nullptr;
    std::vector<Object*> assets;
};

// The game font's file in the system font folders (the first folder holding it wins); empty when
// none does.
std::string FindGameFontSource();

// Makes the scene's objects from the font file at `fontPath`; false (reported) when the file cannot
// be read or a class it needs is missing, and nothing stays.
bool MakeGameFontScene(GameFontSceneContent& content, const std::string& fontPath);

// The game's font shader text, compiled in from the game's shader folder.
const char* GameFontShaderText();

#pragma once

// The texts of the shaders the game authors (Data/Game/Shaders), compiled in so that tests and scenes
// built in code can make shader objects without the data folder.
namespace Game
{
struct GameShaderText
{
    const char* name;
    const char* text;
};

// The shader texts, sprite first.
const GameShaderText* GameShaderTexts(int& count);

// The text of the shader of that name ("Game/Sprite"...), or null.
const char* FindGameShaderText(const char* shaderName);
} // namespace Game

#pragma once

#include <filesystem>

namespace GameShaderTable
{
// Makes the engine's built-in shaders that have texts in `builtinFolder` and the game's own shaders,
// found as the player's data folder gives them: the built-ins in the built-in resource table (a
// material without a shader draws with the error shader), every one by name in a new shader table.
void Make(const std::filesystem::path& builtinFolder);
} // namespace GameShaderTable

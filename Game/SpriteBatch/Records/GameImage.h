#pragma once

// The managed image every game class registers in, listed beside the engine's in the player.
namespace Game
{
inline constexpr const char* kGameImage = "VorlaGame.dll";
} // namespace Game

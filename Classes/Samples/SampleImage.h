#pragma once

// The image of the sample scenes' scripts, registered beside the engine's and the game's.
inline constexpr const char* kSampleImage = "VorlaSamples.dll";

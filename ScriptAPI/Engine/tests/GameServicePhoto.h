#pragma once

#include <cstdint>
#include <vector>

// A width x 2 RGBA photo in PNG bytes, as a game service hands it over.
std::vector<uint8_t> MakeGameServicePhoto(int32_t width);
// The pixel width of a script Texture2D; -1 for none.
int32_t WidthOf(void* scriptTexture);

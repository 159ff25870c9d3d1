#pragma once

#include <cstdint>

// The texture half of a super-sampled screen capture at n times the resolution: while it renders the
// passes, every mip-mapped two-dimensional texture samples a finer level (its bias lowered by
// 1 + log2(n)) and anisotropic filtering is forced to 16. Main thread, within one present.

// Remembers every texture's bias and the anisotropy limits, then lowers and forces them.
void BeginCaptureTextureBias(int32_t factor);
// Puts the anisotropy limits back, then the bias of every remembered texture still loaded.
void EndCaptureTextureBias();

#pragma once

#include "Classes/Vorla/CVTextureCache.h"

#include <cstdint>

namespace VorlaKit
{
struct SampleBuffer;
}

// Turning decoded frames into GPU textures through a texture cache, shared by the video player and
// the camera capture. The sampling holds one pixel buffer and one cache texture at a time.
void InitVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
// The frame's texture handle (0 when it could not be made); the frame's size goes to the outputs.
uintptr_t SampleBufferToTexture(CMVideoSampling* sampling, const VorlaKit::SampleBuffer& sampleBuffer, int* width,
                                int* height);
uintptr_t LastSampledTexture(const CMVideoSampling* sampling);

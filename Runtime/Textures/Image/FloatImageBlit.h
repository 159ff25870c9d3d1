#pragma once

#include "Runtime/Textures/Image/ImageReference.h"

// The half and float branch of BlitImage: conversions between 8-bit integer layouts and the half
// and float formats, channel copies between half and float formats, and bilinear resampling of
// RGBA float images. A refused blit reports one error and leaves dst as it was.
void BlitFloatImage(const ImageReference& dst, const ImageReference& src, ImageBlitMode mode);

// Bilinear resampling between two images of the same 128-bit float format; false (reported, nothing
// written) for any other pair.
bool BlitBilinearFloat(const ImageReference& dst, const ImageReference& src);

#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

// Binds `colorCount` colour surfaces (0 to 8) and a depth surface in one device call. Each
// surface's load and store actions go into the record and are reset on the surface, so that they
// apply to this binding only.
void SetRenderTargets(GfxDevice& device, int32_t colorCount, const RenderSurfaceRef* colors, RenderSurfaceRef depth,
                      int32_t mipLevel, int32_t cubeFace, int32_t flags);

// One colour surface (none when null) and a depth surface, at mip 0 and no cube face.
RenderTargetBinding SurfacePairBinding(RenderSurfaceRef color, RenderSurfaceRef depth);

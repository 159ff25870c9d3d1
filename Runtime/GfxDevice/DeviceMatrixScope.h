#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

// Saves the device's world, view and projection matrices on construction and puts them back on
// destruction, for code that draws under matrices of its own (full-screen clears and blits).
class DeviceMatrixScope
{
public:
    explicit DeviceMatrixScope(GfxDevice& device);
    ~DeviceMatrixScope();
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Loads the orthographic projection over the unit square (near -1, far 100) with an identity view
// and world; the devices of this engine need no half-texel offset.
void LoadUnitSquareOrthoMatrix(GfxDevice& device);

// Binds `colorCount` colour surfaces (0 to 8) and a depth surface in one device call. Each
// surface's load and store actions go into the record and are reset on the surface, so that they
// apply to this binding only.
void SetRenderTargets(GfxDevice& device, int32_t colorCount, const RenderSurfaceRef* colors, RenderSurfaceRef depth,
                      int32_t mipLevel, int32_t cubeFace, int32_t flags);

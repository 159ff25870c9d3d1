#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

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

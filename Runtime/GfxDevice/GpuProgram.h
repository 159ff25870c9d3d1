#pragma once

// The base of the devices' GPU programs; destroyed through the device's DestroyGpuProgram.
class GpuProgram
{
public:
    GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    virtual ~GpuProgram() = default;
};

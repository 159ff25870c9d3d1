#pragma once

// GPU programs of the Metal device: one interface function compiled at run time from program text
// translated for the interface ("metal_vs" or "metal_fs", a line break, then the source).

#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstdint>
#include <string>

namespace MetalApi
{
class Function;
class Library;
} // namespace MetalApi

class GpuProgramMetal final : public GpuProgram
{
public:
    // Shader type 1 makes a vertex program, any other a fragment program.
    explicit GpuProgramMetal(int32_t shaderType);
    ~GpuProgramMetal() override;

    void ApplyGpuProgram(const ProgramParamLayout& layout, const uint8_t* values) override;

    int32_t GetShaderType() const { return m_ShaderType; }

    MetalApi::Function* GetFunction() const { return m_Function; }

    // Retains `function` and releases the earlier one.
    void SetFunction(MetalApi::Function* function);

    // Empty when no name was given; the pipeline takes its label from the fragment program's.
    const std::string& GetLabel() const { return m_Label; }

    bool HasLabel() const { return m_HasLabel; }

    void SetLabel(const char* label);

    void MarkNotSupported() { m_NotSupported = true; }

    // The base's int32 member; this device sets it to 2.
    int32_t GetReservedValue() const { return m_Reserved; }

private:
    int32_t m_ShaderType = 0;
    MetalApi::Function* m_Function = nullptr;
    std::string m_Label;
    bool m_HasLabel = false;
};

// Never none: a text that fails to compile gives a program marked not supported. Texts starting
// "metal_vs" make vertex programs, any other fragment programs; the first 9 characters are skipped.
GpuProgramMetal* MetalCreateProgramFromText(const char* text, size_t length);
// None when compilation or the entry point fails.
GpuProgramMetal* CreateMetalProgramFromSource(int32_t shaderType, const char* source, const char* entryName);
GpuProgramMetal* CreateMetalProgramFromLibrary(int32_t shaderType, MetalApi::Library* library, const char* entryName);
// Logs an error object's two texts and the source; answers the library even with warnings (the
// caller owns its reference), none on a hard failure or without an interface device.
MetalApi::Library* CompileMetalLibrary(const char* source);
// The library's function of that name becomes the program's; false (and a log line) when none.
bool GetMetalEntryPoint(GpuProgramMetal& program, MetalApi::Library* library, const char* entryName);

// Installs MetalCreateProgramFromText as the creator of "metal_vs" and "metal_fs" texts.
void RegisterGpuProgramCreatorMetal();

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ProgramParamLayout;
struct ShaderChannelBindings;

// The base of the devices' GPU programs; destroyed through the device's DestroyGpuProgram. A
// program whose compilation failed exists all the same and answers IsSupported false.
class GpuProgram
{
public:
    GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    virtual ~GpuProgram() = default;

    // Uploads the values of one draw, laid out as `layout` says.
    virtual void ApplyGpuProgram(const ProgramParamLayout& layout, const uint8_t* values) = 0;

    virtual bool IsSupported() const { return !m_NotSupported; }

    // The program kind its device gave it; -1 for none.
    int32_t GetImplType() const { return m_ImplType; }

protected:
    int32_t m_ImplType = -1; // set by the derived program
    bool m_NotSupported = false;
    bool m_SecondFlag = false;
    int32_t m_Reserved = 0;
};

// What CreateGpuProgram hands back besides the program: the parameter layout and the vertex
// channel bindings (each created on request) and the shader the program belongs to, for messages.
struct ProgramBuildResult
{
    ProgramBuildResult();
    ProgramBuildResult(const ProgramBuildResult&) = delete;
    ProgramBuildResult& operator=(const ProgramBuildResult&) = delete;
    ~ProgramBuildResult();

    void Init();
    ProgramParamLayout* CreateParameters();
    ShaderChannelBindings* CreateChannelBindings();

    std::unique_ptr<ProgramParamLayout> parameters;
    std::unique_ptr<ShaderChannelBindings> channelBindings;
    const void* shader = nullptr;
    int32_t reserved = 0;
};

// Program kinds a device issue supplies the creation of.
enum GpuProgramCreatorKind : int
{
    kGpuProgramGLSLES = 0, // "!!GLES3" on renderer 11, "!!GLES" on renderer 8; the text after the prefix
    kGpuProgramMetal = 1,  // "metal_vs", "metal_fs" on renderer 16; the whole text
    kGpuProgramCreatorKindCount = 2,
};

using GpuProgramCreator = GpuProgram* (*)(const char* text, size_t length, ProgramBuildResult& output);
// None removes the creator; texts of a kind without one give none, with no message.
void RegisterGpuProgramCreator(GpuProgramCreatorKind kind, GpuProgramCreator creator);

// Picks the program class from the text's prefix on renderer `rendererType`. Texts for other
// renderers give none quietly; "!!error", an empty text and an unknown text give none and say so.
GpuProgram* CreateGpuProgramFromText(const std::string& text, int32_t rendererType, ProgramBuildResult& output);

// Whether program loading skips the text on the current device (none counts as renderer 4, which
// takes every text).
bool IsProgramForOtherRenderer(const char* text);

enum GpuProgramTextType : int
{
    kGpuProgramUsable = 0,
    kGpuProgramOtherRenderer = 1,
    kGpuProgramUnknown = 2,
};

// The three-way answer over the same prefixes; always usable on renderer 4.
GpuProgramTextType DetectGpuProgramType(const char* text, int32_t rendererType);

// The bodies of every "#ifdef NAME" block (with nested blocks) of a source joined, and in
// `remainder` (when given) the source outside them, without the character after each "#endif".
std::string ExtractDefineBlocks(const char* name, const std::string& source, std::string* remainder);

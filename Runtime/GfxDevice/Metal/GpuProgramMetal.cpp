/*
 * Builds Metal programs from source text or a compiled library, and applies recorded values to
 * them when they are used. Each creation path ends in GetMetalEntryPoint, which looks up a
 * function and hands it to the program. The paths fail differently: the text path still returns a
 * program, marked as not supported, while the other two return null. Libraries and functions are
 * reference counted, and a program keeps its function after the library is released.
 */
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalApi.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <cstring>
#include <memory>

using namespace MetalApi;

namespace
{
constexpr size_t kProgramPrefixLength = 9; // "metal_vs" or "metal_fs" and its line break
constexpr const char* kTextEntryPoint = "xlatMtlMain";
} // namespace

GpuProgramMetal::GpuProgramMetal(int32_t shaderType)
    : m_ShaderType(shaderType)
{
    // Every type other than vertex is implemented as fragment, while m_ShaderType keeps the value
    // it was given.
    m_ImplType = shaderType == kShaderVertex ? kShaderVertex : kShaderFragment;
    m_Reserved = 2;
}

GpuProgramMetal::~GpuProgramMetal()
{
    ReleaseAndClear(m_Function);
}

// Reads one packed stream: the constants first, then the texture bindings.
// WriteProgramConstantsMetal moves the cursor past the constants, so it must run before the loop.
// Null values leave everything as it is.
void GpuProgramMetal::ApplyGpuProgram(const ProgramParamLayout& layout, const uint8_t* values)
{
    if (values == nullptr)
    {
        return;
    }
    const uint8_t* cursor = values;
    WriteProgramConstantsMetal(*this, layout, &cursor);
    // The cursor now points at one binding record per texture parameter, in the layout's order.
    if (layout.GetTextureParams().empty())
    {
        return;
    }
    GfxDeviceMetal* device = MetalCurrentDevice();
    for (const ProgramParamLayout::TextureParameter& texture : layout.GetTextureParams())
    {
        Prismark::TexEnvBindingValue binding;
        // Copied out because a record in the byte stream need not be aligned for the struct.
        std::memcpy(&binding, cursor, sizeof(binding));
        cursor += ProgramParamLayout::kTextureBytes;
        if (device != nullptr)
        {
            // Vertex textures are bound without a mip bias.
            const float mipBias = m_ShaderType == kShaderVertex ? 0.0f : binding.mipBias;
            device->SetTexture(m_ShaderType, texture.unit, texture.samplerIndex, binding.textureID,
                               binding.dimensionBits & 0x0F, mipBias);
        }
    }
}

void GpuProgramMetal::SetFunction(Function* function)
{
    Assign(m_Function, function);
}

void GpuProgramMetal::SetLabel(const char* label)
{
    // Remembers that a label was given, since a null label and an empty one leave the same string.
    m_HasLabel = label != nullptr;
    m_Label = label != nullptr ? label : "";
}

// Returns a library that the caller must release, or null without a device or source.
Library* CompileMetalLibrary(const char* source)
{
    Device* device = MetalGetDevice();
    if (device == nullptr || source == nullptr)
    {
        return nullptr;
    }
    Error* error = nullptr;
    Library* library = device->NewLibraryWithSource(source, &error);
    // Metal can report warnings together with a usable library, so an error object is logged but
    // does not decide the result.
    if (error != nullptr)
    {
        const char* description = error->GetLocalizedDescription();
        const char* reason = error->GetLocalizedFailureReason();
        LogToConsole("%s\n%s\n\n", description != nullptr ? description : "<unknown>", reason != nullptr ? reason : "");
        LogLinesToConsole(source, 1023);
        error->Release();
    }
    return library;
}

bool GetMetalEntryPoint(GpuProgramMetal& program, Library* library, const char* entryName)
{
    Function* function = library != nullptr && entryName != nullptr ? library->NewFunctionWithName(entryName) : nullptr;
    // Set even when the lookup failed, so the program does not keep an earlier function.
    program.SetFunction(function);
    if (function == nullptr)
    {
        LogToConsole("Metal: Failed to get shader entry point '%s'\n", entryName != nullptr ? entryName : "");
        return false;
    }
    function->Release(); // the program holds its own reference
    return true;
}

GpuProgramMetal* MetalCreateProgramFromText(const char* text, size_t length)
{
    // Text that does not start with "metal_vs" is taken as a fragment program. The length is
    // checked first because the text need not end in a null.
    const bool vertex = text != nullptr && length >= 8 && std::strncmp(text, "metal_vs", 8) == 0;
    auto* program = new GpuProgramMetal(vertex ? kShaderVertex : kShaderFragment);
    // Text no longer than the prefix leaves an empty source, which has no entry point to find.
    const std::string source = text != nullptr && length > kProgramPrefixLength
                                   ? std::string(text + kProgramPrefixLength, length - kProgramPrefixLength)
                                   : std::string();
    Library* library = CompileMetalLibrary(source.c_str());
    if (library == nullptr || !GetMetalEntryPoint(*program, library, kTextEntryPoint))
    {
        program->MarkNotSupported();
    }
    ReleaseAndClear(library);
    return program;
}

GpuProgramMetal* CreateMetalProgramFromLibrary(int32_t shaderType, Library* library, const char* entryName)
{
    // The unique_ptr frees the program when the entry point is missing. The library stays the
    // caller's.
    auto program = std::make_unique<GpuProgramMetal>(shaderType);
    if (!GetMetalEntryPoint(*program, library, entryName))
    {
        return nullptr;
    }
    return program.release();
}

GpuProgramMetal* CreateMetalProgramFromSource(int32_t shaderType, const char* source, const char* entryName)
{
    Library* library = CompileMetalLibrary(source);
    if (library == nullptr)
    {
        return nullptr;
    }
    GpuProgramMetal* program = CreateMetalProgramFromLibrary(shaderType, library, entryName);
    // Released on success and failure alike.
    library->Release();
    return program;
}

namespace
{
GpuProgram* CreateProgramFromTextForCreator(const char* text, size_t length, ProgramBuildResult&)
{
    return MetalCreateProgramFromText(text, length);
}
} // namespace

// Makes text programs of type kGpuProgramMetal go through MetalCreateProgramFromText, so it has to
// run before the first of them is created.
void RegisterGpuProgramCreatorMetal()
{
    RegisterGpuProgramCreator(kGpuProgramMetal, &CreateProgramFromTextForCreator);
}

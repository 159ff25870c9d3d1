#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ProgramParamLayout;
struct ShaderChannelBindings;
struct VertexChannelLayout;
struct VertexStreamSource;
struct UsedPropertySet;

// The base of the GL family's GPU programs.
class GpuProgramGL : public GpuProgram
{
public:
    // The device applies GL program values itself, so the generic entry does nothing.
    void ApplyGpuProgram(const ProgramParamLayout&, const uint8_t*) override {}
};

// A program's uniform value cache: one 16-byte slot per location, every byte 0xFF at first so that
// the first upload of a value reaches GL.
struct GlesUniformCache
{
    uint8_t* slots = nullptr;
    int32_t count = 0;
};

// A GLSL program of the OpenGL ES devices: one text holding both stages in "#ifdef VERTEX" and
// "#ifdef FRAGMENT" blocks, the rest shared by both.
class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    static constexpr int32_t kProgramKind = 6;

    // An empty text makes no GL objects and stays supported; any other text is compiled, linked and
    // reflected into the build record's parameters, and the program is unsupported when that fails.
    GlslGpuProgramGLES(const std::string& source, ProgramBuildResult& output);
    ~GlslGpuProgramGLES() override;

    uint32_t program = 0;
    GlesUniformCache uniformCache;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
};

// Creates the GL program, splits the text into its two stages and compiles and links them.
bool BuildGlslProgramGLES(GlslGpuProgramGLES& program, const std::string& source, ShaderChannelBindings& channels);
bool CompileAndLinkGLSL(GlslGpuProgramGLES& program, const std::string& vertexText, const std::string& fragmentText,
                        ShaderChannelBindings& channels);
// Stage 1 vertex, 2 fragment.
bool CompileGlslShaderGLES(uint32_t shader, int32_t stage, const std::string& text);
bool LinkGlslProgramGLES(uint32_t program, uint32_t vertexShader, uint32_t fragmentShader);
// Prints the object's info log (stage 0 a program, 1 or 2 a shader) after the source when one is
// given; false when the object has no log.
bool PrintGlslInfoLog(uint32_t object, int32_t stage, const char* source);
// Binds the fixed attribute names the vertex text uses to their locations and their channels to
// input slots; false when a location is beyond the device's attribute count.
bool BindGlesAttributeLocations(const std::string& vertexText, ShaderChannelBindings& channels, uint32_t program);

// Points GL's attribute arrays at the channels that feed the bound input slots. A stream index equal
// to `streamCount` asks for the device's default stream of `vertexCount` vertices.
void SetupVertexAttributesGLES(const ShaderChannelBindings& channels, const VertexChannelLayout& layout,
                               const VertexStreamSource* streams, int32_t streamCount, int32_t vertexCount);

// The text splits, without GL: the vertex and fragment texts of a source, and a fragment text with
// the precision line placed after its leading "#" lines.
void SplitGlslStagesGLES(const std::string& source, std::string& vertexText, std::string& fragmentText);
std::string InsertFragmentPrecisionGLES(const std::string& fragmentText, bool highPrecision);

// Makes the program current when it is not already.
void UseProgramGLES(uint32_t program);

// Reflection and upload of a linked program's uniforms.
void FillUniformParamsGLES(uint32_t program, ProgramParamLayout& layout, UsedPropertySet* used);
void ReflectGlslUniforms(uint32_t program, ProgramParamLayout& layout, UsedPropertySet* used, bool assignUnits);
void CreateUniformCache(GlesUniformCache& cache, const ProgramParamLayout& layout);
void DestroyUniformCache(GlesUniformCache& cache);
void ApplyGlslProgramGLES(GlslGpuProgramGLES& program, ProgramParamLayout& layout, const uint8_t* values);
// Answers the cursor past the values read.
const uint8_t* UploadUniformValues(GlesUniformCache& cache, ProgramParamLayout& layout, const uint8_t* values);
void SetUniformVectorCached(GlesUniformCache& cache, bool isInteger, int32_t location, const float* value,
                            int32_t componentCount);
void SetUniformMatrix4(int32_t location, const float* value);
// Binds a texture for the fragment stage through the current device.
void SetTextureForProgram(int32_t unit, int32_t texture, int32_t dimension);

// The GL uniform names of the emulation that take the engine's built-in names; none for others.
const char* GlesUniformNameMap(const char* glName);
// The interned name of the emulation's transform block.
int32_t GetFFTransformPropertyID();

// Makes "!!GLES3" on renderer 11 and "!!GLES" on renderer 8 build these programs.
void RegisterGlslProgramCreatorGLES();

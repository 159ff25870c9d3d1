/*
 * Turns the active uniforms of a linked GL program into a parameter layout, then feeds packed
 * value streams to GL by that layout. Reflection gives a plain uniform its GL location, a block
 * member its byte offset and a sampler its texture unit. The upload walks the layout's lists with
 * one cursor, so the stream must be packed in the same order: plain values, block members,
 * textures. Plain vectors pass through a per-program cache that drops repeated uploads, while
 * block members go to CPU copies of the uniform buffers. The program has to be current before
 * plain uniforms or sampler units are set.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{
struct GlesUniformRenameGLES
{
    // Has to match the name GL reports character for character, index brackets and member
    // included, because the lookup is a plain strcmp.
    const char* glName;
    const char* engineName;
};

constexpr GlesUniformRenameGLES kGlesUniformRenames[] = {
    {"_glesLightSource[0].diffuse", "vorla_LightColor0"},
    {"_glesLightSource[1].diffuse", "vorla_LightColor1"},
    {"_glesLightSource[2].diffuse", "vorla_LightColor2"},
    {"_glesLightSource[3].diffuse", "vorla_LightColor3"},
    {"_glesLightSource[0].position", "vorla_LightPosition0"},
    {"_glesLightSource[1].position", "vorla_LightPosition1"},
    {"_glesLightSource[2].position", "vorla_LightPosition2"},
    {"_glesLightSource[3].position", "vorla_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "vorla_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "vorla_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "vorla_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "vorla_SpotDirection3"},
    {"_glesLightSource[0].atten", "vorla_LightAtten0"},
    {"_glesLightSource[1].atten", "vorla_LightAtten1"},
    {"_glesLightSource[2].atten", "vorla_LightAtten2"},
    {"_glesLightSource[3].atten", "vorla_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};

// Elements 0 to 98 of an array can be registered; a longer array is cut to that with an error
// logged.
constexpr int32_t kGlslMaxArraySizeGLES = 99;
constexpr GLsizei kGlslUniformNameCharsGLES = 1024;
// Room for four 4-byte components, the widest vector sent; the slot of location 3 starts at byte
// 48.
constexpr int32_t kUniformSlotBytesGLES = 16;

// Negative means not interned yet, which is what GetFFTransformPropertyID tests for.
int32_t gFFTransformPropertyID = -1;

void InternFFTransformName()
{
    gFFTransformPropertyID = FastPropertyName("_ffTransform").index;
}

void ForgetFFTransformName()
{
    // Back to the unset mark, so that a later request interns the name again instead of answering
    // an old index.
    gFFTransformPropertyID = -1;
}

const RegisterInitCallbacksOnLoad gRegisterFFTransformName(&InternFFTransformName, &ForgetFFTransformName, 0);

// What one reflected uniform is registered as, by its GL type.
struct UniformKindGLES
{
    enum Kind
    {
        kNone,
        kVector,
        kMatrix,
        kSampler,
    } kind = kNone;

    // The length of a vector; for a matrix both its row and its column count, since the matrices
    // classified here are square.
    int32_t components = 0;
    uint8_t type = ProgramParamLayout::kFloat;
    int32_t dimension = 0;
};

// A type without a case, such as GL_FLOAT_MAT2, stays kNone, and ReflectGlslUniforms then leaves
// the uniform out of the layout.
UniformKindGLES ClassifyUniformGLES(GLenum type)
{
    UniformKindGLES kind;
    const auto vector = [&kind](int32_t components, uint8_t valueType)
    {
        kind.kind = UniformKindGLES::kVector;
        kind.components = components;
        kind.type = valueType;
    };
    switch (type)
    {
        case GL_FLOAT:
            vector(1, ProgramParamLayout::kFloat);
            break;
        case GL_FLOAT_VEC2:
            vector(2, ProgramParamLayout::kFloat);
            break;
        case GL_FLOAT_VEC3:
            vector(3, ProgramParamLayout::kFloat);
            break;
        case GL_FLOAT_VEC4:
            vector(4, ProgramParamLayout::kFloat);
            break;
        case GL_INT:
            vector(1, ProgramParamLayout::kInt);
            break;
        case GL_INT_VEC2:
            vector(2, ProgramParamLayout::kInt);
            break;
        case GL_INT_VEC3:
            vector(3, ProgramParamLayout::kInt);
            break;
        case GL_INT_VEC4:
            vector(4, ProgramParamLayout::kInt);
            break;
        case GL_BOOL:
            vector(1, ProgramParamLayout::kBool);
            break;
        case GL_BOOL_VEC2:
            vector(2, ProgramParamLayout::kBool);
            break;
        case GL_BOOL_VEC3:
            vector(3, ProgramParamLayout::kBool);
            break;
        case GL_BOOL_VEC4:
            vector(4, ProgramParamLayout::kBool);
            break;
        case GL_FLOAT_MAT3:
            kind.kind = UniformKindGLES::kMatrix;
            kind.components = 3;
            break;
        case GL_FLOAT_MAT4:
            kind.kind = UniformKindGLES::kMatrix;
            kind.components = 4;
            break;
        // A shadow sampler is given the dimension of its plain form, so the layout records no
        // difference between the two.
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW:
            kind.kind = UniformKindGLES::kSampler;
            kind.dimension = 2;
            break;
        case GL_SAMPLER_3D:
            kind.kind = UniformKindGLES::kSampler;
            kind.dimension = 3;
            break;
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_CUBE_SHADOW:
            kind.kind = UniformKindGLES::kSampler;
            kind.dimension = 4;
            break;
        default:
            break;
    }
    return kind;
}

// With `block` at -1 `location` is a GL location; otherwise it is a byte offset inside that block.
// Samplers and kNone add nothing here.
void AddValueGLES(ProgramParamLayout& layout, const UniformKindGLES& kind, const char* name, int32_t location,
                  int32_t block, UsedPropertySet* used)
{
    if (kind.kind == UniformKindGLES::kVector)
    {
        layout.AddVectorParam(name, location, kind.components, kind.type, block, used);
    }
    else if (kind.kind == UniformKindGLES::kMatrix)
    {
        layout.AddMatrixParam(location, kind.components, name, kind.components, ProgramParamLayout::kFloat, block,
                              used);
    }
}

// Values are copied out of the byte stream, because a cursor into packed records need not be
// aligned for T.
template <typename T>
T ReadValueGLES(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Skips one value record of a parameter without sending it.
const uint8_t* SkipValueGLES(const ProgramParamLayout::ValueParameter& param, const uint8_t* at)
{
    if (param.isMatrix)
    {
        // A matrix record is an int32 count followed by that many floats: a count of 16 moves the
        // cursor 4 + 64 = 68 bytes.
        return at + 4 + 4 * size_t(ReadValueGLES<int32_t>(at));
    }
    return at + ProgramParamLayout::kVectorBytes;
}

GLint TruncateToIntGLES(float value)
{
    // Truncation toward zero; values outside int's range are clamped rather than undefined.
    if (std::isnan(value))
    {
        return 0;
    }
    // As a float the constant rounds up to 2147483648, so the test catches values from 2 to the
    // power 31 on. The next smaller float, 2147483520, still converts normally.
    if (value >= 2147483647.0f)
    {
        return std::numeric_limits<GLint>::max();
    }
    if (value <= -2147483648.0f)
    {
        return std::numeric_limits<GLint>::min();
    }
    return GLint(value);
}

// One value of a block member into the buffer's CPU copy, laid out as std140 places it: a vector's
// components (integers as int words), a matrix's columns 16 bytes apart.
void WriteBlockValueGLES(ConstantBufferSetGLES& buffers, int32_t record,
                         const ProgramParamLayout::ValueParameter& param, const uint8_t* at)
{
    if (param.isMatrix)
    {
        const int32_t columns = param.rowCount == 3 ? 3 : 4;
        for (int32_t column = 0; column < columns; ++column)
        {
            // The source columns are 16 bytes apart too, after the 4-byte count. A 3x3 matrix at
            // offset 64 writes 12 bytes each at 64, 80 and 96 and leaves the fourth word of each
            // column untouched.
            buffers.Write(record, param.location + column * 16, at + 4 + column * 16, columns * 4);
        }
        return;
    }
    const int32_t components = std::clamp(param.rowCount, 1, 4);
    if (param.type == ProgramParamLayout::kFloat)
    {
        buffers.Write(record, param.location, at, components * 4);
        return;
    }
    // Integers and bools travel through the stream as floats, so they need converting: copying the
    // bits of 3.0 would give the shader 0x40400000 instead of 3.
    float floats[4];
    std::memcpy(floats, at, sizeof(floats));
    GLint integers[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        integers[i] = TruncateToIntGLES(floats[i]);
    }
    buffers.Write(record, param.location, integers, components * 4);
}
} // namespace

// Answers null for a name without an entry, which the reflection takes to mean that the GL name
// itself is registered.
const char* GlesUniformNameMap(const char* glName)
{
    for (const GlesUniformRenameGLES& rename : kGlesUniformRenames)
    {
        if (std::strcmp(rename.glName, glName) == 0)
        {
            return rename.engineName;
        }
    }
    return nullptr;
}

int32_t GetFFTransformPropertyID()
{
    // Covers a call made before the init callback has run, or after the cleanup callback has reset
    // the ID.
    if (gFFTransformPropertyID < 0)
    {
        InternFFTransformName();
    }
    return gFFTransformPropertyID;
}

// Prepares the layout of a linked program for uploads. Program 0 returns early and leaves the
// layout as it was, without making it ready.
void FillUniformParamsGLES(uint32_t program, ProgramParamLayout& layout, UsedPropertySet* used)
{
    if (program == 0)
    {
        return;
    }
    // The reflection sets sampler units with glUniform1i, which acts on the current program, so
    // this must come first.
    UseProgramGLES(program);
    ReflectGlslUniforms(program, layout, used, true);
    for (const ProgramParamLayout::ConstantBuffer& buffer : layout.GetConstantBuffers())
    {
        GetRealGfxDevice().RegisterConstantBuffer(buffer.nameID, buffer.size);
    }
    layout.MakeReady();
}

// Adds blocks before uniforms, because a block member is added under the index of its block. With
// `assignUnits` false, samplers are neither given a unit nor registered, while blocks and plain
// values still are, and no uniform of the program is changed.
void ReflectGlslUniforms(uint32_t program, ProgramParamLayout& layout, UsedPropertySet* used, bool assignUnits)
{
    char name[kGlslUniformNameCharsGLES];
    if (GetGraphicsCaps().gles.hasUniformBlocks)
    {
        GLint blockCount = 0;
        gGles.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
        for (GLint block = 0; block < blockCount; ++block)
        {
            GLsizei length = 0;
            name[0] = '\0';
            gGles.glGetActiveUniformBlockName(program, GLuint(block), kGlslUniformNameCharsGLES, &length, name);
            name[sizeof(name) - 1] = '\0';
            GLint size = 0;
            gGles.glGetActiveUniformBlockiv(program, GLuint(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            layout.AddConstantBuffer(name, size, block);
            // Block i reads from binding point i, the same number the layout was just given as the
            // block's index. The two must stay equal for a buffer bound by that index to reach its
            // block.
            gGles.glUniformBlockBinding(program, GLuint(block), GLuint(block));
        }
    }

    GLint uniformCount = 0;
    gGles.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    // Units continue after the textures already in the layout: with two present, the first sampler
    // found here gets unit 2.
    int32_t nextUnit = int32_t(layout.GetTextureParams().size());
    for (GLint index = 0; index < uniformCount; ++index)
    {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        name[0] = '\0';
        gGles.glGetActiveUniform(program, GLuint(index), kGlslUniformNameCharsGLES, &length, &arraySize, &type, name);
        name[sizeof(name) - 1] = '\0';
        // Counted again from the terminated buffer, so that the length given to IsArrayParamName
        // agrees with the name.
        length = GLsizei(std::strlen(name));
        // These two fog uniforms stay out of the layout, so the value stream must hold no record
        // for them.
        if (std::strcmp(name, "_vorla_FogParams") == 0 || std::strcmp(name, "_vorla_FogColor") == 0)
        {
            continue;
        }
        const char* mapped = GlesUniformNameMap(name);
        std::string registered = mapped != nullptr ? mapped : name;
        if (registered.compare(0, 3, "gl_") == 0)
        {
            continue;
        }

        int32_t location = gGles.glGetUniformLocation(program, name);
        int32_t block = -1;
        GLint arrayStride = 0;
        // A member of a uniform block has no location and GL answers -1. Its byte offset then
        // takes the place of the location, and the block index tells the two meanings apart later.
        if (location == -1)
        {
            const GLuint uniformIndex = GLuint(index);
            GLint offset = 0;
            GLint blockIndex = -1;
            gGles.glGetActiveUniformsiv(program, 1, &uniformIndex, GL_UNIFORM_OFFSET, &offset);
            gGles.glGetActiveUniformsiv(program, 1, &uniformIndex, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            gGles.glGetActiveUniformsiv(program, 1, &uniformIndex, GL_UNIFORM_ARRAY_STRIDE, &arrayStride);
            location = offset;
            block = blockIndex;
        }

        bool endsWithZero = false;
        const bool isArray = ProgramParamLayout::IsArrayParamName(name, size_t(length), arraySize, &endsWithZero);
        std::string baseName = registered;
        std::string glBaseName = name;
        if (isArray)
        {
            if (arraySize > kGlslMaxArraySizeGLES)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                arraySize = kGlslMaxArraySizeGLES;
            }
            if (endsWithZero)
            {
                // Drops the "[0]". An array of four reported as "_Colors[0]" becomes "_Colors" and
                // is registered as "_Colors0" to "_Colors3". The GL spelling is kept separately
                // for location queries, as a renamed uniform has a different registered base.
                glBaseName.resize(glBaseName.size() - 3);
                if (mapped == nullptr)
                {
                    baseName = glBaseName;
                }
                registered = baseName + "0";
            }
        }

        const UniformKindGLES kind = ClassifyUniformGLES(type);
        if (kind.kind == UniformKindGLES::kSampler)
        {
            if (assignUnits)
            {
                const int32_t unit = nextUnit++;
                // GL stores the unit in the program object, so setting it once here is enough;
                // applying the program later just binds textures to that unit.
                gGles.glUniform1i(location, unit);
                layout.AddTextureParam(registered.c_str(), unit, -1, kind.dimension, used);
            }
            continue;
        }
        if (kind.kind == UniformKindGLES::kNone)
        {
            continue;
        }
        if (arraySize < 2)
        {
            AddValueGLES(layout, kind, registered.c_str(), location, block, used);
            continue;
        }
        for (int32_t element = 0; element < arraySize; ++element)
        {
            const std::string suffix = std::to_string(element);
            // Inside a block the elements lie one stride apart: offset 32 with stride 16 puts
            // element 2 at 64. Outside a block the stride stays 0, so the location of each element
            // is asked from GL by name.
            int32_t elementLocation = location + element * arrayStride;
            if (block < 0)
            {
                const std::string elementName = glBaseName + "[" + suffix + "]";
                elementLocation = gGles.glGetUniformLocation(program, elementName.c_str());
            }
            AddValueGLES(layout, kind, (baseName + suffix).c_str(), elementLocation, block, used);
        }
    }
}

// Must run after reflection, since the size comes from the highest location in the layout: a
// highest location of 7 gives 8 slots, 128 bytes. Matrices, and parameters whose arraySize is not
// 1, do not widen the cache. Linking a program again resets its uniforms to zero, so an old cache
// would no longer match GL.
void CreateUniformCache(GlesUniformCache& cache, const ProgramParamLayout& layout)
{
    // Frees the slots of an earlier call, so that creating the cache again does not leak them.
    DestroyUniformCache(cache);
    int32_t highest = -1;
    for (const ProgramParamLayout::ValueParameter& param : layout.GetValueParams())
    {
        if (!param.isMatrix && param.arraySize == 1 && param.location > highest)
        {
            highest = param.location;
        }
    }
    cache.count = highest + 1;
    if (cache.count > 0)
    {
        cache.slots = static_cast<uint8_t*>(std::malloc(size_t(cache.count) * kUniformSlotBytesGLES));
        std::memset(cache.slots, 0xFF, size_t(cache.count) * kUniformSlotBytesGLES);
    }
}

// Leaves an empty cache that can be destroyed or created again. With the count at 0,
// SetUniformVectorCached sends every value straight to GL.
void DestroyUniformCache(GlesUniformCache& cache)
{
    std::free(cache.slots);
    cache.slots = nullptr;
    cache.count = 0;
}

void ApplyGlslProgramGLES(GlslGpuProgramGLES& program, ProgramParamLayout& layout, const uint8_t* values)
{
    if (program.program == 0)
    {
        return;
    }
    UseProgramGLES(program.program);
    // The texture records begin where the value records end, so the loop below depends on the
    // cursor answered here.
    const uint8_t* at = UploadUniformValues(program.uniformCache, layout, values);
    for (const ProgramParamLayout::TextureParameter& texture : layout.GetTextureParams())
    {
        const auto binding = ReadValueGLES<Prismark::TexEnvBindingValue>(at);
        at += ProgramParamLayout::kTextureBytes;
        // The unit is the one reflection stored in the sampler. The low four bits of dimensionBits
        // are passed as the dimension; the upper bits are masked off.
        GetRealGfxDevice().SetTexture(kShaderFragment, texture.unit, texture.unit, binding.textureID,
                                      binding.dimensionBits & 0x0F, binding.mipBias);
    }
}

// `values` must hold one record for each parameter in the layout's current order. No size is
// passed, so a stream packed for another layout would be misread from the first differing record
// on.
const uint8_t* UploadUniformValues(GlesUniformCache& cache, ProgramParamLayout& layout, const uint8_t* values)
{
    if (layout.GetState() != ProgramParamLayout::kReady)
    {
        layout.MakeReady();
    }
    const uint8_t* at = values;
    for (const ProgramParamLayout::ValueParameter& param : layout.GetValueParams())
    {
        if (param.isMatrix)
        {
            float matrix[16];
            // Sixteen floats are read whatever the row count, so a 3x3 matrix also needs a full
            // 4x4 record.
            std::memcpy(matrix, at + 4, sizeof(matrix));
            if (param.rowCount == 3)
            {
                // glUniformMatrix3fv wants nine tightly packed floats, so the fourth float of each
                // column and the whole fourth column are dropped.
                const float upperLeft[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                            matrix[6], matrix[8], matrix[9], matrix[10]};
                gGles.glUniformMatrix3fv(param.location, 1, GL_FALSE, upperLeft);
            }
            else
            {
                SetUniformMatrix4(param.location, matrix);
            }
        }
        else
        {
            float vector[4];
            std::memcpy(vector, at, sizeof(vector));
            SetUniformVectorCached(cache, param.type != ProgramParamLayout::kFloat, param.location, vector,
                                   param.rowCount);
        }
        at = SkipValueGLES(param, at);
    }
    // Block members go into the CPU copies of the device's uniform buffers, which the draw sends.
    for (const ProgramParamLayout::ConstantBuffer& buffer : layout.GetConstantBuffers())
    {
        const int32_t record = gGlesConstantBuffers != nullptr
                                   ? gGlesConstantBuffers->Find(buffer.nameID, buffer.size, buffer.bindIndex)
                                   : -1;
        for (const ProgramParamLayout::ValueParameter& param : buffer.values)
        {
            if (record >= 0)
            {
                WriteBlockValueGLES(*gGlesConstantBuffers, record, param, at);
            }
            // The cursor moves even when no buffer record was found; otherwise the following
            // members and the textures would read the wrong bytes.
            at = SkipValueGLES(param, at);
        }
    }
    return at;
}

// Compares and stores the float form, before any integer conversion. The cache mirrors the uniform
// state of one program, so it must be used with that program current, and a vector set in GL by
// another route would leave the slot out of date.
void SetUniformVectorCached(GlesUniformCache& cache, bool isInteger, int32_t location, const float* value,
                            int32_t componentCount)
{
    if (componentCount < 1 || componentCount > 4)
    {
        return;
    }
    const size_t bytes = size_t(componentCount) * sizeof(float);
    // A location outside the cache, including any location when the cache is empty, skips the
    // comparison and is uploaded on each call.
    if (location >= 0 && location < cache.count)
    {
        uint8_t* slot = cache.slots + size_t(location) * kUniformSlotBytesGLES;
        // Only the components in use are compared: a vec2 looks at the first 8 bytes of its slot.
        // The test is on bytes, so 0.0 and -0.0 count as different.
        if (std::memcmp(slot, value, bytes) == 0)
        {
            return;
        }
        std::memcpy(slot, value, bytes);
    }
    if (isInteger)
    {
        GLint integers[4];
        for (int32_t i = 0; i < componentCount; ++i)
        {
            integers[i] = TruncateToIntGLES(value[i]);
        }
        switch (componentCount)
        {
            case 1:
                gGles.glUniform1iv(location, 1, integers);
                break;
            case 2:
                gGles.glUniform2iv(location, 1, integers);
                break;
            case 3:
                gGles.glUniform3iv(location, 1, integers);
                break;
            default:
                gGles.glUniform4iv(location, 1, integers);
                break;
        }
        return;
    }
    switch (componentCount)
    {
        case 1:
            gGles.glUniform1fv(location, 1, value);
            break;
        case 2:
            gGles.glUniform2fv(location, 1, value);
            break;
        case 3:
            gGles.glUniform3fv(location, 1, value);
            break;
        default:
            gGles.glUniform4fv(location, 1, value);
            break;
    }
}

void SetUniformMatrix4(int32_t location, const float* value)
{
    gGles.glUniformMatrix4fv(location, 1, GL_FALSE, value);
}

void SetTextureForProgram(int32_t unit, int32_t texture, int32_t dimension)
{
    // Infinity is passed where ApplyGlslProgramGLES passes the mip bias of the binding, as this
    // call has no binding to take one from.
    GetRealGfxDevice().SetTexture(kShaderFragment, unit, unit, texture, dimension,
                                  std::numeric_limits<float>::infinity());
}

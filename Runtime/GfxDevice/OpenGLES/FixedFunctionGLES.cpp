// The fixed-function emulation's key and its three process-wide caches: emulation programs by whole
// key, vertex shaders by vertex state, fragment shaders by fragment state.
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLES.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesDebugLabels.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesStateCache.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

namespace
{
// Compares the fields in the order given, unsigned, the first difference deciding; then the stage
// words of the stages below the stage count.
template <typename... Fields>
bool FFKeyLess(const FixedFunctionKeyGLES& a, const FixedFunctionKeyGLES& b, Fields... fields)
{
    // Once a field differs, result is no longer 0 and the later fields are skipped, which makes
    // the order lexicographic as std::map requires.
    int result = 0;
    const auto compare = [&](auto field)
    {
        if (result == 0 && a.*field != b.*field)
        {
            result = a.*field < b.*field ? -1 : 1;
        }
    };
    (compare(fields), ...);
    if (result != 0)
    {
        return result < 0;
    }
    // The comparators all list stageCount, so both keys have the same count here and a's count
    // serves for both. Words of stages past the count never influence the order.
    const int stages =
        a.stageCount < FixedFunctionKeyGLES::kMaxStages ? a.stageCount : FixedFunctionKeyGLES::kMaxStages;
    for (int i = 0; i < stages; ++i)
    {
        if (a.colorCombiners[i] != b.colorCombiners[i])
        {
            return a.colorCombiners[i] < b.colorCombiners[i];
        }
        if (a.alphaCombiners[i] != b.alphaCombiners[i])
        {
            return a.alphaCombiners[i] < b.alphaCombiners[i];
        }
    }
    return false;
}

using FFKey = FixedFunctionKeyGLES;

// Each map stores whole keys, but its comparator ignores the fields that do not matter to it, so
// keys differing only in those share one entry. The program map owns its objects; the shader maps
// hold plain GL names that several programs may use.
struct FFCaches
{
    std::map<FFKey, FixedFunctionProgramGLES*, FixedFunctionProgramKeyLessGLES> programs;
    std::map<FFKey, uint32_t, FixedFunctionVertexKeyLessGLES> vertexShaders;
    std::map<FFKey, uint32_t, FixedFunctionFragmentKeyLessGLES> fragmentShaders;
};

FFCaches& GetFFCaches()
{
    static FFCaches caches;
    return caches;
}

// The position in this table is the attribute location: _glesVertex gets 0 and _glesMultiTexCoord0
// gets 3. Reordering it moves the attributes of each program linked afterwards.
constexpr const char* kFFAttributeNames[] = {
    "_glesVertex",         "_glesColor",          "_glesNormal",         "_glesMultiTexCoord0",
    "_glesMultiTexCoord1", "_glesMultiTexCoord2", "_glesMultiTexCoord3", "_glesMultiTexCoord4",
    "_glesMultiTexCoord5", "_glesMultiTexCoord6", "_glesMultiTexCoord7",
};

// A shader of the cache, compiled on a miss; its name is 0 when compiling failed.
template <typename Cache>
uint32_t FFFindOrCompileShader(Cache& cache, const FFKey& key, GLenum type)
{
    const auto found = cache.find(key);
    if (found != cache.end())
    {
        return found->second;
    }
    const int32_t version = GetGraphicsCaps().gles.glslVersion;
    const bool vertex = type == GL_VERTEX_SHADER;
    const std::string text = vertex ? GenerateFFPVertexGLSL(key, version) : GenerateFFPFragmentGLSL(key, version);
    uint32_t shader = gGles.glCreateShader(type);
    if (shader != 0 && !CompileGlslShaderGLES(shader, vertex ? 1 : 2, text))
    {
        gGles.glDeleteShader(shader);
        shader = 0;
    }
    // A failure is stored as 0 as well, so a shader that does not compile is tried once and not
    // again on each lookup.
    cache.emplace(key, shader);
    return shader;
}

// Links two cached shaders and prepares everything a bind needs. A failed link still returns the
// object, with its program name left at 0; the shader names stay with their caches either way.
FixedFunctionProgramGLES* FFMakeProgram(uint32_t vertexShader, uint32_t fragmentShader)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    auto* made = new FixedFunctionProgramGLES;
    made->vertexShader = vertexShader;
    made->fragmentShader = fragmentShader;
    const uint32_t program = gGles.glCreateProgram();
    // Locations take effect only at the next link, so they are bound before it. GL rejects a
    // location at or above its attribute limit: with a limit of 8, locations 0 to 7 are bound and
    // texture coordinates 5 to 7 are left out.
    for (int32_t location = 0; location < int32_t(std::size(kFFAttributeNames)); ++location)
    {
        if (location < caps.gles.maxVertexAttribs)
        {
            gGles.glBindAttribLocation(program, GLuint(location), kFFAttributeNames[location]);
        }
    }
    gGles.glAttachShader(program, vertexShader);
    gGles.glAttachShader(program, fragmentShader);
    gGles.glLinkProgram(program);
    GLint status = GL_FALSE;
    gGles.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE)
    {
        PrintGlslInfoLog(program, 0, nullptr);
        gGles.glDeleteProgram(program);
        return made;
    }
    made->program = program;
    // glUniform1i writes to the current program, so this one must be current before the sampler
    // units are set.
    UseProgramGLES(program);
    ReflectGlslUniforms(program, *made->layout, nullptr, false);
    for (int32_t unit = 0; unit < FixedFunctionKeyGLES::kMaxStages; ++unit)
    {
        const GLint location = gGles.glGetUniformLocation(program, FormatString("u_sampler%d", unit).c_str());
        // A sampler the linked program does not use has location -1 and is skipped. The others
        // read the texture unit of their own number, u_sampler2 from unit 2.
        if (location >= 0)
        {
            gGles.glUniform1i(location, unit);
        }
    }
    // The blocks and their sizes are known only after reflection, so their buffers are registered
    // here and not earlier.
    for (const ProgramParamLayout::ConstantBuffer& buffer : made->layout->GetConstantBuffers())
    {
        GetRealGfxDevice().RegisterConstantBuffer(buffer.nameID, buffer.size);
    }
    made->layout->MakeReady();
    CreateUniformCache(made->uniformCache, *made->layout);
    if (caps.gles.hasDebugLabels)
    {
        SetProgramDebugLabelGLES(program, "FFP emulation");
    }
    return made;
}

// Writes the value record of each parameter from the built-in block: vectors and matrices by their
// tagged ids, anything else as zero.
void FFWriteBuiltinValues(const ProgramParamLayout& layout, const BuiltinShaderValues& values,
                          std::vector<uint8_t>& scratch)
{
    // Zero-filling the whole block first lets the lambda below simply skip a parameter it cannot
    // resolve. It also removes values left in the reused vector by another program.
    scratch.assign(size_t(std::max(layout.GetValueByteCount(), 0)), 0);
    uint8_t* out = scratch.data();
    const auto write = [&](const ProgramParamLayout::ValueParameter& param)
    {
        const uint32_t id = uint32_t(param.nameID);
        // The id of a built-in parameter carries its kind in the tag bits and its array index in
        // the rest. Both are checked before the arrays are read, so an ordinary name id cannot
        // index them.
        const uint32_t tag = id & FastPropertyName::kTagMask;
        const uint32_t index = id & ~FastPropertyName::kTagMask;
        if (param.isMatrix)
        {
            // A matrix record starts with its word count, 16, followed by 64 bytes of data from
            // offset 4. The count is written even for an unknown matrix, which then reads as
            // zeroes.
            const int32_t words = 16;
            std::memcpy(out, &words, sizeof(words));
            if (tag == FastPropertyName::kMatrixTag && index < uint32_t(BuiltinShaderValues::kMatrixCount))
            {
                std::memcpy(out + 4, values.matrices[index].m_Data, 64);
            }
            out += ProgramParamLayout::kMatrixBytes;
            return;
        }
        if (tag == FastPropertyName::kVectorTag && index < uint32_t(BuiltinShaderValues::kVectorCount))
        {
            std::memcpy(out, &values.vectors[index], 16);
        }
        // The position moves on even when nothing was copied; otherwise all later values would
        // land in the wrong record.
        out += ProgramParamLayout::kVectorBytes;
    };
    // Loose parameters come first, then the blocks in layout order. This order alone fixes where a
    // value lies in scratch, as no offsets are stored with it.
    for (const ProgramParamLayout::ValueParameter& param : layout.GetValueParams())
    {
        write(param);
    }
    for (const ProgramParamLayout::ConstantBuffer& buffer : layout.GetConstantBuffers())
    {
        for (const ProgramParamLayout::ValueParameter& param : buffer.values)
        {
            write(param);
        }
    }
}
} // namespace

bool FixedFunctionProgramKeyLessGLES::operator()(const FFKey& a, const FFKey& b) const
{
    return FFKeyLess(a, b, &FFKey::lightTypes, &FFKey::cubeStages, &FFKey::stageCount, &FFKey::lightCount,
                     &FFKey::fogMode, &FFKey::alphaTest, &FFKey::flags);
}

bool FixedFunctionVertexKeyLessGLES::operator()(const FFKey& a, const FFKey& b) const
{
    return FFKeyLess(a, b, &FFKey::lightTypes, &FFKey::cubeStages, &FFKey::stageCount, &FFKey::lightCount,
                     &FFKey::fogMode, &FFKey::flags);
}

bool FixedFunctionFragmentKeyLessGLES::operator()(const FFKey& a, const FFKey& b) const
{
    // A field that begins to affect the generated fragment text must be added to this list, or
    // keys needing different shaders would share the first one compiled. The same holds for the
    // vertex order above.
    return FFKeyLess(a, b, &FFKey::cubeStages, &FFKey::stageCount, &FFKey::fogMode, &FFKey::alphaTest);
}

void* TextureCombinersGLES::operator new(size_t size)
{
    // The block is 16-byte aligned and carries the kMemGfxDevice label, which operator delete has
    // to pass again when freeing it.
    return MemAllocLabelled(size, kMemGfxDevice, 16, __FILE__, __LINE__);
}

void TextureCombinersGLES::operator delete(void* memory)
{
    MemFreeLabelled(memory, kMemGfxDevice);
}

FixedFunctionKeyGLES BuildFixedFunctionKeyGLES(const GlesStateCache& state, const FogSettings& fog)
{
    FixedFunctionKeyGLES key;
    std::memset(&key, 0xFF, sizeof(key));
    // Cube bits are only ever set below, so this field must start at 0; left at 0xFF it would mark
    // every stage as a cube map.
    key.cubeStages = 0;
    const FixedFunctionStateGLES& ff = state.fixedFunction;
    uint8_t flags = 0;
    if (ff.lighting)
    {
        const int32_t count = std::clamp(ff.lightCount, 0, FixedFunctionStateGLES::kMaxLights);
        key.lightCount = uint8_t(count);
        // With no lights the loop does not run and this stays true, so lighting with a count of 0
        // also gets the directional-only flag.
        bool directionalOnly = true;
        for (int32_t i = 0; i < count; ++i)
        {
            const uint32_t type = uint32_t(ff.lightTypes[i]) & 0xF;
            // Each step clears one nibble and writes the type into it. Types 1 and 0 turn
            // 0xFFFFFFFF into 0xFFFFFFF1 and then 0xFFFFFF01.
            key.lightTypes = (key.lightTypes & ~(0xFu << (4 * i))) | (type << (4 * i));
            directionalOnly = directionalOnly && ff.lightTypes[i] == kLightDirectional;
        }
        flags |= kFFLighting;
        if (directionalOnly)
        {
            flags |= kFFDirectionalLightsOnly;
        }
        if (ff.separateSpecular)
        {
            flags |= kFFSeparateSpecular;
        }
        switch (ff.colorMaterial)
        {
            case 0:
                break;
            case 1:
                flags |= kFFColorMaterialEmission;
                break;
            case 2:
                flags |= kFFColorMaterialAmbientDiffuse;
                break;
            default:
                ErrorString("Unsupported color material mode");
                break;
        }
    }
    else
    {
        // Light types, separate specular and colour material are not looked at without lighting,
        // so unlit draws that differ only in those get the same key.
        key.lightCount = 0;
    }
    if (!ff.vertexColor)
    {
        flags |= kFFNoVertexColor;
    }
    key.flags = flags;

    int32_t stages = state.combinerStages;
    // A negative count or one above 4 is taken as all 4 stages, which also keeps the loop inside
    // the key's arrays.
    if (stages < 0 || stages > FixedFunctionKeyGLES::kMaxStages)
    {
        stages = FixedFunctionKeyGLES::kMaxStages;
    }
    key.stageCount = uint8_t(stages);
    for (int32_t i = 0; i < stages; ++i)
    {
        const GlesStateCache::TextureUnit& unit = state.textureUnits[i];
        key.colorCombiners[i] = unit.colorCombiner;
        key.alphaCombiners[i] = unit.alphaCombiner;
        if (unit.dimension == 4)
        {
            // Cube maps on stages 0 and 2 give 1 | 4 = 5.
            key.cubeStages = uint8_t(key.cubeStages | (1u << i));
        }
    }
    // Mode -1 is folded into 0; the cast would otherwise store 255 and make a second key.
    key.fogMode = uint8_t(fog.mode == -1 ? 0 : fog.mode);

    const uint8_t alphaTest = state.blend != nullptr ? uint8_t(state.blend->sourceState.alphaTest) : 0;
    const bool testedByGL = GetGraphicsCaps().gles.hasAlphaTestQCOM != 0;
    // Tests the shader need not perform all become 0, so they share one fragment shader and one
    // program. With the QCOM extension GL does the test itself and the function never enters the
    // key.
    key.alphaTest =
        testedByGL || alphaTest == kFuncDisabled || alphaTest == kFuncAlways || alphaTest == 255 ? 0 : alphaTest;
    return key;
}

FixedFunctionProgramGLES::FixedFunctionProgramGLES()
    : layout(std::make_unique<ProgramParamLayout>())
{
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (program != 0)
    {
        // GL may hand a deleted name out again, and the state cache would then name a new program
        // as current although it was never made so. The cache pointer can be null, in which case
        // there is nothing to reset.
        if (gGlesStateCache != nullptr && gGlesStateCache->program == program)
        {
            gGlesStateCache->program = 0;
        }
        gGles.glDeleteProgram(program);
    }
    DestroyUniformCache(uniformCache);
    layout.reset();
}

FixedFunctionProgramGLES* GetFixedFunctionProgramGLES(const FixedFunctionKeyGLES& key)
{
    FFCaches& caches = GetFFCaches();
    const auto found = caches.programs.find(key);
    if (found != caches.programs.end())
    {
        // This can be null, because failed keys are cached too, so callers have to check the
        // result.
        return found->second;
    }
    // A miss here can still hit in the shader maps. If a new key differs from a cached one only in
    // its alpha test, the vertex shader is reused and just the fragment shader is looked up or
    // compiled anew.
    const uint32_t vertexShader = FFFindOrCompileShader(caches.vertexShaders, key, GL_VERTEX_SHADER);
    const uint32_t fragmentShader = FFFindOrCompileShader(caches.fragmentShaders, key, GL_FRAGMENT_SHADER);
    FixedFunctionProgramGLES* program = nullptr;
    if (vertexShader != 0 && fragmentShader != 0)
    {
        program = FFMakeProgram(vertexShader, fragmentShader);
    }
    caches.programs.emplace(key, program);
    return program;
}

void BindFixedFunctionProgramGLES(FixedFunctionProgramGLES& program, const BuiltinShaderValues& values,
                                  ConstantBufferSetGLES* constantBuffers, std::vector<uint8_t>& scratch)
{
    UseProgramGLES(program.program);
    if (GetGraphicsCaps().gles.hasUniformBlocks && constantBuffers != nullptr)
    {
        // Binding indices left by the previous program would otherwise be bound again by the next
        // ConstantBufferSetGLES::Upload.
        constantBuffers->ResetBindings();
    }
    // The upload reads straight from scratch, so the vector must not be changed between these two
    // calls. Its old contents do not matter, and passing the same one each time saves allocations.
    FFWriteBuiltinValues(*program.layout, values, scratch);
    UploadUniformValues(program.uniformCache, *program.layout, scratch.data());
}

void ClearFixedFunctionCachesGLES()
{
    FFCaches& caches = GetFFCaches();
    for (auto& entry : caches.programs)
    {
        // Pointers handed out by GetFixedFunctionProgramGLES dangle after this, so none may be
        // kept across a clear. Entries of failed keys are null, which delete accepts.
        delete entry.second;
    }
    caches.programs.clear();
    caches.vertexShaders.clear();
    caches.fragmentShaders.clear();
}

size_t GetFixedFunctionProgramCacheSizeGLES()
{
    // Keys whose shaders failed to compile are counted too, since they have an entry without a
    // program.
    return GetFFCaches().programs.size();
}

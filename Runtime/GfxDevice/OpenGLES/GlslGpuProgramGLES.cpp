/*
 * Turns a single GLSL source holding both stages into a linked GL program, then feeds that
 * program's vertex inputs at draw time. The constructor drives the build: split the source, add a
 * fragment precision, try the binary cache, otherwise compile and link, then read the uniforms
 * into the parameter layout. Attribute locations are fixed before the link from a table, and
 * vertex setup repeats the same slot-to-location rule by arithmetic, so the two must change
 * together. Channel bindings recorded in the build decide which streams are bound later. The
 * current program is shadowed in the GL state cache, which binding and destruction both keep in
 * step.
 */
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/DrawBufferGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesApiFilters.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesProgramBinaryCache.h"
#include "Runtime/GfxDevice/OpenGLES/GlesStateCache.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <algorithm>
#include <cstring>

namespace
{
// The fixed attribute names, their GL locations (-1: none), the engine channel names and the
// vertex input slots they feed.
struct GlslAttributeGLES
{
    const char* name;
    int32_t location;
    const char* channel;
    int32_t slot;
};

// Slot 3 has no location, so from slot 4 on the location is the slot less one: slot 4 is location
// 3, slot 11 is location 10. SetupVertexAttributesGLES computes this mapping itself and does not
// read the table.
constexpr GlslAttributeGLES kGlslAttributesGLES[] = {
    {"_glesVertex", 0, "Vertex", 0},
    {"_glesColor", 1, "Color", 1},
    {"_glesNormal", 2, "Normal", 2},
    {"_gles_unused__", -1, nullptr, 3},
    {"_glesMultiTexCoord0", 3, "TexCoord", 4},
    {"_glesMultiTexCoord1", 4, "TexCoord1", 5},
    {"_glesMultiTexCoord2", 5, "TexCoord2", 6},
    {"_glesMultiTexCoord3", 6, "TexCoord3", 7},
    {"_glesMultiTexCoord4", 7, "TexCoord4", 8},
    {"_glesMultiTexCoord5", 8, "TexCoord5", 9},
    {"_glesMultiTexCoord6", 9, "TexCoord6", 10},
    {"_glesMultiTexCoord7", 10, "TexCoord7", 11},
};

constexpr size_t kGlslInfoLogBytesGLES = 4096;
constexpr size_t kGlslSourceLineCharsGLES = 1023;

// The creation record holds the shader only as an opaque pointer, with no name to ask for yet.
const char* ShaderNameForMessages(const ProgramBuildResult&)
{
    return "<unknown>";
}

// Counts matches that do not overlap, since each search resumes after the previous match. The
// needle must not be empty: the search would then never advance.
size_t CountOccurrencesGLES(const std::string& text, const char* needle)
{
    size_t count = 0;
    const size_t length = std::strlen(needle);
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + length))
    {
        ++count;
    }
    return count;
}

// Hands back a new object even when the build fails; the caller learns of failure from
// m_NotSupported. The explicit length means the text needs no terminator.
GpuProgram* CreateGlslProgramGLES(const char* text, size_t length, ProgramBuildResult& output)
{
    return new GlslGpuProgramGLES(std::string(text, length), output);
}
} // namespace

GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& source, ProgramBuildResult& output)
{
    m_ImplType = kProgramKind;
    if (source.empty())
    {
        return;
    }
    // Set before any work so that each early return below leaves the program marked unsupported;
    // only the last line of a full build clears it.
    m_NotSupported = true;
    ProgramParamLayout* layout = output.CreateParameters();
    ShaderChannelBindings* channels = output.CreateChannelBindings();
    if (!BuildGlslProgramGLES(*this, source, *channels))
    {
        LogToConsole("Note: Creation of internal variant of shader '%s' failed.\n", ShaderNameForMessages(output));
        return;
    }
    // Needs a linked program, as GL reports active uniforms only after a link. The uniform cache
    // is in turn built from the layout filled here.
    FillUniformParamsGLES(program, *layout, nullptr);
    CreateUniformCache(uniformCache, *layout);
    // Equality is allowed: with 8 units, 8 textures pass and a ninth marks the program
    // unsupported.
    if (int32_t(layout->GetTextureParams().size()) > GetGraphicsCaps().maxTexImageUnits)
    {
        LogToConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     ShaderNameForMessages(output));
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // A shader still attached is only flagged by glDeleteShader; GL frees it once the program it
    // is attached to goes, so deleting shaders before the program is fine.
    if (vertexShader != 0)
    {
        gGles.glDeleteShader(vertexShader);
    }
    if (fragmentShader != 0)
    {
        gGles.glDeleteShader(fragmentShader);
    }
    if (program != 0)
    {
        if (gGlesStateCache != nullptr && gGlesStateCache->program == program)
        {
            // A later program may get the same name; it must be bound again.
            gGlesStateCache->program = 0;
        }
        gGles.glDeleteProgram(program);
    }
    DestroyUniformCache(uniformCache);
}

// Takes the vertex blocks out first, then the fragment blocks from what is left. The remainder
// after both goes ahead of each stage's own text, so shared declarations precede the code that
// uses them.
void SplitGlslStagesGLES(const std::string& source, std::string& vertexText, std::string& fragmentText)
{
    std::string afterVertex;
    const std::string vertexBodies = ExtractDefineBlocks("VERTEX", source, &afterVertex);
    std::string shared;
    const std::string fragmentBodies = ExtractDefineBlocks("FRAGMENT", afterVertex, &shared);
    vertexText = shared + vertexBodies;
    fragmentText = shared + fragmentBodies;
}

// Puts a default float precision in front of the first declaration, because GLSL ES fragment
// shaders have none for float. For "\n#define A 1\nvarying ..." the head is 13 characters long,
// and the precision line lands right before "varying". A comment ends the head too.
std::string InsertFragmentPrecisionGLES(const std::string& fragmentText, bool highPrecision)
{
    // The head: white space and whole "#" lines, which must stay before any declaration.
    size_t head = 0;
    const size_t size = fragmentText.size();
    while (head < size)
    {
        const char c = fragmentText[head];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
        {
            ++head;
        }
        else if (c == '#')
        {
            while (head < size && fragmentText[head] != '\n' && fragmentText[head] != '\r')
            {
                ++head;
            }
        }
        else
        {
            break;
        }
    }
    const char* precision = highPrecision ? "precision highp float;\n" : "precision mediump float;\n";
    std::string text;
    text.reserve(size + std::strlen(precision));
    text.append(fragmentText, 0, head);
    text.append(precision);
    text.append(fragmentText, head, std::string::npos);
    return text;
}

bool BuildGlslProgramGLES(GlslGpuProgramGLES& program, const std::string& source, ShaderChannelBindings& channels)
{
    // Created before anything else because both the cache lookup and the attribute binding work on
    // this name. After a failed build it stays in the object, and the destructor deletes it.
    program.program = gGles.glCreateProgram();
    std::string vertexText;
    std::string fragmentText;
    SplitGlslStagesGLES(source, vertexText, fragmentText);
    if (!CompileAndLinkGLSL(program, vertexText, fragmentText, channels))
    {
        PrintGlslInfoLog(program.program, 0, nullptr);
        return false;
    }
    return true;
}

bool CompileAndLinkGLSL(GlslGpuProgramGLES& program, const std::string& vertexText, const std::string& fragmentText,
                        ShaderChannelBindings& channels)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // Done ahead of the cache lookup so that loading and storing are given the same fragment text,
    // precision line included.
    const std::string fragment = InsertFragmentPrecisionGLES(fragmentText, caps.gles.useHighpInFragmentShaders != 0);
    const bool cached = caps.gles.hasProgramBinaryCache != 0;
    // A hit skips compiling, linking and BindGlesAttributeLocations, which is why the lookup is
    // handed the channel bindings as well.
    if (cached && LoadProgramFromCache(program, vertexText, fragment, channels))
    {
        return true;
    }
    // A plain text search, made only when the GPU has no vertex texture units; a mention inside a
    // comment counts too.
    if (caps.gles.maxVertexTextureUnits == 0 &&
        (vertexText.find("texture2D") != std::string::npos || vertexText.find("tex2D") != std::string::npos))
    {
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }
    program.vertexShader = gGles.glCreateShader(GL_VERTEX_SHADER);
    // Must come before the link: glBindAttribLocation has no effect on a program until it is next
    // linked.
    BindGlesAttributeLocations(vertexText, channels, program.program);
    if (!CompileGlslShaderGLES(program.vertexShader, 1, vertexText))
    {
        return false;
    }
    program.fragmentShader = gGles.glCreateShader(GL_FRAGMENT_SHADER);
    if (!CompileGlslShaderGLES(program.fragmentShader, 2, fragment))
    {
        return false;
    }
    if (!LinkGlslProgramGLES(program.program, program.vertexShader, program.fragmentShader))
    {
        return false;
    }
    if (cached)
    {
        StoreProgramInCache(program, vertexText, fragment);
    }
    return true;
}

// The stage only steers the error report: 1 is vertex, any other non-zero value is fragment. The
// null length array tells GL that the text ends at its terminator.
bool CompileGlslShaderGLES(uint32_t shader, int32_t stage, const std::string& text)
{
    const GLchar* sources[1] = {text.c_str()};
    gGles.glShaderSource(shader, 1, sources, nullptr);
    gGles.glCompileShader(shader);
    // Starts as failure, so a query that writes nothing is not taken for success.
    GLint status = GL_FALSE;
    gGles.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE)
    {
        PrintGlslInfoLog(shader, stage, text.c_str());
        return false;
    }
    return true;
}

bool LinkGlslProgramGLES(uint32_t program, uint32_t vertexShader, uint32_t fragmentShader)
{
    // glCreateProgram and glCreateShader answer 0 on failure, so a zero name here means an earlier
    // creation did not work.
    if (program == 0 || vertexShader == 0 || fragmentShader == 0)
    {
        return false;
    }
    gGles.glAttachShader(program, vertexShader);
    gGles.glAttachShader(program, fragmentShader);
    gGles.glLinkProgram(program);
    GLint status = GL_FALSE;
    gGles.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE)
    {
        PrintGlslInfoLog(program, 0, nullptr);
        return false;
    }
    return true;
}

// Stage 0 reads a program's log, other stages a shader's. Returns false and prints nothing when
// the log is empty. With a source given, its lines are echoed before the log, blank ones left out.
bool PrintGlslInfoLog(uint32_t object, int32_t stage, const char* source)
{
    char log[kGlslInfoLogBytesGLES];
    log[0] = '\0';
    GLsizei length = 0;
    if (stage == 0)
    {
        gGles.glGetProgramInfoLog(object, GLsizei(sizeof(log)), &length, log);
    }
    else
    {
        gGles.glGetShaderInfoLog(object, GLsizei(sizeof(log)), &length, log);
    }
    if (length < 1)
    {
        return false;
    }
    // A driver that claims more than the buffer holds is read no further than the buffer.
    log[std::min(size_t(length), sizeof(log) - 1)] = '\0';
    if (source != nullptr)
    {
        LogToConsole("-------- failed compiling %s:\n", stage == 1 ? "vertex program" : "fragment shader");
        const char* at = source;
        while (*at != '\0')
        {
            while (*at == '\n' || *at == '\r')
            {
                ++at;
            }
            const char* end = at;
            while (*end != '\0' && *end != '\n' && *end != '\r')
            {
                ++end;
            }
            if (end > at)
            {
                // Lines over 1023 characters are cut, and the rest is dropped, because the scan
                // goes on from the true end of the line.
                const int printed = int(std::min(size_t(end - at), kGlslSourceLineCharsGLES));
                LogToConsole("%.*s\n", printed, at);
            }
            at = end;
        }
    }
    LogToConsole("-------- GLSL error: %s\n\n", log);
    return true;
}

// Binds the location of each table name found in the vertex text and records which channel feeds
// which slot. It has to run before the link.
bool BindGlesAttributeLocations(const std::string& vertexText, ShaderChannelBindings& channels, uint32_t program)
{
    const int32_t maxAttributes = GetGraphicsCaps().gles.maxVertexAttribs;
    for (const GlslAttributeGLES& attribute : kGlslAttributesGLES)
    {
        if (vertexText.find(attribute.name) == std::string::npos)
        {
            continue;
        }
        // Locations count from 0, so with 8 attributes location 7 is the last that fits and
        // _glesMultiTexCoord5, at 8, is refused.
        if (attribute.location >= maxAttributes)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        if (attribute.location >= 0)
        {
            gGles.glBindAttribLocation(program, GLuint(attribute.location), attribute.name);
        }
        const int channel = GetShaderChannelFromName(attribute.channel);
        if (channel >= 0)
        {
            channels.Bind(channel, attribute.slot);
        }
    }
    // A tangent is named in its declaration and its use; it takes the first slot nothing else feeds.
    if (CountOccurrencesGLES(vertexText, "TANGENT") >= 2)
    {
        // Runs after the table loop because it reads the slots taken there. If TexCoord2 already
        // holds slot 6, the tangent gets slot 7 and location 6, the same slot-less-one rule the
        // texture coordinates follow. With slots 6 to 10 all taken, no tangent is bound.
        for (int slot = 6; slot <= 10; ++slot)
        {
            if ((channels.targetMask & (1u << slot)) == 0)
            {
                channels.Bind(kShaderChannelTangent, slot);
                gGles.glBindAttribLocation(program, GLuint(slot - 1), "_glesTANGENT");
                break;
            }
        }
    }
    return true;
}

void SetupVertexAttributesGLES(const ShaderChannelBindings& channels, const VertexChannelLayout& layout,
                               const VertexStreamSource* streams, int32_t streamCount, int32_t vertexCount)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const int32_t maxAttributes = caps.gles.maxVertexAttribs;
    // Switches off arrays left enabled by an earlier draw, which could otherwise still point at
    // other buffers. Array 0 is left as it is.
    for (int32_t array = 1; array < maxAttributes; ++array)
    {
        gGles.glDisableVertexAttribArray(GLuint(array));
    }
    uint32_t lastBuffer = 0;
    bool anyBound = false;
    // Handled slots are cleared from this copy, so the loop stops as soon as no bound slot is
    // left.
    uint32_t remaining = channels.targetMask;
    for (int32_t slot = 0; slot < kShaderInputSlotCount && remaining != 0; ++slot)
    {
        const uint32_t bit = 1u << slot;
        if ((remaining & bit) == 0)
        {
            continue;
        }
        remaining &= ~bit;
        const int32_t channel = channels.channels[slot];
        if (channel < 0 || channel >= kShaderChannelCount)
        {
            continue;
        }
        const ChannelInfo& info = layout.channels[channel];
        // A dimension of 0 means the mesh layout lacks this channel, so its array stays unset.
        if (info.dimension == 0)
        {
            continue;
        }
        GLenum type = 0;
        GLint components = info.dimension;
        switch (info.format)
        {
            case 0:
                type = GL_FLOAT;
                break;
            case 1:
                type = caps.gles.halfFloatType;
                break;
            case 2:
                type = GL_UNSIGNED_BYTE;
                // Byte channels are read as four components whatever dimension the layout gives.
                components = 4;
                break;
            case 3:
                type = GL_BYTE;
                break;
            case 4:
                type = GL_UNSIGNED_INT;
                break;
            default:
                ErrorString("Unknown channel format!");
                break;
        }

        VertexStreamSource source;
        // A stream index equal to streamCount stands for the device's default stream. With two
        // streams, 0 and 1 come from the caller, 2 is the default and 3 or more is skipped.
        if (info.stream > streamCount)
        {
            continue;
        }
        if (info.stream == streamCount)
        {
            if (vertexCount == 0)
            {
                continue;
            }
            const bool needsNormal = channel == kShaderChannelNormal || channel == kShaderChannelTangent;
            // Normals and tangents ask for default stream 1, other channels for 0.
            source = GetRealGfxDevice().GetDefaultVertexStream(needsNormal ? 1 : 0, vertexCount);
        }
        else
        {
            source = streams[info.stream];
        }
        const auto* buffer = static_cast<const VertexBufferGLES*>(source.buffer);
        if (buffer == nullptr || buffer->GetDataBuffer() == nullptr)
        {
            continue;
        }
        const uint32_t name = buffer->GetDataBuffer()->GetName();
        // glVertexAttribPointer captures the buffer bound at the time of the call, so the right
        // one must be bound first. Channels that share a buffer in a row bind it once; anyBound
        // forces the first bind.
        if (!anyBound || name != lastBuffer)
        {
            gGles.glBindBuffer(GL_ARRAY_BUFFER, name);
            lastBuffer = name;
            anyBound = true;
        }

        // Slots 0 to 2 are their own location, 4 to 11 move down by one, and 12 upward start again
        // at 0 with normalized values.
        int32_t location = slot;
        GLboolean normalized = GL_FALSE;
        if (slot == 1)
        {
            // Normalized colors reach the shader as 0 to 1, so a byte of 255 reads as 1.0.
            normalized = GL_TRUE;
        }
        else if (slot == 3)
        {
            LogToConsole("Warning: unspecified texcoord bound\n");
            continue;
        }
        else if (slot >= 4 && slot <= 11)
        {
            location = slot - 1;
        }
        else if (slot >= 12)
        {
            location = slot - 12;
            normalized = GL_TRUE;
        }
        if (location >= maxAttributes)
        {
            LogToConsole("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        gGles.glEnableVertexAttribArray(GLuint(location));
        // With an array buffer bound, GL takes this argument as a byte offset into the buffer, not
        // as an address.
        const void* pointer = reinterpret_cast<const void*>(uintptr_t(info.offset));
        if (type == GL_UNSIGNED_INT)
        {
            // The integer variant passes values on unconverted, so it has no normalized flag; the
            // shader input must be an integer type.
            gGles.glVertexAttribIPointer(GLuint(location), components, type, GLsizei(source.stride), pointer);
        }
        else
        {
            gGles.glVertexAttribPointer(GLuint(location), components, type, normalized, GLsizei(source.stride),
                                        pointer);
        }
    }
}

// Skips the GL call when the cache already holds this program. That relies on program changes
// being mirrored in the cache, as the destructor does. Without a cache the program is set each
// time.
void UseProgramGLES(uint32_t program)
{
    if (gGlesStateCache != nullptr)
    {
        if (gGlesStateCache->program == program)
        {
            return;
        }
        gGlesStateCache->program = program;
        // Another program holds none of the matrices uploaded so far.
        gGlesStateCache->transformDirty |=
            kGlesTransformDirtyWorld | kGlesTransformDirtyView | kGlesTransformDirtyProjection;
    }
    gGles.glUseProgram(program);
}

void RegisterGlslProgramCreatorGLES()
{
    RegisterGpuProgramCreator(kGpuProgramGLSLES, &CreateGlslProgramGLES);
}

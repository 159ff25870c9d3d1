/*
 * Skins vertices on the GPU by drawing them as points through a generated vertex shader whose
 * outputs are captured into a destination buffer. SkinTF finds or builds the program for the
 * pose's capacity and bone method, the bones per vertex and the channels, then queues a job; a
 * flush walks the queue in program order and draws. The program cache, the job queue and the
 * fragment shader are shared by the whole file. Jobs point into the cache, so the queue has to be
 * emptied before the cache is. They also hold plain pointers to the pose and the buffers, which
 * must stay alive until the flush.
 */
#include "Runtime/GfxDevice/OpenGLES/TransformFeedbackSkinning.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/DrawBufferGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/TransformFeedbackSkinPoseBuffer.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <algorithm>
#include <map>

namespace
{
// These bits choose the shader text, the captured outputs and the vertex inputs, so the generator,
// BuildSkinProgram and SetupSkinVertexInput must read them alike.
constexpr uint32_t kSkinMaskPosition = 1u << 0;
constexpr uint32_t kSkinMaskNormal = 1u << 1;
constexpr uint32_t kSkinMaskTangent = 1u << 7;
constexpr GLsizei kSkinInfoLogBytes = 512;

// The channel format of the bone indices in the engine's layouts (32-bit integers).
constexpr uint8_t kSkinIndexChannelFormat = 4;

// An OpenGL ES 3.0 program does not link without a fragment shader. This one is never run by the
// skinning draws, since rasterisation is off, so one trivial text serves all programs.
const char* const kSkinFragmentText = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { "
                                      "outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

// The method kind and capacity are stored beside the GL names because the shader text is fixed to
// both; FlushSkinJobs compares them with the pose before it draws.
struct SkinProgramGLES
{
    uint32_t program = 0;
    // Kept after linking so that ReleaseSkinningPrograms can delete it together with the program.
    uint32_t vertexShader = 0;
    // A uniform block index for the uniform buffer method, a uniform location for the other two.
    int32_t boneIndex = -1;
    int32_t methodKind = 0;
    uint32_t boneCapacity = 0;
};

// The bones are not copied into a job: the draw reads whatever the pose's method carries at the
// flush, not what it carried when the job was queued.
struct SkinJobGLES
{
    const SkinProgramGLES* program = nullptr;
    VertexStreamSource source;
    VertexBuffer* boneData = nullptr;
    TransformFeedbackSkinPoseBuffer* pose = nullptr;
    VertexBuffer* destination = nullptr;
    int32_t vertexCount = 0;
    int32_t bonesPerVertex = 0;
    uint32_t channelMask = 0;
};

// Map nodes keep their addresses, so jobs point at their programs' entries.
std::map<uint64_t, SkinProgramGLES> gSkinPrograms;
// Ordered by GL program name; jobs of one program keep their order of arrival.
std::multimap<uint32_t, SkinJobGLES> gSkinJobs;
uint32_t gSkinFragmentShader = 0;

// Drops the mask bits the generator ignores, so that two masks differing only in those share one
// program. The position bit stays, because it changes which outputs are captured.
uint32_t SkinProgramMask(uint32_t channelMask)
{
    return channelMask & (kSkinMaskPosition | kSkinMaskNormal | kSkinMaskTangent);
}

// Counts other than 2 and 4 fall back to one bone, as the generated text does; 3, for example,
// gives 1.
int32_t SkinBonesPerVertex(int32_t bonesPerVertex)
{
    return bonesPerVertex == 2 || bonesPerVertex == 4 ? bonesPerVertex : 1;
}

// Packs everything the program depends on into separate bit fields: capacity from bit 32, kind
// from 24, bones per vertex from 16, channels below. Capacity 24, kind 1, 4 bones and mask 0x83
// give 0x0000001801040083. A new input to the generator needs its own bits here, or different
// programs would share an entry.
uint64_t SkinProgramKey(uint32_t capacity, int32_t kind, int32_t bonesPerVertex, uint32_t channelMask)
{
    return (uint64_t(capacity) << 32) | (uint64_t(uint32_t(kind) & 0xFFu) << 24) |
           (uint64_t(uint32_t(bonesPerVertex) & 0xFFu) << 16) | uint64_t(SkinProgramMask(channelMask) & 0xFFFFu);
}

void PrintSkinShaderLog(const char* format, uint32_t object, bool program)
{
    char log[kSkinInfoLogBytes];
    // Leaves an empty string to print should the GL call write nothing.
    log[0] = '\0';
    GLsizei length = 0;
    if (program)
    {
        gGles.glGetProgramInfoLog(object, kSkinInfoLogBytes, &length, log);
    }
    else
    {
        gGles.glGetShaderInfoLog(object, kSkinInfoLogBytes, &length, log);
    }
    // The clamp keeps the terminator inside the array whatever length comes back: at most index
    // 511.
    log[std::clamp<GLsizei>(length, 0, kSkinInfoLogBytes - 1)] = '\0';
    LogToConsole(format, log);
}

bool CompileSkinShader(uint32_t shader, const std::string& text)
{
    // With null lengths GL reads the string up to its terminator. It copies the text during
    // glShaderSource, so the string need not outlive this call.
    const GLchar* sources[1] = {text.c_str()};
    gGles.glShaderSource(shader, 1, sources, nullptr);
    gGles.glCompileShader(shader);
    GLint status = GL_FALSE;
    gGles.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status != GL_FALSE;
}

// The shader name is stored only after a successful compile, so a failure leaves 0 behind and the
// next call tries again.
bool EnsureSkinFragmentShader()
{
    if (gSkinFragmentShader != 0)
    {
        return true;
    }
    const uint32_t shader = gGles.glCreateShader(GL_FRAGMENT_SHADER);
    if (!CompileSkinShader(shader, kSkinFragmentText))
    {
        PrintSkinShaderLog("ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s", shader,
                           false);
        gGles.glDeleteShader(shader);
        return false;
    }
    gSkinFragmentShader = shader;
    return true;
}

// Builds and enters the program of a key; none when a step failed (the messages are printed).
const SkinProgramGLES* BuildSkinProgram(uint64_t key, uint32_t capacity, int32_t kind, int32_t bonesPerVertex,
                                        uint32_t channelMask)
{
    if (!EnsureSkinFragmentShader())
    {
        return nullptr;
    }
    SkinProgramGLES entry;
    entry.program = gGles.glCreateProgram();
    entry.vertexShader = gGles.glCreateShader(GL_VERTEX_SHADER);
    entry.methodKind = kind;
    entry.boneCapacity = capacity;
    // Both names are released on every failure path. The info log has to be printed before this
    // runs, because it goes away with the object.
    const auto fail = [&entry]
    {
        gGles.glDeleteProgram(entry.program);
        gGles.glDeleteShader(entry.vertexShader);
        return nullptr;
    };
    if (!CompileSkinShader(entry.vertexShader, GenerateSkinningVertexText(capacity, kind, bonesPerVertex, channelMask)))
    {
        PrintSkinShaderLog("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s",
                           entry.vertexShader, false);
        return fail();
    }
    gGles.glAttachShader(entry.program, entry.vertexShader);
    gGles.glAttachShader(entry.program, gSkinFragmentShader);
    // Three slots match the three possible outputs. Interleaved capture writes them in this order,
    // giving position at 0, normal at 12 and tangent at 24, or at 12 without a normal; with all
    // three a vertex takes 12 + 12 + 16 = 40 bytes. That is also the order SetupSkinVertexInput
    // reads the source in.
    const GLchar* varyings[3];
    GLsizei varyingCount = 0;
    if ((channelMask & kSkinMaskPosition) != 0)
    {
        varyings[varyingCount++] = "out_pos";
    }
    if ((channelMask & kSkinMaskNormal) != 0)
    {
        varyings[varyingCount++] = "out_normal";
    }
    if ((channelMask & kSkinMaskTangent) != 0)
    {
        varyings[varyingCount++] = "out_tangent";
    }
    // The captured outputs take effect at link time, so this must come before glLinkProgram.
    gGles.glTransformFeedbackVaryings(entry.program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    gGles.glLinkProgram(entry.program);
    GLint linked = GL_FALSE;
    gGles.glGetProgramiv(entry.program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE)
    {
        PrintSkinShaderLog("ERROR: Unable to link Transform Feedback shader! Error: \n%s", entry.program, true);
        return fail();
    }
    switch (kind)
    {
        case kTFMethodUniformBuffer:
        {
            const GLuint block = gGles.glGetUniformBlockIndex(entry.program, "MtxBlock");
            if (block == GL_INVALID_INDEX)
            {
                return fail();
            }
            // The block reads from uniform buffer binding point 0, the point BindBufferBaseTF
            // binds to.
            gGles.glUniformBlockBinding(entry.program, block, 0);
            entry.boneIndex = int32_t(block);
            break;
        }
        case kTFMethodTexture:
            entry.boneIndex = gGles.glGetUniformLocation(entry.program, "bones");
            // glUniform1i writes to the current program, so the new one is made current first. The
            // sampler then stays on texture unit 0 for the program's life and needs no setting per
            // draw.
            UseProgramGLES(entry.program);
            gGles.glUniform1i(entry.boneIndex, 0);
            break;
        default:
            entry.boneIndex = gGles.glGetUniformLocation(entry.program, "bones");
            break;
    }
    // Only a finished program enters the cache; after a failure the next job with this key builds
    // again.
    return &gSkinPrograms.emplace(key, entry).first->second;
}

// The vertex input of a skinning draw: the source stream's position, normal and tangent, and the
// bone-data stream's weights then indices.
void SetupSkinVertexInput(const SkinJobGLES& job)
{
    const int32_t bones = SkinBonesPerVertex(job.bonesPerVertex);
    // Each channel entry gives stream, byte offset, format and dimension. Stream 0 is the source
    // and stream 1 the bone data.
    VertexChannelLayout layout = {};
    ShaderChannelBindings channels;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    channels.Bind(kShaderChannelVertex, 0);
    const bool normal = (job.channelMask & kSkinMaskNormal) != 0;
    if (normal)
    {
        layout.channels[kShaderChannelNormal] = {0, 12, 0, 3};
        channels.Bind(kShaderChannelNormal, 2);
    }
    if ((job.channelMask & kSkinMaskTangent) != 0)
    {
        // The source is tightly packed, so without a normal the tangent follows the 12 bytes of
        // position directly.
        layout.channels[kShaderChannelTangent] = {0, uint8_t(normal ? 24 : 12), 0, 4};
        channels.Bind(kShaderChannelTangent, 4);
    }
    // The indices follow the float weights: 4 weights take 16 bytes, 2 take 8, and a single bone
    // has no weights, so its index sits at 0.
    const uint8_t indexOffset = bones == 4 ? 16 : (bones == 2 ? 8 : 0);
    layout.channels[kShaderChannelTexCoord1] = {1, indexOffset, kSkinIndexChannelFormat, uint8_t(bones)};
    channels.Bind(kShaderChannelTexCoord1, 5);
    if (bones > 1)
    {
        layout.channels[kShaderChannelTexCoord2] = {1, 0, 0, uint8_t(bones)};
        channels.Bind(kShaderChannelTexCoord2, 6);
    }
    // Weights and indices take 4 bytes each: 4 bones need 16 + 16 = 32 bytes per vertex, 2 need 8
    // + 8 = 16, and one bone needs only its 4-byte index.
    const uint32_t stride =
        job.bonesPerVertex == 4 ? 32 : (job.bonesPerVertex == 2 ? 16 : (job.bonesPerVertex == 1 ? 4 : 1));
    const VertexStreamSource streams[2] = {job.source, {job.boneData, stride}};
    SetupVertexAttributesGLES(channels, layout, streams, 2, 0);

    // The program reads the indices as signed integers; feeding those from unsigned data is
    // undefined in OpenGL ES 3.0, so the index stream is pointed at again as GL_INT.
    const auto* boneBuffer = static_cast<const VertexBufferGLES*>(job.boneData);
    // The attribute pointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so this bind has to precede it. Location 4 is in_boneIndices in the generated text.
    gGles.glBindBuffer(GL_ARRAY_BUFFER, boneBuffer->GetDataBuffer()->GetName());
    gGles.glVertexAttribIPointer(4, bones, GL_INT, GLsizei(stride),
                                 reinterpret_cast<const void*>(uintptr_t(indexOffset)));
}

// Draws and empties the queue. A job whose pose no longer fits its program is dropped, not
// rebuilt.
void FlushSkinJobs()
{
    gGles.glEnable(GL_RASTERIZER_DISCARD);
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    for (const auto& [name, job] : gSkinJobs)
    {
        TFMethod* method = job.pose->GetMethod();
        // A pose updated since the job was queued may carry its bones another way now.
        if (method == nullptr || method->GetKind() != job.program->methodKind ||
            job.pose->GetBoneCount() != job.program->boneCapacity)
        {
            continue;
        }
        auto* destination = static_cast<VertexBufferGLES*>(job.destination);
        DataBufferGLES* storage = destination->EnsureStorage();
        // The capture target must be bound before the feedback begins and may not be changed until
        // it ends.
        BindBufferBaseTF(GL_TRANSFORM_FEEDBACK_BUFFER, storage->GetName());
        // The program comes before the method's Bind, because the uniform method uploads the bones
        // into the current program.
        UseProgramGLES(name);
        method->Bind(job.program->boneIndex);
        SetupSkinVertexInput(job);
        // Points give one captured record per input vertex, in order, so vertex i of the source
        // becomes vertex i of the destination.
        gGles.glBeginTransformFeedback(GL_POINTS);
        gGles.glDrawArrays(GL_POINTS, 0, job.vertexCount);
        gGles.glEndTransformFeedback();
        method->Unbind();
        // The GPU writes the buffer in this frame; a CPU write must not reuse it while in flight.
        pool.MarkUsed(storage);
    }
    gSkinJobs.clear();
    gGles.glDisable(GL_RASTERIZER_DISCARD);
    // Clears the binding points the draws used, so that later work does not inherit the pose's or
    // the destination's buffer.
    BindBufferBaseTF(GL_UNIFORM_BUFFER, 0);
    gGles.glBindVertexArray(0);
    BindBufferBaseTF(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
    gGles.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}
} // namespace

// The text is joined from pieces that depend on one another: each GET_MATRIX macro is left open
// after its third vector, and the common part that follows the switch closes it. The locations
// written here are the ones the vertex input must feed.
std::string GenerateSkinningVertexText(uint32_t boneCapacity, int32_t methodKind, int32_t bonesPerVertex,
                                       uint32_t channelMask)
{
    const bool normal = (channelMask & kSkinMaskNormal) != 0;
    const bool tangent = (channelMask & kSkinMaskTangent) != 0;
    std::string text;
    text.reserve(2048);
    text += "#version 300 es\n\nconst int max_bone_count = ";
    text += std::to_string(boneCapacity);
    text += ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst highp float half_texel = "
            "0.5 * max_bone_count_inv; \nlayout(location=";
    text += "0) in vec3 in_vertex;\n";
    if (normal)
    {
        text += "layout(location=2) in vec3 in_normal;\n";
    }
    if (tangent)
    {
        text += "layout(location=3) in vec4 in_tangent;\n";
    }
    if (bonesPerVertex == 2)
    {
        text += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    }
    else if (bonesPerVertex == 4)
    {
        text += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    }
    else
    {
        text += "layout(location=4) in int in_boneIndices;\n";
    }
    text += "out vec3 out_pos;\n";
    if (normal)
    {
        text += "out vec3 out_normal;\n";
    }
    if (tangent)
    {
        text += "out vec4 out_tangent;\n";
    }
    text += "\n";
    switch (methodKind)
    {
        case kTFMethodUniformBuffer:
            text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
            text += "#define GET_MATRIX(idx) mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
                    "Matrices.bones[int(idx)*3 + 2]";
            break;
        case kTFMethodTexture:
            // Samplers of the vertex stage default to lowp, which drivers may honour by returning
            // half floats; the bones need the texture's full 32-bit precision.
            text += "uniform highp sampler2D bones;\n";
            text += "#define GET_MATRIX(idx) mat4(";
            // Samples at texel centres. Across, 0.166, 0.5 and 0.833 are the middles of three
            // texels; down, bone 2 of 8 gives 2 * 0.125 + 0.0625 = 0.3125, the middle of row 2.
            // The texture must therefore have as many rows as the capacity.
            text += "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
            text += "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
            text += "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
            break;
        default:
            text += "uniform vec4 bones[max_bone_count*3];\n";
            text += "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
            break;
    }
    // The three rows of a bone become the columns of the mat4, with (0, 0, 0, 1) as the fourth.
    // The shader hence multiplies with the vector on the left, which takes the dot product with
    // each row.
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first weight always counts, while the others are fetched only when above zero. The
        // weights are not normalised here, so they should sum to 1 for the position to keep its
        // scale.
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        text += "\tif(in_boneWeights[1] > 0.0)\n";
        text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            text += "\tif(in_boneWeights[2] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            text += "\tif(in_boneWeights[3] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
    {
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    if (normal)
    {
        // With w at 0 the bone's translation drops out, and the result's w is 0 too, so
        // normalising the vec4 equals normalising its xyz.
        text += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    }
    if (tangent)
    {
        // The tangent's w passes through unchanged; only its direction is skinned.
        text += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
                "in_tangent.w);\n";
    }
    text += "}\n";
    return text;
}

void SkinTF(const VertexStreamSource& source, VertexBuffer* boneData, TransformFeedbackSkinPoseBuffer* pose,
            VertexBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, bool flush)
{
    // A pose that was never updated has no bones to skin by; buffers without storage draw nothing.
    const bool usable = pose != nullptr && pose->GetMethod() != nullptr && boneData != nullptr &&
                        destination != nullptr && vertexCount > 0 && source.buffer != nullptr &&
                        static_cast<VertexBufferGLES*>(source.buffer)->GetDataBuffer() != nullptr &&
                        static_cast<VertexBufferGLES*>(boneData)->GetDataBuffer() != nullptr;
    if (usable)
    {
        const int32_t kind = pose->GetMethod()->GetKind();
        const uint32_t capacity = pose->GetBoneCount();
        const uint64_t key = SkinProgramKey(capacity, kind, bonesPerVertex, channelMask);
        auto found = gSkinPrograms.find(key);
        const SkinProgramGLES* program = found != gSkinPrograms.end()
                                             ? &found->second
                                             : BuildSkinProgram(key, capacity, kind, bonesPerVertex, channelMask);
        if (program != nullptr)
        {
            SkinJobGLES job;
            job.program = program;
            job.source = source;
            job.boneData = boneData;
            job.pose = pose;
            job.destination = destination;
            job.vertexCount = vertexCount;
            job.bonesPerVertex = bonesPerVertex;
            job.channelMask = channelMask;
            // Keyed by program name so that jobs sharing a program are drawn next to each other.
            gSkinJobs.emplace(program->program, job);
        }
    }
    // Runs even when this call queued nothing, so an unusable last job does not hold back the
    // earlier ones.
    if (flush)
    {
        FlushSkinJobs();
    }
}

void ForgetSkinningJobsOf(const TransformFeedbackSkinPoseBuffer* pose)
{
    // The queue holds the pose by plain pointer; a job left behind would be dereferenced at the
    // next flush.
    std::erase_if(gSkinJobs, [pose](const auto& entry) { return entry.second.pose == pose; });
}

void ReleaseSkinningPrograms()
{
    // Jobs point at cache entries, so they go before the entries do.
    gSkinJobs.clear();
    // After the context went the names are gone with it.
    const bool haveGL = gGles.glDeleteProgram != nullptr && gGles.glDeleteShader != nullptr;
    for (const auto& [key, entry] : gSkinPrograms)
    {
        if (!haveGL)
        {
            break;
        }
        gGles.glDeleteProgram(entry.program);
        gGles.glDeleteShader(entry.vertexShader);
    }
    // Cleared with or without a context, so that stale names are not used in a later one.
    gSkinPrograms.clear();
    if (gSkinFragmentShader != 0 && haveGL)
    {
        gGles.glDeleteShader(gSkinFragmentShader);
    }
    // Zero makes the next build compile the fragment shader afresh.
    gSkinFragmentShader = 0;
}

size_t GetSkinningProgramCount()
{
    return gSkinPrograms.size();
}

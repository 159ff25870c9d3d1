/*
 * Exercises GPU skinning through transform feedback on a live GLES 3.0 device and compares the
 * results with bone blending done on the CPU. The fixture builds a small mesh together with its
 * expected floats, a pose buffer supplies the bones, SkinOnGPU writes the destination buffer, and
 * ReadBack fetches it for comparison. Tests steer the choice of bone storage by overwriting the
 * global capability record, and observe shaders, captured outputs and draws by swapping entries of
 * the global gGles table. Both are process-wide state, so scoped helpers put them back. Pose
 * buffers belong to the test that made them, while vertex buffers are deleted in TearDown.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/DrawBufferGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/TransformFeedbackSkinPoseBuffer.h"
#include "Runtime/GfxDevice/OpenGLES/TransformFeedbackSkinning.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Testing/TestReports.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// These bits are passed to SkinOnGPU as its channel mask, and MakeMesh reads the same bits to lay
// out vertices. The tangent bit is not next to the normal bit: position with tangent is 129, and
// all three together are 131.
constexpr uint32_t kSkinTestPosition = 1u << 0;
constexpr uint32_t kSkinTestNormal = 1u << 1;
constexpr uint32_t kSkinTestTangent = 1u << 7;

// Affine bones that differ from each other in rotation, scale and translation.
std::vector<Matrix4x4f> SkinTestBones(int count)
{
    // The values depend on the index alone, so two calls with different counts agree on the bones
    // they share. Bone 2, for example, turns by 1.2 radians, scales by 1.2 and moves by (0, 0.5,
    // -0.25).
    std::vector<Matrix4x4f> bones(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b)
    {
        Matrix4x4f& m = bones[size_t(b)];
        std::memset(m.m_Data, 0, sizeof(m.m_Data));
        const float angle = 0.3f + 0.45f * float(b);
        const float scale = 1.0f + 0.1f * float(b);
        m.Get(0, 0) = std::cos(angle) * scale;
        m.Get(0, 1) = -std::sin(angle) * scale;
        m.Get(1, 0) = std::sin(angle) * scale;
        m.Get(1, 1) = std::cos(angle) * scale;
        m.Get(2, 2) = scale;
        // This term feeds z into x, so bones after the first also shear. Without it z would never
        // mix with the other axes, and a program that lost the element would still match.
        m.Get(0, 2) = 0.05f * float(b);
        m.Get(0, 3) = 0.5f * float(b) - 1.0f;
        m.Get(1, 3) = 0.25f * float(b);
        m.Get(2, 3) = -0.125f * float(b);
        m.Get(3, 3) = 1.0f;
    }
    return bones;
}

// A read-back the device never calls, so the table leaves it out.
PFNGLISENABLEDPROC SkinTestIsEnabled()
{
    return reinterpret_cast<PFNGLISENABLEDPROC>(LookupGLEntryPoint("glIsEnabled"));
}

// Restores the capability record after a test injected limits.
class ScopedSkinCaps
{
public:
    // Copies the whole record, so it has to be constructed before the first change. Being scoped,
    // it also restores the limits when a failed ASSERT leaves the test early.
    ScopedSkinCaps()
        : m_Saved(GetGraphicsCaps())
    {
    }

    ~ScopedSkinCaps() { GetGraphicsCaps() = m_Saved; }

    ScopedSkinCaps(const ScopedSkinCaps&) = delete;
    ScopedSkinCaps& operator=(const ScopedSkinCaps&) = delete;

private:
    GfxDeviceCaps m_Saved;
};

// Limits that steer the method choice: uniforms, then a uniform buffer, then a texture.
void InjectSkinLimits(int32_t vertexUniformComponents, uint8_t uniformBlocks, int32_t uniformBlockBytes)
{
    // Writes straight into the global record, so the caller needs a ScopedSkinCaps already in
    // scope. The limits take effect when a pose is next updated, because that is when its method
    // is picked.
    GfxDeviceCaps& caps = GetGraphicsCaps();
    caps.gles.maxVertexUniformComponents = vertexUniformComponents;
    caps.gles.useUniformBlocksForGenerated = uniformBlocks;
    caps.gles.maxUniformBlockSize = uniformBlockBytes;
}

// GL entries the tests watch: the shader texts, the captured outputs and each draw's program.
struct SkinWatch
{
    // These three hold the real entries, which the hooks forward to so that GL still does the
    // work.
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLTRANSFORMFEEDBACKVARYINGSPROC varyings = nullptr;
    PFNGLDRAWARRAYSPROC drawArrays = nullptr;
    std::vector<std::string> vertexTexts;
    std::vector<std::vector<std::string>> captured;
    // Program name and vertex count of a draw, in the order the draws were issued.
    std::vector<std::pair<GLint, GLsizei>> draws;
    bool breakVertexText = false;
};

// GL entries are plain function pointers with no room for a context argument, so the hooks find
// their state here. It is null outside a ScopedSkinWatch, and only one watch can be active at a
// time.
SkinWatch* gSkinWatch = nullptr;

void GL_APIENTRY SkinWatchShaderSource(GLuint shader, GLsizei count, const GLchar* const* texts, const GLint* lengths)
{
    // Only the first string is inspected and recorded. A count of zero becomes empty text, which
    // lacks in_vertex and is simply forwarded; fragment shaders without that name pass the same
    // way.
    const std::string text = count > 0 ? texts[0] : "";
    if (text.find("in_vertex") != std::string::npos)
    {
        // Recorded before the text may be swapped, so an attempt that is made to fail still counts
        // as one compile attempt.
        gSkinWatch->vertexTexts.push_back(text);
        if (gSkinWatch->breakVertexText)
        {
            const GLchar* broken[1] = {"#version 300 es\nvoid main(void) { this is not glsl }\n"};
            // The lengths become null because the replacement is null-terminated; the caller's
            // lengths describe the text that was dropped.
            gSkinWatch->shaderSource(shader, 1, broken, nullptr);
            return;
        }
    }
    gSkinWatch->shaderSource(shader, count, texts, lengths);
}

void GL_APIENTRY SkinWatchVaryings(GLuint program, GLsizei count, const GLchar* const* names, GLenum mode)
{
    // The names are copied into strings because the caller's pointers need not outlive this call,
    // while the tests look at them much later.
    std::vector<std::string> list;
    for (GLsizei i = 0; i < count; ++i)
    {
        list.emplace_back(names[i]);
    }
    gSkinWatch->captured.push_back(list);
    gSkinWatch->varyings(program, count, names, mode);
}

void GL_APIENTRY SkinWatchDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    // The program is asked of GL at the moment of the draw, so the record shows what the draw
    // really runs with, whatever route made it current.
    GLint program = 0;
    gGles.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    gSkinWatch->draws.emplace_back(program, count);
    gSkinWatch->drawArrays(mode, first, count);
}

class ScopedSkinWatch
{
public:
    // The real entries must be saved before the hooks go in, or a hook would forward to itself
    // without end. The global pointer is set before them too, so no hook can run without its
    // state.
    ScopedSkinWatch()
    {
        m_Watch.shaderSource = gGles.glShaderSource;
        m_Watch.varyings = gGles.glTransformFeedbackVaryings;
        m_Watch.drawArrays = gGles.glDrawArrays;
        gSkinWatch = &m_Watch;
        gGles.glShaderSource = SkinWatchShaderSource;
        gGles.glTransformFeedbackVaryings = SkinWatchVaryings;
        gGles.glDrawArrays = SkinWatchDrawArrays;
    }

    // The table is restored before the pointer is cleared, for the same reason in reverse: a hook
    // still installed would dereference null.
    ~ScopedSkinWatch()
    {
        gGles.glShaderSource = m_Watch.shaderSource;
        gGles.glTransformFeedbackVaryings = m_Watch.varyings;
        gGles.glDrawArrays = m_Watch.drawArrays;
        gSkinWatch = nullptr;
    }

    // gSkinWatch holds the address of this object's m_Watch, and a copy's destructor would take
    // the hooks out while the first object still relies on them.
    ScopedSkinWatch(const ScopedSkinWatch&) = delete;
    ScopedSkinWatch& operator=(const ScopedSkinWatch&) = delete;

    SkinWatch& operator*() { return m_Watch; }

    SkinWatch* operator->() { return &m_Watch; }

private:
    SkinWatch m_Watch;
};

// The per-vertex bone data of a mesh: weights then 32-bit indices, as the skinning stream holds them.
struct SkinTestInfluence
{
    // The slots past the bones in use stay zero. MakeMesh never uploads this struct whole; it
    // copies just the leading part of each array that the bone count calls for.
    float weights[4];
    int32_t indices[4];
};

// A small mesh on a fresh device, with its source, bone-data and destination buffers.
class TransformFeedbackSkinningTest : public GlesTest
{
protected:
    // The base set-up has to come first, since both the pool and the device work on its context.
    // Reports made while the device starts are captured and dropped, which keeps them out of the
    // test's output.
    void SetUp() override
    {
        GlesTest::SetUp();
        // The pool outlives the contexts of earlier suites, whose buffer names mean nothing here; no
        // buffer of this context is alive before the device, so emptying it deletes nothing in use.
        BufferPoolGLES::Get().DeleteAll();
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
    }

    // Buffers are deleted through the device, so they must go before it does, and the pool is
    // emptied after both. The final check shows that destroying the device also drops the skinning
    // programs it had built.
    void TearDown() override
    {
        for (VertexBuffer* buffer : m_Buffers)
        {
            m_Device->DeleteVertexBuffer(buffer);
        }
        m_Buffers.clear();
        m_Device.reset();
        BufferPoolGLES::Get().DeleteAll();
        EXPECT_EQ(GetSkinningProgramCount(), 0u);
    }

    // The buffer is registered for TearDown, so callers must not delete it. Null data is used for
    // the destination, which needs storage of the right size but no initial content.
    VertexBuffer* MakeBuffer(int32_t mode, size_t bytes, const void* data)
    {
        VertexBuffer* buffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateVertexBuffer(buffer, mode, 0, bytes, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    struct SkinTestMesh
    {
        // The buffer pointers here do not own anything. The expected floats are interleaved vertex
        // by vertex, exactly as the destination is, so the two can be compared index by index.
        VertexStreamSource source;
        VertexBuffer* boneData = nullptr;
        VertexBuffer* destination = nullptr;
        std::vector<float> expected;
        int32_t vertexCount = 0;
        // Floats per vertex, not for the mesh as a whole.
        int32_t outputFloats = 0;
    };

    // Four vertices with 1, 2 or 4 bones each over `bones`, and the skinned values the CPU expects.
    SkinTestMesh MakeMesh(int32_t bonesPerVertex, uint32_t mask, const std::vector<Matrix4x4f>& bones)
    {
        // The bone list must not be empty, because indices are taken modulo its size. Bones per
        // vertex must be 1, 2 or 4, the counts that have a weight set below.
        SkinTestMesh mesh;
        mesh.vertexCount = 4;
        const bool normal = (mask & kSkinTestNormal) != 0;
        const bool tangent = (mask & kSkinTestTangent) != 0;
        // Position takes 3 floats, normal 3 and tangent 4. All three give 10 floats, a stride of
        // 40 bytes; position with tangent gives 7 floats and 28 bytes, the tangent then following
        // the position directly.
        const int32_t floats = 3 + (normal ? 3 : 0) + (tangent ? 4 : 0);
        mesh.outputFloats = floats;
        std::vector<float> vertices;
        std::vector<uint8_t> boneBytes;
        const int boneCount = int(bones.size());
        for (int v = 0; v < mesh.vertexCount; ++v)
        {
            const float p[3] = {0.5f * float(v) - 0.7f, 0.3f * float(v * v) - 0.2f, 1.0f - 0.4f * float(v)};
            float n[3] = {0.2f + 0.1f * float(v), 0.9f, -0.3f * float(v)};
            const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& c : n)
            {
                c /= nl;
            }
            // The fourth component alternates between 1 and -1 so that a program which blended,
            // normalized or dropped it would be noticed. The first three are not of unit length;
            // the result is normalized after skinning.
            const float t[4] = {0.8f, -0.1f * float(v), 0.4f, v % 2 == 0 ? 1.0f : -1.0f};
            vertices.insert(vertices.end(), p, p + 3);
            if (normal)
            {
                vertices.insert(vertices.end(), n, n + 3);
            }
            if (tangent)
            {
                vertices.insert(vertices.end(), t, t + 4);
            }

            SkinTestInfluence influence = {};
            const float weights4[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            const float weights2[2] = {0.65f, 0.35f};
            for (int i = 0; i < bonesPerVertex; ++i)
            {
                // Stepping by two gives one vertex distinct bones in a five-bone pose: vertex 2
                // with four bones uses 3, 0, 2 and 4. The starting bone moves with the vertex, so
                // neighbours do not share their first bone.
                influence.indices[i] = (v + 2 * i + 1) % boneCount;
                // Either weight set sums to 1, and a single bone counts fully, so blended
                // positions keep their translation unscaled.
                influence.weights[i] = bonesPerVertex == 4 ? weights4[i] : (bonesPerVertex == 2 ? weights2[i] : 1.0f);
            }
            // The last vertex leaves its second bone unweighted, which the program skips.
            if (v == 3 && bonesPerVertex > 1)
            {
                // The weight moves to the first bone so that the sum stays 1: four bones become
                // 0.7, 0, 0.2, 0.1 and two become 1, 0.
                influence.weights[0] += influence.weights[1];
                influence.weights[1] = 0.0f;
            }
            const size_t at = boneBytes.size();
            if (bonesPerVertex == 1)
            {
                // With a single bone the stream holds just its index, 4 bytes per vertex; the
                // weight is implied.
                boneBytes.resize(at + 4);
                std::memcpy(boneBytes.data() + at, &influence.indices[0], 4);
            }
            else
            {
                // Weights come first and indices after them, both cut to the bones in use. Two
                // bones take 8 + 8 bytes per vertex, four take 16 + 16.
                const size_t half = size_t(bonesPerVertex) * 4;
                boneBytes.resize(at + 2 * half);
                std::memcpy(boneBytes.data() + at, influence.weights, half);
                std::memcpy(boneBytes.data() + at + half, influence.indices, half);
            }

            // The CPU's answer: the weighted sum of the bone matrices applied to each value.
            float m[16] = {};
            for (int i = 0; i < bonesPerVertex; ++i)
            {
                // The first bone is added whatever its weight; only later bones are tested. Here
                // that makes no difference to the sum, as skipped weights are zero.
                if (i > 0 && influence.weights[i] <= 0.0f)
                {
                    continue;
                }
                const Matrix4x4f& bone = bones[size_t(influence.indices[i])];
                for (int e = 0; e < 16; ++e)
                {
                    // The matrices are blended first and applied once, which gives the same
                    // position as blending the transformed points.
                    m[e] += bone.m_Data[e] * influence.weights[i];
                }
            }
            const auto apply = [&m](const float* in, float w, float* out)
            {
                for (int r = 0; r < 3; ++r)
                {
                    // The matrix is column-major, so row r of column c sits at 4 * c + r and the
                    // translation is in elements 12 to 14. With w at 1 a point is moved; with w at
                    // 0 a direction ignores the translation.
                    out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * w;
                }
            };
            // Scale, shear and blending all change a direction's length, so the expected normal
            // and tangent are brought back to unit length.
            const auto normalize = [](float* x)
            {
                const float length = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
                for (int i = 0; i < 3; ++i)
                {
                    x[i] /= length;
                }
            };
            float out[3];
            apply(p, 1.0f, out);
            mesh.expected.insert(mesh.expected.end(), out, out + 3);
            if (normal)
            {
                // The normal goes through the same blended matrix as the position, not through an
                // inverse transpose. The skinning program has to do likewise for the comparison to
                // hold, visibly so because the bones shear.
                apply(n, 0.0f, out);
                normalize(out);
                mesh.expected.insert(mesh.expected.end(), out, out + 3);
            }
            if (tangent)
            {
                apply(t, 0.0f, out);
                normalize(out);
                mesh.expected.insert(mesh.expected.end(), out, out + 3);
                mesh.expected.push_back(t[3]);
            }
        }
        mesh.source.buffer = MakeBuffer(0, vertices.size() * sizeof(float), vertices.data());
        mesh.source.stride = uint32_t(floats) * sizeof(float);
        mesh.boneData = MakeBuffer(0, boneBytes.size(), boneBytes.data());
        // The destination has the source's layout and size: with all channels, 10 floats for 4
        // vertices make 160 bytes.
        mesh.destination = MakeBuffer(3, size_t(floats * mesh.vertexCount) * sizeof(float), nullptr);
        return mesh;
    }

    // The destination's floats, read back through a mapping.
    static std::vector<float> ReadBack(const SkinTestMesh& mesh)
    {
        const DataBufferGLES* storage = static_cast<VertexBufferGLES*>(mesh.destination)->GetDataBuffer();
        const size_t count = size_t(mesh.outputFloats * mesh.vertexCount);
        // The filler lies far from any expected value, so if the mapping fails the comparison
        // fails too, rather than passing on leftovers.
        std::vector<float> floats(count, -99.0f);
        gGles.glBindBuffer(GL_COPY_READ_BUFFER, storage->GetName());
        const void* mapped =
            gGles.glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(count * sizeof(float)), GL_MAP_READ_BIT);
        if (mapped != nullptr)
        {
            std::memcpy(floats.data(), mapped, count * sizeof(float));
            gGles.glUnmapBuffer(GL_COPY_READ_BUFFER);
        }
        // The read binding was made directly through the table, so it is cleared again here and
        // does not leak into the device's later work.
        gGles.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return floats;
    }

    GPUSkinPoseBuffer* MakePose(const std::vector<Matrix4x4f>& bones)
    {
        // The caller deletes the pose through the device. Tests hand in temporary bone vectors
        // that die right after this call, so the pose must not depend on the pointer once the
        // update returns.
        GPUSkinPoseBuffer* pose = m_Device->CreateGPUSkinPoseBuffer();
        m_Device->UpdateSkinPoseBuffer(pose, bones.data(), int32_t(bones.size()));
        return pose;
    }

    static const TFMethod* MethodOf(GPUSkinPoseBuffer* pose)
    {
        // The method belongs to the pose, so the pointer is only good until the pose replaces it
        // or is deleted. It is null before the first update.
        return static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethod();
    }

    std::unique_ptr<GfxDeviceGLES> m_Device;
    std::vector<VertexBuffer*> m_Buffers;
};

TEST_F(TransformFeedbackSkinningTest, PoseBuffersPickTheirMethodFromTheLimits)
{
    struct Case
    {
        const char* what;
        int32_t bones;
        int32_t uniformComponents;
        uint8_t uniformBlocks;
        int32_t blockBytes;
        uint32_t capacity;
        int32_t kind;
    };

    // Capacities round the bone count up to a multiple of 8, and a bone takes 12 floats or 48
    // bytes. So 80 bones need 960 floats and fit in 1024, while 81 become 88, need 1056 and move
    // to the uniform buffer with 4224 bytes. 400 bones need 19200 bytes, which is past a
    // 16384-byte block, leaving the texture.
    const Case cases[] = {
        {"20 bones in uniforms", 20, 1024, 1, 16384, 24, kTFMethodUniform},
        {"80 is the last uniform capacity", 80, 1024, 1, 16384, 80, kTFMethodUniform},
        {"88 goes to the uniform buffer", 81, 1024, 1, 16384, 88, kTFMethodUniformBuffer},
        {"no uniform blocks for generated programs", 88, 1024, 0, 16384, 88, kTFMethodTexture},
        {"past the block size", 400, 1024, 1, 16384, 400, kTFMethodTexture},
        {"no bones", 0, 1024, 1, 16384, 0, kTFMethodUniform},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Scoped to the loop body, so a case starts from the device's own limits and not from
        // those of the case before.
        ScopedSkinCaps restore;
        InjectSkinLimits(c.uniformComponents, c.uniformBlocks, c.blockBytes);
        GPUSkinPoseBuffer* pose = MakePose(SkinTestBones(c.bones));
        ASSERT_NE(pose, nullptr);
        EXPECT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetBoneCount(), c.capacity);
        ASSERT_NE(MethodOf(pose), nullptr);
        EXPECT_EQ(MethodOf(pose)->GetKind(), c.kind);
        EXPECT_EQ(MethodOf(pose)->GetFloatCount(), int32_t(c.capacity) * 12);
        m_Device->DeleteGPUSkinPoseBuffer(pose);
    }
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TransformFeedbackSkinningTest, UpdatesKeepAMethodThatStillFitsAndReplaceOneThatDoesNot)
{
    ScopedSkinCaps restore;
    InjectSkinLimits(1024, 1, 16384);
    GPUSkinPoseBuffer* pose = MakePose(SkinTestBones(20));
    const TFMethod* uniforms = MethodOf(pose);
    // 40 bones need 480 floats, still within 1024. Comparing pointers, not kinds, shows that the
    // method object itself was kept.
    m_Device->UpdateSkinPoseBuffer(pose, SkinTestBones(40).data(), 40);
    EXPECT_EQ(MethodOf(pose), uniforms);
    // 100 bones round up to 104 and need 1248 floats, too many for uniforms, but their 4992 bytes
    // fit a uniform block.
    m_Device->UpdateSkinPoseBuffer(pose, SkinTestBones(100).data(), 100);
    ASSERT_NE(MethodOf(pose), nullptr);
    EXPECT_EQ(MethodOf(pose)->GetKind(), kTFMethodUniformBuffer);
    // A smaller pose the uniform buffer still carries keeps it.
    const TFMethod* buffer = MethodOf(pose);
    // 30 bones would fit in uniforms again, yet the update does not move back to them: a method is
    // replaced only when it can no longer carry the pose.
    m_Device->UpdateSkinPoseBuffer(pose, SkinTestBones(30).data(), 30);
    EXPECT_EQ(MethodOf(pose), buffer);
    m_Device->DeleteGPUSkinPoseBuffer(pose);
}

TEST_F(TransformFeedbackSkinningTest, AdrenoOnES3NeverTakesTheUniformBuffer)
{
    ScopedSkinCaps restore;
    // A lambda can become a plain function pointer only if it captures nothing, so the real entry
    // is kept in a static that the lambda can reach.
    static PFNGLGETSTRINGPROC realGetString = nullptr;
    realGetString = gGles.glGetString;
    gGles.glGetString = [](GLenum name) -> const GLubyte*
    {
        return name == GL_RENDERER ? reinterpret_cast<const GLubyte*>("Adreno (TM) 640") : realGetString(name);
    };
    GfxDeviceCaps& caps = GetGraphicsCaps();
    CaptureReports(
        [&caps]
        {
            // The capability record is probed again under the faked renderer name, with the
            // function table set up between the common and the ES 3.0 probe.
            ProbeCapsCommonGLES(kGlesRendererES30, caps);
            InitGlesFunctionTable30(caps, gGles, gGlesExt);
            ProbeCapsGLES30(caps);
        });
    // Put back by hand, because ScopedSkinCaps restores the capability record and not the function
    // table.
    gGles.glGetString = realGetString;
    ASSERT_EQ(caps.gles.isAdreno, 1);
    // Only the uniform limit is pinned. Both bone counts exceed it, 81 with 1056 floats and 200
    // with 2400, and even 200 bones take just 9600 bytes, within the 16384 that ES 3.0 guarantees
    // for a block. Size therefore cannot be what rules the uniform buffer out.
    caps.gles.maxVertexUniformComponents = 1024;
    for (int bones : {81, 200})
    {
        GPUSkinPoseBuffer* pose = MakePose(SkinTestBones(bones));
        ASSERT_NE(MethodOf(pose), nullptr);
        EXPECT_EQ(MethodOf(pose)->GetKind(), kTFMethodTexture);
        m_Device->DeleteGPUSkinPoseBuffer(pose);
    }
}

TEST_F(TransformFeedbackSkinningTest, NoPoseBuffersWithoutGPUSkinningAndFreshOnesFreeNothing)
{
    {
        // The inner block ends before the second half, so the next pose is created with the real
        // capability again.
        ScopedSkinCaps restore;
        GetGraphicsCaps().hasGPUSkinning = 0;
        EXPECT_EQ(m_Device->CreateGPUSkinPoseBuffer(), nullptr);
    }
    GPUSkinPoseBuffer* pose = m_Device->CreateGPUSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetBoneCount(), 0u);
    EXPECT_EQ(MethodOf(pose), nullptr);
    // Taken before the delete and compared after it: a pose that was never updated has no method,
    // so it must not hand a buffer to the pool.
    const size_t freeUniformBuffers = BufferPoolGLES::Get().GetFreeCount(kBufferUsageDynamicUniforms);
    CountingGlesTable counting;
    m_Device->DeleteGPUSkinPoseBuffer(pose);
    // Deleting a null pose is allowed and must not reach GL either.
    m_Device->DeleteGPUSkinPoseBuffer(nullptr);
    EXPECT_EQ(counting.Calls(GlesEntry::glDeleteTextures), 0);
    EXPECT_EQ(counting.Calls(GlesEntry::glUnmapBuffer), 0);
    EXPECT_EQ(BufferPoolGLES::Get().GetFreeCount(kBufferUsageDynamicUniforms), freeUniformBuffers);
}

TEST_F(TransformFeedbackSkinningTest, ProgramsFollowTheMaskAndTheCapacity)
{
    ScopedSkinCaps restore;
    // The limit is high enough for the largest pose here, 136 bones with 1632 floats, so all three
    // use uniforms and differ in capacity only.
    InjectSkinLimits(4096, 1, 16384);
    ScopedSkinWatch watch;
    GPUSkinPoseBuffer* small = MakePose(SkinTestBones(20));
    GPUSkinPoseBuffer* eight = MakePose(SkinTestBones(8));
    GPUSkinPoseBuffer* large = MakePose(SkinTestBones(136));
    const std::vector<Matrix4x4f> bones = SkinTestBones(20);

    struct Case
    {
        uint32_t mask;
        std::vector<std::string> captured;
    };

    const Case cases[] = {
        {kSkinTestPosition, {"out_pos"}},
        {kSkinTestPosition | kSkinTestTangent, {"out_pos", "out_tangent"}},
        {kSkinTestPosition | kSkinTestNormal | kSkinTestTangent, {"out_pos", "out_normal", "out_tangent"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        SkinTestMesh mesh = MakeMesh(2, c.mask, bones);
        watch->vertexTexts.clear();
        watch->captured.clear();
        // The last argument closes the batch: with true the queued jobs are drawn before the call
        // returns, which is why the program's text can be inspected right away.
        m_Device->SkinOnGPU(mesh.source, mesh.boneData, small, mesh.destination, mesh.vertexCount, 2, c.mask, true);
        ASSERT_EQ(watch->vertexTexts.size(), 1u);
        const std::string& text = watch->vertexTexts[0];
        // The program is built for the pose's capacity, 24, and not for the 20 bones it was given,
        // so poses that round to the same capacity can share it.
        EXPECT_NE(text.find("const int max_bone_count = 24;\n"), std::string::npos);
        EXPECT_EQ(text.find("in_normal") != std::string::npos, (c.mask & kSkinTestNormal) != 0);
        EXPECT_EQ(text.find("in_tangent") != std::string::npos, (c.mask & kSkinTestTangent) != 0);
        ASSERT_EQ(watch->captured.size(), 1u);
        // The capture order fixes the interleaving of the destination, and it has to match the
        // position, normal, tangent order that MakeMesh assumes.
        EXPECT_EQ(watch->captured[0], c.captured);
    }

    // Equal method, bones per vertex and mask, other capacities: another program.
    SkinTestMesh mesh = MakeMesh(2, kSkinTestPosition, bones);
    watch->draws.clear();
    // The mesh was made over 20 bones, but with two bones per vertex its highest index is 6, from
    // vertex 3, so the eight-bone pose covers it too.
    m_Device->SkinOnGPU(mesh.source, mesh.boneData, eight, mesh.destination, 4, 2, kSkinTestPosition, true);
    m_Device->SkinOnGPU(mesh.source, mesh.boneData, large, mesh.destination, 4, 2, kSkinTestPosition, true);
    m_Device->SkinOnGPU(mesh.source, mesh.boneData, eight, mesh.destination, 4, 2, kSkinTestPosition, true);
    ASSERT_EQ(MethodOf(eight)->GetKind(), MethodOf(large)->GetKind());
    ASSERT_EQ(watch->draws.size(), 3u);
    EXPECT_NE(watch->draws[0].first, watch->draws[1].first);
    EXPECT_EQ(watch->draws[0].first, watch->draws[2].first);
    // Three masks at capacity 24, plus position alone at capacities 8 and 136. The third draw adds
    // none, because it finds the program of the first.
    EXPECT_EQ(GetSkinningProgramCount(), 5u);
    m_Device->DeleteGPUSkinPoseBuffer(small);
    m_Device->DeleteGPUSkinPoseBuffer(eight);
    m_Device->DeleteGPUSkinPoseBuffer(large);
    // A lost context takes the programs with it; the device forgets them all.
    CaptureReports([&] { m_Device->ReloadResources(); });
    EXPECT_EQ(GetSkinningProgramCount(), 0u);
}

TEST_F(TransformFeedbackSkinningTest, JobsDrawByProgramInArrivalOrder)
{
    ScopedSkinCaps restore;
    InjectSkinLimits(4096, 1, 16384);
    ScopedSkinWatch watch;
    const std::vector<Matrix4x4f> bones = SkinTestBones(8);
    GPUSkinPoseBuffer* poseA = MakePose(bones);
    // 8 and 16 bones give different capacities, hence two programs for otherwise equal jobs.
    GPUSkinPoseBuffer* poseB = MakePose(SkinTestBones(16));
    SkinTestMesh mesh = MakeMesh(1, kSkinTestPosition, bones);
    // Vertex counts name the jobs: 1 and 3 share poseB's program, 2 and 4 poseA's.
    m_Device->SkinOnGPU(mesh.source, mesh.boneData, poseB, mesh.destination, 1, 1, kSkinTestPosition, false);
    m_Device->SkinOnGPU(mesh.source, mesh.boneData, poseA, mesh.destination, 2, 1, kSkinTestPosition, false);
    m_Device->SkinOnGPU(mesh.source, mesh.boneData, poseB, mesh.destination, 3, 1, kSkinTestPosition, false);
    // Jobs passed with false are only queued; the fourth call, passed with true, draws the whole
    // batch.
    EXPECT_TRUE(watch->draws.empty());
    m_Device->SkinOnGPU(mesh.source, mesh.boneData, poseA, mesh.destination, 4, 1, kSkinTestPosition, true);
    ASSERT_EQ(watch->draws.size(), 4u);
    const GLint first = std::min(watch->draws[0].first, watch->draws[2].first);
    // Groups run in ascending order of program name, and GL does not promise which program gets
    // the lower one. The first draw's vertex count tells which group leads: 2 means poseA, giving
    // 2, 4, 1, 3; otherwise the order is 1, 3, 2, 4.
    const bool aFirst = watch->draws[0].second == 2;
    const std::vector<GLsizei> expected = aFirst ? std::vector<GLsizei>{2, 4, 1, 3} : std::vector<GLsizei>{1, 3, 2, 4};
    std::vector<GLsizei> counts;
    for (const auto& [program, count] : watch->draws)
    {
        counts.push_back(count);
    }
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(watch->draws[0].first, first);
    EXPECT_LT(watch->draws[0].first, watch->draws[2].first);
    m_Device->DeleteGPUSkinPoseBuffer(poseA);
    m_Device->DeleteGPUSkinPoseBuffer(poseB);
}

TEST_F(TransformFeedbackSkinningTest, AFailedVertexShaderDropsItsJobAndTheNextJobTriesAgain)
{
    ScopedSkinCaps restore;
    InjectSkinLimits(4096, 1, 16384);
    ScopedSkinWatch watch;
    const std::vector<Matrix4x4f> bones = SkinTestBones(8);
    GPUSkinPoseBuffer* pose = MakePose(bones);
    SkinTestMesh mesh = MakeMesh(1, kSkinTestPosition, bones);
    watch->breakVertexText = true;
    const std::string log = CaptureReports(
        [&]
        { m_Device->SkinOnGPU(mesh.source, mesh.boneData, pose, mesh.destination, 4, 1, kSkinTestPosition, true); });
    EXPECT_NE(log.find("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n"), std::string::npos)
        << log;
    EXPECT_TRUE(watch->draws.empty());
    // The failure is not stored as a program, which is what lets the same job compile afresh
    // below.
    EXPECT_EQ(GetSkinningProgramCount(), 0u);

    watch->breakVertexText = false;
    m_Device->SkinOnGPU(mesh.source, mesh.boneData, pose, mesh.destination, 4, 1, kSkinTestPosition, true);
    // One text from the failed attempt and one from the retry. Only the second job is drawn; the
    // dropped one does not come back.
    EXPECT_EQ(watch->vertexTexts.size(), 2u);
    EXPECT_EQ(watch->draws.size(), 1u);
    EXPECT_EQ(GetSkinningProgramCount(), 1u);
    m_Device->DeleteGPUSkinPoseBuffer(pose);
}

TEST_F(TransformFeedbackSkinningTest, SkinsLikeTheCPUWithEveryMethod)
{
    struct Method
    {
        const char* what;
        int32_t uniformComponents;
        uint8_t uniformBlocks;
        int32_t kind;
    };

    // Five bones round up to 8 and need 96 floats. A uniform limit of 0 forces them into the
    // uniform buffer, and switching uniform blocks off as well leaves the texture.
    const Method methods[] = {
        {"uniforms", 1024, 1, kTFMethodUniform},
        {"uniform buffer", 0, 1, kTFMethodUniformBuffer},
        {"texture", 0, 0, kTFMethodTexture},
    };
    const std::vector<Matrix4x4f> bones = SkinTestBones(5);
    const uint32_t all = kSkinTestPosition | kSkinTestNormal | kSkinTestTangent;
    for (const Method& method : methods)
    {
        for (int32_t bonesPerVertex : {1, 2, 4})
        {
            // Leaving out the normal puts the tangent right behind the position, which checks that
            // offsets follow the mask and are not fixed.
            for (uint32_t mask : {all, kSkinTestPosition | kSkinTestTangent})
            {
                SCOPED_TRACE(std::string(method.what) + ", bones per vertex " + std::to_string(bonesPerVertex) +
                             ", mask " + std::to_string(mask));
                ScopedSkinCaps restore;
                // The block size stays at the context's real value, since these programs are
                // actually compiled and drawn.
                InjectSkinLimits(method.uniformComponents, method.uniformBlocks,
                                 GetGraphicsCaps().gles.maxUniformBlockSize);
                GPUSkinPoseBuffer* pose = MakePose(bones);
                ASSERT_EQ(MethodOf(pose)->GetKind(), method.kind);
                SkinTestMesh mesh = MakeMesh(bonesPerVertex, mask, bones);
                const std::string log = CaptureReports(
                    [&]
                    {
                        m_Device->SkinOnGPU(mesh.source, mesh.boneData, pose, mesh.destination, mesh.vertexCount,
                                            bonesPerVertex, mask, true);
                    });
                EXPECT_EQ(log, "");
                const std::vector<float> got = ReadBack(mesh);
                ASSERT_EQ(got.size(), mesh.expected.size());
                for (size_t i = 0; i < got.size(); ++i)
                {
                    // CPU and shader may round differently, so a small absolute tolerance is
                    // allowed.
                    EXPECT_NEAR(got[i], mesh.expected[i], 1e-5f) << "float " << i;
                }

                // Transform feedback needs no pixels, so discard is on during the skinning draw.
                // Left on, it would silently swallow later rendering.
                EXPECT_EQ(SkinTestIsEnabled()(GL_RASTERIZER_DISCARD), GL_FALSE);
                for (GLenum binding : {GL_UNIFORM_BUFFER_BINDING, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING,
                                       GL_VERTEX_ARRAY_BINDING, GL_TRANSFORM_FEEDBACK_BINDING})
                {
                    GLint bound = -1;
                    gGles.glGetIntegerv(binding, &bound);
                    EXPECT_EQ(bound, 0) << "binding " << binding;
                }
                EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
                m_Device->DeleteGPUSkinPoseBuffer(pose);
            }
        }
    }
}

// Buffers come back from the pool once out of flight; bindings made around the skinning draw must
// leave the binding caches true, or the second frame's upload would go nowhere.
TEST_F(TransformFeedbackSkinningTest, LaterFramesSkinByTheirOwnPose)
{
    const int32_t kinds[] = {kTFMethodUniform, kTFMethodUniformBuffer, kTFMethodTexture};
    const uint32_t mask = kSkinTestPosition | kSkinTestNormal;
    for (int32_t kind : kinds)
    {
        SCOPED_TRACE(kind);
        ScopedSkinCaps restore;
        // Uniforms need a limit above zero; the other two kinds set it to 0 and differ only in
        // whether uniform blocks are allowed.
        InjectSkinLimits(kind == kTFMethodUniform ? 1024 : 0, kind == kTFMethodUniformBuffer ? 1 : 0,
                         GetGraphicsCaps().gles.maxUniformBlockSize);
        GPUSkinPoseBuffer* pose = m_Device->CreateGPUSkinPoseBuffer();
        for (int frame = 0; frame < 5; ++frame)
        {
            SCOPED_TRACE(frame);
            // Frames alternate between 5 and 6 bones. Both round to a capacity of 8, so the pose
            // keeps its method and only the contents change.
            std::vector<Matrix4x4f> bones = SkinTestBones(5 + frame % 2);
            for (Matrix4x4f& bone : bones)
            {
                // The weights sum to 1, so this moves the skinned x by the whole frame number. A
                // draw that read an earlier frame's pose would be off by about one unit or more,
                // far beyond the tolerance.
                bone.Get(0, 3) += float(frame);
            }
            m_Device->UpdateSkinPoseBuffer(pose, bones.data(), int32_t(bones.size()));
            ASSERT_EQ(MethodOf(pose)->GetKind(), kind);
            SkinTestMesh mesh = MakeMesh(2, mask, bones);
            m_Device->SkinOnGPU(mesh.source, mesh.boneData, pose, mesh.destination, mesh.vertexCount, 2, mask, true);
            const std::vector<float> got = ReadBack(mesh);
            for (size_t i = 0; i < got.size(); ++i)
            {
                // Stops at the first wrong float, since one stale pose would otherwise report a
                // failure for many of them.
                ASSERT_NEAR(got[i], mesh.expected[i], 1e-5f) << "float " << i;
            }
            // Several frame ends per pass give used buffers time to leave flight, so that the next
            // pass can receive recycled ones.
            for (int i = 0; i < 3; ++i)
            {
                BufferPoolGLES::Get().OnFrameEnd();
            }
        }
        m_Device->DeleteGPUSkinPoseBuffer(pose);
    }
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace

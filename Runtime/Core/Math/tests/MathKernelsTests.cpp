/*
 * Runs the kernels and their ScalarReference counterparts on the same pseudo-random input and
 * compares the results byte for byte. RandomFloat feeds matrices, vertices and weights from one
 * shared generator state, so the data a test sees depends on which tests ran before it in the
 * process. Output mostly goes to a GuardedBuffer, which shows both a difference between the two
 * results and a write outside the output area. Small hand-computed cases then pin down layouts and
 * signs that a mere comparison of two implementations could not prove.
 */
#include "Runtime/Core/Math/MathKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Fills both the guard areas and the payload, so a payload byte that a routine leaves unwritten
// still holds 0xA5 and differs from the other result unless that happens to be the right value.
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

// The fixed start value makes runs repeatable for the same tests in the same order.
uint32_t g_State = 0x12345678u;

// Steps a linear congruential generator and keeps its upper 24 bits, which a float holds exactly.
// The result lies in [-2, 2): a state of 0x80000000 gives 0.5 * 4 - 2 = 0. No NaN or infinity can
// come out, which the bytewise comparisons rely on.
float RandomFloat()
{
    g_State = g_State * 1664525u + 1013904223u;
    return (float(g_State >> 8) / float(1 << 24)) * 4.0f - 2.0f;
}

// Writes whole floats only; a remainder of one to three bytes would stay as it was. The callers
// pass multiples of 4.
void FillRandom(void* data, size_t bytes)
{
    float* f = static_cast<float*>(data);
    for (size_t i = 0; i < bytes / 4; ++i)
    {
        f[i] = RandomFloat();
    }
}

Matrix4x4f RandomMatrix()
{
    Matrix4x4f m;
    FillRandom(m.m_Data, sizeof(m.m_Data));
    return m;
}

// An output area with guard bytes on both sides.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(size_t size)
        : m_Bytes(size + 2 * kGuardBytes, kGuard)
        , m_Size(size)
    {
    }

    // The vector holds guard, payload, guard, so the payload starts 64 bytes into the allocation
    // and keeps its alignment up to 64.
    void* data() { return m_Bytes.data() + kGuardBytes; }

    const void* data() const { return m_Bytes.data() + kGuardBytes; }

    // Checks both guards in one pass: byte i before the payload and byte i after it. A stray write
    // more than 64 bytes away from the payload is outside what this can see.
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < kGuardBytes; ++i)
        {
            if (m_Bytes[i] != kGuard || m_Bytes[kGuardBytes + m_Size + i] != kGuard)
            {
                return false;
            }
        }
        return true;
    }

    // Compares the payloads only, bit for bit, so 0 and -0 count as different. The size test comes
    // first because memcmp reads m_Size bytes from both buffers.
    bool SameAs(const GuardedBuffer& other) const
    {
        return m_Size == other.m_Size && std::memcmp(data(), other.data(), m_Size) == 0;
    }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Size;
};

// Stricter than comparing floats: the kernels must round exactly as the reference does, and must
// agree on the sign of zero.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}
} // namespace

// Checks the single-matrix routines over 20 random pairs, then the array routines once, each with
// separate and with overlapping input and output.
TEST(MathKernels, MatrixRoutinesMatchReferenceAndAllowAliasing)
{
    for (int round = 0; round < 20; ++round)
    {
        const Matrix4x4f a = RandomMatrix();
        const Matrix4x4f b = RandomMatrix();
        Matrix4x4f fast, reference;
        MultiplyMatrices4x4(&a, &b, &fast);
        ScalarReference::MultiplyMatrices4x4(&a, &b, &reference);
        EXPECT_TRUE(SameMatrix(fast, reference));

        Matrix4x4f aliasA = a, aliasB = b;
        // The output lies over the left operand here and over the right one in the next call. A
        // kernel that stored a result before it had read all it needs would compute later entries
        // from overwritten input.
        MultiplyMatrices4x4(&aliasA, &b, &aliasA);
        MultiplyMatrices4x4(&a, &aliasB, &aliasB);
        EXPECT_TRUE(SameMatrix(aliasA, reference));
        EXPECT_TRUE(SameMatrix(aliasB, reference));

        Matrix4x4f transposed, referenceTransposed, inPlace = a;
        TransposeMatrix4x4(a.m_Data, transposed.m_Data);
        ScalarReference::TransposeMatrix4x4(a.m_Data, referenceTransposed.m_Data);
        TransposeMatrix4x4(inPlace.m_Data, inPlace.m_Data);
        EXPECT_TRUE(SameMatrix(transposed, referenceTransposed));
        EXPECT_TRUE(SameMatrix(inPlace, referenceTransposed));
        // Ties the transpose to its definition, which two equally wrong implementations would not
        // meet.
        EXPECT_EQ(transposed.Get(1, 2), a.Get(2, 1));

        Matrix4x4f copy;
        CopyMatrix4x4(a.m_Data, copy.m_Data);
        EXPECT_TRUE(SameMatrix(copy, a));

        // The single-matrix routines write exactly 64 bytes.
        GuardedBuffer guardedProduct(sizeof(Matrix4x4f)), guardedTranspose(sizeof(Matrix4x4f)),
            guardedCopy(sizeof(Matrix4x4f));
        // The product's content is compared again here because it is written through a different
        // address; for the transpose and the copy only the guards are checked.
        MultiplyMatrices4x4(&a, &b, static_cast<Matrix4x4f*>(guardedProduct.data()));
        TransposeMatrix4x4(a.m_Data, static_cast<float*>(guardedTranspose.data()));
        CopyMatrix4x4(a.m_Data, static_cast<float*>(guardedCopy.data()));
        EXPECT_EQ(std::memcmp(guardedProduct.data(), reference.m_Data, sizeof(Matrix4x4f)), 0);
        EXPECT_TRUE(guardedProduct.GuardsIntact());
        EXPECT_TRUE(guardedTranspose.GuardsIntact());
        EXPECT_TRUE(guardedCopy.GuardsIntact());
    }

    // An odd count leaves a remainder for a kernel that handles two or four matrices per step.
    constexpr int kCount = 7;
    std::vector<Matrix4x4f> as(kCount), bs(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        as[i] = RandomMatrix();
        bs[i] = RandomMatrix();
    }
    const Matrix4x4f base = RandomMatrix();
    GuardedBuffer fast(kCount * sizeof(Matrix4x4f)), reference(kCount * sizeof(Matrix4x4f));
    MultiplyMatrixArray4x4(as.data(), bs.data(), static_cast<Matrix4x4f*>(fast.data()), kCount);
    ScalarReference::MultiplyMatrixArray4x4(as.data(), bs.data(), static_cast<Matrix4x4f*>(reference.data()), kCount);
    EXPECT_TRUE(fast.SameAs(reference));
    EXPECT_TRUE(fast.GuardsIntact());

    GuardedBuffer fastBase(kCount * sizeof(Matrix4x4f)), referenceBase(kCount * sizeof(Matrix4x4f));
    MultiplyMatrixArrayWithBase4x4(&base, as.data(), bs.data(), static_cast<Matrix4x4f*>(fastBase.data()), kCount);
    ScalarReference::MultiplyMatrixArrayWithBase4x4(&base, as.data(), bs.data(),
                                                    static_cast<Matrix4x4f*>(referenceBase.data()), kCount);
    EXPECT_TRUE(fastBase.SameAs(referenceBase));
    EXPECT_TRUE(fastBase.GuardsIntact());
    // In place over the a array, as the skinning set-up does.
    std::vector<Matrix4x4f> inPlace = as;
    // Each result replaces the a matrix it was computed from, so element i must be read in full
    // before it is stored. The expected values come from the earlier run with a separate output.
    MultiplyMatrixArrayWithBase4x4(&base, inPlace.data(), bs.data(), inPlace.data(), kCount);
    EXPECT_EQ(std::memcmp(inPlace.data(), referenceBase.data(), kCount * sizeof(Matrix4x4f)), 0);
}

// Goes through all three table groups: group 0 writes position and extra data, group 1 adds the
// normal, group 2 adds the normal and the tangent. Within a group, entry e copies e * 4 extra
// bytes.
TEST(MathKernels, VertexTransformsMatchReference)
{
    const Matrix4x4f m = RandomMatrix();
    constexpr int kVertices = 13;
    for (int group = 0; group < 3; ++group)
    {
        for (int e = 0; e < kVertexTransformKernelGroupSize; ++e)
        {
            SCOPED_TRACE(testing::Message() << "group " << group << " extra " << e * 4);
            const int extraBytes = e * 4;
            // Input: position, normal, extra, tangent, then 8 bytes the routine must skip.
            const int stride = 12 + 12 + extraBytes + 16 + 8;
            std::vector<float> input((stride * kVertices) / 4);
            FillRandom(input.data(), input.size() * 4);
            const char* in = reinterpret_cast<const char*>(input.data());
            // With e = 2 the input stride is 12 + 12 + 8 + 16 + 8 = 56 bytes, while the output
            // takes 20, 32 or 48 bytes for groups 0, 1 and 2. The output is packed, so the skipped
            // input bytes must not appear in it.
            const int outStride = 12 + (group >= 1 ? 12 : 0) + extraBytes + (group == 2 ? 16 : 0);
            GuardedBuffer fast(size_t(outStride) * kVertices), reference(size_t(outStride) * kVertices);
            const int index = group * kVertexTransformKernelGroupSize + e;
            // The vertex count is not passed; the loop ends at the second pointer, one stride past
            // the last vertex. The extra data and the tangent have pointers of their own into the
            // first vertex and advance by the same stride.
            VertexTransformKernelTable[index](in, in + stride * kVertices, in + 24, m, fast.data(), stride,
                                              in + 24 + extraBytes);
            ScalarReference::VertexTransformKernelTable[index](in, in + stride * kVertices, in + 24, m,
                                                               reference.data(), stride, in + 24 + extraBytes);
            EXPECT_TRUE(fast.SameAs(reference));
            EXPECT_TRUE(fast.GuardsIntact());
            EXPECT_TRUE(reference.GuardsIntact());
        }
    }
}

TEST(MathKernels, VertexTransformLayout)
{
    // Group 1 with 8 extra bytes: 32 bytes per vertex; the translation moves positions, not normals.
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 20, 30));
    const float input[2][8] = {{1, 2, 3, 0, 0, 1, 7, 8}, {4, 5, 6, 1, 0, 0, 9, 10}};
    float out[2][8];
    // The tangent pointer may be null here because group 1 has no tangent to read.
    VertexTransformKernelTable[kVertexTransformKernelGroupSize + 2](input, input + 2, &input[0][6], m, out, 32,
                                                                    nullptr);
    const float expected[2][8] = {{11, 22, 33, 0, 0, 1, 7, 8}, {14, 25, 36, 1, 0, 0, 9, 10}};
    // Small whole numbers make the sums exact, so a bytewise comparison works. It also requires
    // the normals' zeros to be +0.
    EXPECT_EQ(std::memcmp(out, expected, sizeof(out)), 0);

    // Group 2 keeps the tangent's sign while rotating x, y, z.
    Matrix4x4f rotate;
    rotate.SetIdentity();
    // Entries 0 to 3 form the first column, so the x axis maps to (0, 1, 0) and the tangent (1, 0,
    // 0, -1) must become (0, 1, 0, -1).
    rotate[0] = 0;
    rotate[1] = 1;
    rotate[4] = -1;
    rotate[5] = 0; // 90 degrees about z
    const float tangentInput[10] = {0, 0, 0, 0, 0, 1, 1, 0, 0, -1};
    float tangentOut[10];
    // Entry 0 of the group copies no extra bytes, so the extra pointer only fills the argument.
    // One vertex is 10 floats, hence the stride of 40.
    VertexTransformKernelTable[2 * kVertexTransformKernelGroupSize](tangentInput, tangentInput + 10, tangentInput,
                                                                    rotate, tangentOut, 40, tangentInput + 6);
    EXPECT_EQ(tangentOut[6], 0.0f);
    EXPECT_EQ(tangentOut[7], 1.0f);
    EXPECT_EQ(tangentOut[9], -1.0f);
}

// Compares the three sprite layouts with the reference, then checks every field of the largest one
// under an identity matrix.
TEST(MathKernels, SpriteVertices)
{
    const Matrix4x4f m = RandomMatrix();
    constexpr int kVertices = 9;
    std::vector<float> input(5 * kVertices);
    FillRandom(input.data(), input.size() * 4);
    // Bytes per output vertex: position, color and uv take 12 + 4 + 8 = 24, a normal adds 12 and a
    // tangent 16. The input is five floats, position and uv; normal and tangent are not part of
    // it.
    const int outSizes[3] = {24, 36, 52};
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        GuardedBuffer fast(size_t(outSizes[kind]) * kVertices), reference(size_t(outSizes[kind]) * kVertices);
        SpriteKernelTable[kind](input.data(), input.data() + input.size(), m, fast.data(), 0x11223344u);
        ScalarReference::SpriteKernelTable[kind](input.data(), input.data() + input.size(), m, reference.data(),
                                                 0x11223344u);
        EXPECT_TRUE(fast.SameAs(reference));
        EXPECT_TRUE(fast.GuardsIntact());
    }

    Matrix4x4f identity;
    identity.SetIdentity();
    const float vertex[5] = {1, 2, 3, 0.25f, 0.75f};
    float out[13];
    uint32_t color = 0xAABBCCDDu;
    TransformSpriteVerticesNormalTangent(vertex, vertex + 5, identity, out, color);
    uint32_t writtenColor;
    // The color is stored as raw bits between the normal and the uv, so it is copied out as an
    // integer rather than read as a float.
    std::memcpy(&writtenColor, &out[6], 4);
    EXPECT_EQ(writtenColor, color);
    const float expected[] = {1, 2, 3, 0, 0, -1};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(out[i], expected[i]) << i; // the normal's zeros may be -0
    }
    EXPECT_EQ(out[7], 0.25f);
    EXPECT_EQ(out[8], 0.75f);
    const float tangent[] = {1, 0, 0, -1};
    EXPECT_EQ(std::memcmp(&out[9], tangent, sizeof(tangent)), 0);
}

// Covers each pairing of 1, 2 or 4 influences with position only, position and normal, or
// position, normal and tangent.
TEST(MathKernels, SkinningMatchesReference)
{
    constexpr int kBones = 5;
    constexpr int kVertices = 11;
    std::vector<Matrix4x4f> bones(kBones);
    for (Matrix4x4f& b : bones)
    {
        b = RandomMatrix();
    }
    const int influenceCounts[3] = {1, 2, 4};
    const int vertexSizes[3] = {12, 24, 40};
    for (int influenceKind = 0; influenceKind < 3; ++influenceKind)
    {
        const int count = influenceCounts[influenceKind];
        // A single influence is just a 4-byte bone index without a weight. Otherwise all weights
        // come first and then all indices, 16 bytes for two influences and 32 for four.
        const int influenceSize = count == 1 ? 4 : 8 * count;
        std::vector<uint8_t> influences(size_t(influenceSize) * kVertices);
        for (int v = 0; v < kVertices; ++v)
        {
            uint8_t* record = influences.data() + v * influenceSize;
            for (int k = 0; k < count; ++k)
            {
                // Stays below kBones and gives the influences of one vertex different bones, as
                // count is at most 4. Vertex 3 with k = 1 wraps to 10 % 5 = 0.
                const uint32_t index = (v * 3 + k) % kBones;
                if (count == 1)
                {
                    std::memcpy(record, &index, 4);
                }
                else
                {
                    // Weights may be negative and do not sum to 1, so a kernel that normalized
                    // them would no longer match a reference that does not.
                    const float weight = RandomFloat();
                    std::memcpy(record + 4 * k, &weight, 4);
                    std::memcpy(record + 4 * count + 4 * k, &index, 4);
                }
            }
        }
        for (int channels = 0; channels < 3; ++channels)
        {
            SCOPED_TRACE(testing::Message() << count << " influences, channels " << channels);
            const size_t bytes = size_t(vertexSizes[channels]) * kVertices;
            std::vector<float> input(bytes / 4);
            FillRandom(input.data(), bytes);
            const char* in = reinterpret_cast<const char*>(input.data());
            GuardedBuffer fast(bytes), reference(bytes);
            SkinVerticesKernelTable[influenceKind][channels](bones.data(), in, in + bytes, influences.data(),
                                                             fast.data());
            ScalarReference::SkinVerticesKernelTable[influenceKind][channels](bones.data(), in, in + bytes,
                                                                              influences.data(), reference.data());
            EXPECT_TRUE(fast.SameAs(reference));
            EXPECT_TRUE(fast.GuardsIntact());
        }
    }

    // Two half-weighted bones translated by (2, 0, 0) and (0, 2, 0) move the origin to (1, 1, 0);
    // weights summing to 2 double it.
    Matrix4x4f pair[2];
    pair[0].SetTranslate(Vector3f(2, 0, 0));
    pair[1].SetTranslate(Vector3f(0, 2, 0));
    const float origin[3] = {0, 0, 0};
    float out[3];
    for (float weight : {0.5f, 1.0f})
    {
        // The members follow the record layout built above: two weights, then the two bone
        // indices.
        const BoneInfluence2 influence = {weight, weight, 0, 1};
        SkinVerticesKernelTable[1][0](pair, origin, origin + 3, &influence, out);
        EXPECT_EQ(out[0], 2 * weight);
        EXPECT_EQ(out[1], out[0]);
        EXPECT_EQ(out[2], 0.0f);
    }
}

// Scalar twins of the vectorised kernels, kept as the reference they are tested against. Every sum
// runs in the same order as the vector code, so results match bit for bit.

#include "Runtime/Core/Math/MathKernels.h"

#include <cstring>

namespace ScalarReference
{
namespace
{
// Indexed c[column][row], so c[3] is the translation column.
struct Columns
{
    float c[4][4];
};

// Returns a copy, so later writes to the source matrix do not affect a loop that is already
// running.
Columns LoadColumns(const float* m)
{
    Columns columns;
    std::memcpy(columns.c, m, sizeof(columns.c));
    return columns;
}

// The product is built in a local array and copied at the end, which lets out be a or b.
void MultiplyInto(const float* a, const float* b, float* out)
{
    float result[16];
    for (int j = 0; j < 4; ++j)
    {
        for (int r = 0; r < 4; ++r)
        {
            // Element (row r, column j) lies at j * 4 + r. For j = 1 and r = 2 this is result[6] =
            // a[2]*b[4] + a[6]*b[5] + a[10]*b[6] + a[14]*b[7]. The parentheses spell out the order
            // used by the vector ProductColumn and must stay.
            result[j * 4 + r] =
                ((a[r] * b[j * 4 + 0] + a[4 + r] * b[j * 4 + 1]) + a[8 + r] * b[j * 4 + 2]) + a[12 + r] * b[j * 4 + 3];
        }
    }
    std::memcpy(out, result, sizeof(result));
}

// p and out must be separate arrays: out[0] is written before p[0] is read again for the next row.
// Row 3 of the matrix is not used, so there is no perspective division.
void TransformPoint(const Columns& m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
    {
        out[r] = ((m.c[3][r] + m.c[0][r] * p[0]) + m.c[1][r] * p[1]) + m.c[2][r] * p[2];
    }
}

// Reads three floats of v, so a four-float tangent can be passed and its w is ignored. As with
// TransformPoint, out must not be v.
void TransformDirection(const Columns& m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
    {
        out[r] = (m.c[0][r] * v[0] + m.c[1][r] * v[1]) + m.c[2][r] * v[2];
    }
}

// Attributes go through local arrays with memcpy because the streams are raw bytes with no
// promised float alignment. The layout and the loop end must match TransformVerticesSSE: packed
// output, and at least one vertex processed.
template <bool kNormal, bool kTangent, int kExtra>
void TransformVertices(const void* inStart, const void* inEnd, const void* extraStart, const Matrix4x4f& matrix,
                       void* outStart, int inStride, const void* tangentStart)
{
    const Columns m = LoadColumns(matrix.m_Data);
    const char* in = static_cast<const char*>(inStart);
    const char* extra = static_cast<const char*>(extraStart);
    const char* tangent = static_cast<const char*>(tangentStart);
    char* out = static_cast<char*>(outStart);
    do
    {
        float p[3], result[3];
        std::memcpy(p, in, sizeof(p));
        TransformPoint(m, p, result);
        std::memcpy(out, result, 12);
        out += 12;
        if (kNormal)
        {
            std::memcpy(p, in + 12, sizeof(p));
            TransformDirection(m, p, result);
            std::memcpy(out, result, 12);
            out += 12;
        }
        if (kExtra > 0)
        {
            std::memcpy(out, extra, kExtra);
            out += kExtra;
        }
        if (kTangent)
        {
            float t[4];
            std::memcpy(t, tangent, sizeof(t));
            TransformDirection(m, t, result);
            std::memcpy(out, result, 12);
            // The direction result has three components, so w is copied straight from the input
            // tangent to byte 12 of the output tangent.
            std::memcpy(out + 12, &t[3], 4);
            out += 16;
        }
        in += inStride;
        extra += inStride;
        tangent += inStride;
    } while (in < static_cast<const char*>(inEnd));
}

template <bool kNormal, bool kTangent>
void TransformSprite(const void* inStart, const void* inEnd, const Matrix4x4f& matrix, void* outStart, uint32_t color)
{
    const Columns m = LoadColumns(matrix.m_Data);
    // Unary minus flips the sign bit even of zero, giving -0 for +0, just as the vector code does
    // by XOR. Writing 0 - x would give +0 instead.
    const float normal[3] = {-m.c[2][0], -m.c[2][1], -m.c[2][2]};
    const float tangent[4] = {m.c[0][0], m.c[0][1], m.c[0][2], -1.0f};
    const char* in = static_cast<const char*>(inStart);
    char* out = static_cast<char*>(outStart);
    do
    {
        float p[3], result[3];
        std::memcpy(p, in, sizeof(p));
        TransformPoint(m, p, result);
        std::memcpy(out, result, 12);
        out += 12;
        if (kNormal)
        {
            std::memcpy(out, normal, 12);
            out += 12;
        }
        std::memcpy(out, &color, 4);
        std::memcpy(out + 4, in + 12, 8);
        out += 12;
        if (kTangent)
        {
            std::memcpy(out, tangent, 16);
            out += 16;
        }
        in += 20;
    } while (in < static_cast<const char*>(inEnd));
}

// Fills blended with the weighted sum of the bones named by one influence record, which has the
// layout read by the vector version: weights first, then indices.
template <int kInfluences>
void BlendBones(const Matrix4x4f* bones, const char* influence, Columns& blended)
{
    // A lone index has no weight, so the matrix is copied as it is.
    if (kInfluences == 1)
    {
        uint32_t index;
        std::memcpy(&index, influence, 4);
        blended = LoadColumns(bones[index].m_Data);
        return;
    }
    float weights[4];
    uint32_t indices[4];
    std::memcpy(weights, influence, 4 * kInfluences);
    std::memcpy(indices, influence + 4 * kInfluences, 4 * kInfluences);
    // This loop finishes one element over all bones, while the vector code finishes one bone over
    // all elements. Each element still sums its products in influence order, so rounding agrees.
    // Weights 0.25 and 0.75 with elements 4 and 8 give 1 + 6 = 7.
    for (int i = 0; i < 16; ++i)
    {
        float sum = bones[indices[0]].m_Data[i] * weights[0];
        for (int k = 1; k < kInfluences; ++k)
        {
            sum = sum + bones[indices[k]].m_Data[i] * weights[k];
        }
        // Turns the flat index into column and row: i = 13 is column 3, row 1, the y translation.
        blended.c[i / 4][i % 4] = sum;
    }
}

// Input and output offsets are equal and each attribute is read before its own bytes are
// overwritten, so skinning in place works without loading the whole vertex first.
template <int kInfluences, bool kNormal, bool kTangent>
void SkinVertices(const Matrix4x4f* bones, const void* inStart, const void* inEnd, const void* influences,
                  void* outStart)
{
    constexpr int kStride = 12 + (kNormal ? 12 : 0) + (kTangent ? 16 : 0);
    constexpr int kInfluenceSize = kInfluences == 1 ? 4 : 8 * kInfluences;
    const char* in = static_cast<const char*>(inStart);
    const char* influence = static_cast<const char*>(influences);
    char* out = static_cast<char*>(outStart);
    do
    {
        Columns b;
        BlendBones<kInfluences>(bones, influence, b);
        // v has four floats to hold a tangent with its w; position and normal fill the first
        // three.
        float v[4], result[3];
        std::memcpy(v, in, 12);
        TransformPoint(b, v, result);
        std::memcpy(out, result, 12);
        if (kNormal)
        {
            std::memcpy(v, in + 12, 12);
            TransformDirection(b, v, result);
            std::memcpy(out + 12, result, 12);
        }
        if (kTangent)
        {
            std::memcpy(v, in + 24, 16);
            TransformDirection(b, v, result);
            std::memcpy(out + 24, result, 12);
            // Byte 36 is the w of the tangent that starts at byte 24.
            std::memcpy(out + 36, &v[3], 4);
        }
        in += kStride;
        out += kStride;
        influence += kInfluenceSize;
    } while (in < static_cast<const char*>(inEnd));
}
} // namespace

// memmove keeps overlapping ranges valid, matching the load-then-store of the vector version.
void CopyMatrix4x4(const float* source, float* destination)
{
    std::memmove(destination, source, 16 * sizeof(float));
}

void TransposeMatrix4x4(const float* source, float* destination)
{
    // Writing straight to destination would overwrite elements still to be read when both are the
    // same matrix.
    float result[16];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            result[c * 4 + r] = source[r * 4 + c];
        }
    }
    std::memcpy(destination, result, sizeof(result));
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyInto(a->m_Data, b->m_Data, out->m_Data);
}

// A count of 0 or less writes nothing. Input and output arrays may coincide index for index.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        MultiplyInto(a[i].m_Data, b[i].m_Data, out[i].m_Data);
    }
}

// Like its vector twin, it reads base on every step, so out must not cover it.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count)
{
    for (int i = 0; i < count; ++i)
    {
        float temporary[16];
        MultiplyInto(base->m_Data, a[i].m_Data, temporary);
        MultiplyInto(temporary, b[i].m_Data, out[i].m_Data);
    }
}

// The entry order must stay the same as in the vector file, so that one index selects twins in
// both tables.
#define VORLA_VERTEX_GROUP(normal, tangent)                                                                            \
    &TransformVertices<normal, tangent, 0>, &TransformVertices<normal, tangent, 4>,                                    \
        &TransformVertices<normal, tangent, 8>, &TransformVertices<normal, tangent, 12>,                               \
        &TransformVertices<normal, tangent, 16>, &TransformVertices<normal, tangent, 20>

const TransformVerticesFunction VertexTransformKernelTable[18] = {
    VORLA_VERTEX_GROUP(false, false), VORLA_VERTEX_GROUP(true, false), VORLA_VERTEX_GROUP(true, true)};

#undef VORLA_VERTEX_GROUP

// Ordered position, with normal, with normal and tangent, so entry i has the same output layout as
// entry i of the vector table.
const TransformSpriteVerticesFunction SpriteKernelTable[3] = {
    &TransformSprite<false, false>, &TransformSprite<true, false>, &TransformSprite<true, true>};

// Rows are 1, 2 and 4 influences and columns add normal, then tangent. The influence count sets
// the record size, so choosing the wrong row would misread the influence stream.
const SkinVerticesFunction SkinVerticesKernelTable[3][3] = {
    {&SkinVertices<1, false, false>, &SkinVertices<1, true, false>, &SkinVertices<1, true, true>},
    {&SkinVertices<2, false, false>, &SkinVertices<2, true, false>, &SkinVertices<2, true, true>},
    {&SkinVertices<4, false, false>, &SkinVertices<4, true, false>, &SkinVertices<4, true, true>},
};
} // namespace ScalarReference

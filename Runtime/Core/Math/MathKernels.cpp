// SSE2 kernels (the x86-64 baseline). The matrix stays in four column registers for a whole loop;
// sums run in the same order as the scalar reference, so the two agree bit for bit.

#include "Runtime/Core/Math/MathKernels.h"

#include <emmintrin.h>

#include <cstring>

namespace
{
// A matrix held as its four columns, with lane i of a register holding row i. c3 is the
// translation column: TransformPoint adds it unscaled and TransformDirection leaves it out.
struct ColumnRegisters
{
    __m128 c0, c1, c2, c3;
};

// Expects 16 consecutive floats, column after column. The loads are unaligned, so m needs no
// 16-byte alignment.
inline ColumnRegisters LoadColumns(const float* m)
{
    return {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}

// Reads exactly three floats (no over-read past the input): movlps for x, y, movss for z.
inline __m128 Load3(const void* p)
{
    const float* f = static_cast<const float*>(p);
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(f));
    // _mm_load_ss clears its upper lanes, so the result is (x, y, z, 0).
    return _mm_movelh_ps(xy, _mm_load_ss(f + 2));
}

// Writes exactly three floats.
inline void Store3(void* p, __m128 v)
{
    float* f = static_cast<float*>(p);
    _mm_storel_pi(reinterpret_cast<__m64*>(f), v);
    // movehl brings lane 2 down to lane 0, where the single-float store can reach z. Lane 3 is
    // dropped.
    _mm_store_ss(f + 2, _mm_movehl_ps(v, v));
}

// The shuffle mask must be a compile-time constant, so a lane passed as an argument has to be
// turned into one by the switch. Values other than 0, 1 and 2 select lane 3.
inline __m128 Splat(__m128 v, int lane)
{
    switch (lane)
    {
        case 0:
            return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        case 1:
            return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        case 2:
            return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
        default:
            return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    }
}

// Computes ((c3 + c0*x) + c1*y) + c2*z, taking w as 1 whatever lane 3 of p holds. Starting from
// the translation is part of the contract: adding c3 last can round differently and break the
// match with the scalar twin. With an identity rotation and translation (10, 0, 0), point (1, 2,
// 3) becomes (11, 2, 3).
inline __m128 TransformPoint(const ColumnRegisters& m, __m128 p)
{
    __m128 r = _mm_add_ps(m.c3, _mm_mul_ps(m.c0, Splat(p, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, Splat(p, 1)));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, Splat(p, 2)));
}

// Translation has no effect here. The result is not renormalised, so its length follows the scale
// of the matrix: with a scale of 2 along x, (1, 0, 0) becomes (2, 0, 0).
inline __m128 TransformDirection(const ColumnRegisters& m, __m128 v)
{
    const __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, Splat(v, 0)), _mm_mul_ps(m.c1, Splat(v, 1)));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, Splat(v, 2)));
}

// One column of a * b is a applied to the matching column of b. Unlike the two functions above, it
// uses all four lanes of its input, so the bottom row takes part in the product.
inline __m128 ProductColumn(const ColumnRegisters& a, __m128 bColumn)
{
    __m128 r = _mm_add_ps(_mm_mul_ps(a.c0, Splat(bColumn, 0)), _mm_mul_ps(a.c1, Splat(bColumn, 1)));
    r = _mm_add_ps(r, _mm_mul_ps(a.c2, Splat(bColumn, 2)));
    return _mm_add_ps(r, _mm_mul_ps(a.c3, Splat(bColumn, 3)));
}

// All of a and b are read before out is written, so out may alias either.
inline void MultiplyInto(const float* a, const float* b, float* out)
{
    const ColumnRegisters ca = LoadColumns(a);
    const ColumnRegisters cb = LoadColumns(b);
    const __m128 r0 = ProductColumn(ca, cb.c0);
    const __m128 r1 = ProductColumn(ca, cb.c1);
    const __m128 r2 = ProductColumn(ca, cb.c2);
    const __m128 r3 = ProductColumn(ca, cb.c3);
    _mm_storeu_ps(out, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
}

// Output vertices are packed back to back, whatever inStride is: normal, tangent and 8 extra bytes
// give 12 + 12 + 8 + 16 = 48 bytes per vertex. The end is tested after the step, so the first
// vertex is processed even for an empty range, and a range that is not a whole number of strides
// still has its last partial stride treated as a vertex.
template <bool kNormal, bool kTangent, int kExtra>
void TransformVerticesSSE(const void* inStart, const void* inEnd, const void* extraStart, const Matrix4x4f& matrix,
                          void* outStart, int inStride, const void* tangentStart)
{
    const ColumnRegisters m = LoadColumns(matrix.m_Data);
    const char* in = static_cast<const char*>(inStart);
    const char* extra = static_cast<const char*>(extraStart);
    const char* tangent = static_cast<const char*>(tangentStart);
    char* out = static_cast<char*>(outStart);
    do
    {
        Store3(out, TransformPoint(m, Load3(in)));
        out += 12;
        if (kNormal)
        {
            Store3(out, TransformDirection(m, Load3(in + 12)));
            out += 12;
        }
        if (kExtra > 0)
        {
            // The extra bytes are copied without being interpreted, so they can hold any mix of
            // attributes whose total size is kExtra.
            std::memcpy(out, extra, kExtra);
            out += kExtra;
        }
        if (kTangent)
        {
            float t[4];
            std::memcpy(t, tangent, 16);
            __m128 rotated = TransformDirection(m, _mm_loadu_ps(t));
            float result[4];
            _mm_storeu_ps(result, rotated);
            // Lane 3 of the transformed vector comes from the bottom row of the matrix, so the
            // tangent's own w has to be put back before the 16 bytes are written.
            result[3] = t[3];
            std::memcpy(out, result, 16);
            out += 16;
        }
        in += inStride;
        // The extra and tangent streams may be absent (null); only a stream that is read advances.
        if (kExtra > 0)
        {
            extra += inStride;
        }
        if (kTangent)
        {
            tangent += inStride;
        }
    } while (in < static_cast<const char*>(inEnd));
}

// Normal and tangent depend on the matrix alone, so they are built once before the loop and copied
// to every vertex. They take over whatever scale the matrix columns have.
template <bool kNormal, bool kTangent>
void TransformSpriteSSE(const void* inStart, const void* inEnd, const Matrix4x4f& matrix, void* outStart,
                        uint32_t color)
{
    const ColumnRegisters m = LoadColumns(matrix.m_Data);
    // Four floats because the unaligned store writes 16 bytes; the loop copies the first 12.
    float normal[4];
    _mm_storeu_ps(normal, _mm_xor_ps(m.c2, _mm_set1_ps(-0.0f))); // negation, keeping -0 like the scalar code
    float tangent[4];
    _mm_storeu_ps(tangent, m.c0);
    // Replaces the bottom-row element of the first column, since all 16 bytes of the tangent are
    // written out.
    tangent[3] = -1.0f;
    const char* in = static_cast<const char*>(inStart);
    char* out = static_cast<char*>(outStart);
    do
    {
        Store3(out, TransformPoint(m, Load3(in)));
        out += 12;
        if (kNormal)
        {
            std::memcpy(out, normal, 12);
            out += 12;
        }
        std::memcpy(out, &color, 4);
        // The uv pair sits behind the 12-byte position in the input and behind the 4-byte colour
        // in the output, so both together advance out by 12.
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

// Returns the weighted sum of the bone matrices for one vertex. Weights are not normalised: a
// total of 0.5 halves the whole matrix, translation included. Indices are used unchecked and must
// lie inside the bones array.
template <int kInfluences>
inline ColumnRegisters BlendBones(const Matrix4x4f* bones, const char* influence)
{
    // With a single influence the record is a bare 4-byte index and carries no weight, so the bone
    // matrix is used unscaled.
    if (kInfluences == 1)
    {
        uint32_t index;
        std::memcpy(&index, influence, 4);
        return LoadColumns(bones[index].m_Data);
    }
    float weights[4];
    uint32_t indices[4];
    std::memcpy(weights, influence, 4 * kInfluences);
    // All weights come first, then all indices. For two influences the indices start at byte 8 of
    // the record, for four at byte 16.
    std::memcpy(indices, influence + 4 * kInfluences, 4 * kInfluences);
    __m128 w = _mm_set1_ps(weights[0]);
    // The sum starts from the first product, not from zero. Adding to +0 would turn a -0 product
    // into +0 and differ from the scalar sum in the sign bit.
    ColumnRegisters b = LoadColumns(bones[indices[0]].m_Data);
    b.c0 = _mm_mul_ps(b.c0, w);
    b.c1 = _mm_mul_ps(b.c1, w);
    b.c2 = _mm_mul_ps(b.c2, w);
    b.c3 = _mm_mul_ps(b.c3, w);
    for (int k = 1; k < kInfluences; ++k)
    {
        w = _mm_set1_ps(weights[k]);
        const ColumnRegisters bone = LoadColumns(bones[indices[k]].m_Data);
        b.c0 = _mm_add_ps(b.c0, _mm_mul_ps(bone.c0, w));
        b.c1 = _mm_add_ps(b.c1, _mm_mul_ps(bone.c1, w));
        b.c2 = _mm_add_ps(b.c2, _mm_mul_ps(bone.c2, w));
        b.c3 = _mm_add_ps(b.c3, _mm_mul_ps(bone.c3, w));
    }
    return b;
}

// Vertex and influence streams advance in step but by their own sizes: 12, 24 or 40 bytes per
// vertex, and 4, 16 or 32 bytes per influence record. The fixed tangent offset of 24 relies on a
// normal being present, so kTangent may be set only together with kNormal, as in the kernel table.
template <int kInfluences, bool kNormal, bool kTangent>
void SkinVerticesSSE(const Matrix4x4f* bones, const void* inStart, const void* inEnd, const void* influences,
                     void* outStart)
{
    constexpr int kStride = 12 + (kNormal ? 12 : 0) + (kTangent ? 16 : 0);
    constexpr int kInfluenceSize = kInfluences == 1 ? 4 : 8 * kInfluences;
    const char* in = static_cast<const char*>(inStart);
    const char* influence = static_cast<const char*>(influences);
    char* out = static_cast<char*>(outStart);
    do
    {
        const ColumnRegisters b = BlendBones<kInfluences>(bones, influence);
        // Load the whole input vertex before writing, so in-place skinning works.
        const __m128 position = Load3(in);
        __m128 normal = _mm_setzero_ps();
        float t[4] = {};
        if (kNormal)
        {
            normal = Load3(in + 12);
        }
        if (kTangent)
        {
            std::memcpy(t, in + 24, 16);
        }
        Store3(out, TransformPoint(b, position));
        if (kNormal)
        {
            Store3(out + 12, TransformDirection(b, normal));
        }
        if (kTangent)
        {
            float result[4];
            _mm_storeu_ps(result, TransformDirection(b, _mm_loadu_ps(t)));
            // As in TransformVerticesSSE, w passes through unchanged from the input tangent.
            result[3] = t[3];
            std::memcpy(out + 24, result, 16);
        }
        in += kStride;
        out += kStride;
        influence += kInfluenceSize;
    } while (in < static_cast<const char*>(inEnd));
}
} // namespace

// All four columns are loaded before the first store, so the two ranges may overlap.
void CopyMatrix4x4(const float* source, float* destination)
{
    const ColumnRegisters m = LoadColumns(source);
    _mm_storeu_ps(destination, m.c0);
    _mm_storeu_ps(destination + 4, m.c1);
    _mm_storeu_ps(destination + 8, m.c2);
    _mm_storeu_ps(destination + 12, m.c3);
}

// The transpose happens in registers after the whole source is read, which is what permits working
// in place. Element 1 of the source, for example, lands in element 4 of the destination.
void TransposeMatrix4x4(const float* source, float* destination)
{
    ColumnRegisters m = LoadColumns(source);
    _MM_TRANSPOSE4_PS(m.c0, m.c1, m.c2, m.c3);
    _mm_storeu_ps(destination, m.c0);
    _mm_storeu_ps(destination + 4, m.c1);
    _mm_storeu_ps(destination + 8, m.c2);
    _mm_storeu_ps(destination + 12, m.c3);
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyInto(a->m_Data, b->m_Data, out->m_Data);
}

// Products are written one by one, so out may be the a or b array itself but not a shifted view of
// it: with out = a + 1, step 1 would read the product of step 0 as its a[1].
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        MultiplyInto(a[i].m_Data, b[i].m_Data, out[i].m_Data);
    }
}

// base is read again on every step, so it must not lie inside out.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Holds base * a[i] until b[i] has been applied. The grouping (base * a[i]) * b[i] is kept
        // by the scalar twin too, since the other grouping can round differently.
        float temporary[16];
        MultiplyInto(base->m_Data, a[i].m_Data, temporary);
        MultiplyInto(temporary, b[i].m_Data, out[i].m_Data);
    }
}

// Writes 24 bytes per vertex; the variant with a normal writes 36 and the one with normal and
// tangent 52.
void TransformSpriteVertices(const void* inStart, const void* inEnd, const Matrix4x4f& matrix, void* outStart,
                             uint32_t color)
{
    TransformSpriteSSE<false, false>(inStart, inEnd, matrix, outStart, color);
}

void TransformSpriteVerticesNormal(const void* inStart, const void* inEnd, const Matrix4x4f& matrix, void* outStart,
                                   uint32_t color)
{
    TransformSpriteSSE<true, false>(inStart, inEnd, matrix, outStart, color);
}

void TransformSpriteVerticesNormalTangent(const void* inStart, const void* inEnd, const Matrix4x4f& matrix,
                                          void* outStart, uint32_t color)
{
    TransformSpriteSSE<true, true>(inStart, inEnd, matrix, outStart, color);
}

// Expands to the six entries of one group, in steps of 4 extra bytes, so that the position in the
// group equals the extra size / 4.
#define VORLA_VERTEX_GROUP(normal, tangent)                                                                            \
    &TransformVerticesSSE<normal, tangent, 0>, &TransformVerticesSSE<normal, tangent, 4>,                              \
        &TransformVerticesSSE<normal, tangent, 8>, &TransformVerticesSSE<normal, tangent, 12>,                         \
        &TransformVerticesSSE<normal, tangent, 16>, &TransformVerticesSSE<normal, tangent, 20>

// The index is group * 6 + extra bytes / 4. Position, normal and tangent with 8 extra bytes is 2 *
// 6 + 2 = 14.
const TransformVerticesFunction VertexTransformKernelTable[18] = {
    VORLA_VERTEX_GROUP(false, false), VORLA_VERTEX_GROUP(true, false), VORLA_VERTEX_GROUP(true, true)};

#undef VORLA_VERTEX_GROUP

const TransformSpriteVerticesFunction SpriteKernelTable[3] = {&TransformSpriteVertices, &TransformSpriteVerticesNormal,
                                                              &TransformSpriteVerticesNormalTangent};

// Four influences with position and normal, for example, is [2][1]. The row for four influences is
// 2, not 3 or 4.
const SkinVerticesFunction SkinVerticesKernelTable[3][3] = {
    {&SkinVerticesSSE<1, false, false>, &SkinVerticesSSE<1, true, false>, &SkinVerticesSSE<1, true, true>},
    {&SkinVerticesSSE<2, false, false>, &SkinVerticesSSE<2, true, false>, &SkinVerticesSSE<2, true, true>},
    {&SkinVerticesSSE<4, false, false>, &SkinVerticesSSE<4, true, false>, &SkinVerticesSSE<4, true, true>},
};

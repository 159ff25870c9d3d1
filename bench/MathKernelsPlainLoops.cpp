// Plain loops for the matrix product and the vertex transforms, built at -O3 for x86-64-v2 (see
// bench/CMakeLists.txt) so the benchmark can compare the hand-written kernels with what the
// compiler makes of straightforward code.

#include "bench/MathKernelsPlainLoops.h"

#include <cstring>

// Builds column-major matrix products and transforms interleaved vertices in scalar code; both
// vertex transforms instantiate one template that decides at compile time whether a normal follows
// the position and how many extra bytes to copy. Input and extra data advance by the same stride,
// while the output is packed without gaps. The product is collected in a local array and copied
// last, so out may point to a or b.
void PlainMultiplyMatrices4x4(const float* a, const float* b, float* out)
{
    float result[16];
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
        {
            result[c * 4 + r] =
                a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1] + a[8 + r] * b[c * 4 + 2] + a[12 + r] * b[c * 4 + 3];
        }
    }
    std::memcpy(out, result, sizeof(result));
}

namespace
{
template <bool kNormals, int kExtraBytes>
void TransformLoop(const char* in, const char* inEnd, const char* extra, const float* m, char* out, int stride)
{
    for (; in < inEnd; in += stride, extra += stride)
    {
        float p[3];
        std::memcpy(p, in, 12);
        float result[3];
        for (int r = 0; r < 3; ++r)
        {
            // m[12] to m[14] hold the translation, which only positions receive; the normal loop
            // below leaves it out and does not rescale its result.
            result[r] = m[12 + r] + m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2];
        }
        std::memcpy(out, result, 12);
        out += 12;
        if (kNormals)
        {
            std::memcpy(p, in + 12, 12);
            for (int r = 0; r < 3; ++r)
            {
                result[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2];
            }
            std::memcpy(out, result, 12);
            out += 12;
        }
        // With a normal and 8 extra bytes a vertex takes 12 + 12 + 8 = 32 output bytes. With 0
        // nothing is copied, so the position-only caller can pass its input pointer as extra.
        std::memcpy(out, extra, kExtraBytes);
        out += kExtraBytes;
    }
}
} // namespace

void PlainTransformPositions(const char* in, const char* inEnd, const float* m, char* out, int stride)
{
    TransformLoop<false, 0>(in, inEnd, in, m, out, stride);
}

void PlainTransformPositionsNormalsExtra8(const char* in, const char* inEnd, const char* extra, const float* m,
                                          char* out, int stride)
{
    TransformLoop<true, 8>(in, inEnd, extra, m, out, stride);
}

// Each vectorised math kernel against its scalar reference; the matrix product and the vertex
// transforms also against plain loops built with -O3 -march=x86-64-v2. Sizes: one product per
// iteration, 64-matrix palettes, 4096 vertices.

#include "Runtime/Core/Math/MathKernels.h"

#include "bench/MathKernelsPlainLoops.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kVertices = 4096;
constexpr int kMatrices = 64;

// Values from -0.5 up to but not including 0.5: the upper 24 bits of the state become a fraction
// of 1 and a half is taken off, so a fraction of 0.75 gives 0.25. The state starts from 99 in
// every call, so two calls return the same sequence and every kernel sees the same input.
std::vector<float> RandomFloats(size_t count)
{
    std::vector<float> values(count);
    uint32_t state = 99;
    for (float& v : values)
    {
        state = state * 1664525u + 1013904223u;
        v = float(state >> 8) / float(1 << 24) - 0.5f;
    }
    return values;
}

// Fills all 16 entries from the start of that sequence, so each call returns the same matrix. It
// is a general matrix: its last row is not 0, 0, 0, 1.
Matrix4x4f SomeMatrix()
{
    Matrix4x4f m;
    const std::vector<float> values = RandomFloats(16);
    std::memcpy(m.m_Data, values.data(), sizeof(m.m_Data));
    return m;
}

// The loop shared by all variants of the product, so that they differ only in the call. The kernel
// comes in as a template argument, which lets the compiler inline the lambda around it. The
// product is not fed into the next one, so iterations do not depend on each other.
template <class Function>
void MatrixProduct(benchmark::State& state, Function multiply)
{
    Matrix4x4f a = SomeMatrix(), b = SomeMatrix(), out;
    for (auto _ : state)
    {
        multiply(&a, &b, &out);
        benchmark::DoNotOptimize(out);
        // Makes the compiler take memory as read and changed here, so the store to out cannot be
        // dropped and the inputs have to be loaded again in the next iteration.
        benchmark::ClobberMemory();
    }
}

void BM_MultiplyMatrices4x4_SSE2(benchmark::State& state)
{
    MatrixProduct(state, [](auto* a, auto* b, auto* out) { MultiplyMatrices4x4(a, b, out); });
}

void BM_MultiplyMatrices4x4_Scalar(benchmark::State& state)
{
    MatrixProduct(state, [](auto* a, auto* b, auto* out) { ScalarReference::MultiplyMatrices4x4(a, b, out); });
}

void BM_MultiplyMatrices4x4_PlainO3v2(benchmark::State& state)
{
    // The plain loop takes bare float pointers, so the lambda unwraps the matrices.
    MatrixProduct(state,
                  [](auto* a, auto* b, auto* out) { PlainMultiplyMatrices4x4(a->m_Data, b->m_Data, out->m_Data); });
}

BENCHMARK(BM_MultiplyMatrices4x4_SSE2);
BENCHMARK(BM_MultiplyMatrices4x4_Scalar);
BENCHMARK(BM_MultiplyMatrices4x4_PlainO3v2);

template <class Function>
void MatrixTranspose(benchmark::State& state, Function transpose)
{
    Matrix4x4f a = SomeMatrix(), out;
    for (auto _ : state)
    {
        transpose(a.m_Data, out.m_Data);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void BM_TransposeMatrix4x4_SSE2(benchmark::State& state)
{
    MatrixTranspose(state, [](const float* a, float* out) { TransposeMatrix4x4(a, out); });
}

void BM_TransposeMatrix4x4_Scalar(benchmark::State& state)
{
    MatrixTranspose(state, [](const float* a, float* out) { ScalarReference::TransposeMatrix4x4(a, out); });
}

BENCHMARK(BM_TransposeMatrix4x4_SSE2);
BENCHMARK(BM_TransposeMatrix4x4_Scalar);

// Hands every kernel the base matrix, two palettes and an output of 64 matrices. Items are
// matrices, so the rate can be set against that of the single product.
template <class Function>
void MatrixPalette(benchmark::State& state, Function multiply)
{
    std::vector<Matrix4x4f> a(kMatrices, SomeMatrix()), b(kMatrices, SomeMatrix()), out(kMatrices);
    const Matrix4x4f base = SomeMatrix();
    for (auto _ : state)
    {
        multiply(&base, a.data(), b.data(), out.data(), kMatrices);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void BM_MultiplyMatrixArrayWithBase4x4_SSE2(benchmark::State& state)
{
    MatrixPalette(state, [](auto... args) { MultiplyMatrixArrayWithBase4x4(args...); });
}

void BM_MultiplyMatrixArrayWithBase4x4_Scalar(benchmark::State& state)
{
    MatrixPalette(state, [](auto... args) { ScalarReference::MultiplyMatrixArrayWithBase4x4(args...); });
}

void BM_MultiplyMatrixArray4x4_SSE2(benchmark::State& state)
{
    // This kernel has no base matrix: the unnamed first parameter swallows it, and the other four
    // arguments are passed on.
    MatrixPalette(state, [](const Matrix4x4f*, auto... args) { MultiplyMatrixArray4x4(args...); });
}

void BM_MultiplyMatrixArray4x4_Scalar(benchmark::State& state)
{
    MatrixPalette(state, [](const Matrix4x4f*, auto... args) { ScalarReference::MultiplyMatrixArray4x4(args...); });
}

BENCHMARK(BM_MultiplyMatrixArrayWithBase4x4_SSE2);
BENCHMARK(BM_MultiplyMatrixArrayWithBase4x4_Scalar);
BENCHMARK(BM_MultiplyMatrixArray4x4_SSE2);
BENCHMARK(BM_MultiplyMatrixArray4x4_Scalar);

// Vertex transforms: group (0 position, 1 with normal, 2 with tangent) and extra bytes as arguments.
constexpr int kInputStride = 12 + 12 + 8 + 16;

// An input vertex takes 48 bytes: position at 0, normal at 12, 8 extra bytes at 24 and the tangent
// at 32. The SSE2 and the scalar table are indexed alike, so one function drives both.
void VertexTransform(benchmark::State& state, const TransformVerticesFunction* table)
{
    const int group = int(state.range(0));
    const int extraBytes = int(state.range(1));
    const std::vector<float> input = RandomFloats(size_t(kInputStride) * kVertices / 4);
    // 60 bytes a vertex are enough for position, normal and tangent (12 + 12 + 16) with up to 20
    // extra bytes.
    std::vector<char> output(size_t(60) * kVertices);
    const char* in = reinterpret_cast<const char*>(input.data());
    const Matrix4x4f m = SomeMatrix();
    // Each group has a run of kVertexTransformKernelGroupSize entries, one per 4 extra bytes.
    // Arguments 2 and 8 pick the third entry of the third run. The extra bytes have to be a
    // multiple of 4, as the division would round down to another kernel.
    const TransformVerticesFunction kernel = table[group * kVertexTransformKernelGroupSize + extraBytes / 4];
    for (auto _ : state)
    {
        // The second pointer is the end of the input, 48 * 4096 bytes on. The extra data and the
        // tangent are passed as pointers into the first vertex and share its stride.
        kernel(in, in + kInputStride * kVertices, in + 24, m, output.data(), kInputStride, in + 32);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_TransformVertices_SSE2(benchmark::State& state)
{
    VertexTransform(state, VertexTransformKernelTable);
}

void BM_TransformVertices_Scalar(benchmark::State& state)
{
    VertexTransform(state, ScalarReference::VertexTransformKernelTable);
}

// Plain loops exist for two layouts only: group 0 is positions alone, and any other group runs the
// one with normals and 8 extra bytes. The second argument is not read, so only the pairs 0, 0 and
// 1, 8 may be registered.
void BM_TransformVertices_PlainO3v2(benchmark::State& state)
{
    const int group = int(state.range(0));
    const std::vector<float> input = RandomFloats(size_t(kInputStride) * kVertices / 4);
    std::vector<char> output(size_t(60) * kVertices);
    const char* in = reinterpret_cast<const char*>(input.data());
    const Matrix4x4f m = SomeMatrix();
    for (auto _ : state)
    {
        if (group == 0)
        {
            PlainTransformPositions(in, in + kInputStride * kVertices, m.m_Data, output.data(), kInputStride);
        }
        else
        {
            PlainTransformPositionsNormalsExtra8(in, in + kInputStride * kVertices, in + 24, m.m_Data, output.data(),
                                                 kInputStride);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

BENCHMARK(BM_TransformVertices_SSE2)->Args({0, 0})->Args({1, 8})->Args({2, 8});
BENCHMARK(BM_TransformVertices_Scalar)->Args({0, 0})->Args({1, 8})->Args({2, 8});
BENCHMARK(BM_TransformVertices_PlainO3v2)->Args({0, 0})->Args({1, 8});

// Sprite vertices are five floats each, tightly packed, so the kernel is given no stride, just the
// start and the end of the input. The argument is a direct index into the kernel table.
void SpriteTransform(benchmark::State& state, const TransformSpriteVerticesFunction* table)
{
    const std::vector<float> input = RandomFloats(size_t(5) * kVertices);
    std::vector<char> output(size_t(52) * kVertices);
    const Matrix4x4f m = SomeMatrix();
    const TransformSpriteVerticesFunction kernel = table[state.range(0)];
    for (auto _ : state)
    {
        kernel(input.data(), input.data() + input.size(), m, output.data(), 0xFFFFFFFFu);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_TransformSpriteVertices_SSE2(benchmark::State& state)
{
    SpriteTransform(state, SpriteKernelTable);
}

void BM_TransformSpriteVertices_Scalar(benchmark::State& state)
{
    SpriteTransform(state, ScalarReference::SpriteKernelTable);
}

BENCHMARK(BM_TransformSpriteVertices_SSE2)->Arg(0)->Arg(2);
BENCHMARK(BM_TransformSpriteVertices_Scalar)->Arg(0)->Arg(2);

// Skinning: influences kind (0: one bone, 1: two, 2: four) and channels (0 position .. 2 tangent).
void Skinning(benchmark::State& state, const SkinVerticesFunction (*table)[3])
{
    const int influenceKind = int(state.range(0));
    const int channels = int(state.range(1));
    // Kinds 0, 1 and 2 stand for 1, 2 and 4 bones; the kind, not the bone count, is the index into
    // the kernel table.
    const int influenceCount = influenceKind == 0 ? 1 : influenceKind == 1 ? 2 : 4;
    // A single bone is stored as its 4-byte index with no weight. Otherwise each bone takes a
    // 4-byte weight and a 4-byte index, which makes 16 bytes for two bones and 32 for four.
    const int influenceSize = influenceCount == 1 ? 4 : 8 * influenceCount;
    // Position alone, then 12 bytes more for the normal, then 16 more for the tangent.
    const int vertexSizes[3] = {12, 24, 40};
    std::vector<Matrix4x4f> bones(kMatrices, SomeMatrix());
    std::vector<uint8_t> influences(size_t(influenceSize) * kVertices);
    for (int v = 0; v < kVertices; ++v)
    {
        for (int k = 0; k < influenceCount; ++k)
        {
            // Spreads the vertices over the palette instead of staying on one bone: vertex 10 with
            // k = 2 gives 70 + 26 = 96, so bone 32. The remainder keeps the index below 64, the
            // number of bones.
            const uint32_t index = uint32_t(v * 7 + k * 13) % kMatrices;
            // Equal weights, 0.5 or 0.25, that add up to 1.
            const float weight = 1.0f / influenceCount;
            uint8_t* record = influences.data() + size_t(v) * influenceSize;
            if (influenceCount == 1)
            {
                std::memcpy(record, &index, 4);
            }
            else
            {
                // All weights come first and the indices after them: with four bones, weights fill
                // bytes 0 to 15 and indices bytes 16 to 31.
                std::memcpy(record + 4 * k, &weight, 4);
                std::memcpy(record + 4 * influenceCount + 4 * k, &index, 4);
            }
        }
    }
    // Input and output have the same layout, so one size serves for both buffers and for the end
    // pointer.
    const size_t bytes = size_t(vertexSizes[channels]) * kVertices;
    const std::vector<float> input = RandomFloats(bytes / 4);
    std::vector<char> output(bytes);
    const char* in = reinterpret_cast<const char*>(input.data());
    const SkinVerticesFunction kernel = table[influenceKind][channels];
    for (auto _ : state)
    {
        kernel(bones.data(), in, in + bytes, influences.data(), output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_SkinVertices_SSE2(benchmark::State& state)
{
    Skinning(state, SkinVerticesKernelTable);
}

void BM_SkinVertices_Scalar(benchmark::State& state)
{
    Skinning(state, ScalarReference::SkinVerticesKernelTable);
}

BENCHMARK(BM_SkinVertices_SSE2)->Args({0, 1})->Args({1, 1})->Args({2, 1})->Args({2, 2});
BENCHMARK(BM_SkinVertices_Scalar)->Args({0, 1})->Args({1, 1})->Args({2, 1})->Args({2, 2});
} // namespace

BENCHMARK_MAIN();

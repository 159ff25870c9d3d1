// One draw's program values for a 16-parameter program (12 vectors, 2 matrices, 2 textures):
// ProgramParamLayout::PrepareValues from a material sheet of 24 properties and a global sheet of
// 40, against copying the same values out of one std::unordered_map<int, Vector4f> (a matrix as
// four entries). Each runs 1 M times.
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Times gathering one draw's shader values into a byte buffer by two routes that share one setup.
// ProgramValuesSetup registers each parameter by name in the layout, stores values under the same
// names in two property sheets, and repeats them in a hash map under keys made from the property
// index. One timed function hands the sheets to the layout, the other walks the saved key lists
// and copies 16 bytes per entry. Setup() builds the data on first use, before the timing loop
// starts.
constexpr int kVectorParams = 12;
constexpr int kMatrixParams = 2;
constexpr int kTextureParams = 2;
constexpr int64_t kRuns = 1000000;

std::string BenchName(const char* kind, int i)
{
    char text[32];
    std::snprintf(text, sizeof(text), "_Bench%s%d", kind, i);
    return text;
}

// Owns both sheets through raw pointers and releases them in its destructor, so it must not be
// copied; the one instance lives in Setup().
struct ProgramValuesSetup
{
    ProgramParamLayout layout;
    Prismark::PropertySheet* material = Prismark::PropertySheet::Create();
    Prismark::PropertySheet* global = Prismark::PropertySheet::Create();
    // Holds all three kinds, kept apart by key range: a vector uses its index, a matrix row index
    // * 4 + row + 1000000, a texture index + 2000000. A matrix with index 5 takes 1000020 to
    // 1000023. BM_UnorderedMapCopy must use the same formulas.
    std::unordered_map<int, Vector4f> map;
    std::vector<int> vectorKeys;
    std::vector<int> matrixKeys;
    std::vector<int> textureKeys;

    ProgramValuesSetup()
    {
        // Properties the program does not read fill both sheets, as in a real scene.
        for (int i = 0; i < 10; ++i)
        {
            material->SetVector(FastPropertyName(BenchName("OtherMat", i).c_str()), Vector4f(1, 1, 1, 1));
        }
        for (int i = 0; i < 30; ++i)
        {
            global->SetVector(FastPropertyName(BenchName("OtherGlobal", i).c_str()), Vector4f(2, 2, 2, 2));
        }
        Matrix4x4f matrix;
        matrix.SetIdentity();
        for (int i = 0; i < kVectorParams; ++i)
        {
            const std::string name = BenchName("Vec", i);
            const FastPropertyName id(name.c_str());
            // Two thirds in the material, the rest global values.
            (i % 3 == 2 ? global : material)->SetVector(id, Vector4f(float(i), 0, 0, 1));
            layout.AddVectorParam(name.c_str(), i * 16, 4, ProgramParamLayout::kFloat, -1, nullptr);
            map[id.index] = Vector4f(float(i), 0, 0, 1);
            vectorKeys.push_back(id.index);
        }
        for (int i = 0; i < kMatrixParams; ++i)
        {
            const std::string name = BenchName("Mat", i);
            const FastPropertyName id(name.c_str());
            (i == 0 ? material : global)->SetMatrix(id, matrix);
            // The vectors end at byte 192, so offset 200 is clear of them. A step of 64 fits one 4
            // x 4 float matrix: bytes 200 to 263, then 264 to 327.
            layout.AddMatrixParam(200 + i * 64, 4, name.c_str(), 4, ProgramParamLayout::kFloat, -1, nullptr);
            for (int row = 0; row < 4; ++row)
            {
                map[id.index * 4 + row + 1000000] = Vector4f(1, 0, 0, 0);
            }
            matrixKeys.push_back(id.index);
        }
        for (int i = 0; i < kTextureParams; ++i)
        {
            const std::string name = BenchName("Tex", i);
            const FastPropertyName id(name.c_str());
            material->SetTextureWithSize(id, 10 + i, 64, 64, 1.0f / 64, 1.0f / 64, 1.0f, 1.0f);
            layout.AddTextureParam(name.c_str(), i, -1, Prismark::kTexDim2D, nullptr);
            map[id.index + 2000000] = Vector4f(float(10 + i), 0, 0, 2);
            textureKeys.push_back(id.index);
        }
        layout.MakeReady();
    }

    ~ProgramValuesSetup()
    {
        Prismark::PropertySheet::Release(material);
        Prismark::PropertySheet::Release(global);
    }
};

ProgramValuesSetup& Setup()
{
    static ProgramValuesSetup setup;
    return setup;
}

void BM_PrepareValues(benchmark::State& state)
{
    ProgramValuesSetup& setup = Setup();
    alignas(16) uint8_t buffer[512] = {};
    for (auto _ : state)
    {
        uint8_t* end = setup.layout.PrepareValues(setup.material, setup.global, buffer, buffer, nullptr, nullptr);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
}

void BM_UnorderedMapCopy(benchmark::State& state)
{
    ProgramValuesSetup& setup = Setup();
    alignas(16) uint8_t buffer[512] = {};
    for (auto _ : state)
    {
        uint8_t* out = buffer;
        for (int key : setup.vectorKeys)
        {
            // The result of find() is used without a test against end(), which relies on the
            // constructor having inserted an entry for every listed key. A pass writes 192 + 128 +
            // 32 = 352 of the 512 bytes.
            std::memcpy(out, &setup.map.find(key)->second, 16);
            out += 16;
        }
        for (int key : setup.matrixKeys)
        {
            for (int row = 0; row < 4; ++row)
            {
                std::memcpy(out, &setup.map.find(key * 4 + row + 1000000)->second, 16);
                out += 16;
            }
        }
        for (int key : setup.textureKeys)
        {
            std::memcpy(out, &setup.map.find(key + 2000000)->second, 16);
            out += 16;
        }
        // This exposes the buffer's address, and the clobber after it makes the compiler assume
        // the bytes are read; otherwise the copies could be dropped as dead stores.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
} // namespace

// A fixed count overrides the library's own choice of iterations, so both functions run equally
// often.
BENCHMARK(BM_PrepareValues)->Iterations(kRuns);
BENCHMARK(BM_UnorderedMapCopy)->Iterations(kRuns);
BENCHMARK_MAIN();

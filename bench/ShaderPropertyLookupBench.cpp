// The 16 property values one pass reads (6 floats, 6 vectors, 1 matrix, 3 textures; two thirds in
// the material's sheet, the rest in the global sheet) resolved through the property lookups,
// against reading the same values from one std::unordered_map<int, Vector4f>. Each runs 1 M times.
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// With the single matrix these counts give 6 + 6 + 1 + 3 = 16 reads per iteration.
constexpr int kLookupFloats = 6;
constexpr int kLookupVectors = 6;
constexpr int kLookupTextures = 3;
// A fixed count replaces the library's own search for one, so both benchmarks do the same number
// of rounds.
constexpr int64_t kLookupRuns = 1000000;

// Builds names such as _LookupBenchFloat3. The longest one used here, _LookupBenchOtherGlobal29,
// has 25 characters and fits the buffer; snprintf would cut a longer one, which could make two
// names equal.
std::string LookupBenchName(const char* kind, int i)
{
    char text[40];
    std::snprintf(text, sizeof(text), "_LookupBench%s%d", kind, i);
    return text;
}

// Holds the same values twice, in the two sheets and in the map, plus the ids to read. The ids
// come from the property names, so both benchmarks use identical keys. The struct owns one
// reference to each sheet, given back in the destructor.
struct LookupSetup
{
    Prismark::PropertySheet* material = Prismark::PropertySheet::Create();
    Prismark::PropertySheet* global = Prismark::PropertySheet::Create();
    std::unordered_map<int, Vector4f> map;
    std::vector<int> floats;
    std::vector<int> vectors;
    std::vector<int> textures;
    int matrix = -1;

    LookupSetup()
    {
        Prismark::CreateDefaultTextureSlots();
        // Properties the pass does not read fill both sheets, as in a real scene.
        for (int i = 0; i < 10; ++i)
        {
            // The filler names differ from the ones read, so they get ids of their own. They are
            // not added to the map, which ends up with 6 + 6 + 4 + 3 = 19 entries.
            material->SetVector(FastPropertyName(LookupBenchName("OtherMat", i).c_str()), Vector4f(1, 1, 1, 1));
        }
        for (int i = 0; i < 30; ++i)
        {
            global->SetVector(FastPropertyName(LookupBenchName("OtherGlobal", i).c_str()), Vector4f(2, 2, 2, 2));
        }
        for (int i = 0; i < kLookupFloats; ++i)
        {
            // Index 2 of every three goes to the global sheet: floats 2 and 5 are found there, 0,
            // 1, 3 and 4 in the material.
            const FastPropertyName id(LookupBenchName("Float", i).c_str());
            (i % 3 == 2 ? global : material)->SetFloat(id, float(i));
            // A float takes the x component, so the map loop can read every kind of value the same
            // way.
            map[id.index] = Vector4f(float(i), 0, 0, 0);
            floats.push_back(id.index);
        }
        for (int i = 0; i < kLookupVectors; ++i)
        {
            const FastPropertyName id(LookupBenchName("Vector", i).c_str());
            (i % 3 == 2 ? global : material)->SetVector(id, Vector4f(float(i), 0, 0, 1));
            map[id.index] = Vector4f(float(i), 0, 0, 1);
            vectors.push_back(id.index);
        }
        Matrix4x4f identity;
        identity.SetIdentity();
        const FastPropertyName matrixID(LookupBenchName("Matrix", 0).c_str());
        global->SetMatrix(matrixID, identity);
        matrix = matrixID.index;
        for (int row = 0; row < 4; ++row)
        {
            // A matrix takes four consecutive keys, one per row: index 7 would give 1000028 to
            // 1000031. The offset keeps them apart from plain ids as long as ids stay below
            // 1000000. Only x of row 0 is read, and it equals the identity's first element, 1.
            map[matrix * 4 + row + 1000000] = Vector4f(1, 0, 0, 0);
        }
        for (int i = 0; i < kLookupTextures; ++i)
        {
            const FastPropertyName id(LookupBenchName("Texture", i).c_str());
            (i == 2 ? global : material)->SetTextureWithSize(id, 10 + i, 64, 64, 1.0f / 64, 1.0f / 64, 1.0f, 1.0f);
            // The second offset separates textures from floats, vectors and matrix rows. x holds
            // the texture id, 10 to 12, as a float.
            map[id.index + 2000000] = Vector4f(float(10 + i), 0, 0, 2);
            textures.push_back(id.index);
        }
    }

    // The sheets go first, while the default texture slots still exist.
    ~LookupSetup()
    {
        Prismark::PropertySheet::Release(material);
        Prismark::PropertySheet::Release(global);
        Prismark::DestroyDefaultTextureSlots();
    }
};

// Built on the first call, which both benchmarks make before their timed loop, so setup is not
// measured. Both then share one instance.
LookupSetup& GetLookupSetup()
{
    static LookupSetup setup;
    return setup;
}

// The results are dereferenced without a null test because the setup stored each id in one of the
// two sheets. The sum is 15 for the floats, 15 for the vectors, 1 for the matrix and 33 for the
// textures, 64 in all, the same as in the map version.
void BM_PropertyLookups(benchmark::State& state)
{
    LookupSetup& setup = GetLookupSetup();
    using Prismark::PropertySheet;
    for (auto _ : state)
    {
        float sum = 0.0f;
        // The lookups need somewhere to write this; its value does not enter the sum.
        int32_t source = 0;
        for (int id : setup.floats)
        {
            sum += *PropertySheet::LookupFloat(setup.material, setup.global, id, &source);
        }
        for (int id : setup.vectors)
        {
            sum += PropertySheet::LookupVector(setup.material, setup.global, id, &source)->x;
        }
        sum += PropertySheet::LookupMatrix(setup.material, setup.global, setup.matrix, &source)->m_Data[0];
        for (int id : setup.textures)
        {
            sum += float(PropertySheet::LookupTexture(setup.material, setup.global, id, 2, &source)->m_TextureID);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// find is used without an end test, since the setup inserted every key read here. A new kind of
// property needs an entry in both the sheets and the map.
void BM_PropertyUnorderedMap(benchmark::State& state)
{
    LookupSetup& setup = GetLookupSetup();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int id : setup.floats)
        {
            sum += setup.map.find(id)->second.x;
        }
        for (int id : setup.vectors)
        {
            sum += setup.map.find(id)->second.x;
        }
        sum += setup.map.find(setup.matrix * 4 + 1000000)->second.x;
        for (int id : setup.textures)
        {
            sum += setup.map.find(id + 2000000)->second.x;
        }
        benchmark::DoNotOptimize(sum);
    }
}
} // namespace

BENCHMARK(BM_PropertyLookups)->Iterations(kLookupRuns);
BENCHMARK(BM_PropertyUnorderedMap)->Iterations(kLookupRuns);
BENCHMARK_MAIN();

// 100,000 script objects of a 20-field class (8 ints, 8 floats, 4 Vector3s: 112 bytes each) filled
// from one in-memory stream: by memcpy of the same bytes into each object's fields, and by the
// script-field binary read through the class's cached step list, and by the type-tree-checked read
// with a stored tree identical to the class's own.
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kObjectCount = 100000;
constexpr size_t kFieldBytes = 8 * 4 + 8 * 4 + 4 * 12;
// A block is not a whole number of objects: object 585 starts at byte 65,520, so 16 of its bytes
// lie in the first block and 96 in the second.
constexpr size_t kBlockSize = 64 * 1024;

struct Fixture
{
    ScriptingGCHandle handle = 0;
    ScriptingArrayPtr objects = nullptr;
    std::vector<uint8_t> stream;

    Fixture()
    {
        ScriptingClassPtr klass = FieldTest::ScriptingClassOf<FieldTest::Twenty>();
        // The elements are references, hence the pointer size; the objects themselves are
        // allocated one by one below.
        objects = NewScriptingArray(klass, sizeof(void*), kObjectCount);
        // Taken before the loop, whose allocations may start a collection; the handle keeps the
        // array alive, and the array keeps its objects alive.
        handle = NewScriptingGCHandle(objects);
        for (int32_t i = 0; i < kObjectCount; ++i)
        {
            SetScriptingArrayElement(objects, i, NewScriptingObject(klass));
        }
        stream.resize(kFieldBytes * kObjectCount);
        for (size_t i = 0; i < stream.size(); ++i)
        {
            // The cast keeps the low byte, so index 37 gives 259 - 256 = 3. The pattern repeats
            // every 256 bytes, which makes neighbouring objects differ.
            stream[i] = static_cast<uint8_t>(i * 7);
        }
    }

    ~Fixture() { FreeScriptingGCHandle(handle); }

    ScriptingObjectPtr At(int32_t index) const { return GetScriptingArrayElement(objects, index); }
};

// Built on the first call and shared by the three benchmarks, so the scripting runtime must be up
// by then.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_FillByMemcpy(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        const uint8_t* source = fixture.stream.data();
        for (int32_t i = 0; i < kObjectCount; ++i)
        {
            // The fields start 16 bytes into the object and lie without gaps, so one copy fills
            // them all.
            std::memcpy(reinterpret_cast<char*>(fixture.At(i)) + 16, source, kFieldBytes);
            source += kFieldBytes;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

BENCHMARK(BM_FillByMemcpy)->Unit(benchmark::kMillisecond);

void BM_FillByBinaryRead(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // Kept outside the timed loop, so that its step list serves every iteration.
    MonoScriptCache cache;
    cache.klass = FieldTest::ScriptingClassOf<FieldTest::Twenty>();
    MemoryCacherRead cacher(fixture.stream, kBlockSize);
    for (auto _ : state)
    {
        BinaryReadTransfer transfer(0, kMemTempAlloc);
        // One range spans the whole stream. The reader moves on by itself, so object i is read
        // correctly only if each earlier one consumed exactly kFieldBytes.
        transfer.GetCachedReader().InitRead(cacher, 0, fixture.stream.size());
        for (int32_t i = 0; i < kObjectCount; ++i)
        {
            TransferScriptFields(transfer, fixture.At(i), cache.klass, &cache);
        }
        transfer.GetCachedReader().End();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    // The exchange empties the cache's pointer as it hands the table over, so the cache keeps no
    // pointer to a destroyed table.
    DestroySerializationCommandTable(cache.commandTable.exchange(nullptr));
}

BENCHMARK(BM_FillByBinaryRead)->Unit(benchmark::kMillisecond);

void BM_FillByCheckedRead(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    MonoScriptCache cache;
    cache.klass = FieldTest::ScriptingClassOf<FieldTest::Twenty>();
    TypeTree tree;
    {
        // Any object would do here, since the tree describes the class's fields and not their
        // values. The inner scope ends the generator before the tree is used.
        TypeTreeTransfer generate(tree, 0, nullptr, 0);
        generate.BeginField("Base", "MonoBehaviour", nullptr, 0);
        TransferScriptFields(generate, fixture.At(0), cache.klass, &cache);
        generate.EndField();
    }
    MemoryCacherRead cacher(fixture.stream, kBlockSize);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kObjectCount; ++i)
        {
            // Each object is its own byte range, as objects of a file are.
            const uint64_t start = static_cast<uint64_t>(i) * kFieldBytes;
            // A new transfer is set up per object, and that cost is timed; the binary read above
            // sets up one per pass. Object 2, for example, covers bytes 224 to 335.
            SafeReadTransfer transfer;
            transfer.Init(tree.Root(), start, kFieldBytes, 0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, start, kFieldBytes);
            // The name and type match those the tree was generated with. EndField belongs only to
            // a BeginField that found its field.
            if (transfer.BeginField("Base", "MonoBehaviour", nullptr, true) != SafeReadTransfer::kNotFound)
            {
                TransferScriptFields(transfer, fixture.At(i), cache.klass, &cache);
                transfer.EndField();
            }
            transfer.GetCachedReader().End();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    DestroySerializationCommandTable(cache.commandTable.exchange(nullptr));
}

BENCHMARK(BM_FillByCheckedRead)->Unit(benchmark::kMillisecond);
} // namespace

// The order matters: the runtime comes first, then the test classes, then the benchmarks, whose
// first run allocates script objects. The BENCHMARK lines only register functions, so nothing
// touches the runtime before main.
int main(int argc, char** argv)
{
    const char* runtimeArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, runtimeArgs))
    {
        fprintf(stderr, "Zintra initialization failed\n");
        return 1;
    }
    FieldTest::InstallTestSerializationClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownScriptingRuntime();
    return 0;
}

// Unused-asset collection over 100,000 objects: 10,000 scene components each refer to 4 of 45,000
// materials, each material to its own texture, so 5,000 materials and their textures (10 % of all
// objects) are unreachable. UnloadUnusedAssets against a plain breadth-first walk of the same graph
// (the same reference transfers) with std::unordered_map and std::unordered_set, followed by the
// same batch deletion. The deleted objects are made again outside the timed region.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/BatchDelete.h"
#include "Runtime/Loading/UnloadUnusedAssets.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/RemapTransfer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// Times two ways to find and delete unreachable objects in one shared graph. Scene builds the
// graph once, on first use, and each iteration deletes its unreferenced tail, which Refill then
// restores with the clock stopped. The plain version seeds a queue with the components, lets
// Transfer_Remap report references to MapInstanceID, and deletes what was never visited. Since
// each iteration ends with a refill, both benchmarks start from a full graph.
constexpr int kComponentCount = 10000;
constexpr int kMaterialsPerComponent = 4;
constexpr int kMaterialCount = 45000;
constexpr int32_t kMaterialClassID = 21;
constexpr int32_t kRendererClassID = 23;
constexpr int32_t kTextureClassID = 28;

// Gives all three classes the same body: a list of ids that is handed to the transfer one by one.
// Only the base and the class number differ.
template <class Base, int32_t ClassID>
class Referencing final : public Base
{
public:
    explicit Referencing(MemLabelIdentifier label)
        : Base(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return ClassID; }

    void Transfer_Remap(RemapTransfer& transfer) override
    {
        for (InstanceID& id : references)
        {
            transfer.TransferInstanceID(id);
        }
    }

    std::vector<InstanceID> references;
};

using Material = Referencing<NamedObject, kMaterialClassID>;
using Texture = Referencing<NamedObject, kTextureClassID>;
using Renderer = Referencing<Vorla::Component, kRendererClassID>;

bool Quiet(int, const char*, va_list)
{
    return false;
}

struct Scene
{
    std::vector<Material*> materials;

    Scene()
    {
        // The static initialiser runs once per process. The classes are registered before
        // StartEngineClasses, and both steps come before the first CreateObjectByClassID.
        static const bool started = []
        {
            RegisterClassImplementation(
                kMaterialClassID, {&ProduceObject<Material>, int32_t(sizeof(Material)), nullptr, nullptr, nullptr});
            RegisterClassImplementation(kTextureClassID,
                                        {&ProduceObject<Texture>, int32_t(sizeof(Texture)), nullptr, nullptr, nullptr});
            RegisterClassImplementation(
                kRendererClassID, {&ProduceObject<Renderer>, int32_t(sizeof(Renderer)), nullptr, nullptr, nullptr});
            StartEngineClasses();
            SetConsoleHook(&Quiet);
            return true;
        }();
        (void)started;
        // Materials come first because the renderers below store their ids.
        for (int i = 0; i < kMaterialCount; ++i)
        {
            materials.push_back(MakeMaterial());
        }
        for (int i = 0; i < kComponentCount; ++i)
        {
            Renderer* renderer = static_cast<Renderer*>(CreateObjectByClassID(kRendererClassID, 0, kMemBaseObject));
            for (int k = 0; k < kMaterialsPerComponent; ++k)
            {
                // Each material is used at most once: the last index is 9999 * 4 + 3 = 39999, so
                // 40000 to 44999 stay unreferenced.
                renderer->references.push_back(materials[i * kMaterialsPerComponent + k]->GetInstanceID());
            }
        }
    }

    // The texture's id is stored in this material alone, so the two become unreachable together.
    static Material* MakeMaterial()
    {
        Material* material = static_cast<Material*>(CreateObjectByClassID(kMaterialClassID, 0, kMemBaseObject));
        Object* texture = CreateObjectByClassID(kTextureClassID, 0, kMemBaseObject);
        material->references.push_back(texture->GetInstanceID());
        return material;
    }

    // Makes the unreachable tail again after a collection deleted it.
    void Refill()
    {
        for (int i = kComponentCount * kMaterialsPerComponent; i < kMaterialCount; ++i)
        {
            materials[i] = MakeMaterial();
        }
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// The baseline: every loaded object in an unordered_map, a visited set and a FIFO queue.
class BreadthFirst final : public GenerateIDFunctor
{
public:
    // Called back for each reference during the walk. Null ids and ids of objects that are not
    // loaded are passed over, and insert succeeds only the first time, so an object is queued once
    // even if references form a cycle. The id is returned unchanged, so the walk does not redirect
    // references.
    int32_t MapInstanceID(int32_t id, int32_t) override
    {
        if (id != 0 && objects.count(id) != 0 && visited.insert(id).second)
        {
            queue.push_back(id);
        }
        return id;
    }

    std::unordered_map<InstanceID, Object*> objects;
    std::unordered_set<InstanceID> visited;
    std::deque<InstanceID> queue;
};

void PlainBreadthFirstCollect()
{
    std::vector<Object*> all;
    FindObjectsOfClass(Object::kClassID, &all, false);
    BreadthFirst walk;
    for (Object* object : all)
    {
        walk.objects.emplace(object->GetInstanceID(), object);
    }
    // Components are the roots. They are marked visited as they are queued, so a reference to one
    // cannot queue it again.
    for (Object* object : all)
    {
        if (object->IsDerivedFrom(Vorla::Component::kClassID) && walk.visited.insert(object->GetInstanceID()).second)
        {
            walk.queue.push_back(object->GetInstanceID());
        }
    }
    RemapTransfer transfer(0x2002000, false);
    // Has to be set before the loop: the queue grows only through this functor while objects are
    // transferred.
    transfer.SetGenerateIDFunctor(&walk);
    while (!walk.queue.empty())
    {
        // Copied, because pop_front destroys the element.
        const InstanceID id = walk.queue.front();
        walk.queue.pop_front();
        // The lookup always finds an entry, since only ids present in the map are queued. The loop
        // handles 10,000 components, 40,000 materials and 40,000 textures.
        walk.objects[id]->Transfer_Remap(transfer);
    }
    // Gathers the ids first and deletes in one batch, because the map's pointers to those objects
    // are invalid afterwards. Here that is 5,000 materials and 5,000 textures.
    std::vector<InstanceID> unreachable;
    for (const auto& [id, object] : walk.objects)
    {
        if (walk.visited.count(id) == 0)
        {
            unreachable.push_back(id);
        }
    }
    DeleteObjectsByID(unreachable.data(), int32_t(unreachable.size()));
}

void BM_UnloadUnusedAssets(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        UnloadUnusedAssets(false);
        // Making 10,000 objects again would otherwise count towards the collection's time.
        state.PauseTiming();
        scene.Refill();
        state.ResumeTiming();
    }
    // The whole graph counts as items, reachable or not: 10,000 + 45,000 + 45,000 per iteration.
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_PlainBreadthFirst(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        PlainBreadthFirstCollect();
        state.PauseTiming();
        scene.Refill();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
} // namespace

BENCHMARK(BM_UnloadUnusedAssets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBreadthFirst)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

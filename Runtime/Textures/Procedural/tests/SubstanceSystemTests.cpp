/*
 * Tests how input changes, render requests, batches and removals travel from the main thread to
 * the substance worker and back. Most cases install a fake kit that stores what it receives in the
 * engine behind g_Engine, plus a compute entry that copies each job's inputs into g_SeenInputs;
 * tests that look at renders settle the batch first and then read those records. The render case
 * installs the procedural kit instead, links a one-colour graph for its material and checks the
 * uploaded pixels. Kit, entries and engine pointer are global, so each fixture sets them before it
 * creates the system and resets them after destroying it.
 */
#include "Platform/Procedural/ProceduralKit.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Procedural/tests/ProceduralTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// An engine that renders nothing: it keeps its callbacks, records every budget it is given and
// fails the resource call on request.
struct FakeEngine
{
    // Indexed by callback kind without a range check in FakeSetCallback, so a kind must stay below
    // 11. Tests cast an entry back to its function type and call it as the engine would.
    void* callbacks[11] = {};
    // Guards budgets and records, which a switch on the worker can append to while the test thread
    // is running.
    std::mutex lock;
    std::vector<uint64_t> budgets;
    std::vector<SubstanceResourceRecord> records;
    // Atomic because a test sets it on its own thread while a switch may run on the worker.
    std::atomic<bool> failSwitch{false};
    uint32_t outputUID = 0;
};

// The fakes are plain functions without state of their own, so they reach the current test's
// engine through this pointer. It must be set before a system registers its callbacks, because
// FakeSetCallback writes through it.
FakeEngine* g_Engine = nullptr;
int g_ContextToken = 0;

// Hands out the address of a token so that the context is not null. The fakes never read through
// it.
SubstanceResult FakeContextInit(SubstanceContext** context, void*, uint32_t, uint32_t)
{
    *context = reinterpret_cast<SubstanceContext*>(&g_ContextToken);
    return kSubstanceOK;
}

SubstanceResult FakeSetCallback(SubstanceContext*, uint32_t kind, void* function)
{
    g_Engine->callbacks[kind] = function;
    return kSubstanceOK;
}

SubstanceResult FakeOK(SubstanceContext*)
{
    return kSubstanceOK;
}

SubstanceResult FakeHandleRelease(SubstanceHandle*)
{
    return kSubstanceOK;
}

// Records the switch before choosing the result, so a budget that is refused still shows up in
// budgets.
SubstanceResult FakeSwitchHard(SubstanceHandle*, uint32_t, const SubstanceResourceRecord* record, void*, size_t)
{
    std::lock_guard<std::mutex> guard(g_Engine->lock);
    g_Engine->budgets.push_back(record->memoryBudget);
    g_Engine->records.push_back(*record);
    return g_Engine->failSwitch ? 3u : kSubstanceOK;
}

SubstanceResult FakeStart(SubstanceHandle*, uint32_t)
{
    return kSubstanceOK;
}

SubstanceResult FakeOutputDesc(SubstanceHandle*, uint32_t, SubstanceOutputDescription* description)
{
    description->uid = g_Engine->outputUID;
    return kSubstanceOK;
}

// Value initialisation leaves every entry that is not assigned here null, the linker's among them.
// Code run on this kit must not reach those entries; the fixture's null link entry keeps materials
// away from the linker.
SubstanceKit MakeFakeKit()
{
    SubstanceKit kit{};
    kit.contextInit = &FakeContextInit;
    kit.contextSetCallback = &FakeSetCallback;
    kit.contextRelease = &FakeOK;
    kit.handleRelease = &FakeHandleRelease;
    kit.handleSwitchHard = &FakeSwitchHard;
    kit.handleStart = &FakeStart;
    kit.handleGetOutputDesc = &FakeOutputDesc;
    return kit;
}

// What the worker's compute entry saw, job by job.
std::mutex g_SeenLock;
// Holds one copy of the inputs per compute call, in call order, so its size is also the number of
// renders.
std::vector<std::map<std::string, SubstanceValue>> g_SeenInputs;
void (*g_DuringCompute)(ProceduralMaterial&) = nullptr;

// The hook runs before g_SeenLock is taken, so a hook that blocks does not hold up a test thread
// reading g_SeenInputs. The inputs are recorded only after the hook returns.
bool RecordCompute(ProceduralMaterial& material, SubstanceJob& job)
{
    if (g_DuringCompute != nullptr)
        g_DuringCompute(material);
    std::lock_guard<std::mutex> guard(g_SeenLock);
    g_SeenInputs.push_back(job.inputs);
    return false;
}

int g_HandleToken = 0;

class SubstanceSystemTest : public ProceduralTest
{
protected:
    // The engine pointer and the kit come first because creating the system already calls into the
    // kit. Destroying before creating drops a system left by earlier code, which would still hold
    // a context from another kit.
    SubstanceSystemTest()
    {
        g_Engine = &m_Engine;
        m_PreviousKit = SetSubstanceKit(&m_Kit);
        SetSubstanceEntries(nullptr, &RecordCompute);
        g_SeenInputs.clear();
        g_DuringCompute = nullptr;
        DestroySubstanceSystem();
        CreateSubstanceSystem();
    }

    // The system goes first, while the fake kit and g_Engine are still in place for whatever it
    // calls on the way down. Only then can the globals be reset.
    ~SubstanceSystemTest() override
    {
        DestroySubstanceSystem();
        SetSubstanceEntries(nullptr, nullptr);
        SetSubstanceProcessorCountForTests(0);
        SetSubstanceKit(m_PreviousKit);
        g_Engine = nullptr;
    }

    SubstanceSystem& System() { return *GetSubstanceSystemInstance(); }

    ProceduralMaterial* LinkedMaterial()
    {
        ProceduralMaterial* material = NewMaterial();
        auto* data = new SubstanceEngineData();
        data->engineHandle = &g_HandleToken;
        material->SetEngineData(data);
        material->SetBatchID(System().GetBatchID());
        return material;
    }

    // Runs the main-thread step until the worker has nothing left of the current batch.
    void Settle()
    {
        // A failed ASSERT_TRUE returns from this helper only; the calling test carries on with its
        // own checks.
        System().WaitForBatch();
        ASSERT_TRUE(System().IsBatchDone());
    }

    FakeEngine m_Engine;
    SubstanceKit m_Kit = MakeFakeKit();
    const SubstanceKit* m_PreviousKit = nullptr;
};

// The worker is not woken until Settle integrates, so all three changes fall into one job. Values
// for the same name overwrite each other: 0.25, then 0.75, then 0.5, which wins although it was
// queued after the generation request.
TEST_F(SubstanceSystemTest, ChangesBeforeTheWorkerTakesTheJobRenderOnceWithTheLaterValue)
{
    ProceduralMaterial* material = LinkedMaterial();
    System().QueueInputChange(*material, "tint", ValueOf(0.25f));
    System().QueueInputChange(*material, "tint", ValueOf(0.75f));
    System().QueueGeneration(*material);
    System().QueueInputChange(*material, "tint", ValueOf(0.5f));
    Settle();

    std::lock_guard<std::mutex> guard(g_SeenLock);
    ASSERT_EQ(g_SeenInputs.size(), 1u);
    EXPECT_FLOAT_EQ(g_SeenInputs[0].at("tint").scalar[0], 0.5f);
}

TEST_F(SubstanceSystemTest, ChangesWithoutAGenerationRequestAreDroppedByTheNextIntegration)
{
    ProceduralMaterial* material = LinkedMaterial();
    System().QueueInputChange(*material, "tint", ValueOf(0.25f));
    // Integrating with no generation queued throws the pending 0.25 away. The job queued
    // afterwards still renders, but with an empty input map.
    System().Integrate(false);
    System().QueueGeneration(*material);
    Settle();

    std::lock_guard<std::mutex> guard(g_SeenLock);
    ASSERT_EQ(g_SeenInputs.size(), 1u);
    EXPECT_TRUE(g_SeenInputs[0].empty());
}

// With neither engine data nor a link entry the material cannot be linked. It has to end up
// flagged as failed and leave the queue, otherwise WaitForBatch would never see the batch finish.
TEST_F(SubstanceSystemTest, AnUnlinkedMaterialFailsWithoutALinkerAndTheBatchStillCompletes)
{
    ProceduralMaterial* material = NewMaterial();
    material->SetBatchID(System().GetBatchID());
    System().QueueGeneration(*material);
    EXPECT_FALSE(System().IsBatchDone());
    Settle();
    EXPECT_TRUE(material->HasFlag(ProceduralMaterial::kFailed));
}

TEST_F(SubstanceSystemTest, AnEarlierBatchDoesNotHoldBackTheCurrentOne)
{
    ProceduralMaterial* earlier = NewMaterial();
    earlier->SetBatchID(System().GetBatchID());
    // It stays on the link list: only Integrate wakes the worker.
    System().QueueLink(*earlier);
    // From here on IsBatchDone looks at the new batch ID only, so it answers true although the
    // earlier material is still queued. Queuing a material with the new ID turns the answer to
    // false.
    System().BeginBatch();
    EXPECT_TRUE(System().IsBatchDone());
    ProceduralMaterial* current = NewMaterial();
    current->SetBatchID(System().GetBatchID());
    System().QueueLink(*current);
    EXPECT_FALSE(System().IsBatchDone());
    Settle();
}

// Usage 2 takes half the processors but at least one: 6 give 3, and 1 gives 1. Usage 1 takes a
// single processor whatever the count. Usage 0 enables all 32 entries even when only 6 processors
// are passed. Enabled entries hold 9 and the rest hold 1.
TEST(SubstanceResourceRecord, ProcessorUsageSelectsProcessors)
{
    struct Case
    {
        int32_t usage;
        int processors;
        int used;
    };

    for (const Case& c : {Case{2, 6, 3}, Case{2, 1, 1}, Case{1, 6, 1}, Case{1, 1, 1}, Case{0, 6, 32}})
    {
        SubstanceResourceRecord record = SubstanceSystem::MakeResourceRecord(c.usage, c.processors, 77);
        for (int index = 0; index < 32; ++index)
            EXPECT_EQ(record.processors[index], index < c.used ? 9 : 1)
                << "usage " << c.usage << " on " << c.processors << ", processor " << index;
        EXPECT_EQ(record.memoryBudget, 77u);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
        // Sampled bytes that have to stay zero in the finished record. The last offset also
        // requires the record to be at least 112 bytes long.
        for (size_t at : {size_t(0), size_t(36), size_t(71), size_t(80), size_t(111)})
            EXPECT_EQ(bytes[at], 0) << at;
    }
}

TEST_F(SubstanceSystemTest, BudgetExceededRaisesTheWorkingBudgetUntilUnlimited)
{
    // Runs on the worker in the middle of a job, where the engine would report an exceeded budget.
    // The callback gets the handle and no material, so the system has to find the material itself.
    g_DuringCompute = [](ProceduralMaterial&)
    {
        auto exceeded =
            reinterpret_cast<SubstanceBudgetExceededCallback>(g_Engine->callbacks[kSubstanceCallbackBudgetExceeded]);
        for (int i = 0; i < 4; ++i)
            exceeded(reinterpret_cast<SubstanceHandle*>(&g_HandleToken), 0);
    };
    ProceduralMaterial* material = LinkedMaterial();
    material->SetWorkingBudget(0);
    System().QueueGeneration(*material);
    Settle();

    std::lock_guard<std::mutex> guard(m_Engine.lock);
    const uint64_t MiB = 1024 * 1024;
    // The budget climbs from 128 MiB to 256 MiB and then to 0, which means unlimited. Four reports
    // yield only these three switches, and the working budget stops at 3, so further reports
    // change nothing.
    EXPECT_EQ(m_Engine.budgets, (std::vector<uint64_t>{128 * MiB, 256 * MiB, 0}));
    EXPECT_EQ(material->GetWorkingBudget(), 3);
}

TEST_F(SubstanceSystemTest, EngineCallbacksReportTheirFailures)
{
    ProceduralMaterial* material = LinkedMaterial();
    m_Engine.failSwitch = true;
    std::string reports = CaptureReports([&] { System().UpdateMemoryBudget(*material, true, true); });
    EXPECT_NE(reports.find("Failed to set substance memory budget"), std::string::npos) << reports;

    auto allocate = reinterpret_cast<SubstanceMallocCallback>(m_Engine.callbacks[kSubstanceCallbackMalloc]);
    // Starts as a non-null value, so the later null check proves that the callback returned null
    // rather than that nothing was assigned.
    void* block = reinterpret_cast<void*>(1);
    SubstanceAllocator previous = SetSubstanceAllocatorForTests(
        [](size_t, size_t, MemLabelIdentifier, int, const char*, int) -> void* { return nullptr; });
    reports = CaptureReports([&] { block = allocate(4096, 16); });
    // Restored before the checks, so later allocations no longer go through the failing allocator.
    SetSubstanceAllocatorForTests(previous);
    EXPECT_EQ(block, nullptr);
    EXPECT_NE(reports.find("Could not allocate memory in OnMalloc (SubstanceSystem)"), std::string::npos) << reports;

    ProceduralTexture* texture = NewTexture();
    texture->SetSubstanceTextureUID(0x1234);
    m_Engine.outputUID = 0xbeef;
    // The map does hold an entry for 0xbeef, but the texture in it carries UID 0x1234. The
    // callback must compare the two and report the output as unassociated; finding an entry is not
    // enough.
    System().GetOutputMap()[0xbeef] = texture;
    auto completed =
        reinterpret_cast<SubstanceOutputCompletedCallback>(m_Engine.callbacks[kSubstanceCallbackOutputCompleted]);
    reports = CaptureReports([&] { completed(reinterpret_cast<SubstanceHandle*>(&g_HandleToken), 0, 0); });
    EXPECT_NE(reports.find("Received Substance output 0000beef with no associated texture"), std::string::npos)
        << reports;
    System().GetOutputMap().clear();
}

namespace
{
// Set by the removal hook and waited on by the test thread. Null means that no removal has started
// to wait yet.
std::atomic<const ProceduralMaterial*> s_RemovalWaitingFor{nullptr};

void NoteRemovalWait(const ProceduralMaterial& material)
{
    s_RemovalWaitingFor = &material;
    s_RemovalWaitingFor.notify_all();
}
} // namespace

TEST_F(SubstanceSystemTest, DeletingAMaterialWaitsForTheRenderOnItsHandle)
{
    // Static because the hook below is a plain function pointer and its lambda can capture
    // nothing. They keep their values between runs in one process, hence the reset that follows.
    static std::atomic<bool> rendering{false};
    static std::atomic<bool> release{false};
    rendering = false;
    release = false;
    s_RemovalWaitingFor = nullptr;
    SetSubstanceRemovalWaitHookForTests(&NoteRemovalWait);
    g_DuringCompute = [](ProceduralMaterial&)
    {
        rendering = true;
        rendering.notify_all();
        // Keeps the worker inside the render until the test lets it go. The wait returns at once
        // if release is already true, so a notification cannot be missed.
        release.wait(false);
    };
    ProceduralMaterial* rendered = LinkedMaterial();
    System().QueueGeneration(*rendered);
    System().Integrate(false);
    // Past this point the worker is known to be inside the job, so the removal is sure to meet a
    // render in progress.
    rendering.wait(false);

    std::atomic<bool> removed{false};
    // Removal blocks, so it needs its own thread; on the test thread it would wait for a release
    // that only the test thread gives.
    std::thread remover(
        [&]
        {
            System().RemoveMaterial(*rendered);
            removed = true;
        });
    // The removal has found the render in progress and waits for it.
    s_RemovalWaitingFor.wait(nullptr);
    EXPECT_EQ(s_RemovalWaitingFor.load(), rendered);
    // Reliable without a sleep: the render cannot end before release is set, and the removal
    // cannot return before the render ends.
    EXPECT_FALSE(removed);
    release = true;
    release.notify_all();
    remover.join();
    SetSubstanceRemovalWaitHookForTests(nullptr);
    EXPECT_TRUE(removed);
    EXPECT_TRUE(rendered->HasFlag(ProceduralMaterial::kRemoved));
}

// A link step over our engine: each material alone, as a graph whose constant colour is its
// "tint" input, rendered 4x4 into the material's first texture.
void LinkAlone(std::vector<ProceduralMaterial*>& materials)
{
    const SubstanceKit& kit = GetProceduralKit();
    for (ProceduralMaterial* material : materials)
    {
        ProceduralPackageGraph graph;
        graph.name = "tinted";
        ProceduralPackageInput tint;
        tint.uid = 1;
        tint.name = "tint";
        ProceduralPackageInput size;
        size.uid = 2;
        size.type = 8;
        size.name = "$outputsize";
        // Sizes are given as powers of two: 2 and 2 mean 4x4, the width the render test checks.
        int32_t log2[4] = {2, 2, 0, 0};
        std::memcpy(size.value, log2, sizeof(log2));
        graph.inputs = {tint, size};
        ProceduralPackageNode colour;
        colour.params[3] = 1.0f;
        graph.nodes = {colour};
        graph.bindings = {{0, 0, 0}};
        // The output takes the UID that the texture has at link time, so the UID must be set
        // before the material is queued. RenderJob later asks for the output by the same UID.
        graph.outputs = {{uint32_t(material->GetTextures()[0]->GetSubstanceTextureUID()), 0, 0}};
        std::vector<uint8_t> package = WriteProceduralPackage({graph});

        SubstanceLinkerContext* linker = nullptr;
        SubstanceLinkerHandle* link = nullptr;
        kit.linkerContextInit(&linker, kSubstanceLinkerVersion, kSubstanceLinkerTarget);
        kit.linkerHandleInit(&link, linker);
        kit.linkerPushPackage(link, package.data(), package.size());
        const void* linked = nullptr;
        size_t bytes = 0;
        kit.linkerLink(link, &linked, &bytes);
        auto* data = new SubstanceEngineData();
        // The linked bytes are copied before the linker is released, because the handle is made
        // from this block and must not depend on the linker's memory.
        data->linkedData = MemAllocLabelled(bytes, kMemSubstance, 16, "", __LINE__);
        std::memcpy(data->linkedData, linked, bytes);
        kit.linkerHandleRelease(link);
        kit.linkerContextRelease(linker);
        SubstanceHandle* handle = nullptr;
        kit.handleInit(&handle, GetSubstanceSystemInstance()->GetContext(), data->linkedData, bytes, nullptr);
        // Until SetEngineData the block and the data belong to this function, so a failure frees
        // both here. The material is flagged and the loop goes on with the next one.
        if (handle == nullptr)
        {
            MemFreeLabelled(data->linkedData, kMemSubstance);
            delete data;
            material->SetFlag(ProceduralMaterial::kFailed);
            continue;
        }
        data->engineHandle = handle;
        material->SetEngineData(data);
    }
}

// Pushes the job's changes, asks for the first texture's output and renders.
bool RenderJob(ProceduralMaterial& material, SubstanceJob& job)
{
    const SubstanceKit& kit = GetProceduralKit();
    auto* handle = static_cast<SubstanceHandle*>(material.GetEngineData()->engineHandle);
    auto found = job.inputs.find("tint");
    // A job without a "tint" change pushes nothing and renders with the input as it stands, as the
    // first render of the test does.
    if (found != job.inputs.end())
        kit.handlePushSetInput(handle, 0, 0, 0, found->second.scalar, 0);
    ProceduralTexture* texture = material.GetTextures()[0];
    uint32_t uid = uint32_t(texture->GetSubstanceTextureUID());
    // Registered before the start, because the output-completed callback finds the texture through
    // this map by its UID.
    GetSubstanceSystemInstance()->GetOutputMap()[uid] = texture;
    kit.handlePushOutputs(handle, kSubstancePushOutputsByUID, &uid, 1, 0);
    return kit.handleStart(handle, 0) == kSubstanceOK;
}

class SubstanceRenderTest : public ProceduralTest
{
protected:
    SubstanceRenderTest()
    {
        m_PreviousKit = SetSubstanceKit(&GetProceduralKit());
        SetSubstanceEntries(&LinkAlone, &RenderJob);
        // The system's context comes from the kit installed when it is made.
        DestroySubstanceSystem();
        CreateSubstanceSystem();
    }

    ~SubstanceRenderTest() override
    {
        // Engine handles were created in the system's context, so they are released while the
        // system still exists.
        for (Object* object : m_Objects)
        {
            if (auto* material = dynamic_cast<ProceduralMaterial*>(object))
                material->ReleaseEngineData();
        }
        DestroySubstanceSystem();
        SetSubstanceEntries(nullptr, nullptr);
        SetSubstanceKit(m_PreviousKit);
    }

    const SubstanceKit* m_PreviousKit = nullptr;
};

TEST_F(SubstanceRenderTest, TheLaterOfTwoQueuedChangesReachesTheUploadedPixels)
{
    ProceduralMaterial* material = NewResolvingMaterial(ProceduralMaterial::kGenerate);
    material->ResolveReferences();
    ASSERT_FALSE(material->GetTextures().empty());
    material->GetTextures()[0]->SetSubstanceTextureUID(0x55);
    // Uncompressed, the format our engine renders.
    material->GetTextures()[0]->SetFormat(1);
    material->SetBatchID(GetSubstanceSystemInstance()->GetBatchID());
    SubstanceSystem& system = *GetSubstanceSystemInstance();
    // The first generation has no changes; it links the material and renders once. The changes
    // below then act on a material that already has a handle.
    system.QueueGeneration(*material);
    system.WaitForBatch();
    ASSERT_NE(material->GetEngineData(), nullptr);

    system.QueueInputChange(*material, "tint", ValueOf(0.25f));
    system.QueueInputChange(*material, "tint", ValueOf(0.5f));
    system.QueueGeneration(*material);
    system.WaitForBatch();
    ProceduralTexture* texture = material->GetTextures()[0];
    const TestTexture* uploaded = Device().FindTexture(texture->GetTextureID());
    ASSERT_NE(uploaded, nullptr);
    ASSERT_EQ(uploaded->width, 4);
    ASSERT_FALSE(uploaded->bytes.empty());
    // 0.5 * 255 is 127.5, which rounds to 128. The earlier change to 0.25 would have given about
    // 64, so this byte tells which one was rendered.
    EXPECT_EQ(uploaded->bytes[0], 128);
    EXPECT_EQ(uploaded->bytes[3], 255);
}
} // namespace

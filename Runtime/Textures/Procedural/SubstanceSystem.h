#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Textures/Procedural/SubstanceInput.h"
#include "Runtime/Textures/Procedural/SubstanceKit.h"
#include "Runtime/Textures/Procedural/SubstanceSystemInterface.h"

#include <atomic>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class ProceduralMaterial;
class ProceduralTexture;

// One material's pending render: the input changes to apply first, then what the engine handed
// back for each of its textures.
struct SubstanceJob
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputs;
    std::map<ProceduralTexture*, SubstanceOutputRecord> outputs;
};

// Links a list of materials together; a material it cannot link is marked failed.
using SubstanceLinkEntry = void (*)(std::vector<ProceduralMaterial*>& materials);
// Starts one job's render on the worker; answers whether the job is to be uploaded.
using SubstanceComputeEntry = bool (*)(ProceduralMaterial& material, SubstanceJob& job);

// The process-wide procedural texture system: the engine context, the worker that links and
// renders, and the queues between it and the main thread.
class SubstanceSystem final : public SubstanceSystemInterface
{
public:
    static constexpr int kJobsPerWakeUp = 40;
    static constexpr int kJobsPerIntegration = 41;

    SubstanceSystem();
    ~SubstanceSystem() override;
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    void QueueGeneration(ProceduralMaterial& material) override;
    void QueueInputChange(ProceduralMaterial& material, const EngineString& name, const SubstanceValue& value) override;
    void QueueLink(ProceduralMaterial& material) override;
    void RelinkMaterial(ProceduralMaterial& material) override;
    void AddAnimated(ProceduralMaterial& material) override;
    void RemoveMaterial(ProceduralMaterial& material) override;
    void WaitForBatch() override;

    int32_t GetBatchID() const override { return m_BatchID.load(std::memory_order_acquire); }

    void ReleaseEngineData(SubstanceEngineData& data, bool freeLinkedData) override;

    void BeginBatch() { m_BatchID.fetch_add(1, std::memory_order_acq_rel); }

    void Integrate(bool shutdown);
    bool IsBatchDone();
    void RemovePackage(Object* package);
    void UpdateMemoryBudget(ProceduralMaterial& material, bool working, bool raise);
    void SwitchWorkingBudget(SubstanceJob& job);
    void RegisterInputCopies(SubstanceHandle* handle, ProceduralMaterial& material);
    // Outputs read from the disk cache join the current job's; the map is emptied (its pixels
    // belong to the job now, or are freed when no job runs).
    void MergeCachedOutputs(std::map<ProceduralTexture*, SubstanceOutputRecord>& outputs);

    // Held for a whole link; taken before the procedural-input lock by whoever may relink.
    Mutex* GetLinkStepLockIfAny() override { return &m_LinkStepLock; }

    // 1 one processor, 2 half of them, any other value all.
    void SetProcessorUsage(int32_t usage) { m_ProcessorUsage = usage; }

    int32_t GetProcessorUsage() const { return m_ProcessorUsage; }

    // Where the textures of the job being rendered are found by output UID; filled by the
    // computation entry.
    std::map<uint32_t, ProceduralTexture*>& GetOutputMap() { return m_OutputMap; }

    SubstanceJob* GetCurrentJob() const { return m_CurrentJob; }

    SubstanceContext* GetContext() const { return m_Context; }

    // Resource record of a processor usage on a machine of `processorCount` processors.
    static SubstanceResourceRecord MakeResourceRecord(int32_t usage, int processorCount, uint64_t budget);
    // Budget of a budget level: 64 MiB, 128 MiB, 256 MiB, no limit, then 1.
    static uint64_t BudgetOfLevel(int32_t level);

private:
    static void* WorkerEntry(void* system);
    void ProcessOne();
    // Integrate without counting as progress.
    void IntegrateStep(bool shutdown);
    void NoteProgress();
    bool HasIntegrationWork();
    void LinkPending();
    void ReleaseInputCopies(SubstanceHandle* handle);
    static void FreeJob(SubstanceJob* job, bool freePixels);
    SubstanceJob* FindJob(std::list<SubstanceJob*>& jobs, const ProceduralMaterial& material);
    bool HasWork();
    static SubstanceHandle* HandleOf(const ProceduralMaterial& material);

    static void OnOutputCompleted(SubstanceHandle* handle, uint32_t outputIndex, size_t);
    static void OnBudgetExceeded(SubstanceHandle* handle, size_t);
    static void* OnMalloc(size_t bytes, size_t alignment);
    static void OnFree(void* block);
    static void OnInputImageLock(SubstanceHandle* handle, size_t, uint32_t inputIndex,
                                 SubstanceInputTextureRecord** record, const SubstanceInputTextureRecord* request);

    static void OnInputImageUnlock(SubstanceHandle*, size_t, uint32_t, SubstanceInputTextureRecord*) {}

    SubstanceContext* m_Context = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputMap;
    std::atomic<int32_t> m_BatchID{0};
    std::list<SubstanceJob*> m_PendingList;
    std::list<SubstanceJob*> m_ProcessingQueue;
    std::list<SubstanceJob*> m_IntegrationQueue;
    std::vector<ProceduralMaterial*> m_LinkList;
    Thread m_Worker;
    Mutex m_ProcessingLock;
    Mutex m_IntegrationLock;
    Mutex m_CurrentJobLock;
    Mutex m_LinkListLock;
    Mutex m_PendingLock;
    SubstanceJob* m_CurrentJob = nullptr;
    SubstanceOutputCompletedCallback m_OutputCallback = nullptr;
    ProceduralMaterial* m_BudgetHolder = nullptr;
    Mutex m_BudgetLock;
    std::vector<ProceduralMaterial*> m_Animated;
    std::atomic<int32_t> m_ProcessorUsage{1};
    Mutex m_LinkStepLock;
    Mutex m_AnimatedLock;
    std::atomic<bool> m_Waiting{false};
    // Counts the worker's rounds and the main thread's steps, which WaitForBatch waits on.
    std::atomic<uint32_t> m_Progress{0};
    PlatformSemaphore m_WakeSemaphore;
    std::atomic<int32_t> m_WakePending{0};
    std::map<SubstanceHandle*, std::set<ProceduralMaterial*>> m_InputCopies;
};

SubstanceSystem* GetSubstanceSystemInstance();

// 4-bit PVRTC with or without alpha share one layout (the engine marks opaque outputs as such);
// other formats must be the texture's own.
bool IsSameOutputLayout(uint8_t outputFormat, int32_t textureFormat);

// The entries the worker links and renders through; empty ones are PackSubstances and
// ProceduralMaterial::StartComputation.
void SetSubstanceEntries(SubstanceLinkEntry link, SubstanceComputeEntry compute);
// The input-image entry the lock callback hands the engine's request to; null is ApplyTextureInput.
using SubstanceTextureInputEntry = void (*)(ProceduralMaterial& material, uint32_t inputIndex,
                                            const SubstanceInputTextureRecord& request);
void SetSubstanceTextureInputEntry(SubstanceTextureInputEntry entry);
// The processor count the budget records are made for; 0 asks the system.
void SetSubstanceProcessorCountForTests(int count);
// Called once by a removal that finds the render on its material's handle in progress and waits for
// it; null for none.
using SubstanceRemovalWaitHook = void (*)(const ProceduralMaterial& material);
void SetSubstanceRemovalWaitHookForTests(SubstanceRemovalWaitHook hook);
// What the engine's allocation callback allocates through (null restores the memory manager's);
// answers the one before.
using SubstanceAllocator = void* (*)(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                                     const char* file, int line);
SubstanceAllocator SetSubstanceAllocatorForTests(SubstanceAllocator allocator);

// Creates and destroys the system (the package class's hooks).
void CreateSubstanceSystem();
void DestroySubstanceSystem();

/*
 * Owns the registered systems, probe sets and cube maps and runs their updates. Callers allocate
 * objects and queue commands; nothing queued takes effect until Flush or Update carries the queue
 * out in order. Update then solves the systems as one batch, swaps in their new bounce, and
 * gathers probe sets and cube maps from it as a second batch. An object belongs to its caller
 * until its add is queued, and from then on to the manager, until a remove that keeps it hands it
 * back. Registries and lights are held sorted by Guid, which the binary searches depend on.
 */
#include "Platform/GIKit/UpdateManager.h"

#include "Platform/GIKit/GpuTexture.h"
#include "Platform/GIKit/ManagerState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace VorlaGI
{
namespace
{
// Gives the position of the name, or the place where it would have to be inserted to keep the
// registry sorted. Callers must check for the end and for equality themselves.
template <class T>
typename Registry<T>::iterator Lookup(Registry<T>& registry, const Guid& guid)
{
    return std::lower_bound(registry.begin(), registry.end(), guid,
                            [](const std::pair<Guid, T*>& entry, const Guid& key) { return entry.first < key; });
}

template <class T>
T* Find(const Registry<T>& registry, const Guid& guid)
{
    // The const is dropped just to share Lookup; the registry is not changed.
    Registry<T>& mutableRegistry = const_cast<Registry<T>&>(registry);
    const auto it = Lookup(mutableRegistry, guid);
    return it != mutableRegistry.end() && it->first == guid ? it->second : nullptr;
}

// The state holds the GPU textures, so they are released before it is deleted. The reference
// clears the system's own pointer, which makes a second call do nothing.
void DestroyState(CpuSystem& system)
{
    SystemState*& state = SolverAccess::State(system);
    if (state != nullptr)
    {
        for (IGpuTexture* texture : state->gpu)
        {
            if (texture != nullptr)
            {
                texture->Release();
            }
        }
        KitDelete(state);
        state = nullptr;
    }
}

void DestroySystem(CpuSystem* system)
{
    if (system != nullptr)
    {
        // The destructor of CpuSystem frees just its output blocks, so the state has to be
        // destroyed while the system can still be asked for it.
        DestroyState(*system);
        system->~CpuSystem();
        KitFree(system);
    }
}

void DestroyProbeSet(ProbeSet* probeSet)
{
    if (probeSet != nullptr)
    {
        KitDelete(SolverAccess::State(*probeSet));
        KitDelete(probeSet);
    }
}

void DestroyCubeMap(CubeMap* cubeMap)
{
    if (cubeMap != nullptr)
    {
        // The state may be absent or lack a texture when this cleans up after a failed
        // AllocateCubeMap.
        CubeMapState* state = SolverAccess::State(*cubeMap);
        if (state != nullptr && state->texture != nullptr)
        {
            state->texture->Release();
        }
        KitDelete(state);
        KitDelete(cubeMap);
    }
}

// The overloads give Insert one name for freeing any kind of object.
void Destroy(CpuSystem* system)
{
    DestroySystem(system);
}

void Destroy(ProbeSet* probeSet)
{
    DestroyProbeSet(probeSet);
}

void Destroy(CubeMap* cubeMap)
{
    DestroyCubeMap(cubeMap);
}

bool Finite(float value)
{
    return std::isfinite(value);
}

// Finite also rejects NaN. A threshold above 255 is refused because MovedEnough compares it with
// byte differences, which cannot exceed 255. A bounceScale above 1 could make light grow from
// bounce to bounce. The reserved fields need just be finite.
bool ValidWorkerProperties(const UpdateManagerWorkerProperties& p)
{
    return p.solverMode == 1 && Finite(p.indirectOutputScale) && p.indirectOutputScale >= 0.0f &&
           Finite(p.bounceScale) && p.bounceScale >= 0.0f && p.bounceScale <= 1.0f && Finite(p.reservedA) &&
           Finite(p.temporalCoherenceThreshold) && p.temporalCoherenceThreshold >= 0.0f &&
           p.temporalCoherenceThreshold <= 255.0f && Finite(p.reservedB) && Finite(p.environmentScale) &&
           p.environmentScale >= 0.0f;
}

// Puts the object under its name, freeing one it replaces.
template <class T>
void Insert(Registry<T>& registry, T* object)
{
    const Guid guid = object->GetGuid();
    const auto it = Lookup(registry, guid);
    if (it != registry.end() && it->first == guid)
    {
        // Adding the object that is already registered must not free it. A different object of the
        // same name is destroyed at once, so pointers to it become invalid.
        if (it->second != object)
        {
            Destroy(it->second);
        }
        it->second = object;
        return;
    }
    // May throw bad_alloc. The object is then not registered and stays with the command, whose
    // cleanup frees it.
    registry.insert(it, std::make_pair(guid, object));
}

// Takes the object out; answers it (for freeing or handing back), or null when absent.
template <class T>
T* Take(Registry<T>& registry, const Guid& guid)
{
    const auto it = Lookup(registry, guid);
    if (it == registry.end() || it->first != guid)
    {
        return nullptr;
    }
    T* object = it->second;
    // Erasing drops just the pointer, so the caller now has to destroy the object or hand it back.
    registry.erase(it);
    return object;
}

template <class T>
void ForEachObject(ManagerState& state, T&& function)
{
    for (auto& entry : state.systems)
    {
        function(*entry.second);
    }
    for (auto& entry : state.probeSets)
    {
        function(*entry.second);
    }
    for (auto& entry : state.cubeMaps)
    {
        function(*entry.second);
    }
}

// Frees what a command still owns and clears the pointers. It is called for each command after it
// ran, and by the destructor for those that never did.
void FreeCommand(Command& command)
{
    KitFree(command.texels);
    command.texels = nullptr;
    // An add that never ran leaves its object with the manager, which frees it.
    if (command.object != nullptr)
    {
        switch (command.kind)
        {
            case CommandKind::AddSystem:
                DestroySystem(static_cast<CpuSystem*>(command.object));
                break;
            case CommandKind::AddProbeSet:
                DestroyProbeSet(static_cast<ProbeSet*>(command.object));
                break;
            case CommandKind::AddCubeMap:
                DestroyCubeMap(static_cast<CubeMap*>(command.object));
                break;
            default:
                break;
        }
        command.object = nullptr;
    }
}

// A mark asks for one update, a count for several. Any count other than zero qualifies, so a
// negative one keeps the object updating.
bool NeedsUpdate(RadObject& object)
{
    return SolverAccess::Remaining(object) != 0 || SolverAccess::Marked(object);
}

void NoteUpdated(RadObject& object)
{
    int32_t& remaining = SolverAccess::Remaining(object);
    // A count of 3 falls to 2, 1 and 0 over three updates, while a negative count is left alone
    // and never runs out. The mark is cleared by the same update, so a marked object with a count
    // of 2 is left with 1 and no mark.
    if (remaining > 0)
    {
        --remaining;
    }
    SolverAccess::Marked(object) = false;
}

// What the tasks of both batches read. The pointers lead into vectors local to Update, so these
// must neither grow nor go away while a batch runs. Tasks get an index into them and share the
// context.
struct BatchTasks
{
    SolveContext context;
    CpuSystem** systems = nullptr;
    ProbeSet** probeSets = nullptr;
    CubeMap** cubeMaps = nullptr;
    uint32_t systemCount = 0;
    uint32_t probeSetCount = 0;
};

void RunSystemTask(void* context, uint32_t task, int32_t)
{
    BatchTasks& batch = *static_cast<BatchTasks*>(context);
    SolveSystem(batch.context, *batch.systems[task]);
}

void RunGatherTask(void* context, uint32_t task, int32_t)
{
    BatchTasks& batch = *static_cast<BatchTasks*>(context);
    // Probe sets and cube maps share one numbering, probe sets first. With 3 probe sets and 2 cube
    // maps, tasks 0 to 2 are probe sets and tasks 3 and 4 are cube maps 0 and 1.
    if (task < batch.probeSetCount)
    {
        SolveProbeSet(batch.context, *batch.probeSets[task]);
    }
    else
    {
        SolveCubeMap(batch.context, *batch.cubeMaps[task - batch.probeSetCount]);
    }
}

// Runs every task of the list before it returns, with or without a thread group. The caller
// depends on that, because it swaps buffers and uploads textures right afterwards.
void RunBatch(ManagerState& state, TaskList& tasks)
{
    if (tasks.count == 0)
    {
        return;
    }
    IThreadGroup* group = state.properties.threadGroup;
    // Without a usable group the calling thread does the work as worker 0.
    if (group == nullptr || group->GetThreadCount() < 1)
    {
        while (RunWorkerStep(&tasks, 0))
        {
        }
        return;
    }
    // One item per worker, all sharing the same list and with no stop signal. The items live on
    // until ExecuteBatch returns, so a group must not touch them later. If this allocation throws,
    // no task has started.
    KitVector<WorkItem> items(size_t(group->GetThreadCount()));
    for (size_t i = 0; i < items.size(); ++i)
    {
        items[i].tasks = &tasks;
        items[i].worker = int32_t(i);
    }
    group->ExecuteBatch(items.data());
    // A group that ran nothing leaves the rest to the calling thread.
    while (RunWorkerStep(&tasks, 0))
    {
    }
}
} // namespace

// Frees just the blocks that RequestOutputMemory allocated; the state is destroyed separately by
// DestroySystem.
CpuSystem::~CpuSystem()
{
    for (void*& output : m_BaseOutputs)
    {
        KitFree(output);
        output = nullptr;
    }
}

void* CpuSystem::RequestOutputMemory(uint32_t rowBytes, int32_t index)
{
    // The state is needed for the height, so a system without one gets no memory.
    if (index < 0 || index >= kOutputCount || m_State == nullptr || rowBytes == 0)
    {
        return nullptr;
    }
    // An output is allocated once. A later call returns the same block with its first pitch, even
    // if it asks for another row size.
    if (m_BaseOutputs[index] == nullptr)
    {
        m_BaseOutputs[index] = KitAlloc(size_t(rowBytes) * size_t(m_State->height));
        if (m_BaseOutputs[index] != nullptr)
        {
            // Zeroed so that a reader who comes before the first write sees black instead of
            // leftover memory.
            std::memset(m_BaseOutputs[index], 0, size_t(rowBytes) * size_t(m_State->height));
            m_BasePitch[index] = int32_t(rowBytes);
        }
    }
    return m_BaseOutputs[index];
}

void* CpuSystem::GetOutputMemory(int32_t index) const
{
    return index >= 0 && index < kOutputCount ? m_BaseOutputs[index] : nullptr;
}

int32_t CpuSystem::GetOutputPitch(int32_t index) const
{
    return index >= 0 && index < kOutputCount ? m_BasePitch[index] : 0;
}

// WriteOutput and Update call these two after writing. Here they have nothing to do, because the
// texels already lie in the memory that GetOutputMemory returns.
void CpuSystem::SetUpdated(int32_t, uint8_t) {}

void CpuSystem::CommitUpdatedOutputs() {}

// Averages the texels that map to each cluster into its albedo and emission, then marks the system
// for an update. A null albedo keeps the present albedo, while a missing emission buffer or a
// scale that is not positive and finite turns emission off. Both buffers hold albedoWidth *
// albedoHeight packed texels.
void CpuSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    if (m_State == nullptr)
    {
        return;
    }
    SystemState& state = *m_State;
    const SystemCoreView& core = state.core;
    const size_t clusterCount = size_t(core.header.clusterCount);
    const size_t texels = size_t(core.albedoWidth) * size_t(core.albedoHeight);
    // Six sums per cluster: albedo in 0 to 2, emission in 3 to 5. Both vectors are allocated
    // before the state is touched, so a bad_alloc leaves the old colours intact.
    KitVector<float> sums(clusterCount * 6, 0.0f);
    KitVector<uint32_t> counts(clusterCount, 0);
    const bool useEmission = data.emission != nullptr && std::isfinite(data.emissionScale) && data.emissionScale > 0.0f;
    for (size_t t = 0; t < texels; ++t)
    {
        const uint32_t cluster = core.albedoClusters[t];
        // Texels that belong to no cluster must be skipped, as the marker is not a valid index.
        if (cluster == kNoCluster)
        {
            continue;
        }
        ++counts[cluster];
        if (data.albedo != nullptr)
        {
            for (int channel = 0; channel < 3; ++channel)
            {
                sums[cluster * 6 + size_t(channel)] += float((data.albedo[t] >> (8 * channel)) & 0xFFu) / 255.0f;
            }
        }
        if (useEmission)
        {
            const uint32_t texel = data.emission[t];
            // The top byte scales the colour to allow emission above 1. A top byte of 51 is 0.2,
            // which with an emissionScale of 10 gives a multiplier of 2, so a full channel of 255
            // emits 2.
            const float multiplier = float(texel >> 24) / 255.0f * data.emissionScale;
            for (int channel = 0; channel < 3; ++channel)
            {
                sums[cluster * 6 + 3 + size_t(channel)] +=
                    float((texel >> (8 * channel)) & 0xFFu) / 255.0f * multiplier;
            }
        }
    }
    for (size_t c = 0; c < clusterCount; ++c)
    {
        // A cluster that no texel maps to keeps its albedo and emission, and the division by zero
        // is avoided.
        if (counts[c] == 0)
        {
            continue;
        }
        const float inverse = 1.0f / float(counts[c]);
        for (int channel = 0; channel < 3; ++channel)
        {
            if (data.albedo != nullptr)
            {
                state.albedo[c * 3 + size_t(channel)] = sums[c * 6 + size_t(channel)] * inverse;
            }
            // Without a usable emission buffer the surface sends no light of its own.
            state.emission[c * 3 + size_t(channel)] = useEmission ? sums[c * 6 + 3 + size_t(channel)] * inverse : 0.0f;
        }
    }
    MarkForUpdate();
}

// A form of SetAlbedoData that takes the system as a parameter and swallows bad_alloc. The system
// then keeps its old colours and is not marked.
void CpuSystem::ApplyAlbedoData(CpuSystem& system, const SystemAlbedoData& data)
{
    try
    {
        system.SetAlbedoData(data);
    }
    catch (const std::bad_alloc&)
    {
    }
}

// Without a state it answers false and leaves both values untouched.
bool CpuSystem::GetOutputSize(int32_t* width, int32_t* height) const
{
    if (m_State == nullptr)
    {
        return false;
    }
    *width = m_State->width;
    *height = m_State->height;
    return true;
}

int32_t CpuSystem::GetClusterCount() const
{
    return m_State != nullptr ? m_State->core.header.clusterCount : 0;
}

bool CpuSystem::GetClusterRadiosity(int32_t cluster, float* rgb) const
{
    if (cluster < 0 || cluster >= GetClusterCount())
    {
        return false;
    }
    // Reads previous, because after an update the swap has put the newest finished bounce there;
    // radiosity then holds older values to be overwritten.
    std::memcpy(rgb, &m_State->previous[size_t(cluster) * 3], 3 * sizeof(float));
    return true;
}

bool CpuSystem::GetClusterIrradiance(int32_t cluster, float* rgb) const
{
    if (cluster < 0 || cluster >= GetClusterCount())
    {
        return false;
    }
    // After a solve this is direct light plus bounced light times indirectOutputScale, the same
    // values the irradiance texels are mixed from. The solver rewrites the buffer in place, so it
    // should not be read while Update runs.
    std::memcpy(rgb, &m_State->irradiance[size_t(cluster) * 3], 3 * sizeof(float));
    return true;
}

int32_t ProbeSet::GetProbeCount() const
{
    return m_State != nullptr ? m_State->core.header.probeCount : 0;
}

IGpuTexture* CubeMap::GetTexture() const
{
    return m_State != nullptr ? m_State->texture : nullptr;
}

IGpuTextureUpdater* CubeMap::GetTextureUpdater() const
{
    return m_State != nullptr && m_State->texture != nullptr ? m_State->texture->GetUpdater() : nullptr;
}

int32_t CubeMap::GetResolution() const
{
    return m_State != nullptr ? m_State->core.header.resolution : 0;
}

// A constructor cannot answer null, so a failed state allocation shows as a null m_State, which
// the other methods test for. Worker properties that fail the check are replaced as a whole by the
// defaults.
UpdateManager::UpdateManager(const UpdateManagerProperties& properties)
{
    m_State = KitNew<ManagerState>();
    if (m_State == nullptr)
    {
        // The group was handed over; a manager that cannot work lets it go at once.
        if (properties.threadGroup != nullptr)
        {
            properties.threadGroup->Release();
        }
        return;
    }
    m_State->properties = properties;
    m_State->worker = ValidWorkerProperties(properties.workerProperties) ? properties.workerProperties
                                                                         : UpdateManagerWorkerProperties{};
    if (properties.threadGroup != nullptr)
    {
        // Started once here and stopped in the destructor, so the workers are kept for all updates
        // in between.
        properties.threadGroup->StartWorkers();
    }
}

UpdateManager::~UpdateManager()
{
    if (m_State == nullptr)
    {
        return;
    }
    // Adds that were queued but never carried out still own their objects. An object is either in
    // the queue or in a registry, so it is not freed twice by the loops below.
    for (Command& command : m_State->commands)
    {
        FreeCommand(command);
    }
    m_State->commands.clear();
    for (auto& entry : m_State->systems)
    {
        DestroySystem(entry.second);
    }
    for (auto& entry : m_State->probeSets)
    {
        DestroyProbeSet(entry.second);
    }
    for (auto& entry : m_State->cubeMaps)
    {
        DestroyCubeMap(entry.second);
    }
    if (m_State->properties.threadGroup != nullptr)
    {
        // The group pointer lives in the state, so the group is stopped and released before the
        // state is deleted.
        m_State->properties.threadGroup->StopWorkers();
        m_State->properties.threadGroup->Release();
    }
    KitDelete(m_State);
    m_State = nullptr;
}

void UpdateManager::Release()
{
    // The manager frees its own memory, so it must come from CreateUpdateManager and may not be
    // used after this call.
    this->~UpdateManager();
    KitFree(this);
}

UpdateManager* CreateUpdateManager(const UpdateManagerProperties& properties)
{
    if (GetAllocator() == nullptr)
    {
        return nullptr;
    }
    UpdateManager* manager = KitNew<UpdateManager>(properties);
    // A manager whose state could not be allocated reports a fixed record with a negative update
    // count. This is how the failure in the constructor is noticed here and turned into null.
    if (manager != nullptr && manager->GetStatistics().updates < 0)
    {
        manager->Release();
        return nullptr;
    }
    return manager;
}

CpuSystem* UpdateManager::CreateSystemObject()
{
    return KitNew<CpuSystem>();
}

// Checks the given data, then builds a system with its state, buffers and, if there is a texture
// allocator, its GPU textures. Workspace and visibility may be null. On any failure the answer is
// null and everything made so far is freed. The new system belongs to the caller until
// EnqueueAddSystem takes it.
CpuSystem* UpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                         const VisibilityData* visibility, int32_t directionalOutput)
{
    if (m_State == nullptr || GetAllocator() == nullptr)
    {
        return nullptr;
    }
    SystemCoreView coreView;
    InputWorkspaceView workspaceView;
    VisibilityView visibilityView;
    if (!ValidateRadSystemCore(core, coreView) ||
        (workspace != nullptr && !ValidateInputWorkspace(workspace, workspaceView)) ||
        (visibility != nullptr && !ValidateVisibilityData(visibility, visibilityView)))
    {
        return nullptr;
    }
    if (workspace != nullptr)
    {
        // Sample points made for another system would light the wrong clusters.
        if (workspaceView.header.system != coreView.header.system)
        {
            return nullptr;
        }
        for (int32_t p = 0; p < workspaceView.pointCount; ++p)
        {
            // Checked for every point, because the counting further down uses the cluster as an
            // index without a test.
            if (workspaceView.points[p].cluster >= uint32_t(coreView.header.clusterCount))
            {
                return nullptr;
            }
        }
    }
    CpuSystem* system = CreateSystemObject();
    if (system == nullptr)
    {
        return nullptr;
    }
    try
    {
        SystemState* state = KitNew<SystemState>();
        // Attached before it is filled, so that DestroySystem in the catch block also frees a
        // half-built state.
        SolverAccess::State(*system) = state;
        if (state == nullptr)
        {
            DestroySystem(system);
            return nullptr;
        }
        state->core = coreView;
        state->workspace = workspaceView;
        state->visibility = visibilityView;
        state->directional = directionalOutput != 0;
        state->width = coreView.header.outputWidth;
        state->height = coreView.header.outputHeight;
        const size_t clusters = size_t(coreView.header.clusterCount);
        const size_t texels = size_t(state->width) * size_t(state->height);
        // Starting from zero, the first update yields emission and direct light, and later updates
        // add one bounce each.
        state->radiosity.assign(clusters * 3, 0.0f);
        state->previous.assign(clusters * 3, 0.0f);
        state->irradiance.assign(clusters * 3, 0.0f);
        state->direction.assign(clusters * 3, 0.0f);
        state->albedo.resize(clusters * 3);
        state->emission.resize(clusters * 3);
        for (size_t c = 0; c < clusters; ++c)
        {
            // These are the starting colours; SetAlbedoData replaces them for clusters that its
            // texels cover.
            std::memcpy(&state->albedo[c * 3], coreView.clusters[c].albedo, 3 * sizeof(float));
            std::memcpy(&state->emission[c * 3], coreView.clusters[c].emission, 3 * sizeof(float));
        }
        state->pointsInCluster.assign(clusters, 0);
        // The counts do not change after this, so they are taken once here and reused by
        // ClusterDirect for its means. With no workspace the view must have a pointCount of zero.
        for (int32_t p = 0; p < workspaceView.pointCount; ++p)
        {
            ++state->pointsInCluster[workspaceView.points[p].cluster];
        }
        state->pointLighting.assign(size_t(workspaceView.pointCount) * 4, 0.0f);
        state->encoded[0].assign(texels, 0);
        if (state->directional)
        {
            // The second output exists just for directional systems, and SolveSystem uses the same
            // flag to choose between one and two outputs.
            state->encoded[1].assign(texels, 0);
        }
        state->scratch.assign(texels, 0);
        // Sized once here, so that ResolveSources can fill the slots in place without allocating.
        state->sources.resize(size_t(coreView.header.systemCount));
        IGpuTextureAllocator* textures = m_State->properties.textureAllocator;
        for (int32_t index = 0; textures != nullptr && index < (state->directional ? 2 : 1); ++index)
        {
            // Each attempt uses up a tag, even if no texture comes of it, so that a tag is not
            // handed out twice.
            const uint32_t tag = m_State->nextTag++;
            IGpuTexture* texture = index == 0
                                       ? textures->CreateIrradianceTexture(state->width, state->height, tag)
                                       : textures->CreateDirectionalIrradianceTexture(state->width, state->height, tag);
            // A texture the kit cannot write is handed back; the output then goes to CPU memory.
            if (texture != nullptr &&
                (texture->GetUpdater() == nullptr || texture->GetUpdater()->GetFacePointer(0) == nullptr ||
                 texture->GetUpdater()->GetRowByteCount() < state->width * 4))
            {
                texture->Release();
                texture = nullptr;
            }
            state->gpu[index] = texture;
        }
    }
    catch (const std::bad_alloc&)
    {
        DestroySystem(system);
        return nullptr;
    }
    SolverAccess::SetGuid(*system, coreView.header.system);
    return system;
}

// Builds a probe set that writes to the caller's array. The array needs 3 * coefficients floats
// per probe, counted from probe 0: 10 probes with 4 coefficients take 120. Output and mask are
// kept as plain pointers, so both must outlive the probe set.
ProbeSet* UpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int32_t firstProbe, const uint8_t* probeMask,
                                          int32_t coefficients, float* output)
{
    if (m_State == nullptr || GetAllocator() == nullptr || output == nullptr ||
        (coefficients != 1 && coefficients != 4))
    {
        return nullptr;
    }
    ProbeSetView view;
    // firstProbe may equal the probe count, which gives a valid set with nothing to solve.
    if (!ValidateRadProbeSetCore(core, view) || firstProbe < 0 || firstProbe > view.header.probeCount)
    {
        return nullptr;
    }
    ProbeSet* probeSet = KitNew<ProbeSet>();
    if (probeSet == nullptr)
    {
        return nullptr;
    }
    try
    {
        ProbeSetState* state = KitNew<ProbeSetState>();
        SolverAccess::State(*probeSet) = state;
        if (state == nullptr)
        {
            DestroyProbeSet(probeSet);
            return nullptr;
        }
        state->core = view;
        state->firstProbe = firstProbe;
        // A null mask means that no probe is skipped. Otherwise it holds one byte per probe, read
        // anew on each solve, so the caller can change it between updates.
        state->mask = probeMask;
        state->coefficients = coefficients;
        state->output = output;
        state->sources.resize(size_t(view.header.systemCount));
    }
    catch (const std::bad_alloc&)
    {
        DestroyProbeSet(probeSet);
        return nullptr;
    }
    SolverAccess::SetGuid(*probeSet, view.header.probeSet);
    return probeSet;
}

// Builds a cube map with its texture. An allocator passed in takes precedence over the manager's
// own.
CubeMap* UpdateManager::AllocateCubeMap(const RadCubeMapCore* core, IGpuTextureAllocator* textureAllocator,
                                        int32_t rgbm, const Matrix4x4f& transform)
{
    if (m_State == nullptr || GetAllocator() == nullptr)
    {
        return nullptr;
    }
    CubeMapView view;
    if (!ValidateRadCubeMapCore(core, view))
    {
        return nullptr;
    }
    IGpuTextureAllocator* textures =
        textureAllocator != nullptr ? textureAllocator : m_State->properties.textureAllocator;
    // A cube map has no CPU memory to fall back on as a system has, so without a texture there is
    // no point in creating it.
    if (textures == nullptr)
    {
        return nullptr;
    }
    CubeMap* cubeMap = KitNew<CubeMap>();
    if (cubeMap == nullptr)
    {
        return nullptr;
    }
    try
    {
        CubeMapState* state = KitNew<CubeMapState>();
        SolverAccess::State(*cubeMap) = state;
        if (state == nullptr)
        {
            DestroyCubeMap(cubeMap);
            return nullptr;
        }
        state->core = view;
        state->rgbm = rgbm != 0;
        state->transform = transform;
        // The packed copy of all six faces: at resolution 16 that is 6 * 256 = 1536 texels.
        // SolveCubeMap compares against it to find changes.
        state->encoded.assign(size_t(6) * size_t(view.header.resolution) * size_t(view.header.resolution), 0);
        state->sources.resize(size_t(view.header.systemCount));
        state->texture = textures->CreateCubeMapTexture(view.header.resolution, m_State->nextTag++);
        // The texture is already stored in the state, so DestroyCubeMap also releases one that has
        // no updater.
        if (state->texture == nullptr || state->texture->GetUpdater() == nullptr)
        {
            DestroyCubeMap(cubeMap);
            return nullptr;
        }
    }
    catch (const std::bad_alloc&)
    {
        DestroyCubeMap(cubeMap);
        return nullptr;
    }
    SolverAccess::SetGuid(*cubeMap, view.header.cubeMap);
    return cubeMap;
}

void UpdateManager::ReleaseSystem(CpuSystem* system)
{
    // An object whose add has been queued belongs to the manager, and freeing it here would leave
    // a dangling pointer in the queue or registry. Such a call is ignored; the object goes by way
    // of EnqueueRemoveSystem.
    if (system != nullptr && !SolverAccess::Owned(*system))
    {
        DestroySystem(system);
    }
}

void UpdateManager::ReleaseProbeSet(ProbeSet* probeSet)
{
    if (probeSet != nullptr && !SolverAccess::Owned(*probeSet))
    {
        DestroyProbeSet(probeSet);
    }
}

void UpdateManager::ReleaseCubeMap(CubeMap* cubeMap)
{
    if (cubeMap != nullptr && !SolverAccess::Owned(*cubeMap))
    {
        DestroyCubeMap(cubeMap);
    }
}

namespace
{
// Puts a command in the queue and answers whether that worked. It takes over the texels in either
// case and frees them on failure. An object in the command is left alone then, so it stays with
// the caller.
bool Enqueue(ManagerState* state, Command&& command)
{
    if (state == nullptr)
    {
        KitFree(command.texels);
        return false;
    }
    try
    {
        state->commands.push_back(command);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        KitFree(command.texels);
        return false;
    }
}

// Refuses null and objects that are already owned; queueing one object twice would let it be freed
// twice.
bool EnqueueAdd(ManagerState* state, RadObject* object, void* pointer, CommandKind kind)
{
    if (object == nullptr || SolverAccess::Owned(*object))
    {
        return false;
    }
    Command command;
    command.kind = kind;
    // The pointer is passed in next to the RadObject because CarryOut casts the void pointer back
    // to the concrete type. It must therefore have been made from exactly that type, not from the
    // base.
    command.object = pointer;
    if (!Enqueue(state, std::move(command)))
    {
        return false;
    }
    // Ownership passes once the command is in the queue. If queueing fails, the caller still has
    // the object and must release it.
    SolverAccess::Owned(*object) = true;
    return true;
}

Command Named(CommandKind kind, const Guid& guid)
{
    Command command;
    command.kind = kind;
    command.guid = guid;
    return command;
}
} // namespace

bool UpdateManager::EnqueueAddSystem(CpuSystem* system)
{
    return EnqueueAdd(m_State, system, system, CommandKind::AddSystem);
}

bool UpdateManager::EnqueueAddProbeSet(ProbeSet* probeSet)
{
    return EnqueueAdd(m_State, probeSet, probeSet, CommandKind::AddProbeSet);
}

bool UpdateManager::EnqueueAddCubeMap(CubeMap* cubeMap)
{
    return EnqueueAdd(m_State, cubeMap, cubeMap, CommandKind::AddCubeMap);
}

// The name is looked up when the command runs, so an add queued earlier in the same round is
// found. With keepObject the system is handed back alive and the caller must then call
// ReleaseSystem; otherwise it is destroyed.
void UpdateManager::EnqueueRemoveSystem(const Guid& guid, bool keepObject)
{
    Command command = Named(CommandKind::RemoveSystem, guid);
    command.keep = keepObject;
    Enqueue(m_State, std::move(command));
}

void UpdateManager::EnqueueRemoveProbeSet(const Guid& guid, bool keepObject)
{
    Command command = Named(CommandKind::RemoveProbeSet, guid);
    command.keep = keepObject;
    Enqueue(m_State, std::move(command));
}

void UpdateManager::EnqueueRemoveCubeMap(const Guid& guid, bool keepObject)
{
    Command command = Named(CommandKind::RemoveCubeMap, guid);
    command.keep = keepObject;
    Enqueue(m_State, std::move(command));
}

// Sees just what has been carried out: a system whose add is still queued is not found until the
// next Flush or Update.
bool UpdateManager::HasSystem(const Guid& guid) const
{
    return FindSystem(guid) != nullptr;
}

bool UpdateManager::HasProbeSet(const Guid& guid) const
{
    return FindProbeSet(guid) != nullptr;
}

bool UpdateManager::HasCubeMap(const Guid& guid) const
{
    return FindCubeMap(guid) != nullptr;
}

CpuSystem* UpdateManager::FindSystem(const Guid& guid) const
{
    return m_State != nullptr ? Find(m_State->systems, guid) : nullptr;
}

ProbeSet* UpdateManager::FindProbeSet(const Guid& guid) const
{
    return m_State != nullptr ? Find(m_State->probeSets, guid) : nullptr;
}

CubeMap* UpdateManager::FindCubeMap(const Guid& guid) const
{
    return m_State != nullptr ? Find(m_State->cubeMaps, guid) : nullptr;
}

// One bad value rejects the whole set, and nothing is queued. After a true answer,
// GetWorkerProperties still shows the old values until the queue is carried out.
bool UpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    if (!ValidWorkerProperties(properties))
    {
        return false;
    }
    Command command;
    command.kind = CommandKind::SetWorkerProperties;
    command.worker = properties;
    return Enqueue(m_State, std::move(command));
}

void UpdateManager::EnqueueMarkAllForUpdate()
{
    // Relies on the kind a default Command has, so a change to that default changes what this call
    // does.
    Enqueue(m_State, Command{});
}

void UpdateManager::EnqueueSetAllRemainingUpdates(int32_t count)
{
    Command command;
    command.kind = CommandKind::SetAllRemaining;
    command.value = count;
    Enqueue(m_State, std::move(command));
}

// Adds the light or replaces the one with the same name; the command handler decides which.
void UpdateManager::EnqueueUpdateLight(const Guid& guid, const InputLight& light)
{
    Command command = Named(CommandKind::UpdateLight, guid);
    command.light.guid = guid;
    command.light.light = light;
    // The falloff table is copied into the record, with the default table standing in for null.
    // The pointer is then cleared, since the caller's table may be gone by the time the command
    // runs or the light is used.
    command.light.falloff = light.falloff != nullptr ? *light.falloff : DefaultFalloffTable();
    command.light.light.falloff = nullptr;
    Enqueue(m_State, std::move(command));
}

void UpdateManager::EnqueueRemoveLight(const Guid& guid)
{
    Enqueue(m_State, Named(CommandKind::RemoveLight, guid));
}

// Takes six faces of resolution * resolution texels with four floats each. Bad arguments or a
// failed allocation leave the present environment in place, without any report.
void UpdateManager::EnqueueUpdateEnvironment(const Guid& guid, int32_t resolution, const float* texels)
{
    if (texels == nullptr || resolution < 1 || resolution > kMaxEnvironmentResolution)
    {
        return;
    }
    // At resolution 16 this is 6 * 16 * 16 * 4 = 6144 floats.
    const size_t floats = size_t(6) * size_t(resolution) * size_t(resolution) * 4;
    for (size_t i = 0; i < floats; ++i)
    {
        // A single NaN or infinity would spread into every sum PrepareEnvironment makes and from
        // there into all lit objects, so the whole image is refused.
        if (!std::isfinite(texels[i]))
        {
            return;
        }
    }
    Command command = Named(CommandKind::UpdateEnvironment, guid);
    command.value = resolution;
    command.texels = static_cast<float*>(KitAlloc(floats * sizeof(float)));
    if (command.texels == nullptr)
    {
        return;
    }
    // Copied because the caller may reuse the buffer right after the call. Enqueue takes over the
    // copy.
    std::memcpy(command.texels, texels, floats * sizeof(float));
    Enqueue(m_State, std::move(command));
}

void UpdateManager::EnqueueRemoveEnvironment(const Guid& guid)
{
    Enqueue(m_State, Named(CommandKind::RemoveEnvironment, guid));
}

// The setter is called with the system when the queue is carried out, not now. If no system has
// that name by then, the command counts as one for a missing object.
void UpdateManager::EnqueueSetParameter(const Guid& system, SystemGuidSetter setter, const Guid& value)
{
    Command command = Named(CommandKind::SetSystemGuid, system);
    command.systemGuidSetter = setter;
    command.guidValue = value;
    Enqueue(m_State, std::move(command));
}

void UpdateManager::EnqueueSetParameter(const Guid& system, SystemAlbedoSetter setter, const SystemAlbedoData& value)
{
    Command command = Named(CommandKind::SetSystemAlbedo, system);
    command.systemAlbedoSetter = setter;
    // Copies the struct but not the texels its pointers lead to, so the albedo and emission
    // buffers must stay valid until Flush or Update has run.
    command.albedo = value;
    Enqueue(m_State, std::move(command));
}

void UpdateManager::EnqueueSetParameter(const Guid& probeSet, ProbeSetGuidSetter setter, const Guid& value)
{
    Command command = Named(CommandKind::SetProbeSetGuid, probeSet);
    command.probeSetGuidSetter = setter;
    command.guidValue = value;
    Enqueue(m_State, std::move(command));
}

void UpdateManager::EnqueueSetParameter(const Guid& cubeMap, CubeMapGuidSetter setter, const Guid& value)
{
    Command command = Named(CommandKind::SetCubeMapGuid, cubeMap);
    command.cubeMapGuidSetter = setter;
    command.guidValue = value;
    Enqueue(m_State, std::move(command));
}

// The result is written when the command runs, so destination and written have to stay valid until
// then.
void UpdateManager::EnqueueCopyInputLighting(const CopyInputLightingBufferInfo& info)
{
    Command command = Named(CommandKind::CopyInputLighting, info.system);
    command.copy = info;
    Enqueue(m_State, std::move(command));
}

const UpdateManagerStatistics& UpdateManager::GetStatistics() const
{
    // Stands in for a manager without state; its negative value is what CreateUpdateManager checks
    // for.
    static const UpdateManagerStatistics kNone{0, 0, -1};
    return m_State != nullptr ? m_State->statistics : kNone;
}

const UpdateManagerWorkerProperties& UpdateManager::GetWorkerProperties() const
{
    static const UpdateManagerWorkerProperties kDefaults;
    return m_State != nullptr ? m_State->worker : kDefaults;
}

namespace
{
// Carries out one command; false when it named an object that is not present.
bool CarryOut(ManagerState& state, Command& command)
{
    switch (command.kind)
    {
        case CommandKind::AddSystem:
            // Insert comes before the pointer is cleared. If it throws, the command still has the
            // object and FreeCommand destroys it; once it is registered, clearing keeps
            // FreeCommand from doing so.
            Insert(state.systems, static_cast<CpuSystem*>(command.object));
            command.object = nullptr;
            return true;
        case CommandKind::AddProbeSet:
            Insert(state.probeSets, static_cast<ProbeSet*>(command.object));
            command.object = nullptr;
            return true;
        case CommandKind::AddCubeMap:
            Insert(state.cubeMaps, static_cast<CubeMap*>(command.object));
            command.object = nullptr;
            return true;
        case CommandKind::RemoveSystem:
        {
            CpuSystem* system = Take(state.systems, command.guid);
            if (system != nullptr && command.keep)
            {
                // The object leaves with its ownership flag cleared, so it can be released by the
                // caller or added again. DestroySystem in the other branch accepts the null of a
                // missing system.
                SolverAccess::Owned(*system) = false;
            }
            else
            {
                DestroySystem(system);
            }
            return system != nullptr;
        }
        case CommandKind::RemoveProbeSet:
        {
            ProbeSet* probeSet = Take(state.probeSets, command.guid);
            if (probeSet != nullptr && command.keep)
            {
                SolverAccess::Owned(*probeSet) = false;
            }
            else
            {
                DestroyProbeSet(probeSet);
            }
            return probeSet != nullptr;
        }
        case CommandKind::RemoveCubeMap:
        {
            CubeMap* cubeMap = Take(state.cubeMaps, command.guid);
            if (cubeMap != nullptr && command.keep)
            {
                SolverAccess::Owned(*cubeMap) = false;
            }
            else
            {
                DestroyCubeMap(cubeMap);
            }
            return cubeMap != nullptr;
        }
        case CommandKind::MarkAll:
            ForEachObject(state, [](RadObject& object) { object.MarkForUpdate(); });
            return true;
        case CommandKind::SetAllRemaining:
            ForEachObject(state, [&](RadObject& object) { object.SetRemainingUpdates(command.value); });
            return true;
        case CommandKind::UpdateLight:
        {
            // Finds the light's place in the sorted list. An existing light is overwritten there
            // and a new one inserted there, which keeps the order that later searches need.
            const auto it =
                std::lower_bound(state.lights.begin(), state.lights.end(), command.guid,
                                 [](const LightRecord& light, const Guid& key) { return light.guid < key; });
            if (it != state.lights.end() && it->guid == command.guid)
            {
                *it = command.light;
            }
            else
            {
                state.lights.insert(it, command.light);
            }
            return true;
        }
        case CommandKind::RemoveLight:
        {
            const auto it =
                std::lower_bound(state.lights.begin(), state.lights.end(), command.guid,
                                 [](const LightRecord& light, const Guid& key) { return light.guid < key; });
            if (it == state.lights.end() || it->guid != command.guid)
            {
                return false;
            }
            state.lights.erase(it);
            return true;
        }
        case CommandKind::UpdateEnvironment:
        {
            // There is one environment at a time: a new one replaces the old even when the names
            // differ. Objects use it just when their own environment Guid matches.
            EnvironmentState& environment = state.environment;
            const size_t floats = size_t(6) * size_t(command.value) * size_t(command.value) * 4;
            environment.texels.assign(command.texels, command.texels + floats);
            environment.present = true;
            environment.guid = command.guid;
            environment.resolution = command.value;
            // Has to come after texels and resolution are set, because it derives the irradiance
            // terms and face means from them.
            PrepareEnvironment(environment);
            return true;
        }
        case CommandKind::RemoveEnvironment:
            // A remove under another name must not take away an environment that has replaced the
            // named one.
            if (!state.environment.present || state.environment.guid != command.guid)
            {
                return false;
            }
            // The derived terms stay in place, but the solvers check present before they use them.
            state.environment.present = false;
            state.environment.texels.clear();
            return true;
        case CommandKind::SetSystemGuid:
        case CommandKind::SetSystemAlbedo:
        {
            CpuSystem* system = Find(state.systems, command.guid);
            if (system == nullptr)
            {
                return false;
            }
            if (command.kind == CommandKind::SetSystemGuid && command.systemGuidSetter != nullptr)
            {
                command.systemGuidSetter(*system, command.guidValue);
            }
            else if (command.kind == CommandKind::SetSystemAlbedo && command.systemAlbedoSetter != nullptr)
            {
                command.systemAlbedoSetter(*system, command.albedo);
            }
            return true;
        }
        case CommandKind::SetProbeSetGuid:
        {
            ProbeSet* probeSet = Find(state.probeSets, command.guid);
            if (probeSet == nullptr)
            {
                return false;
            }
            if (command.probeSetGuidSetter != nullptr)
            {
                command.probeSetGuidSetter(*probeSet, command.guidValue);
            }
            return true;
        }
        case CommandKind::SetCubeMapGuid:
        {
            CubeMap* cubeMap = Find(state.cubeMaps, command.guid);
            if (cubeMap == nullptr)
            {
                return false;
            }
            if (command.cubeMapGuidSetter != nullptr)
            {
                command.cubeMapGuidSetter(*cubeMap, command.guidValue);
            }
            return true;
        }
        case CommandKind::CopyInputLighting:
        {
            CpuSystem* system = Find(state.systems, command.guid);
            const CopyInputLightingBufferInfo& copy = command.copy;
            // Set to zero first, so that the caller reads 0 when the system is missing or nothing
            // is copied.
            if (copy.written != nullptr)
            {
                *copy.written = 0;
            }
            if (system == nullptr)
            {
                return false;
            }
            const SystemState& systemState = *SolverAccess::State(*system);
            // A negative capacity counts as zero, and a small one shortens the copy: 100 points
            // with a capacity of 64 give 64.
            const int32_t points = std::min(systemState.workspace.pointCount, std::max(copy.capacity, 0));
            if (copy.destination != nullptr && points > 0)
            {
                // Four floats per point, as ClusterDirect stored them in the system's last solve.
                // Before the first solve they are zeros.
                std::memcpy(copy.destination, systemState.pointLighting.data(), size_t(points) * 4 * sizeof(float));
                if (copy.written != nullptr)
                {
                    *copy.written = points;
                }
            }
            return true;
        }
        case CommandKind::SetWorkerProperties:
            state.worker = command.worker;
            return true;
    }
    return true;
}

// Runs the queued commands in order and frees each one's leftovers straight after it.
void CarryOutCommands(ManagerState& state)
{
    // Commands carried out may not queue more; the queue is taken whole.
    KitVector<Command> commands;
    commands.swap(state.commands);
    for (Command& command : commands)
    {
        bool present = true;
        try
        {
            // A command that runs out of memory is dropped and the rest still run. It counts as
            // carried out and not as missing, because present stays true.
            present = CarryOut(state, command);
        }
        catch (const std::bad_alloc&)
        {
        }
        ++state.statistics.commandsCarriedOut;
        if (!present)
        {
            ++state.statistics.commandsForMissingObjects;
        }
        // Needed after failures as well, as it frees the texels and any object an add could not
        // register.
        FreeCommand(command);
    }
}
} // namespace

// Applies the queue without solving, for callers who want to find or read objects before the next
// Update.
void UpdateManager::Flush()
{
    if (m_State != nullptr)
    {
        CarryOutCommands(*m_State);
    }
}

// Carries out the queue, solves systems, then gathers probe sets and cube maps from the new
// bounce. Commands, swaps and uploads happen on the calling thread, and just the solves go to the
// workers. An object is solved when it is marked or has updates remaining.
void UpdateManager::Update()
{
    if (m_State == nullptr)
    {
        return;
    }
    ManagerState& state = *m_State;
    // Has to come before any source is resolved, because a remove can destroy a system that a slot
    // would point to.
    CarryOutCommands(state);
    ++state.statistics.updates;
    try
    {
        BatchTasks batch;
        batch.context.manager = &state;
        batch.context.useEnvironment = state.worker.ignoreEnvironment == 0;
        KitVector<CpuSystem*> systems;
        // With solving switched off, the systems keep their marks and counts for later, and their
        // last bounce still feeds the gather step.
        if (state.worker.solveSystems != 0)
        {
            for (auto& entry : state.systems)
            {
                if (NeedsUpdate(*entry.second))
                {
                    SystemState& systemState = *SolverAccess::State(*entry.second);
                    // Resolved before the batch starts. No system's previous buffer changes while
                    // the batch runs, so the slots hold for all of its tasks.
                    ResolveSources(state, systemState);
                    systemState.solved = false;
                    systems.push_back(entry.second);
                }
            }
        }
        // Taken after the last push_back, since a growing vector moves its elements.
        batch.systems = systems.data();
        batch.systemCount = uint32_t(systems.size());
        TaskList systemTasks;
        systemTasks.function = RunSystemTask;
        systemTasks.context = &batch;
        systemTasks.count = batch.systemCount;
        RunBatch(state, systemTasks);
        for (CpuSystem* system : systems)
        {
            SystemState& systemState = *SolverAccess::State(*system);
            // Publishes the new bounce once every system has been solved. Swapping earlier would
            // let some systems see this bounce and others the last one, depending on the order of
            // the tasks.
            systemState.previous.swap(systemState.radiosity);
            NoteUpdated(*system);
            for (int index = 0; index < 2; ++index)
            {
                if (systemState.upload[index])
                {
                    systemState.upload[index] = false;
                    // The workers just filled the memory and set the flag; the upload is made
                    // here, once per written output.
                    systemState.gpu[index]->GetUpdater()->Upload();
                }
            }
            // One commit covers both outputs, so it is called at most once per system and update.
            if (systemState.updated[0] || systemState.updated[1])
            {
                systemState.updated[0] = systemState.updated[1] = false;
                system->CommitUpdatedOutputs();
            }
        }

        KitVector<ProbeSet*> probeSets;
        KitVector<CubeMap*> cubeMaps;
        for (auto& entry : state.probeSets)
        {
            if (state.worker.solveProbeSets != 0 && NeedsUpdate(*entry.second))
            {
                // Slots must be resolved after the swap above, so that probes gather this update's
                // bounce. Slots filled earlier would point at the buffers that now hold the older
                // one.
                ResolveSources(state, *SolverAccess::State(*entry.second));
                probeSets.push_back(entry.second);
            }
        }
        for (auto& entry : state.cubeMaps)
        {
            if (state.worker.solveCubeMaps != 0 && NeedsUpdate(*entry.second))
            {
                ResolveSources(state, *SolverAccess::State(*entry.second));
                cubeMaps.push_back(entry.second);
            }
        }
        batch.probeSets = probeSets.data();
        batch.cubeMaps = cubeMaps.data();
        batch.probeSetCount = uint32_t(probeSets.size());
        TaskList gatherTasks;
        gatherTasks.function = RunGatherTask;
        gatherTasks.context = &batch;
        // Both kinds share one batch, because they read systems and do not depend on each other.
        // RunGatherTask splits the index at probeSetCount.
        gatherTasks.count = uint32_t(probeSets.size() + cubeMaps.size());
        RunBatch(state, gatherTasks);
        for (ProbeSet* probeSet : probeSets)
        {
            // Counted even when no coefficient changed, since the count is of solves and not of
            // changes.
            NoteUpdated(*probeSet);
        }
        for (CubeMap* cubeMap : cubeMaps)
        {
            NoteUpdated(*cubeMap);
            CubeMapState& cubeState = *SolverAccess::State(*cubeMap);
            // Set by SolveCubeMap when it wrote new texels, so an unchanged image costs no upload.
            if (cubeState.upload)
            {
                cubeState.upload = false;
                cubeState.texture->GetUpdater()->Upload();
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        // A refused block skips the rest of this update; the objects keep their last results.
    }
}
} // namespace VorlaGI

/*
 * Turns the manager's lights, environment and stored radiosity into new results for systems, probe
 * sets and cube maps. SolveSystem computes one further bounce per call: direct light on sample
 * points is averaged into clusters, light from the source slots' finished bounce is added, and the
 * result is spread over output texels. SolveProbeSet and SolveCubeMap gather that same finished
 * radiosity into coefficients and images. The ResolveSources overloads must run before a solve,
 * because the solvers read other objects solely through the slots these fill. PrepareEnvironment
 * likewise has to follow each change of environment texels.
 */
#include "Platform/GIKit/GIEncoding.h"
#include "Platform/GIKit/GIGeometry.h"
#include "Platform/GIKit/GpuTexture.h"
#include "Platform/GIKit/ManagerState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VorlaGI
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// The Rec. 709 weights add up to 1, so a grey of (2, 2, 2) gives a luminance of 2.
float Luminance(const float* rgb)
{
    return 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
}

// Binary search by Guid, so the registry has to be sorted by Guid. The lower bound may land on a
// neighbour or on the end, hence the second test for equality; an absent name gives null.
template <class T>
const T* FindIn(const Registry<T>& registry, const Guid& guid)
{
    const auto it =
        std::lower_bound(registry.begin(), registry.end(), guid,
                         [](const std::pair<Guid, T*>& entry, const Guid& key) { return entry.first < key; });
    return it != registry.end() && it->first == guid ? it->second : nullptr;
}

// The radiosity a system shows to others: its latest finished bounce.
SourceSlot LatestRadiosity(const ManagerState& manager, const Guid& guid)
{
    const CpuSystem* system = FindIn(manager.systems, guid);
    // An absent system gets a default slot. The solvers compare a cluster with the slot's
    // clusterCount before they touch its pointer, so a default slot must have a count of zero for
    // its light to drop out.
    if (system == nullptr)
    {
        return SourceSlot{};
    }
    // The const is cast away merely because State takes a non-const object; nothing is changed
    // through it here.
    SystemState* state = SolverAccess::State(const_cast<CpuSystem&>(*system));
    // The slot points into the system's own vector. It goes stale when Update swaps previous with
    // radiosity or when the system is destroyed, so slots are filled again for each solve.
    return state != nullptr ? SourceSlot{state->previous.data(), uint32_t(state->core.header.clusterCount)}
                            : SourceSlot{};
}

// Tests the quads in order and stops at the first hit, since one blocker is enough. The hit range
// ends at the given distance, so a quad beyond the light casts no shadow.
bool Occluded(const VisibilityView& visibility, const Vector3f& origin, const Vector3f& direction, float distance)
{
    for (int32_t q = 0; q < visibility.quadCount; ++q)
    {
        const OccluderQuad& quad = visibility.quads[q];
        if (RayHitsParallelogram(origin, direction, ToVector(quad.origin), ToVector(quad.edgeU), ToVector(quad.edgeV),
                                 0.0f, distance, nullptr, nullptr))
        {
            return true;
        }
    }
    return false;
}

// Writes a system output where the system (or its GPU texture) gives memory; false when there is none.
bool WriteOutput(CpuSystem& system, SystemState& state, int32_t index, const uint32_t* texels)
{
    // Four bytes per packed texel: a width of 64 gives rows of 256 bytes.
    const uint32_t rowBytes = uint32_t(state.width) * 4;
    uint8_t* memory = nullptr;
    int32_t pitch = 0;
    if (state.gpu[index] != nullptr)
    {
        // The face pointer and pitch are fetched after BeginWrite and are not used past EndWrite.
        IGpuTextureUpdater* updater = state.gpu[index]->GetUpdater();
        updater->BeginWrite();
        memory = static_cast<uint8_t*>(updater->GetFacePointer(0));
        pitch = updater->GetRowByteCount();
    }
    else
    {
        memory = static_cast<uint8_t*>(system.GetOutputMemory(index));
        // Memory is requested once per output. The flag is set before the call, so a refused
        // request is not repeated on each update.
        if (memory == nullptr && !state.requested[index])
        {
            state.requested[index] = true;
            memory = static_cast<uint8_t*>(system.RequestOutputMemory(rowBytes, index));
        }
        // Read after the request, because RequestOutputMemory is what sets the pitch of a new
        // block.
        pitch = system.GetOutputPitch(index);
    }
    // A pitch may be larger than the row, which leaves padding at its end. A smaller one would
    // make each row overwrite the tail of the one before.
    const bool writable = memory != nullptr && pitch >= int32_t(rowBytes);
    if (writable)
    {
        for (int32_t row = 0; row < state.height; ++row)
        {
            std::memcpy(memory + size_t(row) * size_t(pitch), texels + size_t(row) * size_t(state.width), rowBytes);
        }
    }
    // EndWrite must match the earlier BeginWrite even when nothing could be written. The upload
    // flag just records the need; Update does the upload on its own thread after the batch.
    if (state.gpu[index] != nullptr)
    {
        state.gpu[index]->GetUpdater()->EndWrite();
        state.upload[index] = writable;
    }
    else if (writable)
    {
        system.SetUpdated(index, 1);
        state.updated[index] = true;
    }
    return writable;
}

// Whether the new texels differ from the last written ones by at least the threshold.
bool MovedEnough(const KitVector<uint32_t>& before, const KitVector<uint32_t>& after, float threshold, bool first)
{
    // The first write has to pass whatever its values are: `before` is still all zeros then, so a
    // black output would otherwise look unchanged and never be written.
    if (first || threshold <= 0.0f)
    {
        return true;
    }
    int largest = 0;
    for (size_t i = 0; i < after.size(); ++i)
    {
        for (int channel = 0; channel < 4; ++channel)
        {
            const int a = int((before[i] >> (8 * channel)) & 0xFFu);
            const int b = int((after[i] >> (8 * channel)) & 0xFFu);
            largest = std::max(largest, std::abs(a - b));
        }
    }
    // The difference is in byte steps, taken from the channel that moved most. With a threshold of
    // 2, a change from 100 to 101 is held back, but since `before` is the last written image, a
    // later 102 gets through.
    return float(largest) >= threshold;
}

// Fills the clusters' irradiance and direction with direct and environment light, averaged over
// their sample points. It also stores each point's own light in pointLighting, which the
// CopyInputLighting command hands out.
void ClusterDirect(const SolveContext& context, const CpuSystem& system, SystemState& state)
{
    const ManagerState& manager = *context.manager;
    const size_t clusterCount = size_t(state.core.header.clusterCount);
    // Both buffers are summed into below and still hold the last solve's totals, so they start
    // again from zero.
    std::fill(state.irradiance.begin(), state.irradiance.end(), 0.0f);
    std::fill(state.direction.begin(), state.direction.end(), 0.0f);
    const EnvironmentState& environment = manager.environment;
    const bool useEnvironment =
        context.useEnvironment && environment.present && system.GetEnvironmentGuid() == environment.guid;
    const float environmentScale = manager.worker.environmentScale;
    for (int32_t p = 0; p < state.workspace.pointCount; ++p)
    {
        const SamplePointRecord& point = state.workspace.points[p];
        const Vector3f position = ToVector(point.position);
        const Vector3f normal = ToVector(point.normal);
        float light[3] = {0.0f, 0.0f, 0.0f};
        Vector3f towards(0.0f, 0.0f, 0.0f);
        for (const LightRecord& record : manager.lights)
        {
            Vector3f arriving;
            Vector3f toLight;
            float distance = 0.0f;
            if (!LightArrival(record.light, record.falloff, position, normal, &arriving, &toLight, &distance))
            {
                continue;
            }
            // The ray starts a little off the surface along the normal, so that a quad lying in
            // that surface does not shadow it.
            if ((record.light.flags & kInputLightNoShadows) == 0 &&
                Occluded(state.visibility, position + normal * kRayOffset, toLight, distance))
            {
                continue;
            }
            light[0] += arriving.x;
            light[1] += arriving.y;
            light[2] += arriving.z;
            const float rgb[3] = {arriving.x, arriving.y, arriving.z};
            // Directions are weighted by brightness: lights of luminance 3 and 1 pull the sum
            // three to one towards the first.
            towards += toLight * Luminance(rgb);
        }
        if (useEnvironment && point.skyVisibility > 0.0f)
        {
            float sky[3];
            for (int channel = 0; channel < 3; ++channel)
            {
                const float* terms = environment.irradiance[channel];
                const float value = terms[0] + terms[1] * normal.x + terms[2] * normal.y + terms[3] * normal.z;
                // The four terms are a rough fit that can go below zero. Light from a single
                // direction gives 0.25 + 0.5 of its strength facing it and 0.25 - 0.5 = -0.25
                // facing away, and the clamp turns the latter into 0.
                sky[channel] = std::max(value, 0.0f) * point.skyVisibility * environmentScale;
                light[channel] += sky[channel];
            }
            // The environment has no single direction, so its light counts as arriving along the
            // normal.
            towards += normal * Luminance(sky);
        }
        // Four floats per point, the last one a constant 1; readers of this buffer rely on that
        // stride.
        float* lit = &state.pointLighting[size_t(p) * 4];
        lit[0] = light[0];
        lit[1] = light[1];
        lit[2] = light[2];
        lit[3] = 1.0f;
        const size_t cluster = point.cluster;
        if (cluster < clusterCount)
        {
            for (int channel = 0; channel < 3; ++channel)
            {
                state.irradiance[cluster * 3 + size_t(channel)] += light[channel];
            }
            state.direction[cluster * 3 + 0] += towards.x;
            state.direction[cluster * 3 + 1] += towards.y;
            state.direction[cluster * 3 + 2] += towards.z;
        }
    }
    for (size_t c = 0; c < clusterCount; ++c)
    {
        const uint32_t count = state.pointsInCluster[c];
        // Turns sums into means: three points with 1, 2 and 6 give 3. A single point is already
        // its own mean, and a cluster without points keeps zero, so the division never sees a
        // count of 0.
        if (count > 1)
        {
            const float inverse = 1.0f / float(count);
            for (int i = 0; i < 3; ++i)
            {
                state.irradiance[c * 3 + size_t(i)] *= inverse;
                state.direction[c * 3 + size_t(i)] *= inverse;
            }
        }
    }
}
} // namespace

void ResolveSources(const ManagerState& manager, SystemState& state)
{
    for (int32_t slot = 0; slot < state.core.header.systemCount; ++slot)
    {
        // Slot 0 stands for the system itself, whatever name the core lists there, and needs no
        // lookup. It too reads the previous bounce, not the one being computed.
        state.sources[size_t(slot)] = slot == 0
                                          ? SourceSlot{state.previous.data(), uint32_t(state.core.header.clusterCount)}
                                          : LatestRadiosity(manager, state.core.systems[slot]);
    }
}

namespace
{
// Probe sets and cube maps name their systems the same way.
template <class State>
void ResolveNamedSources(const ManagerState& manager, State& state)
{
    // Unlike a system's slots, slot 0 has no special meaning here; each name is looked up.
    for (int32_t slot = 0; slot < state.core.header.systemCount; ++slot)
    {
        state.sources[size_t(slot)] = LatestRadiosity(manager, state.core.systems[slot]);
    }
}
} // namespace

void ResolveSources(const ManagerState& manager, ProbeSetState& state)
{
    ResolveNamedSources(manager, state);
}

void ResolveSources(const ManagerState& manager, CubeMapState& state)
{
    ResolveNamedSources(manager, state);
}

// Writes radiosity but reads just the finished bounce in previous, so systems can be solved in
// parallel and in any order. Update swaps the two buffers once the whole batch is done. The system
// must have a state, and its sources must have been resolved for this update.
void SolveSystem(const SolveContext& context, CpuSystem& system)
{
    SystemState& state = *SolverAccess::State(system);
    const ManagerState& manager = *context.manager;
    const UpdateManagerWorkerProperties& worker = manager.worker;
    const SystemCoreView& core = state.core;
    const size_t clusterCount = size_t(core.header.clusterCount);
    // Has to come first: it clears irradiance and direction, to which the loop below adds the
    // bounced light.
    ClusterDirect(context, system, state);
    for (size_t c = 0; c < clusterCount; ++c)
    {
        float gathered[3] = {0.0f, 0.0f, 0.0f};
        // Each cluster's transfers run from its offset up to the next one, so there is one more
        // offset than clusters. Offsets 0, 3, 3 give cluster 0 the transfers 0 to 2 and cluster 1
        // none.
        for (uint32_t t = core.transferOffsets[c]; t < core.transferOffsets[c + 1]; ++t)
        {
            const TransferRecord& transfer = core.transfers[t];
            // Cores are checked one by one, so a cluster of another system is checked here.
            const SourceSlot& source = state.sources[transfer.system];
            if (transfer.cluster >= source.clusterCount)
            {
                continue;
            }
            const float* b = source.radiosity + size_t(transfer.cluster) * 3;
            gathered[0] += transfer.factor * b[0];
            gathered[1] += transfer.factor * b[1];
            gathered[2] += transfer.factor * b[2];
        }
        float* arriving = &state.irradiance[c * 3];
        float* radiosity = &state.radiosity[c * 3];
        for (int channel = 0; channel < 3; ++channel)
        {
            const float bounced = worker.bounceScale * gathered[channel];
            // Must read arriving before the bounced light is added to it below. With albedo 0.5,
            // no emission, direct light 2 and bounced light 1, the radiosity is 0.5 * (2 + 1) =
            // 1.5.
            radiosity[channel] = state.emission[c * 3 + size_t(channel)] +
                                 state.albedo[c * 3 + size_t(channel)] * (arriving[channel] + bounced);
            // indirectOutputScale affects the shown irradiance alone and is kept out of the
            // radiosity, so it does not build up over bounces. With a scale of 2 the same example
            // shows 2 + 2 * 1 = 4.
            arriving[channel] += worker.indirectOutputScale * bounced;
        }
        const float bouncedLight[3] = {gathered[0] * worker.bounceScale, gathered[1] * worker.bounceScale,
                                       gathered[2] * worker.bounceScale};
        const float ambient = Luminance(bouncedLight);
        const float* normal = core.clusters[c].normal;
        for (int i = 0; i < 3; ++i)
        {
            // Bounced light is summed without its directions, so it pulls the cluster's direction
            // towards its normal in proportion to its luminance.
            state.direction[c * 3 + size_t(i)] += normal[i] * ambient;
        }
    }
    state.solved = true;
    // Bounces keep advancing while the outputs are frozen; just the texels stay as they were.
    if (worker.freezeOutputs != 0)
    {
        return;
    }
    const size_t texelCount = size_t(state.width) * size_t(state.height);
    const int32_t outputs = state.directional ? 2 : 1;
    for (int32_t index = 0; index < outputs; ++index)
    {
        for (size_t texel = 0; texel < texelCount; ++texel)
        {
            const TexelRange& range = core.texels[texel];
            float sum[3] = {0.0f, 0.0f, 0.0f};
            float strength = 0.0f;
            // A texel whose range is empty keeps zero sums, which gives black irradiance and a
            // zero-length direction.
            for (uint32_t w = range.first; w < range.first + range.count; ++w)
            {
                const TexelWeight& weight = core.weights[w];
                const float* source = index == 0 ? &state.irradiance[size_t(weight.cluster) * 3]
                                                 : &state.direction[size_t(weight.cluster) * 3];
                sum[0] += weight.weight * source[0];
                sum[1] += weight.weight * source[1];
                sum[2] += weight.weight * source[2];
                if (index == 1)
                {
                    // Adds up lengths instead of vectors, as the measure for how well the
                    // directions agree. Two equal and opposite sources leave length 0 with
                    // strength above 0, a ratio of 0; sources pointing the same way with positive
                    // weights give 1.
                    strength += std::fabs(weight.weight) *
                                std::sqrt(source[0] * source[0] + source[1] * source[1] + source[2] * source[2]);
                }
            }
            if (index == 0)
            {
                state.scratch[texel] = EncodeRGBM(sum[0], sum[1], sum[2], kOutputRgbmRange);
            }
            else
            {
                const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
                const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
                // Maps each component from -1..1 to 0..1, so a zero-length sum is stored as 0.5,
                // 0.5, 0.5. The fourth channel is the agreement ratio, with 0 where there was no
                // light to divide by.
                state.scratch[texel] =
                    PackRGBA8(0.5f + 0.5f * sum[0] * inverse, 0.5f + 0.5f * sum[1] * inverse,
                              0.5f + 0.5f * sum[2] * inverse, strength > 0.0f ? length / strength : 0.0f);
            }
        }
        KitVector<uint32_t>& last = state.encoded[index];
        if (!MovedEnough(last, state.scratch, worker.temporalCoherenceThreshold, !state.written[index]))
        {
            continue;
        }
        // When no memory could be written, written and last stay as they are, so the next update
        // still compares against what was really put out.
        if (WriteOutput(system, state, index, state.scratch.data()))
        {
            state.written[index] = true;
            std::copy(state.scratch.begin(), state.scratch.end(), last.begin());
        }
    }
}

// Recomputes the wanted probes from the resolved sources and the environment, and writes them
// straight into the output array given at allocation. Probes before firstProbe or with a zero mask
// byte keep their old values.
void SolveProbeSet(const SolveContext& context, ProbeSet& probeSet)
{
    ProbeSetState& state = *SolverAccess::State(probeSet);
    const ManagerState& manager = *context.manager;
    const ProbeSetView& core = state.core;
    const EnvironmentState& environment = manager.environment;
    const bool useEnvironment =
        context.useEnvironment && environment.present && probeSet.GetEnvironmentGuid() == environment.guid;
    const float environmentScale = manager.worker.environmentScale;
    bool changed = false;
    for (int32_t p = state.firstProbe; p < core.header.probeCount; ++p)
    {
        if (state.mask != nullptr && state.mask[p] == 0)
        {
            continue;
        }
        // All four terms are gathered even when the set stores one coefficient; the surplus is
        // dropped on writing.
        float terms[3][4] = {};
        for (uint32_t e = core.offsets[p]; e < core.offsets[p + 1]; ++e)
        {
            const ProbeEntry& entry = core.entries[e];
            const SourceSlot& source = state.sources[entry.system];
            if (entry.cluster >= source.clusterCount)
            {
                continue;
            }
            for (int channel = 0; channel < 3; ++channel)
            {
                const float b = source.radiosity[size_t(entry.cluster) * 3 + size_t(channel)];
                for (int k = 0; k < 4; ++k)
                {
                    terms[channel][k] += entry.weights[k] * b;
                }
            }
        }
        if (useEnvironment)
        {
            // Each probe has its own block of weights, with four for each cube face in face order.
            const float* weights = core.environment + size_t(p) * kProbeEnvironmentWeights;
            for (int face = 0; face < 6; ++face)
            {
                for (int channel = 0; channel < 3; ++channel)
                {
                    // The weights are per unit of radiosity; radiance L shows as radiosity pi L.
                    const float b = kPi * environment.faceRadiance[face][channel] * environmentScale;
                    for (int k = 0; k < 4; ++k)
                    {
                        terms[channel][k] += weights[face * 4 + k] * b;
                    }
                }
            }
        }
        // Probes keep their own index even when firstProbe is above 0. With 4 coefficients, probe
        // 2 starts at 2 * 12 = 24, and its green term 1 sits at 24 + 4 + 1 = 29.
        float* out = state.output + size_t(p) * size_t(3 * state.coefficients);
        for (int channel = 0; channel < 3; ++channel)
        {
            for (int k = 0; k < state.coefficients; ++k)
            {
                float& slot = out[channel * state.coefficients + k];
                // Compares bits rather than values, so a NaN that stays the same does not count as
                // a change on every update, as it would with !=.
                if (std::memcmp(&slot, &terms[channel][k], sizeof(float)) != 0)
                {
                    slot = terms[channel][k];
                    changed = true;
                }
            }
        }
    }
    if (changed)
    {
        SolverAccess::NoteOutputChanged(probeSet);
    }
}

// Computes and packs every texel, but writes to the texture just when one of them differs from the
// stored copy. The upload itself is left to Update, which looks at the upload flag.
void SolveCubeMap(const SolveContext& context, CubeMap& cubeMap)
{
    CubeMapState& state = *SolverAccess::State(cubeMap);
    const ManagerState& manager = *context.manager;
    const CubeMapView& core = state.core;
    const EnvironmentState& environment = manager.environment;
    const bool useEnvironment =
        context.useEnvironment && environment.present && cubeMap.GetEnvironmentGuid() == environment.guid;
    const int32_t resolution = core.header.resolution;
    const size_t faceTexels = size_t(resolution) * size_t(resolution);
    // Starts as true until the first write succeeds, since an all-zero first image would match the
    // zeroed copy and never reach the texture.
    bool changed = !state.written;
    for (int32_t face = 0; face < 6; ++face)
    {
        for (int32_t row = 0; row < resolution; ++row)
        {
            for (int32_t column = 0; column < resolution; ++column)
            {
                // Faces follow each other, each stored row by row. At resolution 4, face 1, row 2,
                // column 3 is texel 16 + 8 + 3 = 27.
                const size_t index = size_t(face) * faceTexels + size_t(row) * size_t(resolution) + size_t(column);
                const CubeTexelRecord& record = core.texels[index];
                float radiance[3] = {0.0f, 0.0f, 0.0f};
                if (record.system == kEnvironmentSource)
                {
                    if (useEnvironment)
                    {
                        const Vector3f local = CubeTexelDirection(face, row, column, resolution, nullptr);
                        // The texel direction is in the cube map's own space. The transform turns
                        // it into the environment's space and may change its length, so it is
                        // normalised afterwards.
                        EnvironmentRadiance(environment, Normalize(state.transform.MultiplyVector3(local)), radiance);
                        for (float& channel : radiance)
                        {
                            channel *= manager.worker.environmentScale;
                        }
                    }
                }
                else if (record.system != kBlockedSource)
                {
                    const SourceSlot& source = state.sources[record.system];
                    if (record.cluster < source.clusterCount)
                    {
                        for (int channel = 0; channel < 3; ++channel)
                        {
                            // A diffuse surface with radiosity B sends out radiance B / pi, and
                            // the image stores radiance.
                            radiance[channel] = source.radiosity[size_t(record.cluster) * 3 + size_t(channel)] / kPi;
                        }
                    }
                }
                const uint32_t texel = state.rgbm ? EncodeRGBM(radiance[0], radiance[1], radiance[2], kOutputRgbmRange)
                                                  : PackRGBA8(radiance[0], radiance[1], radiance[2], 1.0f);
                if (state.encoded[index] != texel)
                {
                    state.encoded[index] = texel;
                    changed = true;
                }
            }
        }
    }
    if (!changed)
    {
        return;
    }
    IGpuTextureUpdater* updater = state.texture->GetUpdater();
    const int32_t rowBytes = updater->GetRowByteCount();
    // Rows too short for four bytes per texel cannot hold the image. This is tested before
    // BeginWrite, so no open write is left behind.
    if (rowBytes < resolution * 4)
    {
        return;
    }
    updater->BeginWrite();
    for (int32_t face = 0; face < 6; ++face)
    {
        uint8_t* memory = static_cast<uint8_t*>(updater->GetFacePointer(face));
        if (memory == nullptr)
        {
            continue;
        }
        for (int32_t row = 0; row < resolution; ++row)
        {
            std::memcpy(memory + size_t(row) * size_t(rowBytes),
                        &state.encoded[size_t(face) * faceTexels + size_t(row) * size_t(resolution)],
                        size_t(resolution) * 4);
        }
    }
    updater->EndWrite();
    state.written = true;
    state.upload = true;
}

// Reduces the environment to four irradiance terms per channel for ClusterDirect and one mean
// radiance per face for SolveProbeSet. It needs texels and resolution already set, and clears its
// results first because it sums into them.
void PrepareEnvironment(EnvironmentState& environment)
{
    std::memset(environment.irradiance, 0, sizeof(environment.irradiance));
    std::memset(environment.faceRadiance, 0, sizeof(environment.faceRadiance));
    const int32_t r = environment.resolution;
    const size_t faceTexels = size_t(r) * size_t(r);
    for (int32_t face = 0; face < 6; ++face)
    {
        for (int32_t row = 0; row < r; ++row)
        {
            for (int32_t column = 0; column < r; ++column)
            {
                float solidAngle = 0.0f;
                const Vector3f d = CubeTexelDirection(face, row, column, r, &solidAngle);
                const float* texel =
                    &environment.texels[(size_t(face) * faceTexels + size_t(row) * size_t(r) + size_t(column)) * 4];
                for (int channel = 0; channel < 3; ++channel)
                {
                    // Weighting by solid angle corrects for corner texels covering less of the
                    // sphere than central ones. The angles of a full cube add up to 4 pi, so a
                    // uniform radiance L gives 0.25 * 4 pi * L = pi L, the irradiance of a uniform
                    // sky.
                    const float l = texel[channel] * solidAngle;
                    // Projected onto the first two bands and convolved with the cosine lobe.
                    environment.irradiance[channel][0] += 0.25f * l;
                    environment.irradiance[channel][1] += 0.5f * l * d.x;
                    environment.irradiance[channel][2] += 0.5f * l * d.y;
                    environment.irradiance[channel][3] += 0.5f * l * d.z;
                    environment.faceRadiance[face][channel] += texel[channel] / float(faceTexels);
                }
            }
        }
    }
}

// Looks up the single texel the direction falls in, without blending neighbours. The result is
// black when no environment is present, so rgb is set on every path.
void EnvironmentRadiance(const EnvironmentState& environment, const Vector3f& direction, float* rgb)
{
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (!environment.present || environment.resolution < 1)
    {
        return;
    }
    int32_t face = 0;
    int32_t row = 0;
    int32_t column = 0;
    CubeTexelOfDirection(direction, environment.resolution, &face, &row, &column);
    const size_t r = size_t(environment.resolution);
    const float* texel = &environment.texels[((size_t(face) * r + size_t(row)) * r + size_t(column)) * 4];
    rgb[0] = texel[0];
    rgb[1] = texel[1];
    rgb[2] = texel[2];
}
} // namespace VorlaGI

#include "Runtime/Renderers/LOD/LODGroupManager.h"

#include "Runtime/Core/Pools/HandleAllocator.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Renderers/LOD/LODGroup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
HandleAllocator* g_ManagerIDs = nullptr;
std::unique_ptr<LODGroupManager> g_LODGroupManager;

HandleAllocator& GetManagerIDs()
{
    // Kept for the process: managers made before the start-up callback (a tool, a test) and after
    // the shutdown callback still get ids.
    if (g_ManagerIDs == nullptr)
    {
        g_ManagerIDs = new HandleAllocator(kMemRenderer);
    }
    return *g_ManagerIDs;
}

// A fade as the device takes it: never exactly one half (the two levels of a cross-fade would
// both draw at the same strength and show the seam), at most 0.999, and 0 for negative values or
// values that are not numbers.
float ClampFade(float fade)
{
    if (fade == 0.5f)
    {
        return 0.499f;
    }
    if (!(fade >= 0.0f))
    {
        return 0.0f;
    }
    return fade > 0.999f ? 0.999f : fade;
}

// The percentage fade between the previous level's distance and this one's; 0 where the two are
// equal or the result is not a number (a level whose screen height is 0 or below).
float PercentageFade(float scaled, float previous, float distance)
{
    if (distance == previous)
    {
        return 0.0f;
    }
    const float fade = (scaled - previous) / (distance - previous);
    return std::isfinite(fade) ? fade : 0.0f;
}

// The chosen level's mask and fade, given its index and the scaled distance.
void ApplyFade(const LODDataEntry& entry, int32_t level, uint32_t bit, float scaled, float previous, uint8_t& mask,
               float& fade)
{
    const float width = entry.fadeWidths[level];
    const float distance = entry.distances[level];
    if (width < 0.0f)
    {
        mask = uint8_t(bit);
        fade = PercentageFade(scaled, previous, distance);
    }
    else if (width > 0.0f && distance - scaled < width)
    {
        // Level 7's second bit does not fit the byte; it keeps its own bit alone.
        mask = uint8_t(bit | (bit << 1));
        fade = (distance - scaled) / width;
    }
    else
    {
        mask = uint8_t(bit);
        fade = 0.0f;
    }
}

void CreateLODGroupManagerCallback()
{
    CreateLODGroupManager();
}

void DestroyLODGroupManagerCallback()
{
    DestroyLODGroupManager();
}

RegisterInitCallbacksOnLoad g_RegisterLODGroupManager(CreateLODGroupManagerCallback, DestroyLODGroupManagerCallback, 0);
} // namespace

LODGroupManager::LODGroupManager(MemLabelIdentifier label)
    : m_Entries(label)
    , m_ManagerID(int32_t(GetManagerIDs().AllocateIndex()))
{
    LODDataEntry& reserved = m_Entries.push_back_uninitialized();
    reserved = LODDataEntry{};
}

LODGroupManager::~LODGroupManager()
{
    if (g_ManagerIDs != nullptr && m_ManagerID != 0)
    {
        g_ManagerIDs->FreeIndex(uint32_t(m_ManagerID));
    }
}

int32_t LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int32_t index = int32_t(m_Entries.size());
    m_Entries.push_back_uninitialized();
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    return index;
}

void LODGroupManager::RemoveLODGroup(int32_t index)
{
    if (index < 1 || size_t(index) >= m_Entries.size())
    {
        return;
    }
    const size_t last = m_Entries.size() - 1;
    if (size_t(index) != last)
    {
        if (LODGroup* owner = m_Entries[last].owner)
        {
            owner->SetLODGroupIndex(index);
        }
        m_Entries[size_t(index)] = m_Entries[last];
    }
    m_Entries.pop_back();
}

void LODGroupManager::UpdateLODGroupParameters(int32_t index, LODGroup& group, const Vector3f& worldReferencePoint,
                                               float worldSize)
{
    LODDataEntry& entry = m_Entries[size_t(index)];
    entry = LODDataEntry{};
    entry.worldReferencePoint = worldReferencePoint;
    entry.owner = &group;
    entry.worldSize = worldSize;
    // At most the entry's places, whatever the group holds before its consistency check has cut it.
    const int32_t count = std::min(group.GetLODCount(), kMaximumLODLevels);
    entry.lodCount = count;
    float farthest = 0.0f;
    float previousHeight = 1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const LOD& lod = group.GetLOD(i);
        const float height = lod.screenRelativeHeight;
        const float distance = worldSize / height;
        entry.distances[i] = distance;
        float width = 0.0f;
        if (lod.fadeMode == kLODFadeCrossFade)
        {
            // The band starts where the screen height has fallen the fraction w of the way from the
            // previous level's height down to this one's.
            const float w = lod.fadeTransitionWidth;
            if (w > 0.00001f)
            {
                width = distance - worldSize / (height + (previousHeight - height) * w);
            }
        }
        else if (lod.fadeMode == kLODFadePercentage)
        {
            width = -1.0f;
        }
        entry.fadeWidths[i] = width;
        farthest = std::max(farthest, distance);
        previousHeight = height;
    }
    entry.maxDistanceSqr = farthest * farthest;
}

void LODGroupManager::UpdateLODGroupPosition(int32_t index, const Vector3f& worldReferencePoint)
{
    m_Entries[size_t(index)].worldReferencePoint = worldReferencePoint;
}

void LODGroupManager::SelectLODPerspective(const LODDataEntry& entry, const Vector3f& cameraPosition, float scale,
                                           int32_t firstLevel, uint8_t& mask, float& fade)
{
    mask = 0;
    fade = 0.0f;
    const float scaledSqr = SqrMagnitude(entry.worldReferencePoint - cameraPosition) * (scale * scale);
    if (scaledSqr > entry.maxDistanceSqr || entry.lodCount <= firstLevel)
    {
        return;
    }
    uint32_t bit = 1u << firstLevel;
    for (int32_t i = firstLevel; i < entry.lodCount; ++i, bit <<= 1)
    {
        const float distance = entry.distances[i];
        if (scaledSqr < distance * distance)
        {
            const float fadeWidth = entry.fadeWidths[i];
            if (fadeWidth == 0.0f)
            {
                mask = uint8_t(bit);
                return;
            }
            const float scaled = std::sqrt(scaledSqr);
            const float previous = i == 0 ? entry.worldSize : entry.distances[i - 1];
            ApplyFade(entry, i, bit, scaled, previous, mask, fade);
            return;
        }
    }
}

void LODGroupManager::SelectLODOrthographic(const LODDataEntry& entry, float scale, int32_t firstLevel, uint8_t& mask,
                                            float& fade)
{
    mask = 0;
    fade = 0.0f;
    uint32_t bit = 1u << std::max(firstLevel, 0);
    for (int32_t i = std::max(firstLevel, 0); i < entry.lodCount; ++i, bit <<= 1)
    {
        if (scale < entry.distances[i])
        {
            const float previous = i == 0 ? 0.0f : entry.distances[i - 1];
            ApplyFade(entry, i, bit, scale, previous, mask, fade);
            return;
        }
    }
}

void LODGroupManager::CalculateLODMasks(const LODParameters& parameters, uint8_t* masks, float* fades) const
{
    float factor;
    if (parameters.isOrthographic)
    {
        factor = 2.0f * parameters.orthoSize;
    }
    else
    {
        const double halfAngle = double(parameters.fieldOfView) / 360.0 * 2.0 * 3.1415927 * 0.5;
        factor = 2.0f * float(std::tan(halfAngle));
    }
    const float scale = factor / m_LODBias;
    fades[0] = 0.0f;
    // Levels past the entry's places are never chosen.
    const int32_t first = std::clamp(m_MaximumLODLevel, 0, kMaximumLODLevels);
    const size_t count = m_Entries.size();
    const LODDataEntry* entries = m_Entries.data();
    if (parameters.isOrthographic)
    {
        for (size_t e = 1; e < count; ++e)
        {
            SelectLODOrthographic(entries[e], scale, first, masks[e], fades[e]);
        }
        return;
    }
    for (size_t e = 1; e < count; ++e)
    {
        SelectLODPerspective(entries[e], parameters.cameraPosition, scale, first, masks[e], fades[e]);
    }
}

void LODGroupManager::Reserve(size_t count)
{
    m_Entries.reserve(count);
}

void LODGroupManager::Clear()
{
    m_Entries.resize_uninitialized(1);
}

float CalculateLODFade(int32_t groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades)
{
    if (rendererMask == 0)
    {
        return 0.0f;
    }
    const uint32_t mask = masks[groupIndex];
    const float fade = fades[groupIndex];
    const int bits = std::popcount(mask);
    // The reserved entry's all-levels byte (and any byte that is no selection) fades nothing.
    if (bits > 2)
    {
        return 0.0f;
    }
    if ((mask & rendererMask) == mask)
    {
        // A renderer in both levels of a cross-fade does not fade.
        return bits == 1 ? -ClampFade(fade) : 0.0f;
    }
    if (bits == 2)
    {
        const uint32_t lower = mask & (~mask + 1u);
        return ClampFade((rendererMask & lower) != 0 ? fade : 1.0f - fade);
    }
    return -ClampFade(1.0f - fade);
}

LODGroupManager* GetLODGroupManager()
{
    return g_LODGroupManager.get();
}

int32_t GetLODGroupManagerIdCount()
{
    return int32_t(GetManagerIDs().GetEntryCount());
}

void CreateLODGroupManager()
{
    if (g_LODGroupManager == nullptr)
    {
        g_LODGroupManager = std::make_unique<LODGroupManager>(kMemRenderer);
    }
}

void DestroyLODGroupManager()
{
    g_LODGroupManager.reset();
    if (g_ManagerIDs != nullptr)
    {
        g_ManagerIDs->FreeAll();
    }
}

/*
 * Lays out and fills the property blocks that carry wind values to the tree shaders. A block is
 * treated as one flat run of floats whose order is set once, when the properties are added; later
 * fills write by position and not by name. The adding order, the place constants and the copy
 * loops therefore have to agree. Values are written through a raw pointer, so both filling
 * functions end by recomputing the hash.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindProperties.h"

#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <algorithm>
#include <cstring>

namespace
{
// Kept as cached names: a rebuild of the shader globals hands the ids out anew.
const CachedPropertyName g_WindEnabled("_WindEnabled");
// Indexed by SpeedTreeWindVector, and also the order in which the full layout adds its vectors, so
// entry i lands at VectorPlace(i).
const CachedPropertyName g_WindVectors[kWindVectorCount] = {
    CachedPropertyName("_ST_WindVector"),           CachedPropertyName("_ST_WindGlobal"),
    CachedPropertyName("_ST_WindBranch"),           CachedPropertyName("_ST_WindBranchTwitch"),
    CachedPropertyName("_ST_WindBranchWhip"),       CachedPropertyName("_ST_WindBranchAnchor"),
    CachedPropertyName("_ST_WindBranchAdherences"), CachedPropertyName("_ST_WindTurbulences"),
    CachedPropertyName("_ST_WindLeaf1Ripple"),      CachedPropertyName("_ST_WindLeaf1Tumble"),
    CachedPropertyName("_ST_WindLeaf1Twitch"),      CachedPropertyName("_ST_WindLeaf2Ripple"),
    CachedPropertyName("_ST_WindLeaf2Tumble"),      CachedPropertyName("_ST_WindLeaf2Twitch"),
    CachedPropertyName("_ST_WindFrondRipple"),
};

// The order here is the billboard layout's own: kWindGlobal is second, which kBillboardGlobalClock
// relies on.
constexpr SpeedTreeWindVector kBillboardVectors[] = {kWindVector, kWindGlobal, kWindBranchAdherences};

// "_WindEnabled" comes first, then four floats per vector.
constexpr int VectorPlace(int vector)
{
    // Vector 0 takes floats 1 to 4 and vector 1 floats 5 to 8; in the full layout vector 14 ends
    // at float 60, the last of 61.
    return 1 + 4 * vector;
}

// Where the full layout takes each of the tree's ten clocks instead of the entry's.
constexpr int kClockPlaces[kWindClockCount] = {
    VectorPlace(kWindGlobal),      VectorPlace(kWindBranch),      VectorPlace(kWindBranch) + 2,
    VectorPlace(kWindLeaf1Ripple), VectorPlace(kWindLeaf1Tumble), VectorPlace(kWindLeaf1Twitch) + 2,
    VectorPlace(kWindLeaf2Ripple), VectorPlace(kWindLeaf2Tumble), VectorPlace(kWindLeaf2Twitch) + 2,
    VectorPlace(kWindFrondRipple),
};

// The billboard's global clock place.
constexpr int kBillboardGlobalClock = VectorPlace(1);

// The initializer is run for its side effect, the registration during static initialization.
const bool g_WindPropertyNamesRegistered = []
{
    RegisterWindPropertyNames();
    return true;
}();

// Component order matters: a clock place with no offset is the vector's x, and one with + 2 is its
// z.
void WriteVector(float* destination, const Vector4f& vector)
{
    destination[0] = vector.x;
    destination[1] = vector.y;
    destination[2] = vector.z;
    destination[3] = vector.w;
}

// Tells the layouts apart by float count alone, 13 or 61, so the block must hold nothing but wind
// properties. An empty block matches neither.
bool HasLayout(const MaterialPropertyBlock& block, bool billboard)
{
    return block.GetValueCount() == size_t(billboard ? kBillboardWindBlockFloats : kFullWindBlockFloats);
}
} // namespace

void RegisterWindPropertyNames()
{
    RegisterInitAndCleanupCallbacks(&SpeedTreeWindManager::Initialize, &SpeedTreeWindManager::Cleanup, 0);
}

FastPropertyName GetWindEnabledPropertyName()
{
    return g_WindEnabled.Get();
}

FastPropertyName GetWindVectorPropertyName(SpeedTreeWindVector vector)
{
    return g_WindVectors[vector].Get();
}

void SetupWindPropertyBlock(MaterialPropertyBlock& block, bool billboard)
{
    block.Clear();
    // The hash of no values: the empty block's.
    block.ComputeHash();
    // Has to be added before the vectors, as VectorPlace leaves float 0 for it.
    block.AddPropertyFloat(g_WindEnabled.Get(), 0.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    if (billboard)
    {
        for (SpeedTreeWindVector vector : kBillboardVectors)
        {
            block.AddPropertyVector(g_WindVectors[vector].Get(), zero);
        }
    }
    else
    {
        for (const CachedPropertyName& name : g_WindVectors)
        {
            block.AddPropertyVector(name.Get(), zero);
        }
    }
}

void SetWindProperties(MaterialPropertyBlock& block, bool laidOut, bool billboard,
                       const SpeedTreeWindManager::WindData* entry, const TreeWindClocks& clocks)
{
    // A false flag forces a new layout even when the count happens to match.
    if (!laidOut || !HasLayout(block, billboard))
    {
        SetupWindPropertyBlock(block, billboard);
    }
    // Fetched after any new layout, since that clears the block and adds its values again.
    float* values = block.GetWritableValuesBegin();
    const TreeWindKit* kit = GetTreeWindKit();
    if (entry == nullptr || kit == nullptr)
    {
        // Float 0 is covered too, so "_WindEnabled" becomes 0 along with the vectors.
        std::fill(values, values + block.GetValueCount(), 0.0f);
    }
    else
    {
        const Vector4f* vectors = kit->shaderVectors(entry->wind);
        values[0] = 1.0f;
        if (billboard)
        {
            for (int i = 0; i < int(std::size(kBillboardVectors)); ++i)
            {
                WriteVector(values + VectorPlace(i), vectors[kBillboardVectors[i]]);
            }
            // Must follow the loop, which has just put the entry's own global clock in this place.
            values[kBillboardGlobalClock] = 0.0f;
        }
        else
        {
            for (int i = 0; i < kWindVectorCount; ++i)
            {
                WriteVector(values + VectorPlace(i), vectors[i]);
            }
            // Overwrites the entry's clocks after the vectors are copied. Many trees can share one
            // entry, while each keeps clocks of its own; clock 2, for example, goes to the z of
            // the branch vector.
            for (int i = 0; i < kWindClockCount; ++i)
            {
                values[kClockPlaces[i]] = clocks.clocks[i];
            }
        }
    }
    block.ComputeHash();
}

// The two blocks must be distinct, because the billboard is cleared before the full block is read.
// If the full block lacks the full layout, the billboard keeps its zeros.
void CopyBillboardWindProperties(MaterialPropertyBlock& billboard, const MaterialPropertyBlock& full)
{
    SetupWindPropertyBlock(billboard, true);
    if (HasLayout(full, false))
    {
        const float* from = full.GetValuesBegin();
        float* to = billboard.GetWritableValuesBegin();
        to[0] = from[0];
        for (int i = 0; i < int(std::size(kBillboardVectors)); ++i)
        {
            // Source and target places differ: the third vector goes to floats 9 to 12 but comes
            // from floats 25 to 28 of the full block.
            std::memcpy(to + VectorPlace(i), from + VectorPlace(kBillboardVectors[i]), 4 * sizeof(float));
        }
        // The full block has the tree's running clock here, which the copy has just brought over.
        to[kBillboardGlobalClock] = 0.0f;
    }
    // Unlike a freshly laid-out block, the values are no longer the empty block's.
    billboard.ComputeHash();
}

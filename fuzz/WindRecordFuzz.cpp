// Wind zones and tree wind assets from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads (the checked read against a tree the input bends), then what their users
// do with them: a listed zone's forces and directions at boxes taken from the input, the zone list's
// records and sum, and the asset's params hash, which must equal the CRC-32 of its block. Last a
// VorlaWind object gets the asset's block or 1376 bytes of the input as its parameters, winds drawn
// from the input and 1,000 advances; its vectors and clocks are read back whole.
//
// Input: a mode byte (bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked of bytes in the other
// order; bit 2: an asset rather than a zone; bit 3: the wind object takes raw input bytes as its
// block), then the tree patches of FuzzTreePatch.h, then the record's bytes.
#include "FuzzRecordStream.h"
#include "FuzzTreePatch.h"
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Modules/WindZones.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<WindZone>("WindZone", kMemDefault);
    GenerateFuzzRecordTree<SpeedTreeWindAsset>("SpeedTreeWindAsset", kMemDefault);
    VorlaWind::InstallVorlaWind();
    return 0;
}

namespace
{
// Floats taken in turn from the input's record bytes, wrapping; zeros when there are none.
class FuzzFloats
{
public:
    FuzzFloats(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    float Next()
    {
        uint8_t bytes[4] = {0, 0, 0, 0};
        for (uint8_t& byte : bytes)
        {
            if (m_Size != 0)
            {
                byte = m_Data[m_At++ % m_Size];
            }
        }
        float value = 0.0f;
        std::memcpy(&value, bytes, 4);
        return value;
    }

    Vector3f NextVector() { return Vector3f(Next(), Next(), Next()); }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

void UseZone(WindZone& zone, FuzzFloats& floats)
{
    WindZoneManager* manager = WindZoneManager::Get();
    zone.AddToUpdateLists();
    volatile float sink = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const AABB box(floats.NextVector(), floats.NextVector());
        const float time = floats.Next();
        const Vector4f force = zone.ComputeWindForce(box, time);
        const Vector4f sum = manager->ComputeWindForce(box, time);
        Vector4f out;
        if (zone.GetDirectionAndStrength(box, out))
        {
            sink = sink + out.x + out.w;
        }
        sink = sink + force.x + force.w + sum.y;
    }
    if (GetWindZoneList().size() != 1)
    {
        std::abort(); // the one listed zone gives one record
    }
    zone.RemoveFromUpdateLists();
    if (!manager->GetZones().IsEmptySentinel())
    {
        std::abort();
    }
}

void UseAsset(SpeedTreeWindAsset& asset)
{
    const uint32_t hash = asset.GetParamsHash();
    if (asset.IsParamsHashStale() || hash != ComputeCRC32(&asset.GetParams(), sizeof(SpeedTreeWindParams)))
    {
        std::abort();
    }
}

void RunWind(const SpeedTreeWindParams& params, FuzzFloats& floats)
{
    const TreeWindKit& kit = VorlaWind::WindKitEntries();
    auto wind = std::make_unique<SpeedTreeWindObject>();
    std::memset(wind.get(), 0, sizeof(SpeedTreeWindObject));
    kit.build(*wind);
    kit.setParams(*wind, params);
    volatile float sink = 0.0f;
    double time = 0.0;
    // Three wind changes, four jumps and two unsmoothed steps: every kind of step each run takes.
    for (int i = 0; i < 300; ++i)
    {
        if (i % 100 == 0)
        {
            kit.setWind(*wind, floats.NextVector(), floats.Next());
        }
        // Mostly forward in small steps, now and then a jump of the input's choosing.
        time += i % 97 == 0 ? double(floats.Next()) : 1.0 / 60.0;
        kit.advance(*wind, i % 251 != 0, time);
        const Vector4f* vectors = kit.shaderVectors(*wind);
        const float* increments = kit.clockIncrements(*wind);
        for (int v = 0; v < kWindVectorCount; ++v)
        {
            sink = sink + vectors[v].x + vectors[v].w;
        }
        for (int c = 0; c < kWindClockCount; ++c)
        {
            sink = sink + increments[c];
        }
        sink = sink + kit.currentStrength(*wind) + kit.targetDirection(*wind).y + float(kit.inTransition(*wind));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const bool asset = (mode & 4) != 0;
    size_t at = 1;
    TypeTree tree = asset ? FuzzRecordTree<SpeedTreeWindAsset>() : FuzzRecordTree<WindZone>();
    if ((mode & 3) >= 2)
    {
        ApplyFuzzTreePatches(tree, data, size, at);
    }
    FuzzRecordStream stream(data + at, size - at);
    FuzzFloats floats(data + at, size - at);
    if (asset)
    {
        SpeedTreeWindAsset* windAsset = NewFuzzRecordObject<SpeedTreeWindAsset>(kMemDefault);
        ReadFuzzRecordEitherOrder(*windAsset, mode, tree, "SpeedTreeWindAsset", stream);
        UseAsset(*windAsset);
        SpeedTreeWindParams params = windAsset->GetParams();
        if ((mode & 8) != 0)
        {
            std::memset(&params, 0, sizeof(params));
            std::memcpy(&params, data + at, std::min(sizeof(params), size - at));
        }
        RunWind(params, floats);
        DeleteObjectNow(windAsset);
    }
    else
    {
        WindZone* zone = NewFuzzRecordObject<WindZone>(kMemDefault);
        ReadFuzzRecordEitherOrder(*zone, mode, tree, "WindZone", stream);
        UseZone(*zone, floats);
        DeleteObjectNow(zone);
    }
    return 0;
}

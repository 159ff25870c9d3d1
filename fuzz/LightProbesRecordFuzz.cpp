// The binary, byte-swapped and type-tree-checked reads of the light-probe asset from arbitrary bytes,
// then its load check and lookups through whatever cells it kept.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the asset's
// own tree, 3 with swapped byte order), then the record's bytes. After the load check 100 lookups
// at points made from the input's bytes, each walk starting where the last ended, must stay inside
// the cell array with finite weights, and the probe-set answers inside the positions.
#include "Runtime/Lighting/LightProbes.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>

namespace
{
void Require(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

// A coordinate in [-4, 8) from one input byte.
float Coordinate(uint8_t byte)
{
    return -4.0f + float(byte) * (12.0f / 256.0f);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<LightProbes>("LightProbes", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    LightProbes* probes = NewFuzzRecordObject<LightProbes>(kMemBaseObject);
    ReadFuzzRecordEitherOrder(*probes, mode, FuzzRecordTree<LightProbes>(), "LightProbes", stream);
    probes->AfterLoad(0);

    const LightProbeData& probeData = probes->GetData();
    const int32_t cellCount = int32_t(probeData.m_Tetrahedralization.m_Tetrahedra.size());
    const int32_t positionCount = probeData.GetNumProbes();
    int32_t tetrahedron = -1;
    for (size_t i = 0; i < 100; ++i)
    {
        const Vector3f point(Coordinate(data[(3 * i) % size]), Coordinate(data[(3 * i + 1) % size]),
                             Coordinate(data[(3 * i + 2) % size]));
        float weights[4];
        float t = 0.0f;
        SphericalHarmonicsL2 sh;
        probes->GetInterpolatedLightProbe(point, tetrahedron, weights, t, sh, 1.0f);
        Require(cellCount == 0 || positionCount == 0 ? tetrahedron == -1 : tetrahedron >= 0 && tetrahedron < cellCount);
        for (float w : weights)
        {
            Require(std::isfinite(w));
        }
    }

    probes->RebuildProbeSetLookup();
    for (const ProbeSetIndex& set : probeData.m_ProbeSets)
    {
        const int32_t offset = probes->GetProbeSetOffset(set.m_Hash);
        Require(offset >= 0 && offset <= positionCount);
        Require(probes->FindProbeSet(set.m_Hash) != probes->GetProbeSetLookup().end());
    }
    for (const NonTetrahedralizedProbeSetEntry& entry : probeData.m_NonTetrahedralizedProbeSetIndexMap)
    {
        const auto [offset, count] = probes->GetNonTetrahedralizedProbeSet(entry.first);
        Require(offset == -1 || (offset >= 0 && count >= 0 && int64_t(offset) + count <= positionCount));
    }
    SphericalHarmonicsL2 sh;
    probes->GetProbeSHForRendering(positionCount, sh, 1.0f);
    DeleteObjectNow(probes);
    return 0;
}

/*
 * Builds a light-probe asset in memory and serializes it. The grid gives positions and tetrahedra,
 * the cells are built from both, and one baked probe is added per position in the same order.
 * Damage is applied last, to an otherwise complete asset, so each variant differs in a single
 * respect.
 */
#include "tools/databuilder/LightProbeSamples.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Lighting/LightProbeCells.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

#include <array>
#include <limits>

namespace
{
Hash128 SetHash(uint8_t set)
{
    Hash128 hash;
    hash.hashData.bytes[0] = set;
    // The second word differs too, so that both words take part in the order.
    hash.hashData.bytes[12] = uint8_t(0x40 + set);
    return hash;
}
} // namespace

void FillSampleLightProbes(LightProbes& probes, LightProbeSampleDamage damage)
{
    probes.SetName("Sample Light Probes");
    LightProbeData& data = probes.GetData();
    std::vector<std::array<int32_t, 4>> tetrahedra;
    MakeProbeGrid(Vector3f(-3.0f, 0.0f, -2.0f), Vector3f(2.0f, 1.5f, 2.0f), 4, 3, 3, data.m_Positions, tetrahedra);
    BuildProbeCells(data.m_Positions, tetrahedra, data.m_Tetrahedralization);

    dynamic_array<SphericalHarmonicsL2>& baked = probes.GetBakedCoefficients();
    baked.clear();
    for (const Vector3f& p : data.m_Positions)
    {
        SphericalHarmonicsL2 sh;
        sh.Clear();
        // Each colour channel follows one axis, so a probe's colour tells its position: red is 0.3
        // at x = 0 and 0.4 at x = 2.
        sh.AddAmbientLight(ColorRGBAf(0.3f + 0.05f * p.x, 0.4f + 0.1f * p.y, 0.5f - 0.05f * p.z, 1.0f));
        sh.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), ColorRGBAf(0.2f, 0.2f, 0.1f, 1.0f));
        baked.push_back(sh);
    }

    // 36 positions: the first set the lower two layers, the second the top layer, and the
    // non-tetrahedralized set the grid's last two probes again.
    data.m_ProbeSets.clear();
    // Each entry is hash, first position, count; a layer holds 4 x 3 = 12 probes. Changing the
    // grid means changing these numbers.
    data.m_ProbeSets.push_back(ProbeSetIndex{SetHash(1), 0, 24});
    data.m_ProbeSets.push_back(ProbeSetIndex{SetHash(2), 24, 12});
    data.m_ProbeSets.push_back(ProbeSetIndex{SetHash(3), 34, 2});
    data.m_NonTetrahedralizedProbeSetIndexMap.clear();
    // The 2 is that set's place in m_ProbeSets, counted from zero.
    data.m_NonTetrahedralizedProbeSetIndexMap.push_back({SetHash(3), 2});

    dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    switch (damage)
    {
        case LightProbeSampleDamage::kNone:
            break;
        case LightProbeSampleDamage::kNeighbourPastEnd:
            // Valid indices end at size() - 1, so this is the smallest one out of range.
            cells[5].neighbors[2] = int32_t(cells.size());
            break;
        case LightProbeSampleDamage::kShortHullRays:
            // 35 rays for 36 positions.
            data.m_Tetrahedralization.m_HullRays.resize_uninitialized(data.m_Positions.size() - 1);
            break;
        case LightProbeSampleDamage::kNaNMatrix:
            // In the last cell, so a check that stops early would miss it.
            cells[cells.size() - 1].matrix.Get(1, 2) = std::numeric_limits<float>::quiet_NaN();
            break;
    }
}

bool BuildLightProbeSampleFile(std::vector<uint8_t>& bytes, LightProbeSampleDamage damage)
{
    auto* probes = static_cast<LightProbes*>(CreateObjectByClassID(LightProbes::kClassID, 0, kMemBaseObject));
    if (probes == nullptr)
    {
        return false;
    }
    FillSampleLightProbes(*probes, damage);
    SerializedFileWriter writer(true);
    // A failed add skips the write; the asset is deleted either way.
    const bool written = writer.AddObject(1, *probes) && writer.WriteToMemory(bytes);
    DeleteObjectNow(probes);
    return written;
}

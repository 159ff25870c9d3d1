#pragma once

// The baked light-probe asset of a scene (class 258): probe positions, one baked L2 probe per
// position and a tetrahedralization of the positions, inner tetrahedra plus open outer cells beyond
// the hull, through which any point is lit by a blend of three or four probes. Probes come in sets
// named by hash; the real-time runtime attaches its own per-probe records by hash and offset.
//
// The asset is outside data: after every read AfterLoad checks every index and matrix, and an asset
// that fails keeps no tetrahedra, so every lookup answers index -1 and a zero probe. Lookups do not
// allocate and may run on any thread once the asset is loaded.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix3x4.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/StoredPair.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// One cell. A negative indices[3] marks an outer cell beyond the hull triangle of vertices 0..2: -1
// locates a point along the hull rays with a cubic, any other negative value with a quadratic.
// neighbors[k] is the cell across the face opposite vertex k (for an outer cell neighbors[3] is the
// inner tetrahedron behind its hull triangle). For an inner tetrahedron the matrix's left 3x3 maps
// (point - vertex 3) to the weights of vertices 0..2; for an outer cell row i holds the affine
// coefficient (e_i0, e_i1, e_i2) . point + e_i3 of the polynomial in the ray parameter.
struct Tetrahedron
{
    static constexpr size_t kMinimumSerializedSize = 80;

    int32_t indices[4] = {0, 0, 0, 0};
    int32_t neighbors[4] = {0, 0, 0, 0};
    Matrix3x4f matrix;

    bool IsOuterCell() const { return indices[3] < 0; }

    static const char* GetTypeString() { return "Tetrahedron"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
        static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
        for (int i = 0; i < 4; ++i)
        {
            transfer.Transfer(indices[i], kIndexNames[i]);
        }
        for (int i = 0; i < 4; ++i)
        {
            transfer.Transfer(neighbors[i], kNeighborNames[i]);
        }
        transfer.Transfer(matrix, "matrix");
    }
};

// One probe set: its hash and the range of m_Positions it covers.
struct ProbeSetIndex
{
    static constexpr size_t kMinimumSerializedSize = 24;

    Hash128 m_Hash{};
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Hash, "m_Hash");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra;
    // One ray per probe position, by position index.
    dynamic_array<Vector3f> m_HullRays;

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// A probe set that is not part of the tetrahedralization: its hash and its index in m_ProbeSets.
using NonTetrahedralizedProbeSetEntry = StoredPair<Hash128, int32_t, 20>;

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets;
    // World space.
    dynamic_array<Vector3f> m_Positions;
    // Sorted by key.
    dynamic_array<NonTetrahedralizedProbeSetEntry> m_NonTetrahedralizedProbeSetIndexMap;

    int32_t GetNumProbes() const { return int32_t(m_Positions.size()); }

    static const char* GetTypeString() { return "LightProbeData"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// Hash order of every sorted container here: the first little-endian 64-bit word, then the second.
bool ProbeHashLess(const Hash128& a, const Hash128& b);

// What a walk through the cells found.
struct TetrahedronSearch
{
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float t = 0.0f;
    int32_t steps = 0;
};

// Walks from `tetrahedron` (a start outside the array starts at 0) towards the cell holding
// `position`, leaving the index of the cell reached, its weights, the ray parameter of an outer cell
// and the steps taken. Stops at a cell with no negative weight, on a bounce back to the cell before
// the last, or after as many steps as there are cells. A cell whose weights are not finite (a
// degenerate cell) ends the walk with zero weights. `data` holds at least one cell.
void FindTetrahedron(const LightProbeData& data, const Vector3f& position, int32_t& tetrahedron,
                     TetrahedronSearch& search);

// The weights of the three hull probes of outer cell `cell` at `position`, and the ray parameter;
// (0, 0, 0, -1) on the inner side of the hull triangle, which sends the walk behind it.
void GetBarycentricCoordinatesForOuterCell(const LightProbeData& data, const Tetrahedron& cell,
                                           const Vector3f& position, float weights[4], float& t);

// One entry of the probe-set lookup: the set's hash beside the set.
struct ProbeSetLookupEntry
{
    Hash128 first{};
    ProbeSetIndex second;
};

class LightProbes final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 258;

    using ProbeSetLookup = dynamic_array<ProbeSetLookupEntry>;

    explicit LightProbes(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Checks the read tetrahedralization, probe sets and map against the arrays they index; a bad
    // asset is reported with its name and first bad entry and keeps no tetrahedra.
    void AfterLoad(int32_t mode) override;

    // The lookup from probe-set hash to set, rebuilt from m_ProbeSets (duplicates in any order).
    void RebuildProbeSetLookup();
    // The lookup entry with `hash`, or the lookup's end().
    const ProbeSetLookupEntry* FindProbeSet(const Hash128& hash) const;

    const ProbeSetLookup& GetProbeSetLookup() const { return m_ProbeSetLookup; }

    // The first probe of the set with `hash`; -1 for a hash not in the lookup.
    int32_t GetProbeSetOffset(const Hash128& hash) const;
    // (offset, size) of the non-tetrahedralized set with `hash`; (-1, 0) when there is none.
    std::pair<int32_t, int32_t> GetNonTetrahedralizedProbeSet(const Hash128& hash) const;

    // Attaches the real-time runtime's per-probe records when there is one per position; null
    // detaches. Any other array is ignored. The array stays the caller's.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL1>* coefficients);

    const dynamic_array<SphericalHarmonicsL1>* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

    // The blend of the probes of the cell holding `position`: the walk starts at `tetrahedron` and
    // leaves the cell reached there. Without cells the index becomes -1, the weights and `sh` zero.
    void GetInterpolatedLightProbe(const Vector3f& position, int32_t& tetrahedron, float weights[4], float& t,
                                   SphericalHarmonicsL2& sh, float realtimeScale) const;
    // Adds the weighted probes of cell `tetrahedron` (three for an outer cell) to `sh`, then adjusts
    // for gamma space when that is the active colour space.
    void InterpolateInTetrahedron(int32_t tetrahedron, const float weights[4], SphericalHarmonicsL2& sh,
                                  float realtimeScale) const;
    // The baked probe (zero past the baked ones) plus the attached real-time record times the scale.
    bool GetProbeSH(int32_t index, SphericalHarmonicsL2& sh, float realtimeScale) const;
    // GetProbeSH, adjusted for gamma space when that is the active colour space.
    bool GetProbeSHForRendering(int32_t index, SphericalHarmonicsL2& sh, float realtimeScale) const;

    LightProbeData& GetData() { return m_Data; }

    const LightProbeData& GetData() const { return m_Data; }

    dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() { return m_BakedCoefficients; }

    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }

    // True when AfterLoad refused the tetrahedralization.
    bool WasRefused() const { return m_Refused; }

protected:
    ~LightProbes() override = default;

private:
    LightProbeData m_Data;
    ProbeSetLookup m_ProbeSetLookup;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    const dynamic_array<SphericalHarmonicsL1>* m_RealtimeCoefficients = nullptr;
    bool m_Refused = false;
};

VORLA_PPTR_TYPE_STRING(LightProbes, "LightProbes")

// The light-probe asset of the scene's lightmap settings, or null.
LightProbes* GetLightProbes();

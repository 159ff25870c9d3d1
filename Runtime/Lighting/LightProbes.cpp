/*
 * Loads baked light probes, checks them and interpolates their spherical harmonics at a point. The
 * transfer methods read the arrays from the stream or from a resource image, and AfterLoad then
 * validates every index and value the lookups use, dropping the cell and probe set data at the
 * first fault. GetInterpolatedLightProbe walks from cell to cell with FindTetrahedron until the
 * weights are not negative, then blends the cell's probes. Probe sets are found by binary search
 * on their hash, so the searched arrays must be in ProbeHashLess order.
 */
#include "Runtime/Lighting/LightProbes.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/PointQueries.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The lambda runs while statics are initialised; the flag exists only to trigger the registration.
const bool g_LightProbesRegistered = []
{
    RegisterClassImplementation(
        LightProbes::kClassID,
        ClassImplementation{&ProduceObject<LightProbes>, int32_t(sizeof(LightProbes)), nullptr, nullptr, nullptr});
    return true;
}();

uint64_t LittleEndianWord(const Hash128& hash, int word)
{
    uint64_t value = 0;
    // Starting at the highest byte puts byte 0 in the lowest place whatever the machine's byte
    // order: bytes 01 02 followed by zeros give 0x0201, which is 513.
    for (int i = 7; i >= 0; --i)
    {
        value = (value << 8) | hash.hashData.bytes[word * 8 + i];
    }
    return value;
}

// How many leading bytes of a stored element are hash bytes, which a swapped read keeps as they are.
template <class T>
constexpr size_t kUnswappedLeadingBytes = 0;

template <>
constexpr size_t kUnswappedLeadingBytes<ProbeSetIndex> = 16;

template <>
constexpr size_t kUnswappedLeadingBytes<NonTetrahedralizedProbeSetEntry> = 16;

// The stored size of one element of each array that a resource image may hold.
template <class T>
constexpr size_t kImageElementSize = sizeof(T);

// Sixteen hash bytes and a four-byte index. The size is spelled out because the element in memory
// may be larger through padding.
template <>
constexpr size_t kImageElementSize<NonTetrahedralizedProbeSetEntry> = 20;

// An array whose elements are in the pending resource image: (count, offset) in the stream, the
// elements in the image in their stored form. The elements are always copied out: the image belongs
// to its file's stream, which may be unloaded while the object lives on. A range outside the image
// is reported by the reader and leaves the array as it was.
template <class TransferT, class T>
void ReadArrayFromResourceImage(TransferT& transfer, dynamic_array<T>& array)
{
    // The count is read before the offset, as the stream stores them. Both must be in native byte
    // order before the range is resolved.
    constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
    CachedReader& reader = transfer.GetCachedReader();
    uint32_t count = 0;
    uint32_t offset = 0;
    ReadCached(reader, count);
    ReadCached(reader, offset);
    if constexpr (kSwapped)
    {
        count = SwapSerializedBytes(count);
        offset = SwapSerializedBytes(offset);
    }
    constexpr size_t kStored = kImageElementSize<T>;
    static_assert(kStored % 4 == 0 && kStored <= sizeof(T));
    // The byte length is computed in 64 bits: 214748365 elements of 20 bytes need 4294967300
    // bytes, which would wrap to 4 in 32 bits.
    const uint8_t* stored = ResolveResourceImageOffset(reader, offset, uint64_t(count) * kStored);
    // Cleared before the null test, so a failed range does not leave the image pending for the
    // next array.
    reader.ClearActiveResourceImage();
    if (stored == nullptr)
    {
        return;
    }
    // The elements are built in a separate array with the same label and moved in at the end, so
    // the target is replaced in one go.
    dynamic_array<T> copy(array.get_label());
    copy.resize_initialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t bytes[kStored];
        std::memcpy(bytes, stored + size_t(i) * kStored, kStored);
        if constexpr (kSwapped)
        {
            // Reversal goes in four-byte words from the first byte after the hash. For a map entry
            // that is bytes 16 to 19 only; for a type without a hash it is the whole element.
            for (size_t b = kUnswappedLeadingBytes<T>; b < kStored; b += 4)
            {
                std::reverse(bytes + b, bytes + b + 4);
            }
        }
        std::memcpy(static_cast<void*>(&copy[i]), bytes, kStored);
    }
    array = std::move(copy);
}

// An array of plain records: from the pending resource image when the stream read has one, else as
// any stored array.
template <class TransferT, class T>
void TransferPlainArray(TransferT& transfer, dynamic_array<T>& array, const char* name)
{
    // Asked again for each array, since reading one from the image clears the pending state. Other
    // transfers have no cached reader here, so the test must stay inside the constexpr branch.
    if constexpr (kIsStreamReadTransfer<TransferT>)
    {
        if (transfer.GetCachedReader().GetActiveResourceImage() != nullptr)
        {
            ReadArrayFromResourceImage(transfer, array);
            return;
        }
    }
    transfer.Transfer(array, name);
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool AllFinite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
        {
            return false;
        }
    }
    return true;
}

float Dot3(const Matrix3x4f& m, int row, const Vector3f& v)
{
    return m.Get(row, 0) * v.x + m.Get(row, 1) * v.y + m.Get(row, 2) * v.z;
}

// The real root of t^3 + a t^2 + b t + c.
double SolveCubic(double a, double b, double c)
{
    // Substituting t = y - a/3 removes the square term and leaves y^3 + 3py + 2q = 0. The sign of
    // p^3 + q^2 then tells whether one real root or three distinct ones exist.
    const double shift = a / 3.0;
    const double p = b / 3.0 - shift * shift;
    const double q = shift * shift * shift - shift * b / 2.0 + c / 2.0;
    const double discriminant = p * p * p + q * q;
    if (discriminant >= 0.0)
    {
        // Cardano's formula for the single root. For t^3 - 1, p is 0 and q is -0.5, so r is 1 and
        // the result is 1.
        const double r = std::sqrt(discriminant) - q;
        const double root = r > 0.0 ? std::cbrt(r) : -std::cbrt(-r);
        // A root of zero would divide by zero below; then p is zero too and the root is the shift.
        if (std::fabs(root) < 1e-12)
        {
            return -shift;
        }
        return root - p / root - shift;
    }
    // With three real roots the cosine form is used, and theta / 3 between 0 and 60 degrees
    // selects the largest. For t^3 - 6t^2 + 11t - 6, with roots 1, 2 and 3, the shift is -2, theta
    // is 90 degrees and the result is 3.
    const double m = std::sqrt(-p * p * p);
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    const double theta = std::acos(std::clamp(-q / m, -1.0, 1.0));
    const double k = std::cbrt(m);
    return (k - p / k) * std::cos(theta / 3.0) - shift;
}

// The root of a t^2 + b t + c that the outer cells use.
double SolveQuadratic(double a, double b, double c)
{
    // Rays that are equal at all three corners leave no square term, so the equation is solved as
    // a linear one: b = 2 and c = -4 give 2. If b vanishes as well, the triangle is left unmoved
    // at 0.
    if (std::fabs(a) < 0.00001)
    {
        return std::fabs(b) > 0.00001 ? -c / b : 0.0;
    }
    const double delta = b * b - 4.0 * a * c;
    // Without a real root the result is 0. Otherwise the root with the positive square root is
    // taken: t^2 - 3t + 2 gives 2, not 1.
    return delta < 0.0 ? 0.0 : (0.5 / a) * (std::sqrt(delta) - b);
}
} // namespace

// Compares two 64-bit words, so byte 7 outweighs byte 0, unlike a byte-by-byte comparison. A hash
// starting with 02 and otherwise zero sorts before one whose only set byte is byte 7. Sorting and
// searching must share this order.
bool ProbeHashLess(const Hash128& a, const Hash128& b)
{
    const uint64_t a0 = LittleEndianWord(a, 0);
    const uint64_t b0 = LittleEndianWord(b, 0);
    if (a0 != b0)
    {
        return a0 < b0;
    }
    return LittleEndianWord(a, 1) < LittleEndianWord(b, 1);
}

// The order of the calls is the order of the fields in the stream, here and in the other Transfer
// methods, so it cannot change without breaking stored data.
template <class TransferT>
void ProbeSetTetrahedralization::Transfer(TransferT& transfer)
{
    TransferPlainArray(transfer, m_Tetrahedra, "m_Tetrahedra");
    TransferPlainArray(transfer, m_HullRays, "m_HullRays");
}

template <class TransferT>
void LightProbeData::Transfer(TransferT& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    TransferPlainArray(transfer, m_ProbeSets, "m_ProbeSets");
    TransferPlainArray(transfer, m_Positions, "m_Positions");
    // The map is always copied out of an image, so that it reads the same either way.
    TransferPlainArray(transfer, m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
}

LightProbes::LightProbes(MemLabelIdentifier label)
    : NamedObject(label)
{
}

template <class TransferT>
void LightProbes::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    TransferPlainArray(transfer, m_BakedCoefficients, "m_BakedCoefficients");
}

void LightProbes::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void LightProbes::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void LightProbes::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void LightProbes::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void LightProbes::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void LightProbes::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Copies are taken first because the read writes straight into the members. A corrupt record
    // then puts back the name, data and coefficients together, never a mixture.
    const EngineString name = NameForTransfer();
    const LightProbeData data = m_Data;
    const dynamic_array<SphericalHarmonicsL2> baked = m_BakedCoefficients;
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        NameForTransfer() = name;
        m_Data = data;
        m_BakedCoefficients = baked;
    }
}

template void LightProbeData::Transfer(BinaryReadTransfer&);
template void LightProbeData::Transfer(SwappedReadTransfer&);
template void LightProbes::Transfer(BinaryWriteTransfer&);
template void LightProbes::Transfer(BinaryReadTransfer&);
template void LightProbes::Transfer(SwappedReadTransfer&);
template void LightProbes::Transfer(SafeReadTransfer&);
template void LightProbes::Transfer(TypeTreeTransfer&);
template void LightProbes::Transfer(RemapTransfer&);

// Checks what the lookups index without tests of their own. The cell walk, for one, uses position,
// neighbour and hull ray indices directly. A refused object keeps its positions and baked
// coefficients, so single probes can still be read by index.
void LightProbes::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    m_Refused = false;
    const size_t positionCount = m_Data.m_Positions.size();
    const dynamic_array<Tetrahedron>& tetrahedra = m_Data.m_Tetrahedralization.m_Tetrahedra;
    const dynamic_array<Vector3f>& hullRays = m_Data.m_Tetrahedralization.m_HullRays;
    const auto isPosition = [positionCount](int32_t index)
    {
        return index >= 0 && size_t(index) < positionCount;
    };

    const char* fault = nullptr;
    size_t where = 0;
    const auto refuse = [&](const char* what, size_t index)
    {
        // Only the first fault is kept, because the inner loop over the corners goes on after a
        // refusal.
        if (fault == nullptr)
        {
            fault = what;
            where = index;
        }
    };

    for (size_t i = 0; i < positionCount && fault == nullptr; ++i)
    {
        if (!IsFinite(m_Data.m_Positions[i]))
        {
            refuse("position", i);
        }
    }
    bool anyOuterCell = false;
    for (size_t i = 0; i < tetrahedra.size() && fault == nullptr; ++i)
    {
        const Tetrahedron& cell = tetrahedra[i];
        const bool outer = cell.IsOuterCell();
        anyOuterCell = anyOuterCell || outer;
        for (int k = 0; k < 4; ++k)
        {
            // The fourth index of an outer cell is a marker for the kind of equation, not a
            // position.
            const bool mayBeNegative = k == 3 && outer;
            if (!mayBeNegative && !isPosition(cell.indices[k]))
            {
                refuse("tetrahedron (probe index)", i);
            }
            if (cell.neighbors[k] < 0 || size_t(cell.neighbors[k]) >= tetrahedra.size())
            {
                refuse("tetrahedron (neighbour index)", i);
            }
        }
        if (!AllFinite(cell.matrix.m_Data, 12))
        {
            refuse("tetrahedron (matrix)", i);
        }
    }
    if (fault == nullptr && anyOuterCell)
    {
        // Rays are looked up by position index, so there must be at least one per position,
        // including those off the hull. Without outer cells they are not read and not checked.
        if (hullRays.size() < positionCount)
        {
            refuse("hull ray", hullRays.size());
        }
        for (size_t i = 0; i < hullRays.size() && fault == nullptr; ++i)
        {
            if (!IsFinite(hullRays[i]))
            {
                refuse("hull ray", i);
            }
        }
    }
    for (size_t i = 0; i < m_Data.m_ProbeSets.size() && fault == nullptr; ++i)
    {
        const ProbeSetIndex& set = m_Data.m_ProbeSets[i];
        // The sum is formed in 64 bits so that a large offset cannot overflow. With 10 positions,
        // offset 6 and size 4 pass, while offset 7 and size 4 do not.
        if (set.m_Offset < 0 || set.m_Size < 0 || int64_t(set.m_Offset) + set.m_Size > int64_t(positionCount))
        {
            refuse("probe set", i);
        }
    }
    dynamic_array<NonTetrahedralizedProbeSetEntry>& map = m_Data.m_NonTetrahedralizedProbeSetIndexMap;
    for (size_t i = 0; i < map.size() && fault == nullptr; ++i)
    {
        if (map[i].second < 0 || size_t(map[i].second) >= m_Data.m_ProbeSets.size())
        {
            refuse("probe set map entry", i);
        }
    }

    if (fault != nullptr)
    {
        ErrorStringObject(FormatString("Light probes \"%s\": %s %zu is invalid; the probes are not tetrahedralized",
                                       GetName(), fault, where)
                              .c_str(),
                          GetInstanceID());
        m_Refused = true;
        // With no cells left, interpolation takes its empty path and reports cell -1.
        m_Data.m_Tetrahedralization.m_Tetrahedra.clear();
        m_Data.m_Tetrahedralization.m_HullRays.clear();
        m_Data.m_ProbeSets.clear();
        map.clear();
        m_ProbeSetLookup.clear();
        return;
    }
    // The searches below need the map in key order, whatever order the file kept.
    const auto byKey = [](const NonTetrahedralizedProbeSetEntry& a, const NonTetrahedralizedProbeSetEntry& b)
    {
        return ProbeHashLess(a.first, b.first);
    };
    if (!std::is_sorted(map.begin(), map.end(), byKey))
    {
        // The stable sort keeps entries with equal hashes in file order, so a search finds the one
        // stored first.
        std::stable_sort(map.begin(), map.end(), byKey);
    }
}

// The lookup is a sorted copy, so it must be rebuilt after m_ProbeSets changes. Which of several
// sets with the same hash will be found is not fixed, as std::sort may reorder equals.
void LightProbes::RebuildProbeSetLookup()
{
    m_ProbeSetLookup.clear();
    m_ProbeSetLookup.reserve(m_Data.m_ProbeSets.size());
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
    {
        m_ProbeSetLookup.push_back(ProbeSetLookupEntry{set.m_Hash, set});
    }
    std::sort(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(),
              [](const auto& a, const auto& b) { return ProbeHashLess(a.first, b.first); });
}

const ProbeSetLookupEntry* LightProbes::FindProbeSet(const Hash128& hash) const
{
    const auto found =
        std::lower_bound(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(), hash,
                         [](const auto& entry, const Hash128& key) { return ProbeHashLess(entry.first, key); });
    // lower_bound stops at the first entry not less than the hash, which may be a different one,
    // hence the equality test. Absence is reported as end(), not null.
    return found != m_ProbeSetLookup.end() && found->first == hash ? found : m_ProbeSetLookup.end();
}

int32_t LightProbes::GetProbeSetOffset(const Hash128& hash) const
{
    const auto found = FindProbeSet(hash);
    return found != m_ProbeSetLookup.end() ? found->second.m_Offset : -1;
}

// Searches the stored map, not the rebuilt lookup, and so relies on the order AfterLoad
// establishes. The entry's second value indexes m_ProbeSets, and the result is that set's offset
// and size, or {-1, 0} when nothing matches.
std::pair<int32_t, int32_t> LightProbes::GetNonTetrahedralizedProbeSet(const Hash128& hash) const
{
    const dynamic_array<NonTetrahedralizedProbeSetEntry>& map = m_Data.m_NonTetrahedralizedProbeSetIndexMap;
    const auto found = std::lower_bound(map.begin(), map.end(), hash,
                                        [](const NonTetrahedralizedProbeSetEntry& entry, const Hash128& key)
                                        { return ProbeHashLess(entry.first, key); });
    if (found == map.end() || !(found->first == hash) || found->second < 0 ||
        size_t(found->second) >= m_Data.m_ProbeSets.size())
    {
        return {-1, 0};
    }
    const ProbeSetIndex& set = m_Data.m_ProbeSets[size_t(found->second)];
    return {set.m_Offset, set.m_Size};
}

// Keeps the pointer without copying, so the array must outlive its use here. Null detaches the
// realtime part, while an array whose size differs from the position count is ignored and the
// earlier one stays.
void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL1>* coefficients)
{
    if (coefficients == nullptr || coefficients->size() == m_Data.m_Positions.size())
    {
        m_RealtimeCoefficients = coefficients;
    }
}

void GetBarycentricCoordinatesForOuterCell(const LightProbeData& data, const Tetrahedron& cell,
                                           const Vector3f& position, float weights[4], float& t)
{
    const Vector3f& v0 = data.m_Positions[size_t(cell.indices[0])];
    const Vector3f& v1 = data.m_Positions[size_t(cell.indices[1])];
    const Vector3f& v2 = data.m_Positions[size_t(cell.indices[2])];
    const float side = Dot(position - v0, Cross(v2 - v0, v1 - v0));
    t = side;
    // A point on the inner side of the hull face gets -1 in the last weight alone, which sends the
    // walk through neighbors[3] back to the inner cell.
    if (side < 0.0f)
    {
        weights[0] = 0.0f;
        weights[1] = 0.0f;
        weights[2] = 0.0f;
        weights[3] = -1.0f;
        return;
    }
    const Matrix3x4f& m = cell.matrix;
    const double a = double(m.Get(0, 3)) + double(Dot3(m, 0, position));
    const double b = double(m.Get(1, 3)) + double(Dot3(m, 1, position));
    const double c = double(m.Get(2, 3)) + double(Dot3(m, 2, position));
    // t is how far the corners must move along their rays for the triangle's plane to pass through
    // the point. The marker must match the way the matrix rows were scaled.
    t = float(cell.indices[3] == -1 ? SolveCubic(a, b, c) : SolveQuadratic(a, b, c));

    const dynamic_array<Vector3f>& rays = data.m_Tetrahedralization.m_HullRays;
    const Vector3f moved0 = v0 + rays[size_t(cell.indices[0])] * t;
    const Vector3f moved1 = v1 + rays[size_t(cell.indices[1])] * t;
    const Vector3f moved2 = v2 + rays[size_t(cell.indices[2])] * t;
    // Weights inside the moved triangle blend the three hull probes; a negative one leads to the
    // outer cell across that edge.
    const Vector3f inTriangle = TriangleBarycentric(moved0, moved1, moved2, position);
    weights[0] = inTriangle.x;
    weights[1] = inTriangle.y;
    weights[2] = inTriangle.z;
    weights[3] = 0.0f;
}

// Walks towards the point from the given cell, so a result kept from the last query makes a short
// walk for a point nearby. An index out of range restarts at cell 0.
void FindTetrahedron(const LightProbeData& data, const Vector3f& position, int32_t& tetrahedron,
                     TetrahedronSearch& search)
{
    const dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    const int32_t count = int32_t(cells.size());
    if (tetrahedron < 0 || tetrahedron >= count)
    {
        tetrahedron = 0;
    }
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    search.steps = 0;
    float* w = search.weights;
    // The number of steps is bounded by the number of cells, so a walk that circles still ends.
    while (search.steps < count)
    {
        const Tetrahedron& cell = cells[size_t(tetrahedron)];
        if (cell.IsOuterCell())
        {
            GetBarycentricCoordinatesForOuterCell(data, cell, position, w, search.t);
        }
        else
        {
            // The matrix rows expect the point relative to the fourth corner, whose own weight is
            // whatever the other three leave of 1.
            const Vector3f d = position - data.m_Positions[size_t(cell.indices[3])];
            w[0] = Dot3(cell.matrix, 0, d);
            w[1] = Dot3(cell.matrix, 1, d);
            w[2] = Dot3(cell.matrix, 2, d);
            w[3] = 1.0f - w[0] - w[1] - w[2];
        }
        if (!AllFinite(w, 4))
        {
            // A non-finite point or solution ends the walk with zero weights, so the probes add
            // nothing and the cell index remains in range.
            std::fill(w, w + 4, 0.0f);
            return;
        }
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
        {
            return;
        }
        // Rounding on a shared face can send the walk back and forth. In the order 5, 6, 5 the
        // third visit finds beforePrevious equal to 5 and accepts that cell, even with a slightly
        // negative weight.
        if (tetrahedron == beforePrevious)
        {
            return;
        }
        // Crosses the face opposite the smallest weight. Weights 0.4, -0.3, 0.2 and 0.7 lead to
        // neighbors[1], and a tie goes to the later corner.
        int32_t next = cell.neighbors[3];
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
        {
            next = cell.neighbors[0];
        }
        else if (w[1] < w[2] && w[1] < w[3])
        {
            next = cell.neighbors[1];
        }
        else if (w[2] < w[3])
        {
            next = cell.neighbors[2];
        }
        beforePrevious = previous;
        previous = tetrahedron;
        tetrahedron = next;
        ++search.steps;
    }
}

// The cell index is both input and output: callers pass back the last result as the starting
// point. Without cells it becomes -1, the weights and t become zero and the harmonics stay
// cleared, and the next call may pass that -1 in again.
void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, int32_t& tetrahedron, float weights[4], float& t,
                                            SphericalHarmonicsL2& sh, float realtimeScale) const
{
    sh.Clear();
    const int32_t count = int32_t(m_Data.m_Tetrahedralization.m_Tetrahedra.size());
    if (count > 0 && !m_Data.m_Positions.empty())
    {
        TetrahedronSearch search;
        FindTetrahedron(m_Data, position, tetrahedron, search);
        std::copy(search.weights, search.weights + 4, weights);
        t = search.t;
        if (tetrahedron >= 0 && tetrahedron < count)
        {
            InterpolateInTetrahedron(tetrahedron, weights, sh, realtimeScale);
        }
        return;
    }
    tetrahedron = -1;
    std::fill(weights, weights + 4, 0.0f);
    t = 0.0f;
}

void LightProbes::InterpolateInTetrahedron(int32_t tetrahedron, const float weights[4], SphericalHarmonicsL2& sh,
                                           float realtimeScale) const
{
    const Tetrahedron& cell = m_Data.m_Tetrahedralization.m_Tetrahedra[size_t(tetrahedron)];
    // An outer cell has three probes; its fourth index is negative and its fourth weight is zero.
    const int probeCount = cell.IsOuterCell() ? 3 : 4;
    for (int k = 0; k < probeCount; ++k)
    {
        SphericalHarmonicsL2 probe;
        GetProbeSH(cell.indices[k], probe, realtimeScale);
        sh.AddWeighted(probe, weights[k]);
    }
    // Conversion comes once, after the blend, because the weighted sum is meant for linear values.
    // That is why the loop reads GetProbeSH and not the rendering variant, which converts by
    // itself.
    if (GetActiveColorSpace() == kGammaColorSpace)
    {
        sh.LinearToGammaSpace();
    }
}

// Returns the linear value: the baked part, or zero where there is none, plus the scaled realtime
// part. The two ranges are tested separately, so an index without baked data can still receive
// realtime light. The result is true even for an index outside both.
bool LightProbes::GetProbeSH(int32_t index, SphericalHarmonicsL2& sh, float realtimeScale) const
{
    if (index >= 0 && size_t(index) < m_BakedCoefficients.size())
    {
        sh = m_BakedCoefficients[size_t(index)];
    }
    else
    {
        sh.Clear();
    }
    if (m_RealtimeCoefficients != nullptr && index >= 0 && size_t(index) < m_RealtimeCoefficients->size())
    {
        sh.AddWeightedL1((*m_RealtimeCoefficients)[size_t(index)], realtimeScale);
    }
    return true;
}

// For a single probe without interpolation; the result is already in the active colour space and
// must not be converted again.
bool LightProbes::GetProbeSHForRendering(int32_t index, SphericalHarmonicsL2& sh, float realtimeScale) const
{
    GetProbeSH(index, sh, realtimeScale);
    if (GetActiveColorSpace() == kGammaColorSpace)
    {
        sh.LinearToGammaSpace();
    }
    return true;
}

// Null when there are no lightmap settings, so callers must test the result before using it.
LightProbes* GetLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

/*
 * Bakes clusters, portals and object lists into a little-endian byte format, loads that format
 * back and answers which objects can be seen from a point. `Load` checks every count and index
 * before it hands out a tome, and `Query` relies on this when it indexes without checks of its
 * own. A query finds the cluster around the eye, walks through open portals and keeps one job's
 * share of the clusters reached. `Combine` then joins the shares of several jobs, and `BoxPasses`
 * tests further boxes against the result.
 */
#include "Platform/OcclusionKit/VorlaOcclusion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace VorlaOcclusion
{
namespace
{
constexpr uint8_t kMagic[4] = {'V', 'O', 'C', 'C'};
// The magic and five 32-bit words, the version and four counts: 24 bytes.
constexpr size_t kHeaderSize = 4 + 4 * 5;
constexpr size_t kBoxSize = 6 * 4;
constexpr size_t kObjectSize = 4 + kBoxSize;
// The box, then the start and length of the cluster's range in the shared entry list: 32 bytes.
constexpr size_t kClusterSize = kBoxSize + 4 + 4;
constexpr size_t kPortalSize = 4 * 3;

// Reads little-endian fields in order; a read past the end fails and keeps failing.
class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size)
        : m_Bytes(bytes)
        , m_Size(size)
    {
    }

    bool U32(uint32_t& value)
    {
        // Comparing what is left, instead of adding to the position, cannot overflow. A failed
        // read does not advance, so later reads fail too.
        if (m_At > m_Size || m_Size - m_At < 4)
        {
            m_Failed = true;
            return false;
        }
        value = uint32_t(m_Bytes[m_At]) | (uint32_t(m_Bytes[m_At + 1]) << 8) | (uint32_t(m_Bytes[m_At + 2]) << 16) |
                (uint32_t(m_Bytes[m_At + 3]) << 24);
        m_At += 4;
        return true;
    }

    bool F32(float& value)
    {
        uint32_t bits = 0;
        if (!U32(bits))
        {
            return false;
        }
        std::memcpy(&value, &bits, sizeof(value));
        return true;
    }

    // Reads all six values and asks once whether any read failed, which works because failure
    // sticks. A box with equal corners is accepted.
    bool ReadBox(Box& box)
    {
        for (float& v : box.min)
        {
            F32(v);
        }
        for (float& v : box.max)
        {
            F32(v);
        }
        if (m_Failed)
        {
            return false;
        }
        for (int i = 0; i < 3; ++i)
        {
            // NaN needs its own test: every comparison with it is false, so `min > max` alone
            // would let it through.
            if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i]) || box.min[i] > box.max[i])
            {
                return false;
            }
        }
        return true;
    }

    size_t Remaining() const { return m_Size - m_At; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Failed = false;
};

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

void PutF32(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

void PutBox(std::vector<uint8_t>& out, const Box& box)
{
    for (const float v : box.min)
    {
        PutF32(out, v);
    }
    for (const float v : box.max)
    {
        PutF32(out, v);
    }
}

// Faces count as inside, so a point on the border of two clusters lies in both.
bool Contains(const Box& box, const float point[3])
{
    for (int i = 0; i < 3; ++i)
    {
        if (point[i] < box.min[i] || point[i] > box.max[i])
        {
            return false;
        }
    }
    return true;
}

// Boxes that merely touch count as meeting.
bool Meets(const Box& a, const Box& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i])
        {
            return false;
        }
    }
    return true;
}

// One bit per portal, 32 to a word: portal 37 is bit 5 of word 1. A null array means that every
// portal is open.
bool PortalOpen(const uint32_t* states, size_t portal)
{
    return states == nullptr || (states[portal / 32] & (1u << (portal % 32))) != 0;
}

// Sorting comes first because `unique` drops equal neighbours only: 3, 1, 3 becomes 1, 3.
void SortUnique(std::vector<uint32_t>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}
} // namespace

std::unique_ptr<Tome> Tome::Load(const uint8_t* bytes, size_t size, Status& status)
{
    // The status is set ahead of each group of checks, so every early return already carries the
    // right reason.
    status = kStatusNotOurs;
    if (bytes == nullptr || size < kHeaderSize || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0)
    {
        return nullptr;
    }
    Reader in(bytes + sizeof(kMagic), size - sizeof(kMagic));
    uint32_t version = 0;
    uint32_t counts[4] = {};
    // The results can be ignored, as the size check above guarantees a full header.
    in.U32(version);
    for (uint32_t& count : counts)
    {
        in.U32(count);
    }
    if (version != kFormatVersion)
    {
        status = kStatusVersion;
        return nullptr;
    }
    status = kStatusDamaged;
    const auto [objectCount, clusterCount, portalCount, entryCount] = counts;
    // Each count against the bytes its records would take, dividing so that no product overflows;
    // then the exact length.
    size_t left = in.Remaining();
    const size_t sizes[4] = {kObjectSize, kClusterSize, kPortalSize, 4};
    for (int i = 0; i < 4; ++i)
    {
        // With 27 bytes left and one object of 28, 27 / 28 is 0, and 1 > 0 refuses the input. This
        // also keeps the resizes below within what the input can really hold.
        if (counts[i] > left / sizes[i])
        {
            return nullptr;
        }
        left -= size_t(counts[i]) * sizes[i];
    }
    if (left != 0)
    {
        return nullptr;
    }

    auto tome = std::unique_ptr<Tome>(new Tome());
    tome->m_Objects.resize(objectCount);
    for (Object& object : tome->m_Objects)
    {
        if (!in.U32(object.userID) || !in.ReadBox(object.bounds))
        {
            return nullptr;
        }
    }
    // The entries come last in the format, so the ranges wait here until those have been read.
    std::vector<std::pair<uint32_t, uint32_t>> ranges(clusterCount);
    tome->m_Clusters.resize(clusterCount);
    for (uint32_t c = 0; c < clusterCount; ++c)
    {
        auto& [first, count] = ranges[c];
        // `first` is checked before the subtraction, which would otherwise wrap. With 10 entries,
        // a range from 8 of length 3 fails because 3 > 2.
        if (!in.ReadBox(tome->m_Clusters[c].bounds) || !in.U32(first) || !in.U32(count) || first > entryCount ||
            count > entryCount - first)
        {
            return nullptr;
        }
    }
    tome->m_Portals.resize(portalCount);
    for (Portal& portal : tome->m_Portals)
    {
        // Both ends must name existing clusters, since `Query` uses them directly as indices.
        if (!in.U32(portal.userID) || !in.U32(portal.clusters[0]) || !in.U32(portal.clusters[1]) ||
            portal.clusters[0] >= clusterCount || portal.clusters[1] >= clusterCount)
        {
            return nullptr;
        }
    }
    std::vector<uint32_t> entries(entryCount);
    for (uint32_t& entry : entries)
    {
        if (!in.U32(entry) || entry >= objectCount)
        {
            return nullptr;
        }
    }
    for (uint32_t c = 0; c < clusterCount; ++c)
    {
        const auto [first, count] = ranges[c];
        std::vector<uint32_t>& visible = tome->m_Clusters[c].visibleObjects;
        // Each cluster gets its own copy, so ranges may overlap in the input.
        visible.assign(entries.begin() + first, entries.begin() + first + count);
        SortUnique(visible);
    }
    tome->m_Bytes.assign(bytes, bytes + size);
    status = kStatusOK;
    return tome;
}

// Writes the records in the order `Load` reads them; the two have to change together. Object lists
// go out as given, and loading sorts them and removes repeats.
std::vector<uint8_t> Bake(const BakeInput& input)
{
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    uint32_t entryCount = 0;
    for (const Cluster& cluster : input.clusters)
    {
        entryCount += uint32_t(cluster.visibleObjects.size());
    }
    PutU32(out, kFormatVersion);
    PutU32(out, uint32_t(input.objects.size()));
    PutU32(out, uint32_t(input.clusters.size()));
    PutU32(out, uint32_t(input.portals.size()));
    PutU32(out, entryCount);
    for (const Object& object : input.objects)
    {
        PutU32(out, object.userID);
        PutBox(out, object.bounds);
    }
    // Running start of each cluster's range: lists of 3 and 2 objects are written as (0, 3) and
    // (3, 2).
    uint32_t first = 0;
    for (const Cluster& cluster : input.clusters)
    {
        PutBox(out, cluster.bounds);
        PutU32(out, first);
        PutU32(out, uint32_t(cluster.visibleObjects.size()));
        first += uint32_t(cluster.visibleObjects.size());
    }
    for (const Portal& portal : input.portals)
    {
        PutU32(out, portal.userID);
        PutU32(out, portal.clusters[0]);
        PutU32(out, portal.clusters[1]);
    }
    for (const Cluster& cluster : input.clusters)
    {
        for (const uint32_t object : cluster.visibleObjects)
        {
            PutU32(out, object);
        }
    }
    return out;
}

// Rounds up to whole words: 32 portals take one, 33 take two. Zero or less takes none.
size_t PortalStateWordCount(int32_t portalCount)
{
    return portalCount > 0 ? (size_t(portalCount) + 31) / 32 : 0;
}

QueryResult Query(const Tome& tome, const uint32_t* portalStates, const float eye[3], int32_t job, int32_t jobCount,
                  Visibility& out)
{
    // Cleared first, so an eye outside every cluster leaves an empty result and nothing from an
    // earlier query.
    out = Visibility();
    const int32_t clusterCount = tome.GetClusterCount();
    int32_t start = -1;
    // Where clusters overlap, the one with the lowest index wins.
    for (int32_t c = 0; c < clusterCount && start < 0; ++c)
    {
        if (Contains(tome.GetCluster(c).bounds, eye))
        {
            start = c;
        }
    }
    if (start < 0)
    {
        return kQueryEyeOutside;
    }
    // Every job walks the same clusters through the open portals, then keeps its share of them.
    std::vector<bool> reached(size_t(clusterCount), false);
    std::deque<int32_t> pending{start};
    // Clusters are marked when queued, not when visited, so each enters the queue once and a ring
    // of portals still ends.
    reached[size_t(start)] = true;
    while (!pending.empty())
    {
        const int32_t cluster = pending.front();
        pending.pop_front();
        for (int32_t p = 0; p < tome.GetPortalCount(); ++p)
        {
            const Portal& portal = tome.GetPortal(p);
            if (!PortalOpen(portalStates, size_t(p)))
            {
                continue;
            }
            // A portal leads both ways, so either end may be the cluster being visited.
            for (int side = 0; side < 2; ++side)
            {
                const int32_t next = int32_t(portal.clusters[1 - side]);
                if (int32_t(portal.clusters[side]) == cluster && !reached[size_t(next)])
                {
                    reached[size_t(next)] = true;
                    pending.push_back(next);
                }
            }
        }
    }
    // A job count below one is treated as a single share, which job 0 receives.
    const int32_t slices = std::max(jobCount, 1);
    int32_t position = 0;
    for (int32_t c = 0; c < clusterCount; ++c)
    {
        if (!reached[size_t(c)])
        {
            continue;
        }
        // The position counts reached clusters only, which spreads them evenly. If 2, 5 and 7 are
        // reached and there are two jobs, job 0 takes 2 and 7 and job 1 takes 5.
        if (position++ % slices != job)
        {
            continue;
        }
        const Cluster& cluster = tome.GetCluster(c);
        out.clusters.push_back(uint32_t(c));
        out.buffer.push_back(cluster.bounds);
        out.objects.insert(out.objects.end(), cluster.visibleObjects.begin(), cluster.visibleObjects.end());
    }
    // An object seen from several clusters is listed once.
    SortUnique(out.objects);
    return kQueryOK;
}

void Combine(Visibility& into, const Visibility& other)
{
    into.objects.insert(into.objects.end(), other.objects.begin(), other.objects.end());
    SortUnique(into.objects);
    // Merged in a separate list, because the loop below still has to look up which clusters `into`
    // held before.
    std::vector<uint32_t> clusters = into.clusters;
    clusters.insert(clusters.end(), other.clusters.begin(), other.clusters.end());
    for (size_t i = 0; i < other.clusters.size(); ++i)
    {
        if (std::find(into.clusters.begin(), into.clusters.end(), other.clusters[i]) == into.clusters.end())
        {
            into.buffer.push_back(other.buffer[i]);
        }
    }
    SortUnique(clusters);
    into.clusters = std::move(clusters);
}

// One touching box is enough. An empty visibility lets nothing pass.
bool BoxPasses(const Visibility& visibility, const Box& box)
{
    return std::any_of(visibility.buffer.begin(), visibility.buffer.end(),
                       [&](const Box& reached) { return Meets(reached, box); });
}
} // namespace VorlaOcclusion

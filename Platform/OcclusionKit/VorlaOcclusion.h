#pragma once

// VorlaOcclusion, our occlusion-culling kit: baked visibility of a scene as objects with user ids and
// bounds, clusters (cells of space) with bounds and the objects visible from inside them, and
// portals linking two clusters with user ids. A query finds the cluster holding the eye and gathers
// what is visible from every cluster reached through open portals; its occlusion buffer is the
// reached clusters' bounds, and a box passes it when it meets one of them.
//
// The stored form, little-endian: the magic "VOCC", the version, the object, cluster, portal and
// visible-entry counts (32 bits each), then the objects (user id, minimum and maximum corner), the
// clusters (minimum and maximum corner, first visible entry, visible entry count), the portals (user
// id, the two clusters) and the visible entries (object indices). Data that is not in this form, or
// whose counts, indices or bounds do not hold, is refused whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VorlaOcclusion
{
struct Box
{
    float min[3] = {0.0f, 0.0f, 0.0f};
    float max[3] = {0.0f, 0.0f, 0.0f};
};

struct Object
{
    uint32_t userID = 0;
    Box bounds;
};

struct Cluster
{
    Box bounds;
    // Indices into the objects visible from inside the cluster.
    std::vector<uint32_t> visibleObjects;
};

struct Portal
{
    uint32_t userID = 0;
    uint32_t clusters[2] = {0, 0};
};

// What a bake gives the kit, and what the writer stores.
struct BakeInput
{
    std::vector<Object> objects;
    std::vector<Cluster> clusters;
    std::vector<Portal> portals;
};

// Load statuses.
enum Status : int32_t
{
    kStatusOK = 0,
    kStatusNotOurs = 1,
    kStatusVersion = 2,
    kStatusDamaged = 3,
};

// Query results.
enum QueryResult : int32_t
{
    kQueryOK = 0,
    // The eye lies in no cluster: the data says nothing about this view.
    kQueryEyeOutside = 5,
};

constexpr uint32_t kFormatVersion = 1;

// Baked data as loaded: the stored bytes kept as they were read, and the records read from them.
class Tome
{
public:
    // None, with the reason in `status`, for bytes not in the stored form or whose checks fail.
    static std::unique_ptr<Tome> Load(const uint8_t* bytes, size_t size, Status& status);

    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

    int32_t GetObjectCount() const { return int32_t(m_Objects.size()); }

    int32_t GetClusterCount() const { return int32_t(m_Clusters.size()); }

    int32_t GetPortalCount() const { return int32_t(m_Portals.size()); }

    const Object& GetObject(int32_t index) const { return m_Objects[size_t(index)]; }

    const Cluster& GetCluster(int32_t index) const { return m_Clusters[size_t(index)]; }

    const Portal& GetPortal(int32_t index) const { return m_Portals[size_t(index)]; }

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<Object> m_Objects;
    std::vector<Cluster> m_Clusters;
    std::vector<Portal> m_Portals;
};

// The stored form of `input`; the caller keeps the input valid (indices below their counts).
std::vector<uint8_t> Bake(const BakeInput& input);

// One query's result: visible object indices and reached cluster indices, each ascending and without
// repeats, and the occlusion buffer (the reached clusters' bounds).
struct Visibility
{
    std::vector<uint32_t> objects;
    std::vector<uint32_t> clusters;
    std::vector<Box> buffer;
};

// Portal states: one bit a portal in 32-bit words, set = open.
size_t PortalStateWordCount(int32_t portalCount);

// Slice `job` of `jobCount` of the query from `eye` with the portals `portalStates` opens (none: all
// open). The clusters reachable from the eye's are shared out by index; the slices of one query
// combined give the whole answer. kQueryEyeOutside leaves `out` empty.
QueryResult Query(const Tome& tome, const uint32_t* portalStates, const float eye[3], int32_t job, int32_t jobCount,
                  Visibility& out);

// `into` takes the union of both results.
void Combine(Visibility& into, const Visibility& other);

// The box meets a reached cluster's bounds.
bool BoxPasses(const Visibility& visibility, const Box& box);
} // namespace VorlaOcclusion

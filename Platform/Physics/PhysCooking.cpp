/*
 * Turns mesh descriptions into a flat run of bytes and builds meshes back from such bytes. Cooking
 * first makes a real mesh object, WriteMesh then stores its header, vertices, triangles and remap
 * in that order, and the mesh is released whether or not the write worked. The two readers take
 * the same sections in the same order, so a change to the layout must be made on both sides. A
 * refused input comes back as false or as a null mesh.
 */
#include "Platform/Physics/PhysCooking.h"

#include "Platform/Physics/PhysGeometry.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cstring>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
constexpr uint32_t kMagic = 0x534D5056; // "VPMS"
// ReadHeader accepts exactly this number, so raising it makes bytes cooked before the change
// unreadable, which is what a changed layout needs.
constexpr uint32_t kVersion = 1;
constexpr uint32_t kConvexKind = 1;
constexpr uint32_t kTriangleKind = 2;
// Read in steps of this many bytes, so that memory only grows with bytes that came.
constexpr uint32_t kChunk = 4096;

// Written and read as raw memory, so the order and size of the fields are the format itself: five
// 32-bit words and six floats, 44 bytes without padding, in the byte order of the machine.
struct Header
{
    uint32_t magic = kMagic;
    uint32_t version = kVersion;
    uint32_t kind = 0;
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
    float bounds[6] = {};
};

// Remembers the first short write: once m_Good is false, later calls to Write do nothing, so a
// caller can queue several sections and ask Good once at the end.
class Writer
{
public:
    explicit Writer(OutputStream& stream)
        : m_Stream(stream)
    {
    }

    void Write(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        while (m_Good && size > 0)
        {
            // The stream counts in 32 bits, so a large block goes out in parts of at most 1 GiB:
            // 2.5 GiB is written as 1, 1 and 0.5 GiB.
            const uint32_t part = uint32_t(std::min<size_t>(size, 1u << 30));
            m_Good = m_Stream.write(bytes, part) == part;
            bytes += part;
            size -= part;
        }
    }

    bool Good() const { return m_Good; }

private:
    OutputStream& m_Stream;
    bool m_Good = true;
};

bool WriteMesh(OutputStream& stream, uint32_t kind, const Vector3f* vertices, uint32_t vertexCount,
               const uint32_t* triangles, uint32_t triangleCount, const uint32_t* remap, const Bounds3& bounds,
               const char* call)
{
    Header header;
    header.kind = kind;
    header.vertexCount = vertexCount;
    header.triangleCount = triangleCount;
    const float values[6] = {bounds.minimum.x, bounds.minimum.y, bounds.minimum.z,
                             bounds.maximum.x, bounds.maximum.y, bounds.maximum.z};
    std::memcpy(header.bounds, values, sizeof(values));
    Writer writer(stream);
    writer.Write(&header, sizeof(header));
    writer.Write(vertices, sizeof(Vector3f) * vertexCount);
    // A hull passes null here and for the remap, with a triangle count of 0; the size is then 0
    // and Write never touches the pointer.
    writer.Write(triangles, sizeof(uint32_t) * 3 * size_t(triangleCount));
    writer.Write(remap, sizeof(uint32_t) * size_t(triangleCount));
    if (!writer.Good())
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "%s: the output stream took fewer bytes than written.", call);
    }
    return writer.Good();
}

// Exactly `size` bytes, taken in chunks; false when the stream ends first.
bool ReadBytes(InputStream& stream, KitVector<uint8_t>& into, size_t size)
{
    into.clear();
    while (into.size() < size)
    {
        // With 10000 bytes wanted the parts are 4096, 4096 and 1808. A false count in the header
        // thus costs at most one chunk of memory beyond the bytes that arrived.
        const size_t part = std::min<size_t>(kChunk, size - into.size());
        const size_t at = into.size();
        into.resize(at + part);
        // On failure the buffer already has the size of the whole chunk, including bytes that were
        // not filled, so its contents must not be used after a false result.
        if (stream.read(into.data() + at, uint32_t(part)) != part)
        {
            return false;
        }
    }
    return true;
}

bool ReadHeader(InputStream& stream, uint32_t kind, Header& header, const char* call)
{
    if (stream.read(&header, sizeof(header)) != sizeof(header))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: the bytes end inside the header.", call);
        return false;
    }
    // Checked before any count is looked at, since the counts mean nothing in foreign bytes.
    // Comparing the kind stops hull bytes from being read as a triangle mesh and the other way
    // round.
    if (header.magic != kMagic || header.version != kVersion || header.kind != kind)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "%s: not cooked mesh bytes of this kind (magic %08x, version %u, kind %u).", call,
                         header.magic, header.version, header.kind);
        return false;
    }
    for (float value : header.bounds)
    {
        if (!IsFinite(value))
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: the bounds are not finite.", call);
            return false;
        }
    }
    return true;
}

bool ReadVertices(InputStream& stream, uint32_t count, KitVector<Vector3f>& vertices, const char* call)
{
    KitVector<uint8_t> bytes;
    if (!ReadBytes(stream, bytes, sizeof(Vector3f) * size_t(count)))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: the bytes end before the %u vertices.", call, count);
        return false;
    }
    // Sized only after all the bytes are in, so the count is backed by data by the time it decides
    // an allocation here.
    vertices.resize(count);
    std::memcpy(vertices.data(), bytes.data(), bytes.size());
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!IsFinite(vertices[i]))
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: vertex %u is not finite.", call, i);
            return false;
        }
    }
    return true;
}

// The hull's corners, cut down to `limit` by keeping those farthest from the ones kept so far.
KitVector<Vector3f> ReduceHull(const KitVector<Vector3f>& corners, uint32_t limit)
{
    // Farthest-point selection: nearest[i] holds the squared distance from corner i to the closest
    // kept corner, and the corner with the largest such value is kept next. With corners at x = 0,
    // 1 and 10 and a limit of 2, it keeps 0, sees 0, 1 and 100, and then keeps 10. The corners
    // must not be empty, because the first pass reads corners[next] at once.
    KitVector<Vector3f> kept;
    KitVector<float> nearest(corners.size(), INFINITY);
    // Starts from the corner with the smallest x, which makes the result depend only on the input;
    // on a tie the earlier corner wins.
    size_t next = 0;
    for (size_t i = 1; i < corners.size(); ++i)
    {
        if (corners[i].x < corners[next].x)
        {
            next = i;
        }
    }
    while (kept.size() < limit)
    {
        kept.push_back(corners[next]);
        float farthest = -1.0f;
        for (size_t i = 0; i < corners.size(); ++i)
        {
            // Only the newest kept corner has to be compared, because nearest already covers those
            // kept before it.
            nearest[i] = std::min(nearest[i], SqrMagnitude(corners[i] - kept.back()));
            if (nearest[i] > farthest)
            {
                farthest = nearest[i];
                next = i;
            }
        }
        // Every corner now coincides with a kept one, so going on would only add duplicates. The
        // result can therefore be shorter than the limit.
        if (farthest <= 0.0f)
        {
            break;
        }
    }
    return kept;
}
} // namespace

bool CookingImpl::cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream)
{
    const char* call = "Cooking::cookConvexMesh";
    // Four is the fewest corners that can enclose a volume, and ReadConvexMesh applies the same
    // range of 4 to 256 to the stored count.
    if (desc.vertexLimit < 4 || desc.vertexLimit > 256)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: the vertex limit must lie in [4, 256].", call);
        return false;
    }
    ConvexMesh* mesh = nullptr;
    if ((desc.flags & ConvexFlag::eCOMPUTE_CONVEX) != 0)
    {
        mesh = CreateConvexMesh(desc);
        if (mesh != nullptr && mesh->getNbVertices() > desc.vertexLimit)
        {
            // The corners are copied out before the release, since the pointer from getVertices
            // belongs to the mesh. The kept corners are a subset of the old ones and are never
            // moved, and the hull is then built again from them.
            KitVector<Vector3f> corners(mesh->getVertices(), mesh->getVertices() + mesh->getNbVertices());
            mesh->release();
            const KitVector<Vector3f> kept = ReduceHull(corners, desc.vertexLimit);
            ConvexMeshDesc reduced;
            reduced.points = kept.data();
            reduced.pointCount = uint32_t(kept.size());
            mesh = CreateConvexMesh(reduced);
        }
    }
    else
    {
        // Here the points are taken as the finished corners, so too many of them is an error
        // rather than a reason to reduce them.
        if (desc.points == nullptr || desc.pointCount < 4 || desc.pointCount > desc.vertexLimit)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                             "%s: without eCOMPUTE_CONVEX the points are the corners: 4 to %u of them.", call,
                             desc.vertexLimit);
            return false;
        }
        KitVector<Vector3f> corners(desc.points, desc.points + desc.pointCount);
        for (const Vector3f& corner : corners)
        {
            if (!IsFinite(corner))
            {
                VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: a point is not finite.", call);
                return false;
            }
        }
        mesh = new ConvexMeshImpl(std::move(corners));
    }
    if (mesh == nullptr)
    {
        return false;
    }
    const bool written = WriteMesh(stream, kConvexKind, mesh->getVertices(), mesh->getNbVertices(), nullptr, 0, nullptr,
                                   mesh->getLocalBounds(), call);
    mesh->release();
    return written;
}

bool CookingImpl::cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream)
{
    const char* call = "Cooking::cookTriangleMesh";
    const bool sixteen = (desc.flags & MeshFlag::e16_BIT_INDICES) != 0;
    // The flag decides which of the two index pointers is read, so only that one has to be set.
    if ((sixteen ? static_cast<const void*>(desc.triangles16) : desc.triangles) == nullptr || desc.points == nullptr)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: needs points and triangles.", call);
        return false;
    }
    KitVector<uint32_t> triangles(size_t(desc.triangleCount) * 3);
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        triangles[i] = sixteen ? desc.triangles16[i] : desc.triangles[i];
    }
    if ((desc.flags & MeshFlag::eFLIPNORMALS) != 0)
    {
        // Swapping the last two corners reverses the winding, and with it the side the normal
        // points to: (0, 1, 2) becomes (0, 2, 1).
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            std::swap(triangles[t + 1], triangles[t + 2]);
        }
    }
    // Carries no flags over from desc, because the indices are already widened to 32 bits and
    // flipped; passing the flags on would ask for both a second time.
    TriangleMeshDesc plain;
    plain.points = desc.points;
    plain.pointCount = desc.pointCount;
    plain.triangles = triangles.data();
    plain.triangleCount = desc.triangleCount;
    // Refuses triangles that name a point past the ones given.
    TriangleMesh* mesh = CreateTriangleMesh(plain);
    if (mesh == nullptr)
    {
        return false;
    }
    // The triangles are stored in the order the built mesh holds them, and the remap goes with
    // them so that a triangle can still be traced to its number in the source.
    const bool written =
        WriteMesh(stream, kTriangleKind, mesh->getVertices(), mesh->getNbVertices(), mesh->getTriangles(),
                  mesh->getNbTriangles(), mesh->getTrianglesRemap(), mesh->getLocalBounds(), call);
    mesh->release();
    return written;
}

ConvexMesh* ReadConvexMesh(InputStream& stream)
{
    const char* call = "Physics::createConvexMesh";
    Header header;
    if (!ReadHeader(stream, kConvexKind, header, call))
    {
        return nullptr;
    }
    // A cooked hull stores corners only, so any triangle count other than 0 means the header is
    // damaged.
    if (header.vertexCount < 4 || header.vertexCount > 256 || header.triangleCount != 0)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: %u vertices and %u triangles make no cooked hull.", call,
                         header.vertexCount, header.triangleCount);
        return nullptr;
    }
    KitVector<Vector3f> vertices;
    if (!ReadVertices(stream, header.vertexCount, vertices, call))
    {
        return nullptr;
    }
    // The corners move into the mesh without a copy, and the caller gets a mesh it has to release.
    return new ConvexMeshImpl(std::move(vertices));
}

TriangleMesh* ReadTriangleMesh(InputStream& stream)
{
    const char* call = "Physics::createTriangleMesh";
    Header header;
    if (!ReadHeader(stream, kTriangleKind, header, call))
    {
        return nullptr;
    }
    // The mesh shape indexes vertices and counts triangles in signed 32-bit integers.
    if (header.vertexCount < 3 || header.triangleCount == 0 || header.vertexCount > uint32_t(INT32_MAX) ||
        header.triangleCount > uint32_t(INT32_MAX / 3))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: %u vertices and %u triangles make no cooked mesh.", call,
                         header.vertexCount, header.triangleCount);
        return nullptr;
    }
    KitVector<Vector3f> vertices;
    if (!ReadVertices(stream, header.vertexCount, vertices, call))
    {
        return nullptr;
    }
    KitVector<uint8_t> bytes;
    // Each triangle takes four words, three indices and one remap entry. All the indices come
    // first: for 2 triangles that is 24 bytes of indices, then 8 bytes of remap.
    if (!ReadBytes(stream, bytes, sizeof(uint32_t) * 4 * size_t(header.triangleCount)))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: the bytes end before the %u triangles.", call,
                         header.triangleCount);
        return nullptr;
    }
    KitVector<uint32_t> triangles(size_t(header.triangleCount) * 3);
    KitVector<uint32_t> remap(header.triangleCount);
    std::memcpy(triangles.data(), bytes.data(), triangles.size() * sizeof(uint32_t));
    std::memcpy(remap.data(), bytes.data() + triangles.size() * sizeof(uint32_t), remap.size() * sizeof(uint32_t));
    // An index equal to the vertex count is already one too far. Checking here keeps later lookups
    // of a vertex by index inside the array.
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        if (triangles[i] >= header.vertexCount)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: triangle %zu names vertex %u of %u.", call, i / 3,
                             triangles[i], header.vertexCount);
            return nullptr;
        }
    }
    return new TriangleMeshImpl(std::move(vertices), std::move(triangles), std::move(remap));
}
} // namespace Detail
} // namespace VorlaPhys

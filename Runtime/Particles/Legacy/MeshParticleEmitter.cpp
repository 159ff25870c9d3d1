/*
 * Emits legacy particles from the vertices or triangles of the emitter's mesh. For each batch
 * SetupParticles checks the mesh once through ReadMeshSource, chooses one EmitMode from the
 * settings and the first submesh's topology, then places the new particles by that mode and pushes
 * them along the surface normal. The draws come from one file-wide generator, re-seeded on scene
 * load, so their order is part of the result. m_VertexCursor carries the systematic order from
 * batch to batch, and reading stored settings sets it back to 0.
 */
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
constexpr uint32_t kMeshSeed = 4;

XorshiftRand g_MeshRandom(kMeshSeed);

void ReseedMeshRandom()
{
    g_MeshRandom.SetSeed(kMeshSeed);
}

enum class EmitMode
{
    kAtEmitter,    // no usable mesh
    kSystematic,   // vertices in order
    kRandomVertex, // one raw draw per particle picks the vertex
    kTriangles,    // inside a random triangle of a list
    kStrip,        // inside a random proper triangle of a strip
    kUnset,        // the new particles stay zero
};

// What one batch reads of the mesh, looked up and checked once: every vertex read below is within
// the channels and every index is tested against the vertex count before it is used.
struct MeshSource
{
    // These pointers borrow the mesh's own memory, so a source must not outlive the batch it was
    // read for.
    const uint8_t* positions = nullptr;
    uint32_t positionStride = 0;
    const uint8_t* normals = nullptr; // null: zero normals
    uint32_t normalStride = 0;
    const uint8_t* indices = nullptr; // 16-bit, possibly at an odd byte
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    int32_t topology = kMeshTopologyTriangles;
};

// A channel holds `count` vertices of three floats.
bool ChannelHolds(const MeshChannelPointerConst& channel, uint32_t count)
{
    // Without this exit `count - 1` would wrap around to 4294967295.
    if (count == 0)
    {
        return true;
    }
    // The last vertex needs just its three floats and not a full stride: 3 vertices at stride 24
    // need 48 + 12 = 60 bytes, not 72.
    const size_t last = size_t(count - 1) * channel.stride;
    // The pointers are compared first because a negative distance would turn into a huge size_t
    // and pass the test.
    return channel.pointer <= channel.end && size_t(channel.end - channel.pointer) >= last + sizeof(Vector3f);
}

// False when the mesh is missing or unusable: no submesh, no indices in the first, no vertex data,
// or a channel shorter than the vertex count (a damaged file; the mesh is left as stored).
bool ReadMeshSource(const Mesh* mesh, MeshSource& out)
{
    // The order matters: the submesh count is tested before submesh 0 is asked for, and the null
    // test guards both.
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetSubMesh(0).indexCount == 0 ||
        mesh->GetVertexData().GetDataPtr() == nullptr)
    {
        return false;
    }
    const uint32_t vertexCount = mesh->GetVertexCount();
    const MeshChannelPointerConst positions =
        mesh->GetChannelPointerConst(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (positions.pointer == nullptr || !ChannelHolds(positions, vertexCount))
    {
        return false;
    }
    const MeshChannelPointerConst normals = mesh->GetChannelPointerConst(kShaderChannelNormal, kChannelFormatFloat, 3);
    // Normals may be absent, which gives zero normals later, but a channel that is present and too
    // short rejects the whole mesh.
    if (normals.pointer != nullptr && !ChannelHolds(normals, vertexCount))
    {
        return false;
    }
    const SubMesh& submesh = mesh->GetSubMesh(0);
    out.positions = positions.pointer;
    out.positionStride = positions.stride;
    out.normals = normals.pointer;
    out.normalStride = normals.stride;
    out.indices = reinterpret_cast<const uint8_t*>(mesh->GetSubMeshIndexData(0));
    // The buffer size is passed in bytes, two for each 16-bit index, so 300 indices make 600.
    // Without index data the count is 0, which SetupParticles turns into kUnset when it wants
    // triangles.
    out.indexCount = out.indices != nullptr ? GetAvailableIndexCount(submesh, size_t(mesh->GetIndexCount()) * 2) : 0;
    out.vertexCount = vertexCount;
    out.topology = submesh.topology;
    return true;
}

// The index has to be below the vertex count already; nothing is tested here. Copying bytes
// instead of casting the pointer keeps the read valid at any alignment.
void ReadVertex(const MeshSource& source, uint32_t index, Vector3f& position, Vector3f& normal)
{
    std::memcpy(&position, source.positions + size_t(index) * source.positionStride, sizeof(Vector3f));
    if (source.normals != nullptr)
    {
        std::memcpy(&normal, source.normals + size_t(index) * source.normalStride, sizeof(Vector3f));
    }
    else
    {
        normal = Vector3f();
    }
}

struct Corners
{
    uint32_t a;
    uint32_t b;
    uint32_t c;

    // Indices are compared, not positions, so two different vertices at the same point still count
    // as a proper triangle.
    bool IsDegenerate() const { return a == b || b == c || a == c; }
};

// The strip triangle ending at index `last`.
Corners StripTriangle(const MeshSource& source, uint32_t last)
{
    // `last` has to be at least 2 and below the index count. The alternating winding of a strip is
    // not undone, which does not matter here because normals come from the vertices and not from
    // the corner order.
    return Corners{ReadMeshIndex(source.indices, last - 2), ReadMeshIndex(source.indices, last - 1),
                   ReadMeshIndex(source.indices, last)};
}

// A random proper triangle of the strip; a degenerate draw is replaced by the first proper triangle
// from a new draw on. After the draw limit the last triangle drawn is taken as it is.
Corners DrawStripTriangle(const MeshSource& source, XorshiftRand& random)
{
    const uint32_t k = source.indexCount;
    // With 10 indices this gives 2 to 9, the possible last corners. At least 3 indices are
    // required, as with 2 the remainder would be taken by zero; SetupParticles picks kStrip only
    // from 3 upwards.
    uint32_t drawn = 2 + random.Get() % (k - 2);
    Corners corners = StripTriangle(source, drawn);
    // Walks from `degenerateFrom` on met only degenerate triangles, so a later walk stops there: a
    // strip of nothing else had every particle walk it to the end on each of the limit's draws.
    uint32_t degenerateFrom = k;
    // Counting starts at 1 because the draw above is the first one.
    for (int draws = 1; corners.IsDegenerate() && draws < MeshParticleEmitter::kStripDrawLimit; ++draws)
    {
        drawn = 2 + random.Get() % (k - 2);
        // Say a strip of 10 indices is degenerate from 6 on. A draw of 7 walks 7, 8 and 9 and sets
        // `degenerateFrom` to 7; a later draw of 4 then walks no further than 6.
        for (uint32_t last = drawn; last < degenerateFrom; ++last)
        {
            const Corners walked = StripTriangle(source, last);
            if (!walked.IsDegenerate())
            {
                return walked;
            }
        }
        degenerateFrom = std::min(degenerateFrom, drawn);
        corners = StripTriangle(source, drawn);
    }
    // A degenerate triangle that gets through still works in MixTriangle: the particle lands on an
    // edge or at a single vertex.
    return corners;
}

// The barycentric mix of a triangle's corners; false when a corner names no vertex of the mesh.
bool MixTriangle(const MeshSource& source, const Corners& corners, XorshiftRand& random, Vector3f& position,
                 Vector3f& normal)
{
    // Tested before the two draws, so a rejected triangle does not use them up and the following
    // particles continue from there in the sequence.
    if (corners.a >= source.vertexCount || corners.b >= source.vertexCount || corners.c >= source.vertexCount)
    {
        return false;
    }
    float r1 = random.GetFloat();
    float r2 = random.GetFloat();
    // Folds the outer half of the unit square back into the triangle. Draws of 0.75 and 0.5 become
    // 0.25 and 0.5, leaving r3 = 0.25; unfolded, r3 would be -0.25 and the point would lie
    // outside.
    if (r1 + r2 > 1.0f)
    {
        r1 = 1.0f - r1;
        r2 = 1.0f - r2;
    }
    const float r3 = 1.0f - r1 - r2;
    Vector3f pa, pb, pc, na, nb, nc;
    ReadVertex(source, corners.a, pa, na);
    ReadVertex(source, corners.b, pb, nb);
    ReadVertex(source, corners.c, pc, nc);
    position = pa * r1 + pb * r2 + pc * r3;
    // A mix of unit normals is generally shorter than 1, so the caller has to normalise it.
    normal = na * r1 + nb * r2 + nc * r3;
    return true;
}
} // namespace

MeshParticleEmitter::MeshParticleEmitter(MemLabelIdentifier label)
    : ParticleEmitter(label)
{
}

// The mesh reference and m_VertexCursor are not touched here and keep their values.
void MeshParticleEmitter::Reset()
{
    ParticleEmitter::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

XorshiftRand& MeshParticleEmitter::GetRandom()
{
    return g_MeshRandom;
}

void MeshParticleEmitter::InitializeClass()
{
    GetGlobalCallbacks().didLoadScene.Register(&ReseedMeshRandom);
}

void MeshParticleEmitter::CleanupClass()
{
    GetGlobalCallbacks().didLoadScene.Unregister(&ReseedMeshRandom);
}

// A component of another type is ignored, so the caller need not know which kind of emitter it
// holds.
void MeshParticleEmitter::SetMeshFromFilter(Vorla::Component& emitter, PPtr<Mesh> mesh, bool onlyWhenDifferent)
{
    auto* meshEmitter = dynamic_cast<MeshParticleEmitter*>(&emitter);
    if (meshEmitter != nullptr && (!onlyWhenDifferent || !(meshEmitter->m_Mesh == mesh)))
    {
        meshEmitter->m_Mesh = mesh;
    }
}

void MeshParticleEmitter::SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity,
                                         const Matrix3x3f& rotation, size_t first)
{
    XorshiftRand& random = g_MeshRandom;
    const float dt = FrameDeltaTime();

    Matrix3x3f scale;
    // Stays the identity for an emitter without a transform.
    scale.SetIdentity();
    if (const Transform* transform = GetEmitterTransform())
    {
        scale.SetFromMatrix4x4(transform->GetWorldScaleMatrix());
    }
    Matrix3x3f normalMatrix = rotation;
    normalMatrix *= scale;
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: with a
    // scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) before normalising. It has to be
    // built from rotation and scale together, so inverting comes last.
    normalMatrix.InvertTranspose();

    MeshSource source;
    EmitMode mode = EmitMode::kAtEmitter;
    // The mesh is looked up by id for each batch, so no pointer to it is kept between batches. If
    // it cannot be found or used, the mode remains kAtEmitter.
    if (ReadMeshSource(dynamic_cast<const Mesh*>(DereferenceInstanceID(m_Mesh.GetInstanceID())), source))
    {
        // Systematic emission wins over interpolation: with both settings on, particles go to
        // vertices in order.
        if (m_Systematic || !m_InterpolateTriangles)
        {
            // The test for zero vertices comes first, because the vertex modes would otherwise
            // take a remainder by zero or read past the data.
            mode = source.vertexCount == 0 ? EmitMode::kUnset
                   : m_Systematic          ? EmitMode::kSystematic
                                           : EmitMode::kRandomVertex;
        }
        else if (source.topology == kMeshTopologyTriangles)
        {
            mode = source.indexCount >= 3 ? EmitMode::kTriangles : EmitMode::kUnset;
        }
        else if (source.topology == kMeshTopologyTriangleStrip)
        {
            mode = source.indexCount >= 3 ? EmitMode::kStrip : EmitMode::kUnset;
        }
        else
        {
            mode = EmitMode::kUnset;
        }
    }
    if (mode == EmitMode::kUnset)
    {
        // Zero energy: the animator removes them at its next update.
        return;
    }
    // Leftover indices are dropped, so 8 indices make 2 triangles. kTriangles requires at least 3
    // indices, which keeps this from being 0 where it is used as a divisor.
    const uint32_t triangleCount = source.indexCount / 3;

    for (size_t i = first; i < particles.size(); ++i)
    {
        LegacyParticle& particle = particles[i];
        Vector3f surface;
        Vector3f normal;
        bool placed = true;
        switch (mode)
        {
            case EmitMode::kSystematic:
            {
                // The cursor outlives the batch, and the mesh may have been replaced by one with
                // fewer vertices since, so it is checked before each use.
                if (m_VertexCursor < 0 || uint32_t(m_VertexCursor) >= source.vertexCount)
                {
                    m_VertexCursor = 0;
                }
                const uint32_t vertex = uint32_t(m_VertexCursor);
                // With 4 vertices the order is 0, 1, 2, 3, 0, continuing across batches.
                m_VertexCursor = vertex + 1 == source.vertexCount ? 0 : int32_t(vertex + 1);
                InitParticleEnergy(particle, random, dt);
                ReadVertex(source, vertex, surface, normal);
                break;
            }
            case EmitMode::kRandomVertex:
            {
                // The vertex is drawn before the energy here, while the triangle modes draw the
                // energy first. Making them alike would change what a given seed emits.
                const uint32_t vertex = random.Get() % source.vertexCount;
                InitParticleEnergy(particle, random, dt);
                ReadVertex(source, vertex, surface, normal);
                break;
            }
            case EmitMode::kTriangles:
            {
                InitParticleEnergy(particle, random, dt);
                const uint32_t t = random.Get() % triangleCount;
                const Corners corners{ReadMeshIndex(source.indices, size_t(t) * 3),
                                      ReadMeshIndex(source.indices, size_t(t) * 3 + 1),
                                      ReadMeshIndex(source.indices, size_t(t) * 3 + 2)};
                placed = MixTriangle(source, corners, random, surface, normal);
                break;
            }
            case EmitMode::kStrip:
            {
                InitParticleEnergy(particle, random, dt);
                placed = MixTriangle(source, DrawStripTriangle(source, random), random, surface, normal);
                break;
            }
            // Reached for kAtEmitter: `surface` and `normal` stay zero, so the particle starts on
            // the emitter's path without a push along a normal.
            default:
                InitParticleEnergy(particle, random, dt);
                break;
        }
        // InitParticleEnergy has already run for this particle, so it has to be cleared again or
        // it would live on without a proper position.
        if (!placed)
        {
            // A corner past the vertex data: dead at once, as for unsupported meshes.
            particle = LegacyParticle();
            continue;
        }
        particle.position = DrawPathPosition(random, velocity, dt);
        // Scale is applied before rotation, in the emitter's own axes. The emitter's location is
        // not part of this term; it comes from DrawPathPosition above.
        particle.position += rotation.MultiplyVector3(scale.MultiplyVector3(surface));
        // Drawn even when the normal turns out to be zero, so a mesh without normals advances the
        // generator just the same.
        const float speed = random.Range(m_MinNormalVelocity, m_MaxNormalVelocity);
        Vector3f direction = normalMatrix.MultiplyVector3(normal);
        const float length = Magnitude(direction);
        // Scaling and mixing change the length, so the direction is normalised for `speed` to be
        // the real speed. A zero normal stays zero instead of dividing by zero.
        direction = length > 0.0f ? direction / length : Vector3f();
        particle.velocity = velocity + direction * speed;
        ApplyRandomTail(particle, random, rotation);
        FinishParticle(particle, random);
    }
}

template <class TransferT>
void MeshParticleEmitter::Transfer(TransferT& transfer)
{
    ParticleEmitter::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    // The two bools before this take a byte each, so the stream is aligned again before the
    // floats.
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
    // The cursor is not stored. It restarts when settings are read, while writing an emitter
    // leaves its place in the vertex order alone.
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        m_VertexCursor = 0;
    }
}

void MeshParticleEmitter::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void MeshParticleEmitter::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void MeshParticleEmitter::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void MeshParticleEmitter::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "MeshParticleEmitter", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void MeshParticleEmitter::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void MeshParticleEmitter::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Taken before the read, which may change some fields before it finds the data corrupt.
    // m_VertexCursor is not among the saved values, so a failed read can still send the systematic
    // order back to vertex 0.
    const StoredSettings stored = SaveSettings();
    const bool interpolate = m_InterpolateTriangles;
    const bool systematic = m_Systematic;
    const float minNormal = m_MinNormalVelocity;
    const float maxNormal = m_MaxNormalVelocity;
    const PPtr<Mesh> mesh = m_Mesh;
    transfer.TransferRoot(*this, "MeshParticleEmitter");
    if (transfer.IsCorrupt())
    {
        RestoreSettings(stored);
        m_InterpolateTriangles = interpolate;
        m_Systematic = systematic;
        m_MinNormalVelocity = minNormal;
        m_MaxNormalVelocity = maxNormal;
        m_Mesh = mesh;
    }
}

// As the template is defined in this source file, a new transfer type has to be added to this list
// as well.
template void MeshParticleEmitter::Transfer(BinaryWriteTransfer&);
template void MeshParticleEmitter::Transfer(BinaryReadTransfer&);
template void MeshParticleEmitter::Transfer(SwappedReadTransfer&);
template void MeshParticleEmitter::Transfer(SafeReadTransfer&);
template void MeshParticleEmitter::Transfer(TypeTreeTransfer&);
template void MeshParticleEmitter::Transfer(RemapTransfer&);

/*
 * Draws a game object's particles as camera-facing quads or meshes, together with those of child
 * systems that have no renderer of their own. Render draws one renderer, while RenderBatch packs
 * several into shared vertex chunks; both wait for the particle jobs, count particles and end in
 * DrawParticleSystem, which gathers, sorts, computes render values and writes vertices. The counts
 * size every buffer, so the particle sets must not change between counting and drawing. The
 * remaining code keeps the mesh cache in step with mesh deletion, supplies the bounds used by the
 * scene, passes visibility changes to the system and transfers the settings.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleMeshGeometry.h"
#include "Runtime/Particles/ParticleSort.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Mesh/TriangleStrips.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

namespace
{
// The initializer runs for its side effect: the class is registered during static initialization,
// and the bool only gives the lambda something to initialize.
const bool g_ParticleSystemRendererRegistered = []
{
    RegisterClassImplementation(ParticleSystemRenderer::kClassID,
                                ClassImplementation{&ProduceObject<ParticleSystemRenderer>,
                                                    int32_t(sizeof(ParticleSystemRenderer)), nullptr,
                                                    &ParticleSystemRenderer::PostInitializeClass, nullptr});
    return true;
}();

// Reached through the user nodes that CacheMeshes links into each mesh. The cast relies on
// PostInitializeClass registering this handler under the renderer's own class ID.
void HandleRendererMeshDeleted(Object* receiver, int32_t, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->ForgetMesh(data.GetPointer<const Mesh>());
}

// Accepts null, so callers can pass GetGameObjectPtr() straight in and test only the resulting
// system.
ParticleSystem* ParticleSystemOf(const Vorla::GameObject* gameObject)
{
    return gameObject != nullptr
               ? static_cast<ParticleSystem*>(gameObject->FindComponentDerivedFrom(ParticleSystem::kClassID))
               : nullptr;
}

bool HasParticleRenderer(const Vorla::GameObject& gameObject)
{
    return gameObject.FindComponentDerivedFrom(ParticleSystem::kRendererClassID) != nullptr;
}

const Transform* TransformOf(const ParticleSystem& system)
{
    const Vorla::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr;
}

// Calls `visit` on every child system of `system` that its renderer draws, depth first in child
// order: children with a particle system and no renderer, and theirs. Children without a system
// are not descended into.
template <class Visit>
void ForEachRendererlessChild(const ParticleSystem& system, Visit&& visit)
{
    // Recursion stops at a child with its own renderer, because that renderer draws its own
    // subtree. With root > A (no renderer) > B (renderer) > C, the root visits only A and C is
    // left to B; descending further would draw C twice.
    const Transform* transform = TransformOf(system);
    if (transform == nullptr)
    {
        return;
    }
    for (size_t i = 0; i < transform->GetChildCount(); ++i)
    {
        const Transform* child = transform->GetChild(i);
        const Vorla::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        ParticleSystem* childSystem = ParticleSystemOf(childObject);
        if (childSystem == nullptr || HasParticleRenderer(*childObject))
        {
            continue;
        }
        visit(*childSystem);
        ForEachRendererlessChild(*childSystem, visit);
    }
}

// Update jobs write the live particle sets, and even reading a count while they run is a mistake.
// Every drawing entry point therefore calls this before it touches a system.
void WaitBeforeDrawing()
{
    if (ParticlesModule* module = GetParticlesModule())
    {
        module->WaitForJobs();
    }
}

// The render mode is transferred and set without a range check, so values outside the known modes
// are filtered here before anything is drawn.
bool IsDrawnRenderMode(int32_t mode)
{
    return mode >= kRenderModeBillboard && mode <= kRenderModeMesh;
}

// The kind is compared before the downcast, since a batch entry holds only a BaseRenderer pointer;
// an entry of another kind gives null.
ParticleSystemRenderer* ParticleRendererOfEntry(const BatchRenderObject& entry)
{
    BaseRenderer* renderer = entry.renderer;
    return renderer != nullptr && renderer->GetRendererKind() == kRendererParticleSystem
               ? static_cast<ParticleSystemRenderer*>(entry.renderer)
               : nullptr;
}

// What an entry of a batch draws: its system's particles with the descendants', 0 without a system
// or with a render mode that writes no quads.
size_t CountEntryParticles(const BatchRenderObject& entry, ParticleSystem*& system)
{
    ParticleSystemRenderer* renderer = ParticleRendererOfEntry(entry);
    // The system is handed back even when the answer is 0 because of the render mode, so callers
    // must test the count and not the pointer.
    system = renderer != nullptr ? ParticleSystemOf(renderer->GetGameObjectPtr()) : nullptr;
    // The null test has to come first: a null renderer always gives a null system, which keeps the
    // mode tests from dereferencing it.
    if (system == nullptr || renderer->GetRenderMode() < kRenderModeBillboard ||
        renderer->GetRenderMode() >= kRenderModeMesh)
    {
        return 0;
    }
    return CountRenderedParticles(*system);
}

// The channel mask describes the vertices that WriteParticleQuads fills, so it has to change
// together with ParticleQuadVertex.
VertexDeclaration* QuadDeclaration()
{
    VertexFormatManager* formats = GetVertexFormatManager();
    VertexFormat* format =
        formats != nullptr ? formats->GetVertexFormatForChannelMask(kParticleQuadChannelMask) : nullptr;
    return format != nullptr ? format->GetVertexDeclaration(kParticleQuadChannelMask, nullptr) : nullptr;
}

// Brings a gathered system's particles into world space when it simulates in its transform's space.
void GatheredIntoWorld(const ParticleSystem& system, ParticleArrays& gathered, size_t first, size_t end)
{
    const Transform* transform = TransformOf(system);
    if (!system.GetSettings().moveWithTransform || transform == nullptr)
    {
        return;
    }
    // The matrix leaves the transform's scale out. Positions take the translation as well, while
    // velocities and the rotation axis are directions and go through the vector multiply.
    const Matrix4x4f toWorld = transform->GetLocalToWorldMatrixNoScale();
    const bool axis = gathered.HasAxisOfRotation();
    for (size_t i = first; i < end; ++i)
    {
        gathered.position[i] = toWorld.MultiplyPoint3(gathered.position[i]);
        gathered.velocity[i] = toWorld.MultiplyVector3(gathered.velocity[i]);
        gathered.animatedVelocity[i] = toWorld.MultiplyVector3(gathered.animatedVelocity[i]);
        if (axis)
        {
            gathered.AxisOfRotation()[i] = toWorld.MultiplyVector3(gathered.AxisOfRotation()[i]);
        }
    }
}

// Copies the particles of the system and its renderer-less descendants, depth first in child order,
// into the gathered set (laid out for at least their total), in world space, with their render
// values; answers how many were copied.
size_t GatherRenderedParticles(const ParticleSystem& system, ParticleArrays& gathered,
                               const ParticleRenderValues& values, bool copyAxis)
{
    // The gathered set is already laid out for the total, so its count serves as the capacity and
    // not as a number of particles filled so far.
    const size_t capacity = gathered.GetCount();
    size_t offset = 0;
    auto gather = [&](const ParticleSystem& source)
    {
        const ParticleArrays& particles = source.GetParticles();
        const size_t count = particles.GetCount();
        // The count was taken after the jobs finished; a mismatch would write past the block.
        if (count == 0 || offset + count > capacity)
        {
            return;
        }
        // The three steps work on the same range, and each source prepares its own slice because
        // its modules and simulation space differ from its neighbours'. A skipped system leaves
        // the offset alone, so the filled part has no gaps.
        gathered.AppendFrom(particles, offset, copyAxis, false);
        GatheredIntoWorld(source, gathered, offset, offset + count);
        source.PrepareRenderData(gathered, values.colors, values.sizes, values.frames, offset, offset + count);
        offset += count;
    };
    gather(system);
    ForEachRendererlessChild(system, gather);
    return offset;
}

// The module getter exists only in a non-const form; the cast is used for reading the flag and
// changes nothing.
bool SheetEnabled(const ParticleSystem& system)
{
    return const_cast<ParticleSystem&>(system).GetUVModule().GetEnabled();
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererParticleSystem)
{
    // The renderer joins the scene once a particle system sits beside it.
    m_KindSetsWorldAABB = true;
    UpdateActiveState(false);
}

void ParticleSystemRenderer::PostInitializeClass()
{
    // Filters on messages sent by meshes. Without the handler, m_CachedMeshes would keep pointers
    // to deleted meshes.
    RegisterMessageHandler(kClassID, kDidModifyMeshDelete, &HandleRendererMeshDeleted, Mesh::kClassID);
}

// Must visit the same systems as GatherRenderedParticles, because its result sizes the gathered
// block and the render value buffers.
size_t CountRenderedParticles(const ParticleSystem& system)
{
    size_t total = size_t(system.GetParticleCount());
    ForEachRendererlessChild(system, [&](const ParticleSystem& child) { total += size_t(child.GetParticleCount()); });
    return total;
}

// Staging particles are later appended to the live set, so both sets get the axis array. The
// children need it too, since gathering for mesh drawing copies the axis from every source.
void EnableAxisOfRotation(ParticleSystem& system)
{
    system.GetParticles().EnsureAxisOfRotation();
    system.GetStagingParticles().EnsureAxisOfRotation();
    ForEachRendererlessChild(system,
                             [](ParticleSystem& child)
                             {
                                 child.GetParticles().EnsureAxisOfRotation();
                                 child.GetStagingParticles().EnsureAxisOfRotation();
                             });
}

void ParticleSystemRenderer::Render(int32_t, const ShaderChannelBindings& channels)
{
    // Has to precede the count below, which reads the live sets.
    WaitBeforeDrawing();
    ParticleSystem* system = GetParticleSystem();
    if (system == nullptr || !IsDrawnRenderMode(m_RenderMode))
    {
        return;
    }
    const size_t total = CountRenderedParticles(*system);
    if (total == 0)
    {
        return;
    }
    // Applied only once something is certain to be drawn, so the early returns leave the device's
    // properties untouched.
    ApplyRendererPropertyBlock(*this);
    DrawParticleSystem(*system, channels, nullptr, total);
}

// Expects the particle jobs to be finished and `total` to come from CountRenderedParticles. With
// `out` null it draws; otherwise it writes total * 4 view-space vertices there and leaves drawing
// to the caller, which is impossible for meshes. False means that nothing was drawn or that the
// output must not be used.
bool ParticleSystemRenderer::DrawParticleSystem(ParticleSystem& system, const ShaderChannelBindings& channels,
                                                ParticleQuadVertex* out, size_t total)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const int32_t mode = m_RenderMode;
    if (device == nullptr || total == 0 || !IsDrawnRenderMode(mode) || (out != nullptr && mode == kRenderModeMesh))
    {
        return false;
    }
    const Matrix4x4f view = device->GetViewMatrix();
    Matrix4x4f viewInverse;
    // A view matrix that cannot be inverted falls back to the identity, so viewInverse never holds
    // undefined values.
    if (!InvertMatrix4x4Affine(view, viewInverse))
    {
        viewInverse.SetIdentity();
    }
    const bool meshes = mode == kRenderModeMesh;
    if (meshes)
    {
        // Done before any particle set is read, so that the live arrays already have the axis when
        // they are gathered or drawn.
        EnableAxisOfRotation(system);
    }
    ParticleArrays& own = system.GetParticles();
    // A total above the system's own count means that descendants contribute particles. Otherwise
    // the live set is drawn directly and the copy is saved.
    const bool gathering = total > own.GetCount();
    if (!gathering)
    {
        total = own.GetCount();
    }

    // One enabled texture sheet among the drawn systems is enough to need the frame buffer for all
    // of them; PrepareRenderData zeroes the ranges of systems whose sheet is off.
    bool hasFrames = false;
    if (gathering)
    {
        hasFrames = SheetEnabled(system);
        ForEachRendererlessChild(system, [&](const ParticleSystem& child) { hasFrames |= SheetEnabled(child); });
    }
    else
    {
        hasFrames = SheetEnabled(system);
    }
    TempArrayHolder colorBuffer(total * sizeof(uint32_t));
    TempArrayHolder sizeBuffer(total * sizeof(float));
    TempArrayHolder frameBuffer(hasFrames ? total * sizeof(float) : 0);
    ParticleRenderValues values;
    values.colors = static_cast<uint32_t*>(colorBuffer.Get());
    values.sizes = static_cast<float*>(sizeBuffer.Get());
    values.frames = static_cast<float*>(frameBuffer.Get());

    // Stays the identity when gathering, because gathered particles are already in world space.
    // Applying a transform again would move them twice.
    Matrix4x4f world;
    world.SetIdentity();
    ParticleArrays gathered;
    TempArrayHolder gatherBlock(gathering ? total * kGatheredParticleBytes : 0);
    ParticleArrays* drawn = &own;
    if (gathering)
    {
        if (meshes)
        {
            gathered.EnsureAxisOfRotation();
        }
        gathered.ViewPacked(gatherBlock.Get(), total);
        const size_t offset = GatherRenderedParticles(system, gathered, values, meshes);
        // Fewer particles than counted would leave the tail of the buffers unwritten, so nothing
        // is drawn from them.
        if (offset != total)
        {
            return false;
        }
        if (m_SortMode != kParticleSortNone)
        {
            // Colours, sizes and frames were filled while gathering, so they are passed along to
            // be reordered with their particles.
            SortParticles(view, gathered, m_SortMode, &values);
        }
        drawn = &gathered;
    }
    else
    {
        const Transform* transform = TransformOf(system);
        if (system.GetSettings().moveWithTransform && transform != nullptr)
        {
            world = transform->GetLocalToWorldMatrixNoScale();
        }
        if (m_SortMode != kParticleSortNone)
        {
            Matrix4x4f sortMatrix;
            // The live particles may still be in local space, so the sort needs the combined
            // local-to-view matrix to compare them as the camera sees them.
            MultiplyMatrices3x4(view, world, sortMatrix);
            SortParticles(sortMatrix, own, m_SortMode, nullptr);
        }
        // Follows the sort because the values are stored by particle index. Filled earlier, they
        // would end up on the wrong particles, as this sort is given no values to reorder.
        system.PrepareRenderData(own, values.colors, values.sizes, values.frames, 0, total);
    }
    BillboardRenderParameters parameters;
    BuildBillboardRenderParameters(view, GetCurrentParticleCameraTerms(), *this, system, values.frames != nullptr,
                                   parameters);
    if (meshes)
    {
        DrawMeshParticles(*drawn, values, parameters, channels, world);
        return true;
    }
    Matrix4x4f worldView;
    MultiplyMatrices3x4(view, world, worldView);
    if (out != nullptr)
    {
        return WriteParticleQuads(mode, out, parameters, *drawn, values, 0, total, worldView, viewInverse);
    }
    DynamicVBO& vbo = device->GetDynamicVBO();
    VertexDeclaration* declaration = QuadDeclaration();
    Matrix4x4f identity;
    identity.SetIdentity();
    bool drewAny = false;
    for (size_t first = 0; first < total;)
    {
        // Splits a large system into several draws of four vertices per particle. With a limit of
        // 100, for example, 250 particles would go out as 100, 100 and 50, each range starting
        // where the previous one ended.
        const size_t count = std::min(total - first, kMaxParticlesPerChunk);
        const uint32_t vertexCount = uint32_t(count * 4);
        void* vertices = nullptr;
        if (!vbo.GetChunk(sizeof(ParticleQuadVertex), vertexCount, 0, kPrimitiveQuads, &vertices, nullptr) ||
            vertices == nullptr)
        {
            // The rest of the system waits for the next frame.
            break;
        }
        WriteParticleQuads(mode, static_cast<ParticleQuadVertex*>(vertices), parameters, *drawn, values, first,
                           first + count, worldView, viewInverse);
        vbo.ReleaseChunk(vertexCount, 0);
        // The vertices are in view space already.
        device->SetViewMatrix(identity);
        vbo.DrawChunk(channels, declaration);
        // Restored after each chunk, so that whatever is drawn next sees the camera's view again,
        // also when the loop ends early.
        device->SetViewMatrix(view);
        drewAny = true;
        first += count;
    }
    return drewAny;
}

// Groups neighbouring entries greedily while their particles fit one chunk. With a limit of 100
// and entries of 60, 30, 20 and 150, the first two form a run, the 20 is drawn alone because 150
// does not fit beside it, and the 150 is then drawn by itself.
void ParticleSystemRenderer::RenderBatch(const BatchRenderObject* objects, int32_t count, bool,
                                         const ShaderChannelBindings& channels)
{
    WaitBeforeDrawing();
    int32_t first = 0;
    size_t runTotal = 0;
    int32_t i = 0;
    while (i < count)
    {
        ParticleSystem* system = nullptr;
        const size_t entryCount = CountEntryParticles(objects[i], system);
        if (runTotal + entryCount <= kMaxParticlesPerChunk)
        {
            runTotal += entryCount;
            ++i;
            continue;
        }
        if (runTotal > 0)
        {
            DrawParticleRun(objects + first, i - first, runTotal, channels);
            first = i;
            runTotal = 0;
            // `i` is not advanced: the entry that did not fit is looked at again with an empty
            // run, where it either starts the next run or proves too large for any.
            continue;
        }
        // Alone it holds more than one chunk takes: drawn through its own chunking.
        DrawParticleRun(objects + i, 1, entryCount, channels);
        ++i;
        first = i;
    }
    // The last run is still open when the loop ends, since runs are drawn only when a later entry
    // overflows them.
    if (runTotal > 0)
    {
        DrawParticleRun(objects + first, count - first, runTotal, channels);
    }
}

void ParticleSystemRenderer::DrawParticleRun(const BatchRenderObject* objects, int32_t count, size_t total,
                                             const ShaderChannelBindings& channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    ParticleSystemRenderer* firstRenderer = count > 0 ? ParticleRendererOfEntry(objects[0]) : nullptr;
    if (device == nullptr || firstRenderer == nullptr)
    {
        return;
    }
    // One property block covers the whole run, taken from its first entry, so the entries of a run
    // are drawn with the same properties.
    ApplyRendererPropertyBlock(*firstRenderer);
    // RenderBatch passes such a total only for a single entry, which is why objects[0] alone is
    // drawn, through the chunk loop of DrawParticleSystem.
    if (total > kMaxParticlesPerChunk)
    {
        ParticleSystem* system = nullptr;
        if (CountEntryParticles(objects[0], system) > 0)
        {
            firstRenderer->DrawParticleSystem(*system, channels, nullptr, total);
        }
        return;
    }
    const Matrix4x4f view = device->GetViewMatrix();
    DynamicVBO& vbo = device->GetDynamicVBO();
    const uint32_t vertexCount = uint32_t(total * 4);
    void* vertices = nullptr;
    if (!vbo.GetChunk(sizeof(ParticleQuadVertex), vertexCount, 0, kPrimitiveQuads, &vertices, nullptr) ||
        vertices == nullptr)
    {
        return;
    }
    ParticleQuadVertex* out = static_cast<ParticleQuadVertex*>(vertices);
    size_t offset = 0;
    for (int32_t e = 0; e < count; ++e)
    {
        ParticleSystem* system = nullptr;
        const size_t entryCount = CountEntryParticles(objects[e], system);
        // Empty entries take no room. The second test keeps an entry from writing past a chunk
        // that was sized for `total` particles.
        if (entryCount == 0 || offset + entryCount > total)
        {
            continue;
        }
        // Each entry writes behind the ones before it: after an entry of 10 particles, the next
        // starts at vertex 40.
        if (!ParticleRendererOfEntry(objects[e])->DrawParticleSystem(*system, channels, out + offset * 4, entryCount))
        {
            // What the entry did not write would reach the screen as garbage.
            std::memset(static_cast<void*>(out + offset * 4), 0, entryCount * 4 * sizeof(ParticleQuadVertex));
        }
        offset += entryCount;
    }
    vbo.ReleaseChunk(vertexCount, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The entries were written in view space, each with its own world matrix already applied,
    // which is what lets a single draw cover them all.
    device->SetViewMatrix(identity);
    vbo.DrawChunk(channels, QuadDeclaration());
    // Two triangles and four vertices per particle: 50 particles from 3 entries report 100
    // triangles and 200 vertices. A single entry saves no draw call and is not counted as a batch.
    if (count >= 2)
    {
        device->AddDynamicBatchStats(int32_t(total * 2), int32_t(vertexCount), count);
    }
    device->SetViewMatrix(view);
}

ParticleSystem* ParticleSystemRenderer::GetParticleSystem() const
{
    return ParticleSystemOf(GetGameObjectPtr());
}

void ParticleSystemRenderer::CleanupBeforeDelete()
{
    // The user nodes are members of this renderer, so they leave the meshes' lists before it goes
    // away; a mesh would otherwise send messages to a dead object.
    ReleaseMeshUsers();
    Renderer::CleanupBeforeDelete();
}

void ParticleSystemRenderer::AfterLoad(int32_t mode)
{
    Renderer::AfterLoad(mode);
    // Needs the mesh references that the transfer has read, so it runs after loading and not in
    // the constructor.
    CacheMeshes();
}

void ParticleSystemRenderer::ReleaseMeshUsers()
{
    for (int i = 0; i < 4; ++i)
    {
        m_MeshUsers[i].Clear();
        m_CachedMeshes[i] = nullptr;
    }
}

// Resolves the four mesh references into packed slots with a triangle list each. Null references
// and meshes without exactly one submesh are skipped: for the fields A, null, B with two
// submeshes, and C, slot 0 holds A, slot 1 holds C, and slots 2 and 3 stay null.
void ParticleSystemRenderer::CacheMeshes()
{
    int accepted = 0;
    for (int field = 0; field < 4; ++field)
    {
        m_CachedMeshes[field] = nullptr;
        m_MeshUsers[field].Clear();
    }
    for (int field = 0; field < 4; ++field)
    {
        auto* mesh = dynamic_cast<Mesh*>(DereferenceInstanceID(m_Meshes[field].GetInstanceID()));
        if (mesh == nullptr)
        {
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            m_MeshTriangles[field].clear();
            continue;
        }
        const int slot = accepted++;
        dynamic_array<uint16_t>& triangles = m_MeshTriangles[slot];
        triangles.clear();
        const SubMesh& submesh = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshIndexData(0);
        // The stored count is not trusted past the end of the index buffer.
        const uint32_t stored = mesh->GetIndexCount();
        // Indices are 16 bits wide, so a byte offset of 12 means index 6. With 20 stored indices
        // and a submesh claiming 18, only 14 remain, and the list below is cut to 12, which is 4
        // whole triangles.
        const uint32_t firstIndex = submesh.firstByte / 2;
        const uint32_t indexCount =
            indices != nullptr && firstIndex < stored ? std::min(submesh.indexCount, stored - firstIndex) : 0;
        if (indexCount > 0 && submesh.topology == kMeshTopologyTriangles)
        {
            triangles.resize_uninitialized(indexCount - indexCount % 3);
            std::memcpy(triangles.data(), indices, triangles.size() * sizeof(uint16_t));
        }
        else if (indexCount > 0 && submesh.topology == kMeshTopologyTriangleStrip)
        {
            dynamic_array<uint16_t> strip(kMemTempAlloc);
            strip.resize_uninitialized(indexCount);
            std::memcpy(strip.data(), indices, indexCount * sizeof(uint16_t));
            // Strips are expanded so that the cached meshes share one list format. The triangles
            // are counted first because StripToTriangleList writes into memory that must already
            // be large enough.
            triangles.resize_uninitialized(size_t(CountStripTriangles(strip.data(), indexCount)) * 3);
            StripToTriangleList(strip.data(), indexCount, triangles.data());
        }
        // A mesh with no usable indices or another topology still takes its slot, with an empty
        // triangle list.
        m_CachedMeshes[slot] = mesh;
        if (m_MeshUsers[slot].GetTarget() != &mesh->GetUsers())
        {
            mesh->GetUsers().AddUser(m_MeshUsers[slot]);
        }
    }
}

void ParticleSystemRenderer::ForgetMesh(const Mesh* mesh)
{
    // Runs through all slots without stopping at a match, because the same mesh may be assigned to
    // several fields.
    for (int i = 0; i < 4; ++i)
    {
        if (m_CachedMeshes[i] != nullptr && m_CachedMeshes[i] == mesh)
        {
            m_CachedMeshes[i] = nullptr;
            m_MeshUsers[i].Clear();
        }
    }
}

// The renderer takes part in the scene only while a particle system sits on its game object. The
// flag and the pending link are settled first, because the base call acts on them.
void ParticleSystemRenderer::UpdateSceneRegistration()
{
    if (GetParticleSystem() != nullptr)
    {
        m_Switches.active = true;
        BoundsChanged();
    }
    else
    {
        UnlinkPending();
    }
    Renderer::UpdateSceneRegistration();
}

// The particle box is kept in the transform's frame without scale, so position and rotation alone
// bring it into the world. Without a transform it is taken as it is.
AABB ParticleSystemRenderer::GetWorldAABB() const
{
    const Transform* transform = GetTransform();
    return transform != nullptr
               ? TransformAABBByPositionRotation(m_ParticleBounds, transform->GetPosition(), transform->GetRotation())
               : m_ParticleBounds;
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    Renderer::UpdateTransformInfo();
    // Set after the base call, so that this box is the one that remains.
    m_WorldAABB = GetWorldAABB();
}

// Reads the bounds left by each system's last update. A root replaces `box` with its own bounds,
// so the caller need not initialize it; any other system extends what is there, and adds nothing
// if it has its own renderer, which accounts for its bounds.
void MergeParticleBounds(const ParticleSystem& system, MinMaxAABB& box, bool isRoot)
{
    const Transform* rootTransform = TransformOf(system);
    const Vector3f rootPosition = rootTransform != nullptr ? rootTransform->GetPosition() : Vector3f(0, 0, 0);
    const Quaternionf rootRotation = rootTransform != nullptr ? rootTransform->GetRotation() : Quaternionf();
    auto boundsOf = [&](const ParticleSystem& source)
    {
        const MinMaxAABB& bounds = source.GetPlayback().bounds;
        // Converts corners to centre and half size: from (0, 0, 0) and (4, 2, 2) to centre (2, 1,
        // 1) and extent (2, 1, 1).
        AABB local((bounds.m_Max + bounds.m_Min) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
        // World-space particles are brought into the root transform's frame; local ones are in it.
        if (!source.GetSettings().moveWithTransform && rootTransform != nullptr)
        {
            local = InverseTransformAABB(local, rootPosition, rootRotation);
        }
        return local;
    };
    if (!isRoot)
    {
        const Vorla::GameObject* gameObject = system.GetGameObjectPtr();
        if (gameObject != nullptr && HasParticleRenderer(*gameObject))
        {
            return;
        }
    }
    const AABB own = boundsOf(system);
    if (isRoot)
    {
        box = MinMaxAABB(own.m_Center - own.m_Extent, own.m_Center + own.m_Extent);
    }
    else
    {
        box.Encapsulate(own.m_Center - own.m_Extent);
        box.Encapsulate(own.m_Center + own.m_Extent);
    }
    ForEachRendererlessChild(system,
                             [&](const ParticleSystem& child)
                             {
                                 const AABB childBox = boundsOf(child);
                                 box.Encapsulate(childBox.m_Center - childBox.m_Extent);
                                 box.Encapsulate(childBox.m_Center + childBox.m_Extent);
                             });
}

void ParticleSystemRenderer::SetRenderMode(int32_t mode)
{
    m_RenderMode = mode;
    if (ParticleSystem* system = GetParticleSystem())
    {
        // The system keeps its own copy of the mode, and stretched drawing rules out the
        // closed-form simulation, so a change has to be passed on at once.
        system->RefreshRendererMode();
    }
}

void ParticleSystemRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    if (ParticleSystem* system = GetParticleSystem())
    {
        // A system that was parked while invisible now catches up on the missed time.
        system->OnBecameVisible();
    }
}

void ParticleSystemRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    if (ParticleSystem* system = GetParticleSystem())
    {
        // Lets a closed-form system drop its particles and stop updating, since it can rebuild
        // them later.
        system->OnBecameInvisible();
    }
}

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    m_RenderMode = kRenderModeBillboard;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_SortMode = kParticleSortNone;
    for (PPtr<Mesh>& mesh : m_Meshes)
    {
        mesh = PPtr<Mesh>();
    }
}

// Limits what was read or set: a normal direction of 1.5 becomes 1 and -0.2 becomes 0, while the
// particle size has a lower bound only.
void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // NaN fails both comparisons and takes the lower bound.
    m_MaxParticleSize = m_MaxParticleSize >= 0.0f ? m_MaxParticleSize : 0.0f;
    m_NormalDirection = m_NormalDirection >= 0.0f ? std::min(m_NormalDirection, 1.0f) : 0.0f;
}

// The new box is stored before the notification, so that bounds recomputed because of it use the
// new values.
void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    m_ParticleBounds = bounds;
    LinkPending();
    BoundsChanged();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_LocalAABB = m_ParticleBounds;
}

// Reading and writing share this one function, so the order and names of the fields define the
// stored layout; changing either affects existing data. The body is visible only here, which is
// why each transfer type is instantiated explicitly at the end.
template <class TransferT>
void ParticleSystemRenderer::Transfer(TransferT& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystemRenderer)

template void ParticleSystemRenderer::Transfer(BinaryWriteTransfer&);
template void ParticleSystemRenderer::Transfer(BinaryReadTransfer&);
template void ParticleSystemRenderer::Transfer(SwappedReadTransfer&);
template void ParticleSystemRenderer::Transfer(SafeReadTransfer&);
template void ParticleSystemRenderer::Transfer(TypeTreeTransfer&);
template void ParticleSystemRenderer::Transfer(RemapTransfer&);

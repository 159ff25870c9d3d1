/*
 * Fills legacy particle components with distinctive values and serializes them to memory in two
 * ways. The sample file is built from whole game objects handed to a SerializedFileWriter. The
 * first-version records come from a lone component instead: its type tree is generated, then a
 * BinaryWriteTransfer writes its fields to cached blocks, which are copied out flat. Tree and
 * bytes must list the same fields in the same order, since one is read by means of the other. Each
 * builder destroys the engine objects it made before it returns.
 */
#include "tools/databuilder/LegacyParticleSamples.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Shared by both emitter kinds. The two ends of each range differ, and so do the three components
// of each vector, so swapped fields show up as well as dropped ones.
void FillSampleSettings(ParticleEmitterSettings& s)
{
    s.m_Enabled = false;
    s.m_Emit = false;
    s.minSize = 0.25f;
    s.maxSize = 0.5f;
    s.minEnergy = 1.5f;
    s.maxEnergy = 2.5f;
    s.minEmission = 12.0f;
    s.maxEmission = 24.0f;
    s.worldVelocity = Vector3f(0.5f, 1.0f, -1.5f);
    s.localVelocity = Vector3f(2.0f, -0.25f, 0.75f);
    s.rndVelocity = Vector3f(0.1f, 0.2f, 0.3f);
    s.emitterVelocityScale = 0.2f;
    s.tangentVelocity = Vector3f(-1.0f, 0.5f, 2.0f);
    s.angularVelocity = 45.0f;
    s.rndAngularVelocity = 15.0f;
    s.rndRotation = true;
    s.m_SimulateInWorldspace = false;
    s.m_OneShot = true;
}

// Serves the animator, renderer and collider as well as the emitters. The result is dereferenced
// unchecked, so the game object must have been created with a component of exactly class T.
template <class T>
T& EmitterOf(Vorla::GameObject& gameObject)
{
    return *static_cast<T*>(gameObject.FindComponentOfExactClass(T::kClassID));
}

// The first version's renderer fields: one row of frames, counted.
template <class TransferT>
void FirstVersionRendererFields(ParticleRenderer& renderer, int32_t& frameCount, TransferT& transfer)
{
    // The calls run in stored order, base renderer first. The tree pass and the binary pass both
    // go through this one function, so a field added or moved here changes both alike.
    renderer.Renderer::Transfer(transfer);
    transfer.DeclareVersion(1);
    transfer.Transfer(renderer.m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(renderer.m_StretchParticles, "m_StretchParticles", 0x800);
    transfer.Transfer(renderer.m_LengthScale, "m_LengthScale", 0x800);
    transfer.Transfer(renderer.m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(renderer.m_MaxParticleSize, "m_MaxParticleSize");
    // The count lives in the caller's variable; m_UVAnimation is not transferred at all.
    transfer.Transfer(frameCount, "m_AnimatedTextureCount");
}
} // namespace

void FillSampleEllipsoidEmitter(EllipsoidParticleEmitter& emitter)
{
    // The settings are filled in place through the emitter's own reference, so nothing has to be
    // set back.
    FillSampleSettings(emitter.GetSettings());
    emitter.m_Ellipsoid = Vector3f(2.0f, 0.5f, 3.0f);
    emitter.m_MinEmitterRange = 0.4f;
}

void FillSampleMeshEmitter(MeshParticleEmitter& emitter, int32_t meshID)
{
    FillSampleSettings(emitter.GetSettings());
    emitter.m_InterpolateTriangles = true;
    emitter.m_Systematic = true;
    emitter.m_MinNormalVelocity = 0.5f;
    emitter.m_MaxNormalVelocity = 1.25f;
    // The link is by instance ID, so the mesh must exist before this call; the file builder makes
    // its quad first for that reason.
    emitter.m_Mesh = PPtr<Mesh>(meshID);
}

void FillSampleParticleAnimator(ParticleAnimator& animator)
{
    ParticleAnimatorSettings& s = animator.GetSettings();
    s.m_DoesAnimateColor = false;
    for (int i = 0; i < 5; ++i)
    {
        // Three channels change with the index, so entries out of order are noticed: entry 0 is
        // (0, 200, 77, 40) and entry 4 is (40, 120, 77, 44). All values fit a byte, so the casts
        // lose nothing.
        s.colorAnimation[i] = ColorRGBA32(uint8_t(10 * i), uint8_t(200 - 20 * i), 77, uint8_t(40 + i));
    }
    s.worldRotationAxis = Vector3f(0.5f, -1.0f, 0.25f);
    s.localRotationAxis = Vector3f(-0.75f, 0.125f, 2.0f);
    s.sizeGrow = -0.25f;
    s.rndForce = Vector3f(0.3f, 0.6f, 0.9f);
    s.force = Vector3f(0.0f, -9.5f, 1.5f);
    s.damping = 0.75f;
    s.stopSimulation = true;
    animator.SetAutodestruct(true);
}

void FillSampleParticleRenderer(ParticleRenderer& renderer)
{
    renderer.m_StretchParticles = ParticleRenderer::kStretched;
    renderer.m_LengthScale = 3.5f;
    renderer.m_VelocityScale = 0.125f;
    renderer.m_MaxParticleSize = 0.4f;
    renderer.m_UVAnimation = UVAnimation{4, 2, 1.5f};
    renderer.m_CameraVelocityScale = 0.6f;
}

void FillSampleWorldParticleCollider(WorldParticleCollider& collider)
{
    collider.m_MinKillVelocity = 0.25f;
    collider.m_BounceFactor = 0.8f;
    collider.m_CollisionEnergyLoss = 0.125f;
    // Bits 4 to 7 and 16 to 23. The pattern is uneven, so a shifted or byte-swapped mask reads
    // back as another value.
    collider.m_CollidesWith.m_Bits = 0x00FF00F0u;
    collider.m_SendCollisionMessage = true;
}

bool BuildLegacyParticleSampleFile(std::vector<uint8_t>& bytes)
{
    // Each component list is variadic and has to end with nullptr.
    Vorla::GameObject* objects[3] = {
        &NewGameObjectWithComponents("Every Field", false, HideFlags(0), "Transform", "EllipsoidParticleEmitter",
                                     "ParticleAnimator", "ParticleRenderer", "WorldParticleCollider", nullptr),
        &NewGameObjectWithComponents("On A Mesh", false, HideFlags(0), "Transform", "MeshParticleEmitter", nullptr),
        &NewGameObjectWithComponents("One Burst", false, HideFlags(0), "Transform", "EllipsoidParticleEmitter",
                                     nullptr),
    };
    auto& mesh = *static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    mesh.SetName("Emitter Quad");
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 4);
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetTriangles(indices, 6, 0, kMeshTopologyTriangles);

    FillSampleEllipsoidEmitter(EmitterOf<EllipsoidParticleEmitter>(*objects[0]));
    FillSampleParticleAnimator(EmitterOf<ParticleAnimator>(*objects[0]));
    FillSampleParticleRenderer(EmitterOf<ParticleRenderer>(*objects[0]));
    FillSampleWorldParticleCollider(EmitterOf<WorldParticleCollider>(*objects[0]));
    FillSampleMeshEmitter(EmitterOf<MeshParticleEmitter>(*objects[1]), mesh.GetInstanceID());
    // Only the burst's own fields are touched; the rest keep their defaults, unlike the first
    // object. Equal ends leave the emission no range to vary in.
    auto& burst = EmitterOf<EllipsoidParticleEmitter>(*objects[2]);
    burst.GetSettings().m_OneShot = true;
    burst.GetSettings().minEmission = 20.0f;
    burst.GetSettings().maxEmission = 20.0f;

    SerializedFileWriter writer(true);
    // IDs run on across objects, components before their game object. With just the components
    // named above, the first object takes 1 to 5 and its game object 6, the second 7 to 9, the
    // third 10 to 12, and the mesh 13.
    int64_t localID = 1;
    bool added = true;
    for (Vorla::GameObject* gameObject : objects)
    {
        for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            // AddObject stands left of the &&, so it still runs after an earlier failure, while
            // one failure keeps the flag false to the end.
            added = writer.AddObject(localID++, *gameObject->GetComponentAtIndex(c)) && added;
        }
        added = writer.AddObject(localID++, *gameObject) && added;
    }
    added = writer.AddObject(localID++, mesh) && added;
    const bool written = added && writer.WriteToMemory(bytes);
    // Cleanup runs whether or not the write succeeded, and only after it, because the writer was
    // given these objects by reference.
    for (Vorla::GameObject* gameObject : objects)
    {
        DestroyGameObject(*gameObject);
    }
    DeleteObjectNow(&mesh);
    return written;
}

bool BuildFirstVersionEmitterRecord(int32_t classID, TypeTree& tree, std::vector<uint8_t>& bytes)
{
    // This also guards the cast to ParticleEmitter below. Tree and bytes are untouched when it
    // fails.
    if (classID != EllipsoidParticleEmitter::kClassID && classID != MeshParticleEmitter::kClassID)
    {
        return false;
    }
    auto* emitter = static_cast<ParticleEmitter*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
    if (emitter == nullptr)
    {
        return false;
    }
    emitter->GetSettings().emitterVelocityScale = 2.0f;
    GenerateTypeTree(tree, 0, emitter, size_t(FindClassRecord(classID)->instanceSize),
                     [](void* object, TypeTreeTransfer& t) { static_cast<Object*>(object)->Transfer_TypeTree(t); });
    // The field layout is the one the current transfer produces; only the root node's version is
    // changed, so that a reader going by the tree's version treats the record as version 1.
    tree.GetNode(0).version = 1;

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    emitter->Transfer_BinaryWrite(transfer);
    // Completing comes before the length is asked for, as the tail of the data may still sit in
    // the cached writer until then.
    transfer.GetCachedWriter().CompleteWriting();
    bytes.resize(blocks.GetStreamLength());
    // The written data lies in separate blocks; the cacher reads across them into the one
    // contiguous buffer.
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    DeleteObjectNow(emitter);
    return true;
}

bool BuildFirstVersionRendererRecord(TypeTree& tree, std::vector<uint8_t>& bytes)
{
    auto* renderer =
        static_cast<ParticleRenderer*>(CreateObjectByClassID(ParticleRenderer::kClassID, 0, kMemBaseObject));
    if (renderer == nullptr)
    {
        return false;
    }
    // Here the field list itself differs from the current one, so changing the version number
    // would not do; the tree is generated from FirstVersionRendererFields instead.
    GenerateTypeTree(tree, 0, renderer, size_t(FindClassRecord(ParticleRenderer::kClassID)->instanceSize),
                     [](void* object, TypeTreeTransfer& t)
                     {
                         // A placeholder: the tree takes the field's name and type, and the real
                         // count goes in with the binary pass.
                         int32_t count = 0;
                         // The root node is opened and closed by hand, because
                         // FirstVersionRendererFields covers only the members inside it.
                         t.BeginField(CommonName::Base(), "ParticleRenderer", object, 0);
                         FirstVersionRendererFields(*static_cast<ParticleRenderer*>(object), count, t);
                         t.EndField();
                     });
    int32_t frameCount = 3;

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    FirstVersionRendererFields(*renderer, frameCount, transfer);
    transfer.GetCachedWriter().CompleteWriting();
    bytes.resize(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    DeleteObjectNow(renderer);
    return true;
}

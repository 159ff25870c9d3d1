// The legacy animator's, renderer's and world collider's records read from arbitrary bytes through
// the binary, byte-swapped and type-tree-checked reads, then their after-load step and consistency
// check, and one frame beside an ellipsoid emitter: its particles, one animator update, one collider
// pass against a floor, and one vertex fill of the renderer into the recording device.
//
// Input: one mode byte, then the record. Bits 0-1 choose the read (0 binary, 1 swapped, 2 and 3 the
// checked read, 3 of bytes in the other byte order); bits 2-3 the class (0 the animator, 1 the
// renderer, 2 the collider, 3 the renderer against the first version's tree); bits 4-5 the frame
// time (0.02, 0.5, 0.00005 or 4 s); bit 6 simulates in local space. "damping" must stay in [0, 1],
// the sheet's tiles at least 1 and its frame table within its cap, no emitter may hold more than
// 16250 particles, and a record the checked read refuses leaves the component as it was.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "fuzz/FuzzLeakScans.h"
#include "fuzz/FuzzRecordStream.h"
#include "tools/databuilder/LegacyParticleSamples.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
#define Require(holds) RequireAt((holds), __LINE__)

void RequireAt(bool holds, int line)
{
    if (!holds)
    {
        std::fprintf(stderr, "legacy particle component check at line %d failed\n", line);
        std::abort();
    }
}

float g_DeltaTime = 0.02f;

float FuzzDeltaTime()
{
    return g_DeltaTime;
}

// The floor y = 0 on every layer.
class FloorRaycast final : public IRaycast
{
public:
    Object* RaycastFirstHitObject(const Ray&, float, uint32_t) override { return nullptr; }

    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) override
    {
        if (layerMask == 0 || !(ray.direction.y < 0.0f) || !(ray.origin.y >= 0.0f))
        {
            return false;
        }
        const float t = -ray.origin.y / ray.direction.y;
        if (!(t <= maxDistance))
        {
            return false;
        }
        hit.point = ray.GetPoint(t);
        hit.normal = Vector3f(0, 1, 0);
        hit.distance = t;
        hit.collider = nullptr;
        return true;
    }
};

FloorRaycast g_Floor;
// The recording device stays current for the run.
std::unique_ptr<ScopedCurrentTestDevice> g_Device;
// Animator, renderer, collider, renderer of the first version.
TypeTree g_Trees[4];
const int32_t kClasses[4] = {ParticleAnimator::kClassID, ParticleRenderer::kClassID, WorldParticleCollider::kClassID,
                             ParticleRenderer::kClassID};

std::vector<uint8_t> Written(Object& object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    StartFuzzRecordEngine();
    ParticleEmitter::SetDeltaTimeSource(&FuzzDeltaTime);
    SetIPhysXRaycast(&g_Floor);
    g_Device = std::make_unique<ScopedCurrentTestDevice>();
    for (int i = 0; i < 3; ++i)
    {
        Object* sample = CreateObjectByClassID(kClasses[i], 0, kMemBaseObject);
        GenerateTypeTree(g_Trees[i], 0, sample, size_t(FindClassRecord(kClasses[i])->instanceSize),
                         [](void* object, TypeTreeTransfer& t) { static_cast<Object*>(object)->Transfer_TypeTree(t); });
        DeleteObjectNow(sample);
    }
    std::vector<uint8_t> unused;
    BuildFirstVersionRendererRecord(g_Trees[3], unused);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const int which = (mode >> 2) & 3;
    static const float kFrameTimes[4] = {0.02f, 0.5f, 0.00005f, 4.0f};
    g_DeltaTime = kFrameTimes[(mode >> 4) & 3];

    Vorla::GameObject& gameObject =
        NewGameObjectWithComponents("Fuzz", true, HideFlags(0), "Transform", "EllipsoidParticleEmitter",
                                    "ParticleAnimator", "ParticleRenderer", "WorldParticleCollider", nullptr);
    Object& target = *gameObject.FindComponentOfExactClass(kClasses[which]);
    FuzzRecordStream stream(data + 1, size - 1);
    if ((mode & 3) == 0)
    {
        ReadFuzzBinary(target, stream);
    }
    else if ((mode & 3) == 1)
    {
        ReadFuzzSwapped(target, 0, stream);
    }
    else
    {
        const std::vector<uint8_t> before = Written(target);
        bool corrupt = false;
        {
            FuzzCheckedRead checked(g_Trees[which], FuzzCheckedReadFlags(mode), stream);
            target.Transfer_SafeRead(checked.Transfer());
            corrupt = checked.Transfer().IsCorrupt();
        }
        if (corrupt)
        {
            Require(Written(target) == before);
        }
    }
    // The stored game-object reference names whatever the bytes say; the component stays on its own.
    static_cast<Vorla::Component&>(target).SetGameObjectInternal(&gameObject);
    target.AfterLoad(kAfterLoadFromFile);
    target.CheckConsistency();

    auto& animator = *static_cast<ParticleAnimator*>(gameObject.FindComponentOfExactClass(ParticleAnimator::kClassID));
    auto& renderer = *static_cast<ParticleRenderer*>(gameObject.FindComponentOfExactClass(ParticleRenderer::kClassID));
    const float damping = animator.GetSettings().damping;
    Require(damping >= 0.0f && damping <= 1.0f);
    Require(renderer.m_UVAnimation.xTile >= 1 && renderer.m_UVAnimation.yTile >= 1);
    Require(uint64_t(renderer.GetUVFrames().size()) * sizeof(Rectf) <= ParticleRenderer::kMaxFrameTableBytes);
    Require(renderer.GetUVFrames().size() == size_t(renderer.GetUVFrameCount()));

    auto& emitter =
        *static_cast<ParticleEmitter*>(gameObject.FindComponentOfExactClass(EllipsoidParticleEmitter::kClassID));
    ParticleEmitterSettings& settings = emitter.GetSettings();
    settings.m_SimulateInWorldspace = (mode & 0x40) == 0;
    // Enough particles for every path of a frame; the count itself only scales the work.
    settings.minEmission = settings.maxEmission = 250.0f;
    settings.rndVelocity = Vector3f(3, 3, 3);
    settings.rndRotation = true;
    settings.m_Emit = true;
    settings.m_Enabled = true;
    emitter.AfterLoad(kAfterLoadFromFile);
    // One frame: emission, the animator, the collider and the renderer's scene request.
    ParticleEmitter::UpdateAllEmitters();
    Require(emitter.GetParticles().size() <= ParticleEmitter::kMaxParticles);

    std::vector<LegacyParticleVertex> vertices(emitter.GetParticles().size() * 4);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -10));
    LegacyParticleCameraTerms camera;
    camera.present = true;
    camera.farClip = 100.0f;
    camera.farPlaneWidth = 40.0f;
    camera.orthographic = (mode & 0x80) != 0;
    renderer.FillVertices(emitter, view, camera, vertices.data());
    ShaderChannelBindings channels;
    renderer.Render(0, channels);
    // The recording device keeps what it draws; the next input starts without it.
    g_Device->Get().ClearDrawnChunks();
    DestroyGameObject(gameObject);
    return 0;
}

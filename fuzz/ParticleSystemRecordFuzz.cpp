// The particle system's record with its sixteen modules read from arbitrary bytes through the
// binary, byte-swapped and type-tree-checked reads (against its own tree or one bent by the input),
// then its after-load step and every query that walks the curves, gradients and references.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read, 3 with swapped byte
// order; bit 2: the tree is bent by patches that follow), then with bit 2 a patch count and 6 bytes
// a patch (FuzzTreePatch.h), then the record's bytes. After any read every value the repairs clamp
// must lie in its range, every curve's optimized flag must be what a rebuild gives, every gradient
// must hold 2 to 8 keys of each kind, and a record the checked read refuses leaves the system as it
// was. Then the system plays ten frames of 0.02 s (bit 3 of the mode byte turns its shape into the
// mesh shape over a small generated mesh): no count may pass "maxNumParticles", which the target
// first lowers to at most 16, the harness's cap: a record's huge limit would make every run
// allocate gigabytes, and every particle born may trigger sub-emitters, so the cap sets the cost of
// an input. Then the system prewarms, fast-forwards with and without a restart by a time the input's
// last four bytes give (up to 1e9 s), is culled and shown again; bit 4 of the mode byte makes it its
// own sub-emitter in every slot, a chain that loops back on itself.
//
// Bit 5 gives the ten frames a partner system: each names the other in every sub-emitter slot (a
// cycle of two), and every other frame runs the buffered spawn path, whose records must never pass
// the buffer's capacity. With bit 5 or 6 the system emits at least 200 particles a second that fall
// at 10 units a second. Bit 6 turns collision on against a ground plane at y = 0: with bit 7 clear
// as a plane transform, with it set as the world through a test ray caster; after every frame the
// system's events for the ground are copied into an array of 0 to 3 elements (the byte before the
// last four) between guards that must stay untouched.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzRecordStream.h"
#include "fuzz/FuzzTreePatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// The harness's particle limit for the frames (the partner gets half): the engine's own limit is
// whatever the record says. Sub-emitter chains make the cost of a run grow with it; at 16 a run
// stays near 1.7 ms on one core, inside the 500-a-second floor, with the same coverage as at 32.
constexpr int32_t kHarnessParticleCap = 16;

std::vector<uint8_t> WrittenSystem(ParticleSystem& system)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    system.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

// Aborts naming the line of the check that failed.
#define Require(holds) RequireAt((holds), __LINE__)

void RequireAt(bool holds, int line)
{
    if (!holds)
    {
        std::fprintf(stderr, "particle record check at line %d failed\n", line);
        std::abort();
    }
}

bool InRange(float value, float low, float high)
{
    return value >= low && value <= high;
}

void CheckCurve(const MinMaxCurve& curve)
{
    MinMaxCurve rebuilt = curve;
    Require(rebuilt.BuildQuickCurves() == curve.IsOptimized());
    volatile float sink = 0.0f;
    for (float t : {0.0f, 0.3f, 1.0f, 2.0f})
    {
        sink = sink + curve.Evaluate(t, 0.5f);
    }
    const MinMaxCurveRange range = curve.GetRange();
    float low = 0.0f;
    float high = 0.0f;
    curve.GetIntegratedRange(low, high);
    curve.GetDoubleIntegratedRange(low, high);
    sink = sink + range.low + low + high;
    PolyCurve maxForm;
    PolyCurve minForm;
    curve.BuildPolyCurves(maxForm, minForm);
    Require(maxForm.segmentCount >= 1 && maxForm.segmentCount <= PolyCurve::kMaxSegments);
    Require(minForm.segmentCount >= 1 && minForm.segmentCount <= PolyCurve::kMaxSegments);
}

void CheckGradient(const Gradient& gradient)
{
    Require(gradient.m_NumColorKeys >= 2 && gradient.m_NumColorKeys <= Gradient::kMaxKeys);
    Require(gradient.m_NumAlphaKeys >= 2 && gradient.m_NumAlphaKeys <= Gradient::kMaxKeys);
}

void CheckGradient(const MinMaxGradient& gradient)
{
    CheckGradient(gradient.maxGradient);
    CheckGradient(gradient.minGradient);
    MinMaxGradientTables tables;
    gradient.PrepareFastEvaluation(tables);
    volatile uint32_t sink = gradient.EvaluatePacked(0.5f, 128) ^ gradient.EvaluatePacked(tables, 0.25f, 7);
    (void)sink;
}

void CheckRepairs(ParticleSystem& system)
{
    const ParticleSystemSettings& settings = system.GetSettings();
    Require(InRange(settings.lengthInSec, 0.1f, 100000.0f));
    Require(settings.startDelay >= 0.0f && settings.speed >= 0.0f);

    InitialModule& initial = system.GetInitialModule();
    Require(InRange(initial.startLifetime.GetScalar(), 0.05f, 100000.0f));
    Require(initial.startSize.GetScalar() >= 0.0f && initial.maxNumParticles >= 0);
    for (const MinMaxCurve* curve :
         {&initial.startLifetime, &initial.startSpeed, &initial.startSize, &initial.startRotation})
    {
        CheckCurve(*curve);
    }
    CheckGradient(initial.startColor);

    const ShapeModule& shape = system.GetShapeModule();
    Require(shape.type >= 0 && shape.type < kShapeTypeCount);
    Require(shape.radius >= 0.01f && InRange(shape.angle, 0.0f, 90.0f) && shape.length >= 0.0f);
    Require(shape.boxX >= 0.0f && shape.boxY >= 0.0f && shape.boxZ >= 0.0f && InRange(shape.arc, 0.0f, 360.0f));
    Require(shape.placementMode >= kPlaceOnVertices && shape.placementMode <= kPlaceOnTriangles);
    volatile bool meshSink = shape.GetResolvedMesh() != nullptr;
    (void)meshSink;

    EmissionModule& emission = system.GetEmissionModule();
    Require(emission.rate.GetScalar() >= 0.0f);
    CheckCurve(emission.rate);
    for (int i = 0; i < emission.GetBurstCount(); ++i)
    {
        Require(emission.burstTimes[i] >= 0.0f);
    }

    CheckCurve(system.GetSizeModule().curve);
    CheckCurve(system.GetRotationModule().curve);
    CheckGradient(system.GetColorModule().gradient);

    const UVModule& uv = system.GetUVModule();
    Require(uv.animationType >= 0 && uv.animationType <= 1 && uv.tilesX >= 1 && uv.tilesY >= 1);
    Require(uv.cycles >= 1.0f && uv.cycles == std::trunc(uv.cycles));
    Require(uv.rowIndex >= 0 && uv.rowIndex < uv.tilesY);
    Require(InRange(uv.frameOverTime.GetScalar(), 0.0f, 1.0f));
    CheckCurve(uv.frameOverTime);

    for (const MinMaxCurve* curve :
         {&system.GetVelocityModule().x, &system.GetVelocityModule().y, &system.GetVelocityModule().z,
          &system.GetForceModule().x, &system.GetForceModule().y, &system.GetForceModule().z})
    {
        CheckCurve(*curve);
    }
    const ClampVelocityModule& clamp = system.GetClampVelocityModule();
    Require(InRange(clamp.dampen, 0.0f, 1.0f));
    for (const MinMaxCurve* curve : {&clamp.x, &clamp.y, &clamp.z, &clamp.magnitude})
    {
        Require(curve->GetScalar() >= 0.0f);
        CheckCurve(*curve);
    }

    // A range whose ends are not finite keeps them: the clamp compares, it does not invent values.
    const Vector2f sizeRange = system.GetSizeBySpeedModule().range;
    Require(!(sizeRange.x > sizeRange.y - 0.001f));
    const Vector2f rotationRange = system.GetRotationBySpeedModule().range;
    Require(!(rotationRange.y < rotationRange.x + 0.001f));
    const Vector2f colorRange = system.GetColorBySpeedModule().range;
    Require(!(colorRange.x > colorRange.y - 0.001f));
    CheckCurve(system.GetSizeBySpeedModule().curve);
    CheckCurve(system.GetRotationBySpeedModule().curve);
    CheckGradient(system.GetColorBySpeedModule().gradient);

    const CollisionModule& collision = system.GetCollisionModule();
    Require(InRange(collision.dampen, 0.0f, 1.0f) && InRange(collision.bounce, 0.0f, 2.0f));
    Require(InRange(collision.energyLossOnCollision, 0.0f, 1.0f) && collision.particleRadius >= 0.01f);

    // References that name nothing resolve to nothing.
    ParticleSystem* all[3 * SubModule::kSlotsPerKind];
    const int count = system.GetSubModule().GetAllSubEmitters(all);
    for (int i = 0; i < count; ++i)
    {
        Require(all[i] != nullptr);
    }
    Require(system.GetSubModule().CountSubEmitters(3) == 0);

    Require(system.GetPlayback().supportsProcedural == system.SupportsProcedural());
    Require(system.GetPlayback().invalidateProcedural);
}

Mesh* g_ShapeMesh = nullptr;
Vorla::GameObject* g_Ground = nullptr;

// The ground plane y = 0 for batched rays: a ray crossing it downwards hits the ground object.
class GroundRaycast final : public IRaycast
{
public:
    Object* RaycastFirstHitObject(const Ray&, float, uint32_t) override { return nullptr; }

    int BatchIntersect(const CollisionRay* rays, int count, CollisionHit* hits, uint32_t, bool) override
    {
        int written = 0;
        for (int i = 0; i < count; ++i)
        {
            const CollisionRay& ray = rays[i];
            if (!(ray.start.y > 0.0f && ray.end.y <= 0.0f))
            {
                continue;
            }
            const float t = ray.start.y / (ray.start.y - ray.end.y);
            CollisionHit& hit = hits[written++];
            hit.rayIndex = i;
            hit.point = ray.start + (ray.end - ray.start) * t;
            hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
            hit.colliderInstanceID = g_Ground->GetInstanceID();
            hit.ownerInstanceID = g_Ground->GetTransform()->GetInstanceID();
        }
        return written;
    }
};

GroundRaycast g_GroundRaycast;

struct FrameOptions
{
    bool meshShape = false;
    ParticleSystem* partner = nullptr;
    bool collision = false;
    bool worldCollision = false;
    int32_t eventCapacity = 0;
};

void NameInEverySlot(ParticleSystem& system, const ParticleSystem& child)
{
    SubModule& sub = system.GetSubModule();
    sub.SetEnabled(true);
    for (auto& kind : sub.emitters)
    {
        for (PPtr<ParticleSystem>& slot : kind)
        {
            slot = PPtr<ParticleSystem>(child.GetInstanceID());
        }
    }
}

void CollideWithGround(ParticleSystem& system, bool world)
{
    CollisionModule& collision = system.GetCollisionModule();
    collision.SetEnabled(true);
    collision.type = world ? 1 : 0;
    collision.planes[0] = PPtr<Transform>(g_Ground->GetTransform()->GetInstanceID());
    collision.collisionMessages = true;
}

// Particles that fall through the ground in the first frames, whatever the record emits.
void EmitFallingParticles(ParticleSystem& system)
{
    EmissionModule& emission = system.GetEmissionModule();
    emission.SetEnabled(true);
    emission.rate.SetScalar(std::max(emission.rate.GetScalar(), 200.0f));
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.y.SetScalar(-10.0f);
    system.AfterLoad(kAfterLoadPlain);
}

// The ground's events of the last completed step, into an array between two guards.
void CheckCollisionEvents(const ParticleSystem& system, int32_t capacity)
{
    constexpr uint8_t kGuard = 0xA5;
    std::vector<uint8_t> memory((size_t(capacity) + 2) * sizeof(CollisionEventEntry), kGuard);
    auto* inside = reinterpret_cast<CollisionEventEntry*>(memory.data() + sizeof(CollisionEventEntry));
    const int32_t copied = GetCollisionEvents(system, g_Ground, inside, capacity);
    Require(copied >= 0 && copied <= capacity && copied <= GetSafeCollisionEventSize(system));
    for (size_t k = 0; k < sizeof(CollisionEventEntry); ++k)
    {
        Require(memory[k] == kGuard && memory[memory.size() - 1 - k] == kGuard);
    }
    const uint8_t* unwritten = reinterpret_cast<const uint8_t*>(inside + copied);
    const uint8_t* end = memory.data() + memory.size();
    Require(std::all_of(unwritten, end, [](uint8_t b) { return b == kGuard; }));
}

// One update, on the buffered spawn path when asked; the buffer never holds more than its capacity.
void UpdateOnce(ParticleSystem& system, bool buffered)
{
    system.GetPlayback().threadedUpdate = buffered;
    system.PrepareUpdate(0.02f);
    system.RunUpdate(system.GetParticles(), false, false, 0, 0.02f);
    const ParticleSystemPlayback& playback = system.GetPlayback();
    Require(playback.spawnRecords.size() <= size_t(std::max(playback.spawnCapacity, 0)));
    system.GetPlayback().threadedUpdate = false;
    system.FinishUpdate();
    Require(system.GetParticleCount() <= system.GetInitialModule().maxNumParticles);
}

// Ten frames of the system's own update, with its particle limit lowered to the harness's cap.
void PlayFrames(ParticleSystem& system, const FrameOptions& options)
{
    InitialModule& initial = system.GetInitialModule();
    initial.maxNumParticles = std::min(initial.maxNumParticles, kHarnessParticleCap);
    if (options.meshShape)
    {
        system.GetShapeModule().SetEnabled(true);
        system.GetShapeModule().type = kShapeMesh;
        system.GetShapeModule().mesh = PPtr<Mesh>(g_ShapeMesh->GetInstanceID());
        system.AfterLoad(kAfterLoadPlain);
    }
    if (options.collision || options.partner != nullptr)
    {
        EmitFallingParticles(system);
    }
    if (options.collision)
    {
        CollideWithGround(system, options.worldCollision);
        SetIPhysXRaycast(options.worldCollision ? &g_GroundRaycast : nullptr);
    }
    ParticleSystem* partner = options.partner;
    if (partner != nullptr)
    {
        NameInEverySlot(system, *partner);
        NameInEverySlot(*partner, system);
        partner->GetInitialModule().maxNumParticles = kHarnessParticleCap / 2;
        EmitFallingParticles(*partner);
        partner->AfterLoad(kAfterLoadPlain);
        partner->Play(true);
        partner->GetPlayback().playing = true;
    }
    system.GetPlayback().playing = true;
    for (int frame = 0; frame < 10; ++frame)
    {
        const bool buffered = partner != nullptr && frame % 2 == 1;
        UpdateOnce(system, buffered);
        if (partner != nullptr)
        {
            UpdateOnce(*partner, buffered);
        }
        if (options.collision)
        {
            FlipCollisionEvents(system);
            CheckCollisionEvents(system, options.eventCapacity);
        }
    }
    SetIPhysXRaycast(nullptr);
    if (partner != nullptr)
    {
        // The chain is cut before the fast-forward: its walks follow one system only.
        system.GetSubModule().SetEnabled(false);
    }
}

// The harness's cap: one input runs at most this many fixed steps in one fast-forward, so that a
// record's long lifetime keeps the run short; a fast-forward past it is refused.
constexpr int64_t kHarnessStepCap = 1000;

float FastForwardTime(const uint8_t* data, size_t size)
{
    uint32_t bits = 0;
    for (size_t k = 0; k < 4 && k < size; ++k)
    {
        bits = (bits << 8) | data[size - 1 - k];
    }
    return float(bits % 1000000001u);
}

void FastForward(ParticleSystem& system, float t, bool selfChain)
{
    if (selfChain)
    {
        SubModule& sub = system.GetSubModule();
        sub.SetEnabled(true);
        for (auto& kind : sub.emitters)
        {
            for (PPtr<ParticleSystem>& slot : kind)
            {
                slot = PPtr<ParticleSystem>(system.GetInstanceID());
            }
        }
        // The walk must come back: the system is followed once along its own chain.
        Require(!(system.LongestLifetimeChain() < system.GetInitialModule().startLifetime.GetRange().high));
    }
    system.SetSimulateStepLimit(kHarnessStepCap);
    system.GetSettings().prewarm = true;
    system.Prewarm();
    Require(system.GetLastStepCount() <= kHarnessStepCap);
    system.Simulate(true, t);
    Require(system.GetLastStepCount() <= kHarnessStepCap);
    system.Simulate(false, t);
    Require(system.GetLastStepCount() <= kHarnessStepCap);
    Require(system.GetParticleCount() <= system.GetInitialModule().maxNumParticles);
    system.Cull();
    system.GetPlayback().cullTime -= double(t);
    system.OnBecameVisible();
    Require(system.GetLastStepCount() <= kHarnessStepCap);
    Require(system.GetParticleCount() <= system.GetInitialModule().maxNumParticles);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    CreateJobQueue(0);
    GenerateFuzzRecordTree<ParticleSystem>("ParticleSystem", kMemBaseObject);
    g_ShapeMesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
    g_ShapeMesh->SetVertices(positions, 4);
    const uint16_t strip[4] = {0, 1, 2, 3};
    g_ShapeMesh->SetTriangles(strip, 4, 0, kMeshTopologyTriangleStrip);
    g_Ground = &CreateGameObjectWithComponents("Ground", "Transform", nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    size_t at = 1;
    TypeTree bent;
    const TypeTree* tree = &FuzzRecordTree<ParticleSystem>();
    if ((mode & 4) != 0)
    {
        bent = FuzzRecordTree<ParticleSystem>();
        ApplyFuzzTreePatches(bent, data, size, at);
        tree = &bent;
    }
    FuzzRecordStream stream(data + at, size - at);
    ParticleSystem* system = NewFuzzRecordObject<ParticleSystem>(kMemBaseObject);
    bool read = true;
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*system, stream);
            break;
        case 1:
            ReadFuzzSwapped(*system, 0, stream);
            break;
        default:
        {
            // The system's own checked-read entry, whose refusal must leave the record as it was.
            const std::vector<uint8_t> before = WrittenSystem(*system);
            bool corrupt = false;
            {
                FuzzCheckedRead checked(*tree, FuzzCheckedReadFlags(mode), stream);
                system->Transfer_SafeRead(checked.Transfer());
                corrupt = checked.Transfer().IsCorrupt();
                read = checked.Started();
            }
            if (corrupt)
            {
                Require(WrittenSystem(*system) == before);
                read = false;
            }
            break;
        }
    }
    // A refused or unstarted checked read leaves the fresh system's defaults, which hold as well,
    // except the procedural flags that only a read sets.
    if (read)
    {
        CheckRepairs(*system);
    }
    system->AfterLoad(kAfterLoadFromFile);
    system->Play(true);
    FrameOptions options;
    options.meshShape = (mode & 8) != 0;
    options.partner = (mode & 32) != 0 ? NewFuzzRecordObject<ParticleSystem>(kMemBaseObject) : nullptr;
    options.collision = (mode & 64) != 0;
    options.worldCollision = (mode & 128) != 0;
    options.eventCapacity = size > 4 ? int32_t(data[size - 5] % 4) : 0;
    PlayFrames(*system, options);
    if (options.partner != nullptr)
    {
        options.partner->Clear(true);
        DeleteObjectNow(options.partner);
    }
    FastForward(*system, FastForwardTime(data, size), (mode & 16) != 0);
    system->Clear(true);
    DeleteObjectNow(system);
    return 0;
}

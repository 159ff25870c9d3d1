// The particle system played from a record read from arbitrary bytes: ten frames with sub-emitters,
// a partner system, the buffered spawn path and collision, or the prewarm, fast-forward and cull
// sequence. The record target checks what the reads and repairs let through; this one plays it.
//
// Input: one mode byte, then the record's bytes, read by the binary read (bit 0 clear) or the
// byte-swapped read (bit 0 set); bit 2 is not read. The system's particle limit is then lowered to
// at most 16, the harness's cap: a record's huge limit would make every run allocate gigabytes, and
// every particle born may trigger sub-emitters, so the cap sets the cost of an input. Bit 3 turns
// its shape into the mesh shape over a small generated mesh. With bit 5 or 6 the system emits at
// least 200 particles a second that fall at 10 units a second. Bit 6 turns collision on against a
// ground plane at y = 0: with bit 7 clear as a plane transform, with it set as the world through a
// test ray caster.
//
// With bit 1 clear the system plays ten frames of 0.02 s: no count may pass "maxNumParticles". Bit 5
// gives the frames a partner system: each names the other in every sub-emitter slot (a cycle of
// two), and every other frame runs the buffered spawn path, whose records must never pass the
// buffer's capacity. With collision, after every frame the system's events for the ground are
// copied into an array of 0 to 3 elements (the byte before the last four) between guards that must
// stay untouched.
//
// With bit 1 set the system prewarms, fast-forwards with and without a restart by a time the input's
// last four bytes give (up to 1e9 s), is culled and shown again; bit 4 makes it its own sub-emitter
// in every slot, a chain that loops back on itself, and with bit 5 its sub-emitters are off, as the
// frames leave them. Each input runs one of the two sequences: the fast-forward restarts the system,
// so frames before it would change nothing it sees, and one sequence an input halves the coverage
// features that the fuzzer sorts for each input.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzRecordStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// The harness's particle limit for the frames (the partner gets half): the engine's own limit is
// whatever the record says. Sub-emitter chains make the cost of a run grow with it.
constexpr int32_t kHarnessParticleCap = 16;

// Aborts naming the line of the check that failed.
#define Require(holds) RequireAt((holds), __LINE__)

void RequireAt(bool holds, int line)
{
    if (!holds)
    {
        std::fprintf(stderr, "particle play check at line %d failed\n", line);
        std::abort();
    }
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

// What the frames' options change in the system's settings, which the fast-forward sees as well.
void SetUpPlay(ParticleSystem& system, const FrameOptions& options, bool withPartner)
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
    if (options.collision || withPartner)
    {
        EmitFallingParticles(system);
    }
    if (options.collision)
    {
        CollideWithGround(system, options.worldCollision);
    }
}

// Ten frames of the system's own update.
void PlayFrames(ParticleSystem& system, const FrameOptions& options)
{
    SetUpPlay(system, options, options.partner != nullptr);
    if (options.collision)
    {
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
    FuzzRecordStream stream(data + 1, size - 1);
    ParticleSystem* system = NewFuzzRecordObject<ParticleSystem>(kMemBaseObject);
    if ((mode & 1) == 0)
    {
        ReadFuzzBinary(*system, stream);
    }
    else
    {
        ReadFuzzSwapped(*system, 0, stream);
    }
    system->AfterLoad(kAfterLoadFromFile);
    system->Play(true);
    FrameOptions options;
    options.meshShape = (mode & 8) != 0;
    options.collision = (mode & 64) != 0;
    options.worldCollision = (mode & 128) != 0;
    options.eventCapacity = size > 4 ? int32_t(data[size - 5] % 4) : 0;
    const bool withPartner = (mode & 32) != 0;
    if ((mode & 2) == 0)
    {
        options.partner = withPartner ? NewFuzzRecordObject<ParticleSystem>(kMemBaseObject) : nullptr;
        PlayFrames(*system, options);
        if (options.partner != nullptr)
        {
            options.partner->Clear(true);
            DeleteObjectNow(options.partner);
        }
    }
    else
    {
        SetUpPlay(*system, options, withPartner);
        if (withPartner)
        {
            // The frames leave the chain cut: its walks follow one system only.
            system->GetSubModule().SetEnabled(false);
        }
        FastForward(*system, FastForwardTime(data, size), (mode & 16) != 0);
    }
    system->Clear(true);
    DeleteObjectNow(system);
    return 0;
}

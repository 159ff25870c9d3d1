/*
 * Runs the life of a particle system component, from loading through play, pause and clear to
 * destruction, and keeps its place in the one list of systems to update. Play, Activate and
 * AfterLoad can put a system on that list; Pause, deactivation and destruction take it off, and
 * Clear does so once emission has ended. Playback flags carry the state between calls: needRestart
 * makes Play start afresh instead of resuming, and stopEmitting marks a system whose own emission
 * has ended. Jobs may work on the particle arrays, so they must be waited for before the arrays
 * are read or cleared.
 */
#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Modules/IParticleSystem.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <memory>

namespace
{
// Stored with release and loaded with acquire, so a thread that sees a new value also sees what
// was written before it was set.
std::atomic<bool> g_ParticleJobsMayRun{false};
// Made on first use and kept in no order: each listed system holds its own slot number in
// m_UpdateListIndex, and -1 means not listed.
std::unique_ptr<dynamic_array<ParticleSystem*>> g_UpdateList;

const bool g_ParticleSystemRegistered = []
{
    RegisterClassImplementation(ParticleSystem::kClassID,
                                ClassImplementation{&ProduceObject<ParticleSystem>, int32_t(sizeof(ParticleSystem)),
                                                    nullptr, &ParticleSystem::PostInitializeClass, nullptr});
    return true;
}();

void HandleMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().ClearMesh();
}

void HandleMeshModified(Object* receiver, int32_t, MessageData&)
{
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().BuildMeshCache();
}

void WaitForParticleJobs()
{
    if (IParticleSystem* particles = GetIParticleSystem())
    {
        particles->WaitForJobs();
    }
}

bool IsGameObjectActive(Vorla::GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

void SetParticleJobsMayRun(bool mayRun)
{
    g_ParticleJobsMayRun.store(mayRun, std::memory_order_release);
}

bool ParticleJobsMayRun()
{
    return g_ParticleJobsMayRun.load(std::memory_order_acquire);
}

// A length of at least 0.1 keeps the wrap at the end of a loop from working with a zero duration.
void ParticleSystemSettings::CheckConsistency()
{
    lengthInSec = ClampParticleValue(lengthInSec, 0.1f, 100000.0f);
    startDelay = AtLeastParticleValue(startDelay, 0.0f);
    speed = AtLeastParticleValue(speed, 0.0f);
}

ParticleSystemPlayback::ParticleSystemPlayback()
{
    emitterMatrix.SetIdentity();
    emitterMatrixInverse.SetIdentity();
}

// The store holds the kinds one after another, so a kind starts after the counts of those below
// it: with counts 2, 0 and 1, kind 2 is the single entry at position 2. The span only views the
// store and must not be kept across a rebuild of the snapshots.
std::span<const SubEmitterSnapshot> ParticleSystemPlayback::SubEmitterSnapshots(int kind) const
{
    if (kind < 0 || kind > 2)
    {
        return {};
    }
    size_t first = 0;
    for (int k = 0; k < kind; ++k)
    {
        first += size_t(subEmitterSnapshotCounts[k]);
    }
    return std::span<const SubEmitterSnapshot>(subEmitterSnapshotStore)
        .subspan(first, size_t(subEmitterSnapshotCounts[kind]));
}

// Gives the matrix from a module's space to the system's simulation space; false means the two are
// the same and the identity can be skipped. A local module in a world-space system gets the
// emitter matrix, the reverse case its inverse.
bool ModuleSpaceTransform(bool systemInWorldSpace, bool moduleInWorldSpace, const Matrix4x4f& emitterMatrix,
                          const Matrix4x4f& emitterMatrixInverse, Matrix4x4f& out)
{
    if (systemInWorldSpace == moduleInWorldSpace)
    {
        out.SetIdentity();
        return false;
    }
    out = systemInWorldSpace ? emitterMatrix : emitterMatrixInverse;
    return true;
}

bool ModuleSpaceTransforms(bool systemInWorldSpace, bool moduleInWorldSpace, const Matrix4x4f& emitterMatrix,
                           const Matrix4x4f& emitterMatrixInverse, Matrix4x4f& toSimulation, Matrix4x4f& toModule)
{
    if (!ModuleSpaceTransform(systemInWorldSpace, moduleInWorldSpace, emitterMatrix, emitterMatrixInverse,
                              toSimulation))
    {
        toModule.SetIdentity();
        return false;
    }
    toModule = systemInWorldSpace ? emitterMatrixInverse : emitterMatrix;
    return true;
}

ParticleSystem::ParticleSystem(MemLabelIdentifier label)
    : Vorla::Component(label)
    , m_Particles(std::make_unique<ParticleArrays>())
    , m_StagingParticles(std::make_unique<ParticleArrays>())
{
}

ParticleSystem::~ParticleSystem()
{
    // A destroyed system must not stay behind in the list the update walks.
    RemoveFromUpdateList();
}

void ParticleSystem::PostInitializeClass()
{
    RegisterMessageHandler(kClassID, kDidModifyMeshDelete, &HandleMeshDeleted);
    RegisterMessageHandler(kClassID, kDidModifyMesh, &HandleMeshModified);
}

void ParticleSystem::CleanupBeforeDelete()
{
    m_Shape.ReleaseMesh();
    RemoveFromUpdateList();
}

void ParticleSystem::AfterLoad(int32_t mode)
{
    Vorla::Component::AfterLoad(mode);
    // The seed and the shape are prepared in every load mode and for inactive objects too; the
    // early return skips only the matrices and the start of playback.
    m_Initial.ResetSeed(m_Settings);
    m_Shape.Prepare(*this, m_ShapeMeshUser, m_Settings);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || mode == kAfterLoadPlain || !gameObject->IsActiveInHierarchy())
    {
        return;
    }
    if (const auto* transform = static_cast<const Transform*>(gameObject->GetTransform()))
    {
        m_Playback.emitterMatrix = transform->GetLocalToWorldMatrixNoScale();
        if (!InvertMatrix4x4Affine(m_Playback.emitterMatrix, m_Playback.emitterMatrixInverse))
        {
            m_Playback.emitterMatrixInverse.SetIdentity();
        }
    }
    m_Playback.maxSize = 0.0f;
    m_Playback.invalidateProcedural = false;
    // Mode 16 loads the component without starting it.
    if (IsApplicationPlaying() && m_Settings.playOnAwake && mode != 16)
    {
        Play(true);
    }
    // Also covers a system that was loaded with particles, or as playing, without a call to Play;
    // one already listed is not added twice.
    if (m_Particles->GetCount() != 0 || m_Playback.playing)
    {
        AddToUpdateList();
    }
}

void ParticleSystem::ResetWithContext()
{
    Vorla::Component::ResetWithContext();
    EnsureRenderer();
}

void ParticleSystem::EnsureRenderer()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->FindComponentDerivedFrom(kRendererClassID) != nullptr)
    {
        return;
    }
    EngineString error;
    Vorla::Component* added = AddComponentWithRequirements(*gameObject, kRendererClassID, nullptr, error);
    if (added == nullptr)
    {
        ReportMessage(FormatString("%s", error.c_str()).c_str(), 0, "", __LINE__, kReportLog, 0);
        return;
    }
    if (auto* renderer = dynamic_cast<Renderer*>(added))
    {
        if (renderer->GetMaterialCount() == 0)
        {
            renderer->SetMaterialCount(1);
        }
        renderer->SetMaterial(0, PPtr<Material>());
    }
}

void ParticleSystem::HandleDeactivation(int32_t)
{
    // Must come first, because Clear empties arrays that running jobs may be using.
    WaitForParticleJobs();
    m_Playback.needRestart = true;
    m_Playback.stopEmitting = true;
    // With emission ended the clear also stops and unlists the system.
    Clear(false);
}

void ParticleSystem::RestartPlayback()
{
    m_Playback.playing = true;
    m_Playback.time = 0.0f;
    m_Playback.loopCount = 0;
    m_Playback.invalidateProcedural = false;
    m_Playback.pendingTime = 0.0f;
    m_Playback.emissionInterval = 0.0f;
    m_Playback.emissionRemainder = 0.0f;
}

// Starts, restarts or resumes. Stop sets needRestart and Pause clears it, so Play after Pause goes
// on from the current time, while after Stop the clock returns to zero.
void ParticleSystem::Play(bool allowPrewarm)
{
    if (!IsGameObjectActive(GetGameObjectPtr()))
    {
        return;
    }
    // A sub-emitter is only marked as playing and listed; stopEmitting is left alone, because its
    // particles come from the parent.
    if (m_Playback.isSubEmitter)
    {
        if (!m_Playback.playing)
        {
            m_Playback.playing = true;
            m_Playback.needRestart = true;
            AddToUpdateList();
        }
        return;
    }
    m_Playback.stopEmitting = false;
    m_Playback.playing = true;
    if (m_Playback.needRestart)
    {
        // A prewarmed system takes no start delay. The prewarm runs before RestartPlayback, which
        // then sets the clock and the emission remainder back to zero.
        if (m_Settings.prewarm)
        {
            if (allowPrewarm)
            {
                Prewarm();
            }
        }
        else
        {
            m_Playback.delayRemaining = m_Settings.startDelay;
        }
        RestartPlayback();
    }
    if (m_Playback.culled && IsProcedural())
    {
        Cull();
        return;
    }
    AddToUpdateList();
}

// Only sets flags: living particles and the list entry stay, so what was already emitted can run
// out.
void ParticleSystem::Stop()
{
    m_Playback.needRestart = true;
    m_Playback.stopEmitting = true;
}

void ParticleSystem::Pause()
{
    m_Playback.playing = false;
    m_Playback.needRestart = false;
    RemoveFromUpdateList();
}

void ParticleSystem::Clear(bool updateBounds)
{
    m_Particles->Resize(0);
    m_StagingParticles->Resize(0);
    m_Playback.emitReplays.clear();
    m_Playback.emitReplayTotal = 0;
    // A system that still emits goes on playing and fills up again; one whose emission has ended
    // has nothing left to update.
    if (m_Playback.stopEmitting)
    {
        m_Playback.playing = false;
        RemoveFromUpdateList();
    }
    if (updateBounds)
    {
        UpdateBounds();
        FinishUpdate();
    }
}

void ParticleSystem::EmitParticle(const ParticleRecord& record)
{
    m_Playback.invalidateProcedural = true;
    ParticleRecord particle = record;
    // Age is start lifetime less lifetime, so a lifetime above the start value would make it
    // negative: 5 left of 3 becomes 3.
    particle.m_Lifetime = std::min(particle.m_Lifetime, particle.m_StartLifetime);
    m_Playback.maxSize = std::max(m_Playback.maxSize, particle.m_Size);
    // Also refuses a NaN lifetime.
    if (!(particle.m_Lifetime > 0.0f))
    {
        return;
    }
    Activate();
    m_Particles->AddParticle(particle);
    if (!m_Playback.playing)
    {
        UpdateBounds();
    }
}

// Gets the system updated for particles handed to it by EmitParticle or a parent's spawn, with its
// own emission ended. An inactive object is left as it is.
void ParticleSystem::Activate()
{
    if (IsGameObjectActive(GetGameObjectPtr()))
    {
        m_Playback.playing = true;
        m_Playback.stopEmitting = true;
        AddToUpdateList();
    }
}

void ParticleSystem::SetEnableEmission(bool enabled)
{
    m_Playback.invalidateProcedural = true;
    m_Emission.SetEnabled(enabled);
}

void ParticleSystem::SetStartSpeed(float speed)
{
    m_Playback.invalidateProcedural = true;
    m_Initial.startSpeed.SetScalar(speed);
}

void ParticleSystem::SetStartSize(float size)
{
    m_Initial.startSize.SetScalar(size);
}

void ParticleSystem::GetStartColor(float out[4]) const
{
    const ColorRGBA32 color = m_Initial.startColor.maxColor;
    out[0] = float(color.r) / 255.0f;
    out[1] = float(color.g) / 255.0f;
    out[2] = float(color.b) / 255.0f;
    out[3] = float(color.a) / 255.0f;
}

void ParticleSystem::GetTextureSheetTiles(int32_t& x, int32_t& y) const
{
    if (m_UV.GetEnabled())
    {
        m_UV.GetTiles(x, y);
    }
    else
    {
        x = 1;
        y = 1;
    }
}

// Each test can only rule the procedural path out. A module's curves are looked at only while it
// is enabled, so unfit curves in a disabled module do not count; for velocity and force all three
// axes must fit.
bool ParticleSystem::SupportsProcedural() const
{
    const int16_t lifetimeState = m_Initial.startLifetime.GetState();
    if (!m_Settings.looping || (lifetimeState != kMinMaxScalar && lifetimeState != kMinMaxCurve) ||
        m_Emission.type == kEmissionOverDistance)
    {
        return false;
    }
    if (m_ExternalForces.GetEnabled() || m_ClampVelocity.GetEnabled() || m_RotationBySpeed.GetEnabled() ||
        m_Collision.GetEnabled() || m_Sub.GetEnabled())
    {
        return false;
    }
    if (m_Rotation.GetEnabled() && !m_Rotation.curve.SupportsPolyCurves())
    {
        return false;
    }
    const auto axesFit = [](const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
    {
        return x.SupportsPolyCurves() && y.SupportsPolyCurves() && z.SupportsPolyCurves();
    };
    if (m_Velocity.GetEnabled() && !axesFit(m_Velocity.x, m_Velocity.y, m_Velocity.z))
    {
        return false;
    }
    return !m_Force.GetEnabled() || (axesFit(m_Force.x, m_Force.y, m_Force.z) && !m_Force.randomizePerFrame);
}

ParticleArrays& ParticleSystem::GetParticles()
{
    // Checked only in builds that keep asserts; the accessor itself does not wait, so the caller
    // has to.
    assert(!ParticleJobsMayRun() && "a system's particles are read after waiting for the particle jobs");
    return *m_Particles;
}

const ParticleArrays& ParticleSystem::GetParticles() const
{
    assert(!ParticleJobsMayRun() && "a system's particles are read after waiting for the particle jobs");
    return *m_Particles;
}

dynamic_array<ParticleSystem*>& ParticleSystem::GetUpdateList()
{
    if (g_UpdateList == nullptr)
    {
        g_UpdateList = std::make_unique<dynamic_array<ParticleSystem*>>(kMemParticles);
        g_UpdateList->reserve(kUpdateListCapacity);
    }
    return *g_UpdateList;
}

void ParticleSystem::ReleaseUpdateList()
{
    if (g_UpdateList != nullptr)
    {
        for (ParticleSystem* system : *g_UpdateList)
        {
            // Without this reset AddToUpdateList would take the system as still listed and leave
            // it out of the next list.
            system->m_UpdateListIndex = -1;
        }
    }
    g_UpdateList.reset();
}

void ParticleSystem::AddToUpdateList()
{
    if (m_UpdateListIndex >= 0)
    {
        return;
    }
    dynamic_array<ParticleSystem*>& list = GetUpdateList();
    m_UpdateListIndex = int32_t(list.size());
    list.push_back(this);
}

// Fills the gap with the last entry, so removal takes constant time but does not keep the order.
// Removing B from A, B, C, D gives A, D, C, and D's index becomes 1.
void ParticleSystem::RemoveFromUpdateList()
{
    if (m_UpdateListIndex < 0 || g_UpdateList == nullptr)
    {
        m_UpdateListIndex = -1;
        return;
    }
    dynamic_array<ParticleSystem*>& list = *g_UpdateList;
    const size_t index = size_t(m_UpdateListIndex);
    ParticleSystem* last = list.back();
    list[index] = last;
    last->m_UpdateListIndex = int32_t(index);
    list.pop_back();
    // Has to follow the write to last: when this system is itself the last entry, both are the
    // same object and the -1 must win.
    m_UpdateListIndex = -1;
}

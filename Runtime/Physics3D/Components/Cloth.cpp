/*
 * Simulates a skinned mesh as kit cloth: SetUpCloth turns the renderer's mesh into particles and
 * triangles, cooks a fabric from them and adds the kit cloth to the cloth scene. Particles and
 * collision spheres are expressed in the frame of the renderer's root transform, with world scale
 * already applied. Settings live in fields; their setters pass them on while a kit cloth exists,
 * except gravity, which is only stored, and ApplySettings replays them after creation. Disabling
 * the component pauses the kit cloth, while deactivation releases it together with its fabric.
 */
#include "Runtime/Physics3D/Components/Cloth.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Physics3D/CollisionMeshCooking.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Vorla
{
namespace
{
const char* const kGreaterThanZero = "value must be greater than 0";
const char* const kAtLeastZero = "value must be greater than or equal to 0";
const char* const kAtMostOne = "value must be smaller than or equal to 1";
const char* const kAtLeastOne = "value must be greater than or equal to 1";

// A value in [0, 1]: reported and clamped, a NaN reported with the first message and replaced by
// the default (it passes every comparison and would reach the kit).
float UnitValue(float value, float fallback)
{
    if (std::isnan(value))
    {
        ErrorString(kAtLeastZero);
        return fallback;
    }
    if (value < 0.0f)
    {
        ErrorString(kAtLeastZero);
        return 0.0f;
    }
    if (value > 1.0f)
    {
        ErrorString(kAtMostOne);
        return 1.0f;
    }
    return value;
}

// There is no upper limit here, so an infinity passes; -2 is reported and becomes 0, and a NaN is
// reported and becomes the fallback.
float NonNegative(float value, float fallback)
{
    if (std::isnan(value))
    {
        ErrorString(kAtLeastZero);
        return fallback;
    }
    if (value < 0.0f)
    {
        ErrorString(kAtLeastZero);
        return 0.0f;
    }
    return value;
}

// Null when the reference leads to no object or to one of another type, so callers need a single
// test.
template <class T>
T* Resolve(const PPtr<T>& reference)
{
    return dynamic_cast<T*>(DereferenceInstanceID(reference.GetInstanceID()));
}
} // namespace

// One generator serves every caller and starts from a constant seed, so a run that draws in the
// same order gets the same numbers.
RandomGenerator& GetClothRandom()
{
    static RandomGenerator generator(1);
    return generator;
}

Cloth::Cloth(MemLabelIdentifier label)
    : Behaviour(label)
    , m_Coefficients(kMemPhysics)
    , m_CapsuleColliders(kMemPhysics)
    , m_SphereColliders(kMemPhysics)
    , m_Positions(kMemPhysics)
    , m_Normals(kMemPhysics)
    , m_Triangles(kMemPhysics)
    , m_VertexToParticle(kMemPhysics)
    , m_SphereIDs(kMemPhysics)
    , m_Spheres(kMemPhysics)
{
    // The node is what the late update list holds; this pointer leads from it back to the cloth.
    m_LateUpdateNode.owner = this;
}

Cloth::~Cloth()
{
    // The game object's other components may be gone already: only the kit cloth is released here.
    ReleaseKitCloth();
    // The node is a member, so a list that still held it would point into freed memory.
    m_LateUpdateNode.Unlink();
}

void Cloth::CleanupBeforeDelete()
{
    // The full cleanup runs ahead of the base class's, because it finds the renderer through the
    // game object in order to detach from it.
    Cleanup();
    Behaviour::CleanupBeforeDelete();
}

// Can be called repeatedly: without a kit cloth it only zeroes the counts. The fabric pointer is
// fetched first, since the cloth cannot be asked once released, and the fabric goes after the
// cloth that uses it.
void Cloth::ReleaseKitCloth()
{
    if (m_Cloth != nullptr)
    {
        VorlaPhys::ClothFabric* fabric = m_Cloth->getFabric();
        m_Cloth->release();
        if (fabric != nullptr)
        {
            fabric->release();
        }
        m_Cloth = nullptr;
    }
    m_ParticleCount = 0;
    m_VertexCount = 0;
}

template <class TransferT>
void Cloth::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    // The remap pass visits only the object references, the colliders; the plain values have
    // nothing to remap.
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        for (PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
        {
            transfer.Transfer(capsule, "data");
        }
        for (SpherePair& pair : m_SphereColliders)
        {
            transfer.Transfer(pair.first, "first");
            transfer.Transfer(pair.second, "second");
        }
    }
    else
    {
        transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
        transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
        transfer.Transfer(m_UseTethers, "m_UseTethers");
        transfer.Transfer(m_UseGravity, "m_UseGravity");
        // Padding follows each run of bools so that the next value starts aligned; moving a field
        // across it changes the stored layout.
        transfer.Align();
        transfer.Transfer(m_Damping, "m_Damping");
        transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
        transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
        transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
        transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
        transfer.Transfer(m_Friction, "m_Friction");
        transfer.Transfer(m_CollisionMassScale, "m_CollisionMassScale");
        transfer.Transfer(m_UseContinuousCollision, "m_UseContinuousCollision");
        transfer.Transfer(m_UseVirtualParticles, "m_UseVirtualParticles");
        transfer.Align();
        transfer.Transfer(m_SolverFrequency, "m_SolverFrequency");
        transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
        transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
        transfer.Align();
        transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
        transfer.Transfer(m_SphereColliders, "m_SphereColliders");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Cloth)

template void Cloth::Transfer(BinaryWriteTransfer&);
template void Cloth::Transfer(BinaryReadTransfer&);
template void Cloth::Transfer(SwappedReadTransfer&);
template void Cloth::Transfer(SafeReadTransfer&);
template void Cloth::Transfer(TypeTreeTransfer&);
template void Cloth::Transfer(RemapTransfer&);

// Writes the fields directly and not through the setters, so an existing kit cloth keeps its
// former settings until ApplySettings runs. The emptied coefficient list is refilled with one
// default entry per particle by SetUpCloth.
void Cloth::Reset()
{
    Behaviour::Reset();
    m_StretchingStiffness = 1.0f;
    m_BendingStiffness = 0.0f;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0.0f;
    m_ExternalAcceleration = Vector3f::zero;
    m_RandomAcceleration = Vector3f::zero;
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0.0f;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_SolverFrequency = 120;
    m_SleepThreshold = 0.1f;
    m_Coefficients.clear();
    m_CapsuleColliders.clear();
    m_SphereColliders.clear();
}

void Cloth::AddToUpdateLists()
{
    GetLateBehaviourManager().LinkBehaviour(m_LateUpdateNode, BaseBehaviourManager::kEngineComponentOrder);
}

void Cloth::RemoveFromUpdateLists()
{
    GetLateBehaviourManager().UnlinkBehaviour(m_LateUpdateNode);
}

SkinnedMeshRenderer* Cloth::FindRenderer() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? dynamic_cast<SkinnedMeshRenderer*>(gameObject->FindComponentDerivedFrom(SkinnedMeshRenderer::kClassID))
               : nullptr;
}

Transform* Cloth::RootOf(const SkinnedMeshRenderer& renderer) const
{
    return renderer.GetRootTransform();
}

// A particle without a stored coefficient reads as FLT_MAX and is free. SetUpCloth uses the result
// to tell free from fixed: 0.5 gives a movable particle, 0 a fixed one.
float Cloth::MaxDistanceOf(uint32_t p) const
{
    // A NaN (and any value at or below 0) reads as 0: the particle stays fixed rather than a NaN
    // radius reaching the kit; an infinity is the largest float, a free particle.
    const float value = p < m_Coefficients.size() ? m_Coefficients[p].maxDistance : FLT_MAX;
    return value > 0.0f ? std::min(value, FLT_MAX) : 0.0f;
}

float Cloth::SphereDistanceOf(uint32_t p) const
{
    // A NaN reads as the largest float: no separation constraint for the particle.
    const float value = p < m_Coefficients.size() ? m_Coefficients[p].collisionSphereDistance : FLT_MAX;
    // Negative distances are kept, unlike in MaxDistanceOf; infinities become the largest float of
    // their sign.
    return std::isnan(value) ? FLT_MAX : std::clamp(value, -FLT_MAX, FLT_MAX);
}

// Running the stored values through their setters corrects loaded data as well as informing the
// kit. Without a kit cloth only the fields are mended. With one, it must follow the setup of
// triangles and fixed particles, which the virtual particle and tether setters read.
void Cloth::ApplySettings()
{
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetWorldAccelerationScale(m_WorldAccelerationScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

void Cloth::ApplyStretch(VorlaPhys::ClothFabricPhaseType::Enum type, float stiffness)
{
    if (m_Cloth == nullptr)
    {
        return;
    }
    // The phase's present configuration is read first so that its other values survive the write.
    VorlaPhys::ClothStretchConfig config = m_Cloth->getStretchConfig(type);
    config.stiffness = stiffness;
    m_Cloth->setStretchConfig(type, config);
}

void Cloth::SetStretchingStiffness(float value)
{
    // At or below 0 (or NaN) the phases would not hold: the default stiffness instead.
    if (!(value > 0.0f))
    {
        ErrorString(kGreaterThanZero);
        value = 1.0f;
    }
    else if (value > 1.0f)
    {
        ErrorString(kAtMostOne);
        value = 1.0f;
    }
    // One value drives both the vertical and the horizontal phases; bending has its own setter.
    m_StretchingStiffness = value;
    ApplyStretch(VorlaPhys::ClothFabricPhaseType::eVERTICAL, value);
    ApplyStretch(VorlaPhys::ClothFabricPhaseType::eHORIZONTAL, value);
}

void Cloth::SetBendingStiffness(float value)
{
    m_BendingStiffness = UnitValue(value, 0.0f);
    ApplyStretch(VorlaPhys::ClothFabricPhaseType::eBENDING, m_BendingStiffness);
}

void Cloth::SetUseTethers(bool use)
{
    m_UseTethers = use;
    if (m_Cloth != nullptr)
    {
        // Tethers tie particles to fixed ones, so without a fixed particle their stiffness is 0
        // even when the setting is on. The field keeps the request for a later setup.
        m_Cloth->setTetherConfig(VorlaPhys::ClothTetherConfig(use && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f));
    }
}

void Cloth::SetUseGravity(bool use)
{
    // The kit cloth has no gravity switch: the late update's acceleration takes gravity back out.
    m_UseGravity = use;
}

void Cloth::SetDamping(float value)
{
    m_Damping = UnitValue(value, 0.0f);
    if (m_Cloth != nullptr)
    {
        // The kit takes three damping components; all get the same value.
        m_Cloth->setDampingCoefficient(Vector3f(m_Damping, m_Damping, m_Damping));
    }
}

void Cloth::SetWorldAccelerationScale(float value)
{
    // A NaN or an infinity silently becomes 1; negative and large finite scales are kept.
    m_WorldAccelerationScale = std::isfinite(value) ? value : 1.0f;
    if (m_Cloth != nullptr)
    {
        const Vector3f scale(m_WorldAccelerationScale, m_WorldAccelerationScale, m_WorldAccelerationScale);
        m_Cloth->setLinearInertiaScale(scale);
        m_Cloth->setAngularInertiaScale(scale);
    }
}

void Cloth::SetFriction(float value)
{
    m_Friction = UnitValue(value, 0.5f);
    if (m_Cloth != nullptr)
    {
        m_Cloth->setFrictionCoefficient(m_Friction);
    }
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = NonNegative(value, 0.0f);
    if (m_Cloth != nullptr)
    {
        m_Cloth->setCollisionMassScale(m_CollisionMassScale);
    }
}

void Cloth::SetUseContinuousCollision(bool use)
{
    m_UseContinuousCollision = use;
    if (m_Cloth != nullptr)
    {
        m_Cloth->setClothFlag(VorlaPhys::ClothFlag::eSWEPT_CONTACT, use);
    }
}

// Adds one extra collision point at the centre of each triangle, using equal weights for its three
// corners. Turning the option off sends a count of 0, which removes them.
void Cloth::SetUseVirtualParticles(bool use)
{
    m_UseVirtualParticles = use;
    if (m_Cloth == nullptr)
    {
        return;
    }
    const Vector3f weights(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    if (!use)
    {
        m_Cloth->setVirtualParticles(0, nullptr, 1, &weights);
        return;
    }
    const size_t triangles = m_Triangles.size() / 3;
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // Each triangle takes four entries: its three particle indices and an index into the weight
    // table. That table has a single entry, so the fourth is 0; triangle 2 fills entries 8 to 11.
    // The array is not initialized, so all four must be written.
    indices.resize_uninitialized(triangles * 4);
    for (size_t t = 0; t < triangles; ++t)
    {
        indices[t * 4] = m_Triangles[t * 3];
        indices[t * 4 + 1] = m_Triangles[t * 3 + 1];
        indices[t * 4 + 2] = m_Triangles[t * 3 + 2];
        indices[t * 4 + 3] = 0;
    }
    m_Cloth->setVirtualParticles(uint32_t(triangles), indices.data(), 1, &weights);
}

void Cloth::SetSolverFrequency(uint32_t frequency)
{
    // The solver needs at least one step per second, so 0 is reported and raised to 1.
    if (frequency == 0)
    {
        ErrorString(kAtLeastOne);
        frequency = 1;
    }
    m_SolverFrequency = frequency;
    if (m_Cloth != nullptr)
    {
        m_Cloth->setSolverFrequency(float(frequency));
    }
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = NonNegative(value, 0.1f);
    if (m_Cloth != nullptr)
    {
        m_Cloth->setSleepLinearVelocity(m_SleepThreshold);
    }
}

void Cloth::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // Corrects the loaded fields even when no kit cloth follows; SetUpCloth applies them again to
    // a cloth it creates.
    ApplySettings();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        Cleanup();
    }
    else if (m_Cloth != nullptr)
    {
        // An existing kit cloth is kept with its present particles rather than built again.
        m_WakeUpRequested = true;
    }
    else
    {
        SetUpCloth();
    }
    // The count is rebuilt from the enabled state, so repeated loads do not add up. This comes
    // after the setup so that the new cloth of a disabled component is put to sleep at once.
    m_PauseCount = 0;
    if (!GetEnabled())
    {
        ChangePauseCount(true);
    }
}

void Cloth::HandleDeactivation(int32_t operation)
{
    Behaviour::HandleDeactivation(operation);
    // The kit cloth is released, not paused, so its simulated shape is lost and the next setup
    // starts from the mesh.
    Cleanup();
}

void Cloth::SetEnabled(bool enabled)
{
    // Pauses are counted, so a repeated call with the same state must not reach ChangePauseCount.
    if (enabled == GetEnabled())
    {
        return;
    }
    Behaviour::SetEnabled(enabled);
    ChangePauseCount(!enabled);
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (enabled)
    {
        SetBlend(0.0f, 1.0f, 0.1f);
        m_FirstUpdate = true;
        if (renderer != nullptr)
        {
            renderer->SetCloth(this);
            if (Transform* root = RootOf(*renderer))
            {
                // The root may have moved while the cloth was disabled, so the remembered position
                // starts again from here.
                m_LastRootPosition = root->GetPosition();
            }
        }
    }
    else if (renderer != nullptr)
    {
        // The renderer is detached from the cloth while it is disabled, but the kit cloth itself
        // stays allocated.
        renderer->SetCloth(nullptr);
    }
}

void Cloth::ChangePauseCount(bool pause)
{
    m_PauseCount += pause ? 1 : -1;
    // The count changes even when there is no kit cloth to put to sleep or wake.
    if (m_Cloth == nullptr)
    {
        return;
    }
    if (m_PauseCount != 0 && !m_Cloth->isSleeping())
    {
        m_Cloth->putToSleep();
        // Marks a sleep caused by pausing. A cloth that had already fallen asleep is not marked,
        // so resuming does not wake it.
        m_PausedByCloth = true;
    }
    else if (m_PausedByCloth)
    {
        m_PausedByCloth = false;
        m_Cloth->wakeUp();
    }
}

void Cloth::Cleanup()
{
    ReleaseKitCloth();
    if (SkinnedMeshRenderer* renderer = FindRenderer())
    {
        // Another cloth may have taken the renderer over; its link must stay.
        if (renderer->GetCloth() == this)
        {
            renderer->SetCloth(nullptr);
        }
    }
}

// Sums the unnormalized cross products of the triangles around each particle and normalizes at the
// end. A cross product is as long as twice the triangle's area, so large triangles weigh more:
// legs of length 1 add a vector of length 1, legs of length 2 one of length 4.
void Cloth::ComputeNormals()
{
    m_Normals.resize_initialized(m_Positions.size(), Vector3f::zero);
    // The resize gives a value only to new elements, so sums left from an earlier call must be
    // cleared here.
    std::fill(m_Normals.begin(), m_Normals.end(), Vector3f::zero);
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t a = m_Triangles[t];
        const uint16_t b = m_Triangles[t + 1];
        const uint16_t c = m_Triangles[t + 2];
        // A triangle naming a particle that does not exist is left out rather than read past the
        // array.
        if (a >= m_Positions.size() || b >= m_Positions.size() || c >= m_Positions.size())
        {
            continue;
        }
        const Vector3f n = Cross(m_Positions[b] - m_Positions[a], m_Positions[c] - m_Positions[a]);
        m_Normals[a] += n;
        m_Normals[b] += n;
        m_Normals[c] += n;
    }
    for (Vector3f& n : m_Normals)
    {
        const float length = Magnitude(n);
        // A particle without triangles, or whose normals cancel out, gets a zero normal instead of
        // a division by almost nothing.
        n = length > 1e-5f ? n / length : Vector3f::zero;
    }
}

void Cloth::StoreBounds()
{
    if (m_Cloth == nullptr)
    {
        return;
    }
    const VorlaPhys::Bounds3 bounds = m_Cloth->getWorldBounds(1.0f);
    // The kit's corners become a centre and half sizes: (1, 0, 0) to (3, 4, 6) gives centre (2, 2,
    // 3) and extents (1, 2, 3).
    m_WorldBounds = AABB((bounds.minimum + bounds.maximum) * 0.5f, (bounds.maximum - bounds.minimum) * 0.5f);
}

// Returns the box kept by the last StoreBounds without asking the kit. Without a kit cloth the
// caller's box is left untouched.
bool Cloth::GetWorldBounds(AABB& bounds) const
{
    if (m_Cloth == nullptr)
    {
        return false;
    }
    bounds = m_WorldBounds;
    return true;
}

// Builds the kit cloth anew: mesh data, triangle cleanup, scaled particles, fabric, cloth,
// collision, scene and finally settings. A return before the cloth exists leaves it null and both
// counts at 0, so GetWorldBounds reports false.
void Cloth::SetUpCloth()
{
    Cleanup();
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", GetInstanceID());
        return;
    }
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
    {
        return;
    }
    Transform* root = RootOf(*renderer);
    if (root != nullptr)
    {
        m_LastRootPosition = root->GetPosition();
    }
    // Coefficients are stored by particle index and mean nothing on another mesh, so a change of
    // mesh drops them. When no earlier mesh can be found, as on a first setup, the loaded ones are
    // kept.
    if (Object* previous = DereferenceInstanceID(m_SetUpMeshID))
    {
        const auto* previousMesh = dynamic_cast<Mesh*>(previous);
        if (previousMesh != mesh || (m_VertexCount != 0 && previousMesh->GetVertexCount() != m_VertexCount))
        {
            m_Coefficients.clear();
        }
    }
    m_SetUpMeshID = mesh->GetInstanceID();
    if (!ExtractCollisionMeshData(*mesh, m_Positions, m_Triangles, m_VertexToParticle))
    {
        ErrorStringObject("Cannot initialize Cloth: Unable to extract collision mesh", GetInstanceID());
        return;
    }
    // Remove degenerate triangles: the last one moves into the slot, which is examined again.
    for (size_t t = 0; t + 2 < m_Triangles.size();)
    {
        const uint16_t a = m_Triangles[t];
        const uint16_t b = m_Triangles[t + 1];
        const uint16_t c = m_Triangles[t + 2];
        if (a == b || b == c || a == c)
        {
            // With three triangles and the second degenerate, last is 6: entries 6 to 8 move to 3
            // to 5, the size drops to 6 and t stays at 3. A degenerate last triangle is copied
            // onto itself and then cut off.
            const size_t last = m_Triangles.size() - 3;
            m_Triangles[t] = m_Triangles[last];
            m_Triangles[t + 1] = m_Triangles[last + 1];
            m_Triangles[t + 2] = m_Triangles[last + 2];
            m_Triangles.resize_uninitialized(last);
            continue;
        }
        t += 3;
    }
    ComputeNormals();

    PhysicsManager* manager = GetPhysicsManagerPtr();
    VorlaPhys::Scene* scene = manager != nullptr ? manager->GetClothScene() : nullptr;
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    const Quaternionf rootRotation = root != nullptr ? root->GetRotation() : Quaternionf::identity();

    const auto particleCount = uint32_t(m_Positions.size());
    // There must be one coefficient per particle: missing ones get defaults and surplus ones are
    // cut.
    if (m_Coefficients.size() != particleCount)
    {
        m_Coefficients.resize_initialized(particleCount, ClothConstrainCoefficients());
    }
    m_HasFixedParticles = false;
    Matrix3x3f scale;
    scale.SetIdentity();
    if (root != nullptr)
    {
        root->GetWorldScale3x3(scale);
    }
    dynamic_array<VorlaPhys::ClothParticle> particles(kMemTempAlloc);
    particles.resize_uninitialized(particleCount);
    bool anyFree = false;
    for (uint32_t p = 0; p < particleCount; ++p)
    {
        // Scale is built into the positions, in the stored array too, because the cloth's frame
        // has only the root's position and rotation. UpdateCollisionSpheres uses the matching
        // matrix without scale.
        m_Positions[p] = scale.MultiplyVector3(m_Positions[p]);
        particles[p].pos = m_Positions[p];
        const bool free = MaxDistanceOf(p) > 0.0f;
        // An inverse weight of 0 stands for infinite mass: the solver does not move the particle.
        particles[p].invWeight = free ? 1.0f : 0.0f;
        m_HasFixedParticles = m_HasFixedParticles || !free;
        anyFree = anyFree || free;
    }
    // With no free particle there is nothing to simulate, so no fabric is cooked.
    if (!anyFree)
    {
        ReportMessage("All cloth particles are fixed so the Cloth component is not initialized", 0, "", __LINE__,
                      kReportLog, GetInstanceID());
        return;
    }
    if (scene == nullptr || kit == nullptr || physics == nullptr || m_Triangles.empty())
    {
        return;
    }
    // The counts are set only once creation is attempted, and both failure paths below zero them
    // again.
    m_ParticleCount = particleCount;
    m_VertexCount = uint32_t(m_VertexToParticle.size());

    VorlaPhys::ClothMeshDesc desc;
    desc.points.data = particles.data();
    // The stride steps over the weight stored beside each position, so the cooker reads the
    // particle array directly.
    desc.points.stride = sizeof(VorlaPhys::ClothParticle);
    desc.points.count = particleCount;
    desc.triangles.data = m_Triangles.data();
    // Three 16-bit indices make 6 bytes per triangle; 12 indices give a count of 4.
    desc.triangles.stride = 3 * sizeof(uint16_t);
    desc.triangles.count = uint32_t(m_Triangles.size() / 3);
    desc.flags = VorlaPhys::MeshFlag::e16_BIT_INDICES;
    // Gravity is turned into the root's frame, where the particles are. For a root rolled by 180
    // degrees about X, downward gravity points along its positive Y axis.
    const Vector3f gravity = RotateVectorByQuaternion(Conjugate(rootRotation), scene->getGravity());
    VorlaPhys::ClothFabric* fabric = kit->CookClothFabric(*physics, desc, gravity, true);
    if (fabric == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Could not create VorlaPhys::ClothFabric", GetInstanceID());
        m_ParticleCount = 0;
        m_VertexCount = 0;
        return;
    }
    m_Cloth = kit->CreateCloth(*physics, VorlaPhys::Transform(), *fabric, particles.data(), 0);
    if (m_Cloth == nullptr)
    {
        // No cloth holds this fabric, so ReleaseKitCloth could not find it later; it must be
        // released here.
        fabric->release();
        m_ParticleCount = 0;
        m_VertexCount = 0;
        return;
    }
    SetUpCollision();
    m_Cloth->userData = this;
    scene->addActor(*m_Cloth);
    // The skinned input recorded for a former cloth does not belong to the new particles.
    m_SkinnedPositions = nullptr;
    m_SkinnedNormals = nullptr;
    m_SkinnedStride = 0;
    m_SkinnedCount = 0;
    // Fills the cached box so that GetWorldBounds has a result before any later refresh.
    StoreBounds();
    ApplySettings();
}

// Assigns sphere slots and joins pairs of them into capsules. Sphere colliders come first, each
// once however many pairs name it, then two slots per capsule collider. Pairs (A, B) and (B, C)
// take slots 0, 1, 2 and give capsules (0, 1) and (1, 2); a capsule collider then takes slots 3
// and 4.
void Cloth::SetUpCollision()
{
    if (m_Cloth == nullptr)
    {
        return;
    }
    m_SphereIDs.clear();
    dynamic_array<uint32_t> capsules(kMemTempAlloc);
    const auto slotOf = [this](int32_t id) -> uint32_t
    {
        const auto it = std::find(m_SphereIDs.begin(), m_SphereIDs.end(), id);
        if (it != m_SphereIDs.end())
        {
            return uint32_t(it - m_SphereIDs.begin());
        }
        m_SphereIDs.push_back(id);
        return uint32_t(m_SphereIDs.size() - 1);
    };
    for (const SpherePair& pair : m_SphereColliders)
    {
        SphereCollider* first = Resolve(pair.first);
        SphereCollider* second = Resolve(pair.second);
        // The 0 for a missing collider is only a filler: the test below uses the slots just when
        // both exist. A lone or doubled sphere still gets its slot but forms no capsule.
        const uint32_t a = first != nullptr ? slotOf(first->GetInstanceID()) : 0u;
        const uint32_t b = second != nullptr ? slotOf(second->GetInstanceID()) : 0u;
        if (first != nullptr && second != nullptr && first != second)
        {
            capsules.push_back(a);
            capsules.push_back(b);
        }
    }
    auto next = uint32_t(m_SphereIDs.size());
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
    {
        // UpdateCollisionSpheres skips unresolved capsules by the same test, which keeps these
        // slot numbers in step with its list.
        if (Resolve(capsule) != nullptr)
        {
            capsules.push_back(next);
            capsules.push_back(next + 1);
            next += 2;
        }
    }
    // The spheres must be filled and handed over before the capsules, which refer to them by
    // index.
    UpdateCollisionSpheres();
    m_Cloth->setCollisionSpheres(m_Spheres.data(), uint32_t(m_Spheres.size()));
    for (size_t i = 0; i + 1 < capsules.size(); i += 2)
    {
        m_Cloth->addCollisionCapsule(capsules[i], capsules[i + 1]);
    }
}

// Rebuilds the sphere list in the slot order of SetUpCollision: the collected sphere colliders,
// then both ends of each capsule collider. Changing the order here would join the wrong spheres
// into capsules.
void Cloth::UpdateCollisionSpheres()
{
    m_Spheres.clear();
    SkinnedMeshRenderer* renderer = FindRenderer();
    Transform* root = renderer != nullptr ? RootOf(*renderer) : nullptr;
    Matrix4x4f toRoot;
    toRoot.SetIdentity();
    if (root != nullptr)
    {
        // Position and rotation are taken out but not scale, so distances stay in world units and
        // the colliders' scaled radii fit. Without a root, the spheres stay in world space.
        toRoot = root->GetWorldToLocalMatrixNoScale();
    }
    for (const int32_t id : m_SphereIDs)
    {
        const auto* sphere = dynamic_cast<SphereCollider*>(DereferenceInstanceID(id));
        if (sphere == nullptr)
        {
            continue;
        }
        VorlaPhys::ClothCollisionSphere record;
        record.pos = toRoot.MultiplyPoint3(sphere->GetWorldCenter());
        record.radius = sphere->GetScaledRadius();
        m_Spheres.push_back(record);
    }
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
    {
        const CapsuleCollider* capsule = Resolve(reference);
        if (capsule == nullptr)
        {
            continue;
        }
        float radius = 0.0f;
        float height = 0.0f;
        capsule->GetScaledDimensions(radius, height);
        const Matrix4x4f world = capsule->GetWorldMatrix();
        // The capsule lies along its local X axis, and height is the distance between its end
        // centres: a height of 2 puts them at x = 1 and x = -1.
        for (const float end : {0.5f * height, -0.5f * height})
        {
            VorlaPhys::ClothCollisionSphere record;
            record.pos = toRoot.MultiplyPoint3(world.MultiplyPoint3(Vector3f(end, 0.0f, 0.0f)));
            record.radius = radius;
            m_Spheres.push_back(record);
        }
    }
}
} // namespace Vorla

// The cloth's frame: the late update's acceleration and fade, the skinned input that becomes the
// target pose and the particle constraints, and the write-back of the simulated particles.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics3D/Components/Cloth.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Vorla
{
namespace
{
Vector3f ReadVector(const uint8_t* base, size_t index, int32_t stride)
{
    // The copy goes through memcpy because the stride may put a vector at an offset that is not
    // aligned for floats.
    Vector3f v;
    std::memcpy(&v, base + index * size_t(stride), sizeof(v));
    return v;
}

void WriteVector(uint8_t* base, size_t index, int32_t stride, const Vector3f& v)
{
    std::memcpy(base + index * size_t(stride), &v, sizeof(v));
}

// The low 23 bits as a fraction in [0, 1).
float UnitFraction(uint32_t bits)
{
    // 8388608 is 2 to the 23rd, so the largest masked value, 8388607, lands just below 1, and
    // 0x400000 gives exactly 0.5. A float holds every 23-bit integer without rounding.
    return float(bits & 0x7FFFFFu) * (1.0f / 8388608.0f);
}
} // namespace

void Cloth::LateUpdate()
{
    const TimeManager* time = GetTimeManager();
    SkinnedMeshRenderer* renderer = FindRenderer();
    Transform* root = renderer != nullptr ? RootOf(*renderer) : nullptr;
    if (m_Cloth != nullptr)
    {
        Vector3f a = m_ExternalAcceleration;
        RandomGenerator& random = GetClothRandom();
        for (int axis = 0; axis < 3; ++axis)
        {
            // The factor 1 - 2u runs from 1 down to just above -1: u = 0 gives 1, 0.5 gives 0,
            // 0.75 gives -0.5. One number is drawn per axis even when the random acceleration is
            // zero, so each cloth that gets here moves the shared sequence on by three.
            const float u = UnitFraction(random.Get());
            (&a.x)[axis] += (&m_RandomAcceleration.x)[axis] * (1.0f - 2.0f * u);
        }
        // Without a root the last position stands in, which makes the displacement below zero.
        const Vector3f current = root != nullptr ? root->GetPosition() : m_LastRootPosition;
        if (m_HasFixedParticles)
        {
            // d is the root's velocity reversed, so the added term is a drag that grows with the
            // square of the speed. A root moving 0.1 along x in 0.02 s gives d = -5 and, at a
            // scale of 0.5, an acceleration of -5 * 5 * 0.5 = -12.5.
            const Vector3f d = (m_LastRootPosition - current) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
            a += d * Magnitude(d) * m_WorldVelocityScale;
        }
        if (!m_UseGravity)
        {
            if (VorlaPhys::Scene* scene = m_Cloth->getScene())
            {
                a -= scene->getGravity();
            }
        }
        // Stored even when no particle is fixed, so that the displacement spans one late update
        // and not the whole time since the drag last applied.
        m_LastRootPosition = current;
        // Loaded data may hold anything; the kit takes no NaN acceleration.
        const bool finite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
        m_Cloth->setExternalAcceleration(finite ? a : Vector3f::zero);
    }
    if (m_BlendValue != m_BlendTarget)
    {
        if (m_BlendTime == 0.0f)
        {
            m_BlendValue = m_BlendTarget;
        }
        else
        {
            // The blend time is the length of a full fade from 0 to 1: with 0.1 s and a frame of
            // 0.02 s the step is 0.2, five frames in all. The min and max stop exactly on the
            // target, which the inequality test above relies on to end the fade.
            const float step = (time != nullptr ? time->GetDeltaTime() : 0.0f) / m_BlendTime;
            m_BlendValue = m_BlendValue < m_BlendTarget ? std::min(m_BlendTarget, m_BlendValue + step)
                                                        : std::max(m_BlendTarget, m_BlendValue - step);
        }
        // Reached only in the frame that completes a fade-out, since a value already equal to its
        // target skips the enclosing block.
        if (m_BlendValue == 0.0f && m_BlendTarget == 0.0f)
        {
            SetEnabled(false);
        }
    }
    if (m_Cloth != nullptr && m_WakeUpRequested && !m_PausedByCloth)
    {
        m_Cloth->wakeUp();
    }
    m_WakeUpRequested = false;
}

void Cloth::SetSkinnedVertices(const void* positions, const void* normals, int32_t stride, int32_t vertexCount)
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr || positions == nullptr || stride < int32_t(sizeof(Vector3f)))
    {
        return;
    }
    Mesh* mesh = renderer->GetMesh();
    const auto* setUpMesh = dynamic_cast<Mesh*>(DereferenceInstanceID(m_SetUpMeshID));
    // A changed vertex count under the same mesh also forces a new set-up, because the
    // vertex-to-particle map was built for the old count.
    if (mesh != setUpMesh || (setUpMesh != nullptr && setUpMesh->GetVertexCount() != m_VertexCount))
    {
        SetUpCloth();
    }
    if (m_Cloth == nullptr || mesh == nullptr)
    {
        return;
    }
    Transform* root = RootOf(*renderer);
    const VorlaPhys::Transform rootPose =
        root != nullptr ? VorlaPhys::Transform(root->GetPosition(), root->GetRotation()) : VorlaPhys::Transform();
    m_Cloth->setTargetPose(rootPose);
    const auto* base = static_cast<const uint8_t*>(positions);
    const auto* normalBase = static_cast<const uint8_t*>(normals);
    // A buffer shorter than the mesh is read only as far as it goes.
    const size_t vertices =
        vertexCount >= 0 ? std::min(m_VertexToParticle.size(), size_t(vertexCount)) : m_VertexToParticle.size();

    // Here the particles are put straight onto the skinned vertices; on later calls during play
    // they are only drawn there by the constraints.
    if (m_FirstUpdate || !IsApplicationPlaying())
    {
        m_FirstUpdate = false;
        if (VorlaPhys::ClothParticleData* data = m_Cloth->lockParticleData(VorlaPhys::DataAccessFlag::eREADABLE))
        {
            // Starting from the current particles keeps their other data, and the position of any
            // particle that no vertex read here maps to. Where several vertices share a particle,
            // the last one sets its position.
            dynamic_array<VorlaPhys::ClothParticle> copy(kMemTempAlloc);
            copy.assign(data->particles, data->particles + m_ParticleCount);
            data->unlock();
            for (size_t i = 0; i < vertices; ++i)
            {
                const uint16_t p = m_VertexToParticle[i];
                if (p < copy.size())
                {
                    copy[p].pos = ReadVector(base, i, stride);
                }
            }
            m_Cloth->setParticles(copy.data(), copy.data());
        }
        m_Cloth->setGlobalPose(rootPose);
    }

    const Vector3f lossy = root != nullptr ? root->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    // The root pose carries no scale, so lengths have to be scaled separately. A radius has no
    // direction, hence the mean of the axes: a scale of (1, 2, 3) gives 2.
    const float s = (lossy.x + lossy.y + lossy.z) / 3.0f;
    dynamic_array<VorlaPhys::ClothParticleMotionConstraint> motion(kMemTempAlloc);
    motion.resize_initialized(m_ParticleCount, VorlaPhys::ClothParticleMotionConstraint());
    bool anyFinite = false;
    for (size_t i = 0; i < vertices; ++i)
    {
        const uint16_t p = m_VertexToParticle[i];
        if (p >= m_ParticleCount)
        {
            continue;
        }
        float radius = MaxDistanceOf(p);
        // FLT_MAX means free and must not be scaled: a scale of 0.5 would turn it into a finite
        // limit.
        if (radius < FLT_MAX)
        {
            // A huge distance under a scale above 1 stays the largest float, not an infinity.
            radius = std::min(radius * s, FLT_MAX);
            anyFinite = true;
        }
        motion[p].pos = ReadVector(base, i, stride);
        motion[p].radius = radius;
    }
    // While fading, the constraints are sent even if every particle is free, because
    // WriteBackVertices reads the skinned positions back from them.
    if (anyFinite || m_BlendValue != 1.0f)
    {
        m_Cloth->setMotionConstraints(motion.data());
    }
    else if (m_Cloth->getNbMotionConstraints() != 0)
    {
        m_Cloth->setMotionConstraints(nullptr);
    }

    bool anySeparation = false;
    if (normalBase != nullptr)
    {
        const float g = Magnitude(setUpMesh->GetLocalAABB().m_Extent);
        dynamic_array<VorlaPhys::ClothParticleSeparationConstraint> separation(kMemTempAlloc);
        separation.resize_initialized(m_ParticleCount, VorlaPhys::ClothParticleSeparationConstraint());
        for (size_t i = 0; i < vertices; ++i)
        {
            const uint16_t p = m_VertexToParticle[i];
            if (p >= m_ParticleCount)
            {
                continue;
            }
            // The sphere has radius c and its centre lies b behind the vertex, so its surface
            // starts at the allowed depth. With unit scale and normal, a max distance of 0.1, a
            // sphere distance of 0.05 and a large g, c is 0.2 and b is 0.25, leaving 0.05 to sink.
            // For a free particle the cap g, the half diagonal of the mesh bounds, keeps c finite.
            const float c = std::min(g, 2.0f * MaxDistanceOf(p));
            const float b = std::clamp(SphereDistanceOf(p) + c, -FLT_MAX, FLT_MAX);
            const bool finite = b < FLT_MAX;
            anySeparation = anySeparation || finite;
            const Vector3f position = ReadVector(base, i, stride);
            const Vector3f centre = position - ReadVector(normalBase, i, stride) * b;
            separation[p].pos =
                std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z) ? centre : position;
            separation[p].radius = finite ? std::min(c * s, FLT_MAX) : c;
        }
        if (anySeparation)
        {
            m_Cloth->setSeparationConstraints(separation.data());
        }
    }
    // Also covers input without normals, where no separation can be computed and old constraints
    // must go.
    if (!anySeparation && m_Cloth->getNbSeparationConstraints() != 0)
    {
        m_Cloth->setSeparationConstraints(nullptr);
    }

    // Only the pointers are kept, so both buffers must stay valid until WriteBackVertices has
    // written into them.
    m_SkinnedPositions = base;
    m_SkinnedNormals = normalBase;
    m_SkinnedStride = stride;
    m_SkinnedCount = vertices;
    UpdateCollisionSpheres();
    if (!m_Spheres.empty())
    {
        m_Cloth->setCollisionSpheres(m_Spheres.data(), uint32_t(m_Spheres.size()));
    }
}

void Cloth::WriteBackVertices()
{
    if (m_SkinnedPositions == nullptr || m_Cloth == nullptr)
    {
        return;
    }
    VorlaPhys::ClothParticleData* data = m_Cloth->lockParticleData(VorlaPhys::DataAccessFlag::eREADABLE);
    if (data == nullptr)
    {
        return;
    }
    dynamic_array<VorlaPhys::ClothParticleMotionConstraint> motion(kMemTempAlloc);
    // The motion constraints hold the skinned positions from the last input, which are the other
    // end of the blend.
    const bool blending = m_BlendValue != 1.0f && m_Cloth->getNbMotionConstraints() != 0;
    if (blending)
    {
        motion.resize_uninitialized(m_Cloth->getNbMotionConstraints());
        m_Cloth->getMotionConstraints(motion.data());
    }
    // The skinned output is the renderer's own buffer: the cloth writes its vertices in place.
    auto* base = const_cast<uint8_t*>(m_SkinnedPositions);
    const size_t vertices = std::min(m_SkinnedCount, m_VertexToParticle.size());
    for (size_t i = 0; i < vertices; ++i)
    {
        const uint16_t p = m_VertexToParticle[i];
        if (p >= m_ParticleCount || p >= m_Positions.size())
        {
            continue;
        }
        Vector3f position = data->particles[p].pos;
        if (blending && p < motion.size())
        {
            // At a blend value of 0.25, a simulated x of 4 and a skinned x of 2 give 4 * 0.25 + 2
            // * 0.75 = 2.5.
            position = position * m_BlendValue + motion[p].pos * (1.0f - m_BlendValue);
        }
        // The blended position is stored, not the raw simulated one, so normals and bounds match
        // what is drawn. Vertices sharing a particle all receive the same position.
        m_Positions[p] = position;
        WriteVector(base, i, m_SkinnedStride, position);
    }
    data->unlock();
    if (m_SkinnedNormals != nullptr)
    {
        // Has to follow the loop above, which brings the particle positions up to date.
        ComputeNormals();
        auto* normalBase = const_cast<uint8_t*>(m_SkinnedNormals);
        for (size_t i = 0; i < vertices; ++i)
        {
            const uint16_t p = m_VertexToParticle[i];
            if (p < m_Normals.size())
            {
                WriteVector(normalBase, i, m_SkinnedStride, m_Normals[p]);
            }
        }
    }
    StoreBounds();
}
} // namespace Vorla

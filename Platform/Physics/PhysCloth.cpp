/*
 * Turns a triangle mesh into a fabric of distance constraints and tethers, and moves cloths built
 * on it by correcting particle positions directly. CookClothFabric sorts the mesh's edges into
 * sets and CreateCloth gives a fabric its particles. Step then divides the time into substeps, in
 * which Iterate predicts the positions and corrects them constraint by constraint. Velocity is not
 * stored: it is the difference between the current and the previous positions, so code that writes
 * one of the two also changes the speed. Particles live in the cloth's own frame, and an inverse
 * weight of zero marks a fixed one. Cloths share their fabric by reference and are counted by it,
 * so they have to be released first.
 */
#include "Platform/Physics/PhysCloth.h"

#include "Platform/Physics/PhysScene.h"

#include <cmath>
#include <cstring>
#include <queue>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
// A cloth falls asleep after this many steps in a row below its sleep velocity.
constexpr uint32_t kSleepSteps = 5;

btVector3 B(const Vector3f& v)
{
    return ToBullet(v);
}

// The smaller index goes into the upper half, so both directions of an edge give the same key: (7,
// 2) and (2, 7) are both 2 above and 7 below.
uint64_t EdgeKey(uint32_t a, uint32_t b)
{
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}
} // namespace

void ClothFabricImpl::release()
{
    // The count is raised by each cloth's constructor and lowered by its destructor. A refused
    // release leaves the fabric alive, and the caller has to release it again later.
    if (m_Users > 0)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "ClothFabric::release: %u cloths still use the fabric.",
                         m_Users);
        return;
    }
    delete this;
}

// Input is checked in full before the fabric is allocated, so a refusal returns null with nothing
// to free.
ClothFabric* CookClothFabric(Physics&, const ClothMeshDesc& desc, const Vector3f& gravityDir, bool useGeodesicTether)
{
    if (!desc.isValid() || !IsFinite(gravityDir))
    {
        VORLAPHYS_REPORT(
            ErrorCode::eINVALID_PARAMETER,
            "VorlaPhys::CookClothFabric: needs points, triangles, no quads and a finite gravity direction.");
        return nullptr;
    }
    const uint32_t count = desc.points.count;
    KitVector<btVector3> points(count);
    KitVector<float> inverseMasses(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ClothParticle particle;
        // Points are found by the stride, so other vertex data may lie between them. Copying
        // avoids reading through a pointer that may not be aligned.
        std::memcpy(&particle, static_cast<const uint8_t*>(desc.points.data) + size_t(i) * desc.points.stride,
                    sizeof(particle));
        // Zero is a valid inverse weight and makes the particle an anchor for the tethers below.
        if (!IsFinite(particle.pos) || !IsFinite(particle.invWeight) || particle.invWeight < 0.0f)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "VorlaPhys::CookClothFabric: point %u is not valid.", i);
            return nullptr;
        }
        points[i] = B(particle.pos);
        inverseMasses[i] = particle.invWeight;
    }
    const bool sixteen = (desc.flags & MeshFlag::e16_BIT_INDICES) != 0;
    KitVector<uint32_t> triangles(size_t(desc.triangles.count) * 3);
    for (uint32_t t = 0; t < desc.triangles.count; ++t)
    {
        // Indices are packed at the start of each record. With 16-bit indices and a stride of 6,
        // the last index of triangle 5 lies at byte 34.
        const uint8_t* record = static_cast<const uint8_t*>(desc.triangles.data) + size_t(t) * desc.triangles.stride;
        for (int k = 0; k < 3; ++k)
        {
            uint32_t index;
            if (sixteen)
            {
                uint16_t small;
                std::memcpy(&small, record + 2 * k, sizeof(small));
                index = small;
            }
            else
            {
                std::memcpy(&index, record + 4 * k, sizeof(index));
            }
            // Checked once here, so the steps below can index the points without further tests.
            if (index >= count)
            {
                VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                                 "VorlaPhys::CookClothFabric: triangle %u names point %u of %u.", t, index, count);
                return nullptr;
            }
            triangles[size_t(t) * 3 + k] = index;
        }
    }
    // Each edge once, in the order met, with the corners opposite it.
    KitVector<std::pair<uint32_t, uint32_t>> edges;
    // Maps an edge's key to its place in `edges`. `opposite` runs parallel to `edges` and has to
    // grow together with it.
    KitHashMap<uint64_t, uint32_t> edgeIds;
    KitVector<KitVector<uint32_t>> opposite;
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t a = triangles[t + k];
            const uint32_t b = triangles[t + (k + 1) % 3];
            const uint32_t c = triangles[t + (k + 2) % 3];
            // A triangle that names the same point twice has an edge without length, which can
            // hold nothing.
            if (a == b)
            {
                continue;
            }
            // A second triangle on the same edge finds the existing entry and just adds its
            // corner. Triangles (0, 1, 2) and (2, 1, 3) share edge 1-2, whose opposite corners
            // become 0 and 3.
            auto [it, added] = edgeIds.emplace(EdgeKey(a, b), uint32_t(edges.size()));
            if (added)
            {
                edges.emplace_back(std::min(a, b), std::max(a, b));
                opposite.emplace_back();
            }
            opposite[it->second].push_back(c);
        }
    }
    // A zero direction stays zero instead of being normalised, and all edges then count as
    // horizontal.
    const btVector3 gravity = B(gravityDir).length2() > 0 ? B(gravityDir).normalized() : btVector3(0, 0, 0);
    KitVector<std::pair<uint32_t, uint32_t>> sets[3];
    for (size_t e = 0; e < edges.size(); ++e)
    {
        const btVector3 along = (points[edges[e].second] - points[edges[e].first]).normalized();
        // An edge less than 60 degrees from the gravity line, up or down, is vertical. With
        // gravity along minus y, (0.6, -0.8, 0) gives 0.8 and is vertical, while exactly 0.5 is
        // horizontal.
        sets[std::fabs(along.dot(gravity)) > btScalar(0.5) ? 0 : 1].push_back(edges[e]);
        // Holding the two far corners apart resists folding along the shared edge. A border edge
        // has one corner and an edge of three or more triangles has no clear pair, so neither gets
        // a constraint. Equal corners would be a particle tied to itself.
        if (opposite[e].size() == 2 && opposite[e][0] != opposite[e][1])
        {
            sets[2].emplace_back(opposite[e][0], opposite[e][1]);
        }
    }
    ClothFabricImpl* fabric = new ClothFabricImpl();
    fabric->m_NbParticles = count;
    const ClothFabricPhaseType::Enum types[3] = {ClothFabricPhaseType::eVERTICAL, ClothFabricPhaseType::eHORIZONTAL,
                                                 ClothFabricPhaseType::eBENDING};
    for (int s = 0; s < 3; ++s)
    {
        // An empty set gets no phase. The set index below is therefore taken from the sets stored
        // so far and not from `s`.
        if (sets[s].empty())
        {
            continue;
        }
        // Two indices go with each rest value, so constraint c has its particles at 2c and 2c + 1.
        // The rest length is the distance in the cooked mesh.
        for (const auto& [a, b] : sets[s])
        {
            fabric->m_Indices.push_back(a);
            fabric->m_Indices.push_back(b);
            fabric->m_RestValues.push_back(float((points[b] - points[a]).length()));
        }
        ClothFabricPhase phase;
        phase.phaseType = types[s];
        phase.setIndex = uint32_t(fabric->m_Sets.size());
        fabric->m_Phases.push_back(phase);
        // Stores where the set ends, counted over all sets: 10, 8 and 5 constraints give 10, 18
        // and 23. ApplyDistance takes the entry before as the beginning.
        fabric->m_Sets.push_back(uint32_t(fabric->m_RestValues.size()));
    }
    KitVector<uint32_t> fixed;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (inverseMasses[i] == 0.0f)
        {
            fixed.push_back(i);
        }
    }
    // Without a fixed particle both tether arrays stay empty, and Iterate takes that as no
    // tethers.
    if (!fixed.empty())
    {
        fabric->m_TetherAnchors.assign(count, 0);
        fabric->m_TetherLengths.assign(count, 0.0f);
        if (useGeodesicTether)
        {
            // The nearest fixed particle along the mesh's edges, from all of them at once.
            KitVector<KitVector<std::pair<uint32_t, float>>> links(count);
            for (const auto& [a, b] : edges)
            {
                const float length = float((points[b] - points[a]).length());
                links[a].emplace_back(b, length);
                links[b].emplace_back(a, length);
            }
            KitVector<float> distance(count, INFINITY);
            using Entry = std::pair<float, uint32_t>;
            // With std::greater the shortest distance comes out first, so a particle's neighbours
            // are extended from its final distance.
            std::priority_queue<Entry, KitVector<Entry>, std::greater<Entry>> open;
            // Each fixed particle starts as its own anchor at distance 0, so one search serves
            // them all.
            for (uint32_t f : fixed)
            {
                distance[f] = 0.0f;
                fabric->m_TetherAnchors[f] = f;
                open.emplace(0.0f, f);
            }
            while (!open.empty())
            {
                const auto [d, i] = open.top();
                open.pop();
                // The queue keeps outdated entries, and this drops them. With edges 0-1 and 1-2 of
                // length 1 and 0-2 of length 3, particle 2 is queued at 3 and again at 2 by way of
                // 1; the entry with 3 is skipped here.
                if (d > distance[i])
                {
                    continue;
                }
                for (const auto& [j, length] : links[i])
                {
                    if (d + length < distance[j])
                    {
                        distance[j] = d + length;
                        // The anchor is handed on along the path, so the particle ends up tied to
                        // the fixed one its shortest path began at.
                        fabric->m_TetherAnchors[j] = fabric->m_TetherAnchors[i];
                        open.emplace(distance[j], j);
                    }
                }
            }
            for (uint32_t i = 0; i < count; ++i)
            {
                // Apart from the fixed ones: no tether.
                const bool reached = std::isfinite(distance[i]);
                // A particle that is its own anchor is always at distance 0 from it, so the tether
                // pass in Iterate leaves it alone.
                fabric->m_TetherAnchors[i] = reached ? fabric->m_TetherAnchors[i] : i;
                fabric->m_TetherLengths[i] = reached ? distance[i] : 0.0f;
            }
        }
        else
        {
            // Compares every particle with every fixed one in a straight line, which is never
            // longer than the way along the edges. A fixed particle finds itself at 0, and the
            // first of equally near ones is kept.
            for (uint32_t i = 0; i < count; ++i)
            {
                btScalar best = SIMD_INFINITY;
                for (uint32_t f : fixed)
                {
                    const btScalar d = (points[i] - points[f]).length();
                    if (d < best)
                    {
                        best = d;
                        fabric->m_TetherAnchors[i] = f;
                    }
                }
                fabric->m_TetherLengths[i] = float(best);
            }
        }
    }
    return fabric;
}

// The array has to hold one particle for each particle of the fabric. The particles are copied, so
// the caller may drop the array afterwards.
Cloth* CreateCloth(Physics&, const Transform& globalPose, ClothFabric& fabric, const ClothParticle* particles,
                   uint16_t flags)
{
    ClothFabricImpl& impl = static_cast<ClothFabricImpl&>(fabric);
    bool valid = particles != nullptr && IsValidPose(globalPose);
    // The loop condition also guards the pointer: a null array makes `valid` false before the
    // first read.
    for (uint32_t i = 0; valid && i < impl.m_NbParticles; ++i)
    {
        valid = IsFinite(particles[i].pos) && IsFinite(particles[i].invWeight) && particles[i].invWeight >= 0.0f;
    }
    if (!valid)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "VorlaPhys::CreateCloth: needs a valid pose and finite particles of non-negative weight.");
        return nullptr;
    }
    return new ClothImpl(globalPose, impl, particles, flags);
}

ClothImpl::ClothImpl(const Transform& pose, ClothFabricImpl& fabric, const ClothParticle* particles, ClothFlags flags)
    : m_Fabric(fabric)
    , m_Pose(pose)
    , m_Particles(particles, particles + fabric.m_NbParticles)
    , m_Previous(particles, particles + fabric.m_NbParticles)
    , m_Flags(flags)
    , m_Lock(*this)
{
    // From here on the fabric refuses its release until the destructor lowers the count again.
    ++m_Fabric.m_Users;
}

ClothImpl::~ClothImpl()
{
    --m_Fabric.m_Users;
}

void ClothImpl::release()
{
    if (!CheckWritable("Cloth::release"))
    {
        return;
    }
    // The scene has to let go of the cloth before the memory is freed.
    if (m_Scene != nullptr)
    {
        m_Scene->removeActor(*this, false);
    }
    delete this;
}

Scene* ClothImpl::getScene() const
{
    return m_Scene;
}

bool ClothImpl::CheckWritable(const char* call) const
{
    // A cloth outside a scene may be changed at any time. Inside one, the scene decides and gets
    // the call's name.
    return m_Scene == nullptr || m_Scene->CheckWritable(call);
}

// Tests write access first and then each component against inclusive bounds. The setters that take
// a single number pass it three times to use the same check.
bool ClothImpl::CheckVector(const Vector3f& v, float lowest, float highest, const char* call) const
{
    if (!CheckWritable(call))
    {
        return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        // Reads y and z as the floats right after x, so it depends on the three members lying next
        // to each other.
        const float x = (&v.x)[i];
        if (!IsFinite(x) || x < lowest || x > highest)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: each value must lie in [%g, %g].", call,
                             double(lowest), double(highest));
            return false;
        }
    }
    return true;
}

Bounds3 ClothImpl::getWorldBounds(float inflation) const
{
    const btTransform pose = ToBullet(m_Pose);
    btVector3 minimum(SIMD_INFINITY, SIMD_INFINITY, SIMD_INFINITY);
    btVector3 maximum(-SIMD_INFINITY, -SIMD_INFINITY, -SIMD_INFINITY);
    for (const ClothParticle& particle : m_Particles)
    {
        // Particles are stored in the cloth's frame, so they go through the pose before they can
        // widen a world box.
        const btVector3 p = pose * B(particle.pos);
        minimum.setMin(p);
        maximum.setMax(p);
    }
    return InflateBounds(minimum, maximum, inflation);
}

ClothParticleData* ClothImpl::lockParticleData(DataAccessFlags flags)
{
    // Holds one lock at a time and gives none while the scene steps, since the caller receives
    // pointers to the live arrays that Step changes.
    if (m_Locked || (m_Scene != nullptr && m_Scene->IsSimulating()))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION,
                         "Cloth::lockParticleData: the data is locked already or the scene steps.");
        return nullptr;
    }
    m_Locked = true;
    // Remembers just whether unlock has to wake the cloth; the pointers are the same either way.
    // The returned object is a member of the cloth and is not the caller's to free.
    m_Lock.m_Writable = (flags & DataAccessFlag::eWRITABLE) != 0;
    m_Lock.particles = m_Particles.data();
    m_Lock.previousParticles = m_Previous.data();
    return &m_Lock;
}

void ClothImpl::LockedData::unlock()
{
    m_Cloth.m_Locked = false;
    // Step skips a sleeping cloth, so written data would have no effect until something else woke
    // it.
    if (m_Writable)
    {
        m_Cloth.wakeUp();
    }
    particles = nullptr;
    previousParticles = nullptr;
}

void ClothImpl::setParticles(const ClothParticle* currentParticles, const ClothParticle* previousParticles)
{
    if (!CheckWritable("Cloth::setParticles"))
    {
        return;
    }
    // Either array may be null and is then left as it was. New current positions alone turn the
    // jump from the old previous ones into velocity; passing the same array twice places the cloth
    // at rest.
    if (currentParticles != nullptr)
    {
        std::copy(currentParticles, currentParticles + m_Particles.size(), m_Particles.begin());
    }
    if (previousParticles != nullptr)
    {
        std::copy(previousParticles, previousParticles + m_Previous.size(), m_Previous.begin());
    }
    wakeUp();
}

void ClothImpl::setMotionConstraints(const ClothParticleMotionConstraint* motionConstraints)
{
    if (!CheckWritable("Cloth::setMotionConstraints"))
    {
        return;
    }
    // Null removes the constraints. Otherwise the array needs one entry for each particle, because
    // Iterate pairs them by index.
    m_Motion.clear();
    if (motionConstraints != nullptr)
    {
        m_Motion.assign(motionConstraints, motionConstraints + m_Particles.size());
    }
    wakeUp();
}

bool ClothImpl::getMotionConstraints(ClothParticleMotionConstraint* buffer) const
{
    // False means that there are none, and the buffer is then untouched. It needs room for one
    // entry per particle.
    if (m_Motion.empty())
    {
        return false;
    }
    std::copy(m_Motion.begin(), m_Motion.end(), buffer);
    return true;
}

void ClothImpl::setSeparationConstraints(const ClothParticleSeparationConstraint* separationConstraints)
{
    if (!CheckWritable("Cloth::setSeparationConstraints"))
    {
        return;
    }
    // The list is either empty or as long as the particle list, as with the motion constraints.
    m_Separation.clear();
    if (separationConstraints != nullptr)
    {
        m_Separation.assign(separationConstraints, separationConstraints + m_Particles.size());
    }
    wakeUp();
}

bool ClothImpl::getSeparationConstraints(ClothParticleSeparationConstraint* buffer) const
{
    if (m_Separation.empty())
    {
        return false;
    }
    std::copy(m_Separation.begin(), m_Separation.end(), buffer);
    return true;
}

void ClothImpl::setCollisionSpheres(const ClothCollisionSphere* spheres, uint32_t count)
{
    if (!CheckWritable("Cloth::setCollisionSpheres"))
    {
        return;
    }
    // All spheres are checked before one is stored, so a bad one leaves the old set in place.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!IsFinite(spheres[i].pos) || !IsFinite(spheres[i].radius) || spheres[i].radius < 0.0f)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Cloth::setCollisionSpheres: sphere %u is not valid.", i);
            return;
        }
    }
    m_Spheres.assign(spheres, spheres + count);
    // Capsules of spheres that are gone go with them.
    KitVector<uint32_t> kept;
    for (size_t i = 0; i + 1 < m_Capsules.size(); i += 2)
    {
        // Capsules are flat pairs of sphere indices, and Collide uses them without a check. With
        // pairs (0, 1) and (1, 2) and a new count of 2, just the first pair stays.
        if (m_Capsules[i] < count && m_Capsules[i + 1] < count)
        {
            kept.push_back(m_Capsules[i]);
            kept.push_back(m_Capsules[i + 1]);
        }
    }
    m_Capsules.swap(kept);
    wakeUp();
}

void ClothImpl::addCollisionCapsule(uint32_t first, uint32_t second)
{
    if (!CheckWritable("Cloth::addCollisionCapsule"))
    {
        return;
    }
    // The spheres have to be set before the capsules that join them. A sphere paired with itself
    // would add nothing to the sphere alone.
    if (first >= m_Spheres.size() || second >= m_Spheres.size() || first == second)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Cloth::addCollisionCapsule: needs two different spheres of the cloth.");
        return;
    }
    m_Capsules.push_back(first);
    m_Capsules.push_back(second);
    wakeUp();
}

void ClothImpl::setVirtualParticles(uint32_t numVirtualParticles, const uint32_t* indices, uint32_t numWeights,
                                    const Vector3f* weights)
{
    if (!CheckWritable("Cloth::setVirtualParticles"))
    {
        return;
    }
    for (uint32_t i = 0; i < numVirtualParticles; ++i)
    {
        // Each virtual particle takes four numbers: three particle indices and the index of a
        // weight set. The first bad one ends the call with the old arrays kept.
        const uint32_t* v = indices + 4 * size_t(i);
        if (v[0] >= m_Particles.size() || v[1] >= m_Particles.size() || v[2] >= m_Particles.size() ||
            v[3] >= numWeights)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                             "Cloth::setVirtualParticles: virtual particle %u names a particle or weight set that is "
                             "not there.",
                             i);
            return;
        }
    }
    m_VirtualIndices.assign(indices, indices + 4 * size_t(numVirtualParticles));
    m_VirtualWeights.assign(weights, weights + numWeights);
}

void ClothImpl::setSolverFrequency(float frequency)
{
    if (!CheckWritable("Cloth::setSolverFrequency"))
    {
        return;
    }
    if (!IsFinite(frequency) || frequency <= 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Cloth::setSolverFrequency: must be above zero.");
        return;
    }
    // Substeps per second. Step works out their number from this for each time step.
    m_SolverFrequency = frequency;
}

void ClothImpl::setStretchConfig(ClothFabricPhaseType::Enum type, const ClothStretchConfig& config)
{
    if (!CheckWritable("Cloth::setStretchConfig"))
    {
        return;
    }
    // With compression at most 1 and stretch at least 1, the rest length always lies in the
    // allowed band, and ApplyDistance can give the band to std::clamp, which needs its lower bound
    // not above the upper. The type is checked because it indexes m_Stretch.
    if (type <= ClothFabricPhaseType::eINVALID || type >= ClothFabricPhaseType::eCOUNT || !IsFinite(config.stiffness) ||
        config.stiffness < 0.0f || config.stiffness > 1.0f || !IsFinite(config.compressionLimit) ||
        !IsFinite(config.stretchLimit) || config.compressionLimit > 1.0f || config.stretchLimit < 1.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Cloth::setStretchConfig: a phase type, a stiffness in [0, 1], compression at most 1 and "
                         "stretch at least 1.");
        return;
    }
    m_Stretch[type] = config;
}

ClothStretchConfig ClothImpl::getStretchConfig(ClothFabricPhaseType::Enum type) const
{
    // An unknown type reads as a default configuration instead of reaching outside the array.
    return type > ClothFabricPhaseType::eINVALID && type < ClothFabricPhaseType::eCOUNT ? m_Stretch[type]
                                                                                        : ClothStretchConfig();
}

void ClothImpl::setTetherConfig(const ClothTetherConfig& config)
{
    if (!CheckWritable("Cloth::setTetherConfig"))
    {
        return;
    }
    // The limit scales the cooked tether length: 1.1 lets a tether of 2 reach 2.2 before it pulls.
    if (!IsFinite(config.stiffness) || config.stiffness < 0.0f || config.stiffness > 1.0f ||
        !IsFinite(config.stretchLimit) || config.stretchLimit < 1.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Cloth::setTetherConfig: a stiffness in [0, 1] and a stretch limit of at least 1.");
        return;
    }
    m_Tether = config;
}

void ClothImpl::setDampingCoefficient(const Vector3f& dampingCoefficient)
{
    if (CheckVector(dampingCoefficient, 0.0f, 1.0f, "Cloth::setDampingCoefficient"))
    {
        // One factor per axis of the cloth's frame, where 0 keeps the velocity and 1 removes it in
        // a substep of 1/60 second.
        m_Damping = dampingCoefficient;
    }
}

void ClothImpl::setLinearInertiaScale(const Vector3f& scale)
{
    if (CheckVector(scale, 0.0f, 1.0f, "Cloth::setLinearInertiaScale"))
    {
        m_LinearInertia = scale;
    }
}

void ClothImpl::setAngularInertiaScale(const Vector3f& scale)
{
    if (CheckVector(scale, 0.0f, 1.0f, "Cloth::setAngularInertiaScale"))
    {
        m_AngularInertia = scale;
    }
}

void ClothImpl::setFrictionCoefficient(float coefficient)
{
    if (CheckVector(Vector3f(coefficient, coefficient, coefficient), 0.0f, 1.0f, "Cloth::setFrictionCoefficient"))
    {
        m_Friction = coefficient;
    }
}

void ClothImpl::setCollisionMassScale(float scale)
{
    if (CheckVector(Vector3f(scale, scale, scale), 0.0f, 1e30f, "Cloth::setCollisionMassScale"))
    {
        m_CollisionMassScale = scale;
    }
}

void ClothImpl::setExternalAcceleration(const Vector3f& acceleration)
{
    if (CheckVector(acceleration, -1e30f, 1e30f, "Cloth::setExternalAcceleration"))
    {
        m_ExternalAcceleration = acceleration;
        // A changed force has to reach a cloth at rest too, so it is woken.
        wakeUp();
    }
}

void ClothImpl::setGlobalPose(const Transform& pose)
{
    if (!CheckWritable("Cloth::setGlobalPose"))
    {
        return;
    }
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Cloth::setGlobalPose: the pose is not valid.");
        return;
    }
    // Positions are relative to the pose, so the particles travel along without gaining velocity.
    // A waiting target is dropped, or the next step would move the cloth away again.
    m_Pose = pose;
    m_HasTarget = false;
    wakeUp();
}

void ClothImpl::setTargetPose(const Transform& pose)
{
    if (!CheckWritable("Cloth::setTargetPose"))
    {
        return;
    }
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Cloth::setTargetPose: the pose is not valid.");
        return;
    }
    // Only stored for now. The next step moves the frame there, and a second call before that
    // replaces the first target.
    m_Target = pose;
    m_HasTarget = true;
    wakeUp();
}

void ClothImpl::setClothFlag(ClothFlag::Enum flag, bool value)
{
    if (CheckWritable("Cloth::setClothFlag"))
    {
        m_Flags = static_cast<ClothFlags>(value ? (m_Flags | flag) : (m_Flags & ~flag));
    }
}

void ClothImpl::setSleepLinearVelocity(float threshold)
{
    if (CheckVector(Vector3f(threshold, threshold, threshold), 0.0f, 1e30f, "Cloth::setSleepLinearVelocity"))
    {
        m_SleepVelocity = threshold;
    }
}

void ClothImpl::putToSleep()
{
    if (CheckWritable("Cloth::putToSleep"))
    {
        m_Sleeping = true;
        // Equal positions mean zero velocity, so a cloth woken later does not resume its old
        // motion.
        m_Previous = m_Particles;
    }
}

void ClothImpl::wakeUp()
{
    m_Sleeping = false;
    // The count starts over too, so a woken cloth needs a full run of slow steps before it sleeps
    // again.
    m_SlowSteps = 0;
}

// Goes through the constraints one after another, each seeing the corrections of those before it.
// Their order in the fabric therefore affects the result.
void ClothImpl::ApplyDistance(uint32_t set, float stiffness, float compressionLimit, float stretchLimit)
{
    const uint32_t begin = set == 0 ? 0 : m_Fabric.m_Sets[set - 1];
    const uint32_t end = m_Fabric.m_Sets[set];
    for (uint32_t c = begin; c < end; ++c)
    {
        ClothParticle& a = m_Particles[m_Fabric.m_Indices[2 * c]];
        ClothParticle& b = m_Particles[m_Fabric.m_Indices[2 * c + 1]];
        const float weights = a.invWeight + b.invWeight;
        // Two fixed particles cannot be corrected, and the division by their summed weights below
        // would be by zero.
        if (weights <= 0.0f)
        {
            continue;
        }
        const Vector3f delta = b.pos - a.pos;
        const float length = Magnitude(delta);
        const float rest = m_Fabric.m_RestValues[c];
        // Inside the band the target equals the length and nothing happens. Outside, it is the
        // nearer limit.
        const float target = std::clamp(length, rest * compressionLimit, rest * stretchLimit);
        if (length <= 1e-9f || length == target)
        {
            continue;
        }
        // With a rest length of 1, a length of 1.2, both limits 1, stiffness 0.5 and inverse
        // weights of 1, each end moves 0.05 and the length becomes 1.1. A fixed end has weight 0,
        // and the other end then takes the whole correction.
        const Vector3f correction = delta * ((length - target) / length * stiffness / weights);
        a.pos += correction * a.invWeight;
        b.pos -= correction * b.invWeight;
    }
}

// Moves the free particles out of the spheres and then the capsules, in turn. A later push starts
// from where an earlier one left the particle.
void ClothImpl::Collide()
{
    auto pushOut = [](Vector3f& p, const Vector3f& centre, float radius)
    {
        const Vector3f d = p - centre;
        const float distance = Magnitude(d);
        if (distance < radius)
        {
            // Scales the offset from the centre up to the radius: at distance 1 in a sphere of
            // radius 2 it doubles. At the very centre there is no direction to scale, so the
            // particle goes along y.
            p = distance > 1e-9f ? centre + d * (radius / distance) : centre + Vector3f(0.0f, radius, 0.0f);
        }
    };
    for (ClothParticle& particle : m_Particles)
    {
        if (particle.invWeight <= 0.0f)
        {
            continue;
        }
        for (const ClothCollisionSphere& sphere : m_Spheres)
        {
            pushOut(particle.pos, sphere.pos, sphere.radius);
        }
        for (size_t i = 0; i + 1 < m_Capsules.size(); i += 2)
        {
            // The closest point of the segment, with the radius taken between the two ends.
            const ClothCollisionSphere& s0 = m_Spheres[m_Capsules[i]];
            const ClothCollisionSphere& s1 = m_Spheres[m_Capsules[i + 1]];
            const Vector3f axis = s1.pos - s0.pos;
            const float length2 = Dot(axis, axis);
            // The place along the segment, held between its ends. Two centres at the same point
            // give 0, which is the first sphere, and avoid a division by zero. Halfway between
            // radii 1 and 0.5 the radius is 0.75.
            const float t = length2 > 0.0f ? std::clamp(Dot(particle.pos - s0.pos, axis) / length2, 0.0f, 1.0f) : 0.0f;
            pushOut(particle.pos, s0.pos + axis * t, s0.radius + (s1.radius - s0.radius) * t);
        }
    }
}

// One substep: prediction first, then the fabric's phases, tethers, separation spheres, collision
// and motion spheres. A later kind of constraint has the last word over an earlier one.
void ClothImpl::Iterate(float h, const btVector3& gravity, const btVector3&, float dampingScale)
{
    // Velocity is kept as distance per substep, so the acceleration is multiplied by the substep
    // squared to become a distance too.
    const Vector3f g = FromBullet(gravity) * (h * h);
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        ClothParticle& particle = m_Particles[i];
        if (particle.invWeight <= 0.0f)
        {
            // The caller may have moved a fixed particle. Its previous position follows, so it
            // gains no velocity and does not keep the cloth awake in Step.
            m_Previous[i].pos = particle.pos;
            continue;
        }
        // Has to be read before the previous position is overwritten on the next line.
        const Vector3f velocity = particle.pos - m_Previous[i].pos;
        m_Previous[i].pos = particle.pos;
        // Damping is scaled to a substep of 1/60 second. At 120 substeps per second the scale is
        // 0.5, so a damping of 0.2 leaves 0.9 of the velocity each time.
        particle.pos +=
            Vector3f(velocity.x * (1.0f - m_Damping.x * dampingScale), velocity.y * (1.0f - m_Damping.y * dampingScale),
                     velocity.z * (1.0f - m_Damping.z * dampingScale)) +
            g;
    }
    for (const ClothFabricPhase& phase : m_Fabric.m_Phases)
    {
        // The configuration goes by the phase's type and the constraints by its set index. The two
        // numbers differ when cooking left out an empty set.
        const ClothStretchConfig& config = m_Stretch[phase.phaseType];
        ApplyDistance(phase.setIndex, config.stiffness, config.compressionLimit, config.stretchLimit);
    }
    if (!m_Fabric.m_TetherAnchors.empty() && m_Tether.stiffness > 0.0f)
    {
        for (size_t i = 0; i < m_Particles.size(); ++i)
        {
            ClothParticle& particle = m_Particles[i];
            if (particle.invWeight <= 0.0f)
            {
                continue;
            }
            // The tether pulls on this particle alone and leaves its anchor where it is. At 2.5
            // from the anchor with a limit of 2 and stiffness 1 it comes back by 0.5; closer than
            // the limit it is free.
            const Vector3f delta = particle.pos - m_Particles[m_Fabric.m_TetherAnchors[i]].pos;
            const float length = Magnitude(delta);
            const float limit = m_Fabric.m_TetherLengths[i] * m_Tether.stretchLimit;
            if (length > limit && length > 0.0f)
            {
                particle.pos -= delta * ((length - limit) / length * m_Tether.stiffness);
            }
        }
    }
    for (size_t i = 0; i < m_Separation.size(); ++i)
    {
        const ClothParticleSeparationConstraint& c = m_Separation[i];
        if (m_Particles[i].invWeight > 0.0f)
        {
            const Vector3f d = m_Particles[i].pos - c.pos;
            const float distance = Magnitude(d);
            // Pushes a particle out to the surface of its sphere. One at the very centre has no
            // direction to go and stays.
            if (distance < c.radius && distance > 1e-9f)
            {
                m_Particles[i].pos = c.pos + d * (c.radius / distance);
            }
        }
    }
    Collide();
    // Motion constraints last: nothing may carry a particle out of its sphere.
    for (size_t i = 0; i < m_Motion.size(); ++i)
    {
        const ClothParticleMotionConstraint& c = m_Motion[i];
        if (m_Particles[i].invWeight <= 0.0f)
        {
            continue;
        }
        // A negative radius counts as 0, which holds the particle at the constraint's centre.
        const float radius = std::max(c.radius, 0.0f);
        const Vector3f d = m_Particles[i].pos - c.pos;
        const float distance = Magnitude(d);
        if (distance > radius)
        {
            m_Particles[i].pos = c.pos + d * (distance > 0.0f ? radius / distance : 0.0f);
        }
    }
}

void ClothImpl::Step(float dt, const Vector3f& gravity)
{
    // A sleeping cloth does not move and does not take up its target pose, so the calls that have
    // to show an effect wake it first.
    if (m_Sleeping || m_Particles.empty())
    {
        return;
    }
    // The small subtraction keeps rounding from adding a substep: 120 per second over 1/60 second
    // may come out just above 2 and would otherwise give 3. At least one substep is made, however
    // short the time.
    const int iterations = std::max(1, int(std::ceil(m_SolverFrequency * dt - 1e-4f)));
    // The substeps together make exactly the time step, which has to be above zero because the
    // speed below is divided by h.
    const float h = dt / float(iterations);
    if (m_HasTarget)
    {
        // The frame moves to the target; the free particles keep their place in the world as far
        // as the inertia scales say, which shows as velocity in the cloth's frame.
        const btTransform toTarget = ToBullet(m_Target).inverse() * ToBullet(m_Pose);
        for (ClothParticle& particle : m_Particles)
        {
            if (particle.invWeight > 0.0f)
            {
                // If the frame moves 1 along x, holding the world place means -1 in the new frame.
                // An inertia scale of 1 adds all of that, and a scale of 0 adds nothing, so the
                // particle rides along.
                const Vector3f moved = FromBullet(toTarget * B(particle.pos)) - particle.pos;
                particle.pos +=
                    Vector3f(moved.x * m_LinearInertia.x, moved.y * m_LinearInertia.y, moved.z * m_LinearInertia.z);
            }
        }
        m_Pose = m_Target;
        m_HasTarget = false;
    }
    const btQuaternion q(m_Pose.q.x, m_Pose.q.y, m_Pose.q.z, m_Pose.q.w);
    // The solver works in the cloth's frame, so world gravity and the external acceleration are
    // turned into it once the pose is final. Only the rotation matters for a direction.
    const btVector3 localGravity = quatRotate(q.inverse(), B(gravity + m_ExternalAcceleration));
    float fastest = 0.0f;
    for (int i = 0; i < iterations; ++i)
    {
        Iterate(h, localGravity, btVector3(0, 0, 0), h * 60.0f);
    }
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        // The previous positions are those before the last substep, so this is the speed over that
        // substep, corrections included.
        fastest = std::max(fastest, Magnitude(m_Particles[i].pos - m_Previous[i].pos) / h);
    }
    // The fastest particle decides. A threshold of 0 keeps the cloth awake, since no speed is
    // below it.
    if (fastest < m_SleepVelocity)
    {
        // One fast step in between sets the count back to zero, so a cloth at the turning point of
        // a swing is not put to sleep by a single slow step.
        if (++m_SlowSteps >= kSleepSteps)
        {
            m_Sleeping = true;
            // Clears the remaining velocity, as putToSleep does.
            m_Previous = m_Particles;
        }
    }
    else
    {
        m_SlowSteps = 0;
    }
}
} // namespace Detail
} // namespace VorlaPhys

// Particle collision with plane transforms or the 3D physics world: the plane list, detection by
// planes, by batched rays and by the cache of earlier hits, and the response.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// How far a contact found in the physics world is lifted off the surface along the normal, so that
// the particle does not end up exactly on the plane.
constexpr float kContactOffset = 0.00001f;

// What detection found for one particle, kept at index i - first and read by the response. The
// plane is in the particles' own space, which is the emitter's when the system moves with its
// transform.
struct ParticleCollisionResult
{
    CollisionPlane plane;
    bool hit = false;
    // Set when the ray covered exactly this step's motion, so a hit needs no further test that the
    // plane was reached within the step.
    bool exact = false;
    // 0 stays for plane transforms and suppresses the collision event; the physics path starts
    // from -1 and writes the hit's id over it.
    int32_t colliderInstanceID = 0;
    int32_t ownerInstanceID = 0;
};

// Builds the plane so that Dot(normal, p) + distance is the signed distance of p. Normal (0, 2, 0)
// through (0, 3, 0) gives (0, 1, 0) and -6 * 0.5 = -3, so a point at y = 5 lies 2 in front. A
// normal of nearly no length would divide by about zero and becomes the ground plane through the
// origin.
CollisionPlane NormalisedPlane(const Vector3f& normal, const Vector3f& point)
{
    CollisionPlane plane;
    if (std::fabs(normal.x) <= 0.00001f && std::fabs(normal.y) <= 0.00001f && std::fabs(normal.z) <= 0.00001f)
    {
        plane.normal = Vector3f(0.0f, 1.0f, 0.0f);
        plane.distance = 0.0f;
        return plane;
    }
    const float inverseLength = 1.0f / Magnitude(normal);
    plane.normal = normal * inverseLength;
    plane.distance = -Dot(normal, point) * inverseLength;
    return plane;
}
} // namespace

// Rebuilds the playback's plane list from the referenced transforms; Update reads only that list,
// so this has to run first and again once a transform or the emitter has moved. The emitter's
// inverse matrix must already be current.
void CollisionModule::PreparePlanes(ParticleSystem& system) const
{
    ParticleSystemPlayback& playback = system.GetPlayback();
    playback.collisionPlanes.clear();
    const bool local = system.GetSettings().moveWithTransform;
    for (const PPtr<Transform>& reference : planes)
    {
        auto* transform = dynamic_cast<Transform*>(DereferenceInstanceID(reference.GetInstanceID()));
        // An empty reference, or one to something other than a transform, adds no plane, so the
        // list may be shorter than `planes`.
        if (transform == nullptr)
        {
            continue;
        }
        Vector3f point;
        Quaternionf rotation;
        transform->GetPositionAndRotation(point, rotation);
        Matrix4x4f frame;
        frame.SetTR(point, rotation);
        // A plane faces along its transform's own up axis.
        Vector3f normal = frame.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
        // Particles of a local system are stored relative to the emitter, so the planes are
        // brought there once instead of moving every particle to world space. The emitter's scale
        // can change the normal's length, which NormalisedPlane evens out.
        if (local)
        {
            point = playback.emitterMatrixInverse.MultiplyPoint3(point);
            normal = playback.emitterMatrixInverse.MultiplyVector3(normal);
        }
        playback.collisionPlanes.push_back(NormalisedPlane(normal, point));
    }
}

void CollisionModule::ReleasePlanes(ParticleSystem& system)
{
    // Assigning a new vector gives the memory back, where clear() would keep the capacity.
    system.GetPlayback().collisionPlanes = std::vector<CollisionPlane>();
}

// Turns the settings into the form the response uses: bounce and dampen as their complements, and
// the kill speed squared so that it compares with SqrMagnitude without a root.
CollisionParameters CollisionModule::MakeParameters(int64_t rayStart, int64_t rayBudget)
{
    CollisionParameters parameters;
    parameters.oneMinusBounce = 1.0f - bounce;
    parameters.energyLossOnCollision = energyLossOnCollision;
    parameters.minKillSpeedSquared = minKillSpeed * minKillSpeed;
    parameters.particleRadius = particleRadius;
    parameters.oneMinusDampen = 1.0f - dampen;
    // A null cache is what selects exact rays for all particles; any quality above 0 selects
    // budgeted rays plus the cache.
    parameters.cache = quality > 0 ? &m_Cache : nullptr;
    parameters.raycast = GetIPhysXRaycast();
    parameters.rayBudget = rayBudget;
    parameters.rayStart = rayStart;
    parameters.voxelSize = voxelSize;
    return parameters;
}

// Mirrors the overshoot past the contact and the velocity at the plane, scales both by what
// dampening leaves, then removes the lost share of the normal part. `n` must have unit length.
// With n = (0, 1, 0), no dampening and a bounce of 0.5, velocity (2, -2, 0) is mirrored to (2, 2,
// 0) and ends as (2, 1, 0). A bounce of 0 leaves only the motion along the surface.
void CollisionModule::RespondToCollision(const Vector3f& n, const Vector3f& contact,
                                         const CollisionParameters& parameters, Vector3f& position, Vector3f& velocity)
{
    const float keep = parameters.oneMinusDampen;
    const float normalLoss = parameters.oneMinusBounce;
    const Vector3f r = position - contact;
    const Vector3f reflected = (r - n * (2.0f * Dot(r, n))) * keep;
    position = contact + reflected - n * (normalLoss * Dot(n, reflected));
    const Vector3f mirrored = (velocity - n * (2.0f * Dot(velocity, n))) * keep;
    velocity = mirrored - n * (normalLoss * Dot(n, mirrored));
}

// Handles the particles from `first` on, after they have been moved by dt, in two passes:
// detection fills one result per particle, then the response moves, ages and kills. The ray cursor
// and the remaining budget live in the playback and carry over to the next call.
void CollisionModule::Update(ParticleSystem& system, ParticleArrays& particles, size_t first, float dt)
{
    // Ahead of the early return, so that switching messages off empties the event buffers even
    // when there is no particle to handle.
    if (collisionMessages != particles.UsesCollisionEvents())
    {
        particles.SetUsesCollisionEvents(collisionMessages);
    }
    size_t count = particles.GetCount();
    if (first >= count)
    {
        return;
    }
    ParticleSystemPlayback& playback = system.GetPlayback();
    const bool local = system.GetSettings().moveWithTransform;
    const Matrix4x4f& toWorld = playback.emitterMatrix;
    const Matrix4x4f& toLocal = playback.emitterMatrixInverse;
    const bool world = type == 1;
    const int64_t cursor = playback.rayCursor;
    // Rays resume where the last call stopped; a cursor outside the current range starts over at
    // `first`.
    const int64_t start = cursor >= int64_t(first) && cursor < int64_t(count) ? cursor : int64_t(first);
    const CollisionParameters parameters = MakeParameters(start, std::max<int64_t>(playback.rayBudget, 0));
    const int64_t budget = parameters.rayBudget;
    const float radius = parameters.particleRadius;
    const float cellSize = parameters.voxelSize;
    std::vector<ParticleCollisionResult> results(count - first);
    bool detected = false;
    int64_t cast = 0;
    if (!world)
    {
        const std::vector<CollisionPlane>& list = playback.collisionPlanes;
        for (size_t i = first; i < count && !list.empty(); ++i)
        {
            for (const CollisionPlane& plane : list)
            {
                // Being within the radius or anywhere behind the plane counts as a hit, and the
                // first such plane in list order wins.
                if (Dot(plane.normal, particles.position[i]) + plane.distance <= radius)
                {
                    results[i - first].plane = plane;
                    results[i - first].hit = true;
                    break;
                }
            }
        }
        detected = !list.empty();
    }
    else if (IRaycast* raycast = parameters.raycast)
    {
        VoxelCollisionCache* cache = parameters.cache;
        const bool cached = cache != nullptr;
        // With the cache only a slice of the particles gets rays. For 100 particles, a cursor of
        // 90 and a budget of 30, these are 90 to 99. Without it every particle gets a ray,
        // whatever the budget.
        const size_t rayBegin = cached ? size_t(start) : first;
        const size_t rayEnd = cached ? size_t(std::min<int64_t>(int64_t(count), start + budget)) : count;
        std::vector<CollisionRay> rays;
        rays.reserve(rayEnd > rayBegin ? rayEnd - rayBegin : 0);
        const auto previousOf = [&](size_t i)
        {
            // Undoes this step's move. Both velocities count, since their sum is the motion the
            // response works with too.
            return particles.position[i] - (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
        };
        for (size_t i = rayBegin; i < rayEnd; ++i)
        {
            CollisionRay ray;
            ray.particleIndex = int32_t(i);
            ray.start = previousOf(i);
            ray.end = particles.position[i];
            if (cached)
            {
                const Vector3f motion = ray.end - ray.start;
                const float length = Magnitude(motion);
                // A ray for the cache looks ahead in the direction of motion instead of covering
                // just this step: with cells of 0.5 it is 2 long at any speed. A particle at rest
                // gets a ray of no length, which avoids dividing by 0.
                ray.end =
                    length > 0.0f ? ray.start + motion * (std::max(cellSize, 4.0f * cellSize) / length) : ray.start;
            }
            if (local)
            {
                ray.start = toWorld.MultiplyPoint3(ray.start);
                ray.end = toWorld.MultiplyPoint3(ray.end);
            }
            results[i - first].exact = !cached;
            results[i - first].colliderInstanceID = -1;
            results[i - first].ownerInstanceID = -1;
            rays.push_back(ray);
        }
        std::vector<CollisionHit> hits(rays.size());
        const int hitCount = rays.empty() ? 0
                                          : raycast->BatchIntersect(rays.data(), int(rays.size()), hits.data(),
                                                                    collidesWith.m_Bits, cached);
        // The module's answer is trusted no further than the rays it was given.
        for (int h = 0; h < std::min(hitCount, int(hits.size())); ++h)
        {
            const CollisionHit& hit = hits[size_t(h)];
            if (hit.rayIndex < 0 || size_t(hit.rayIndex) >= rays.size())
            {
                continue;
            }
            const CollisionRay& ray = rays[size_t(hit.rayIndex)];
            Vector3f point = hit.point;
            Vector3f normal = hit.normal;
            // The ray was cast in world space, but the response works on the stored positions, so
            // the hit goes back to the particles' space.
            if (local)
            {
                point = toLocal.MultiplyPoint3(point);
                normal = toLocal.MultiplyVector3(normal);
            }
            ParticleCollisionResult& result = results[size_t(ray.particleIndex) - first];
            result.plane.normal = normal;
            result.plane.distance = -Dot(normal, point);
            result.hit = true;
            result.colliderInstanceID = hit.colliderInstanceID;
            result.ownerInstanceID = hit.ownerInstanceID;
            if (cached)
            {
                // The ray's start and motion are handed over in world space, as in the lookup
                // below, while the plane is stored in the particles' space.
                cache->Store(ray.start, ray.end - ray.start,
                             VoxelCollisionEntry{result.plane, hit.colliderInstanceID, hit.ownerInstanceID}, cellSize);
            }
        }
        if (cached)
        {
            // The particles outside the slice make do with earlier hits. This follows the storing
            // above, so hits from this call's rays are already in the cache.
            for (size_t i = first; i < count; ++i)
            {
                if (i >= rayBegin && i < rayEnd)
                {
                    continue;
                }
                Vector3f p0 = previousOf(i);
                Vector3f motion = particles.position[i] - p0;
                if (local)
                {
                    p0 = toWorld.MultiplyPoint3(p0);
                    // A motion is a direction, so it is transformed without the matrix's
                    // translation. It was taken before p0 changed space.
                    motion = toWorld.MultiplyVector3(motion);
                }
                ParticleCollisionResult& result = results[i - first];
                result.colliderInstanceID = -1;
                result.ownerInstanceID = -1;
                if (const VoxelCollisionEntry* entry = cache->Lookup(p0, motion, cellSize))
                {
                    result.plane = entry->plane;
                    result.hit = true;
                    result.colliderInstanceID = entry->colliderInstanceID;
                    result.ownerInstanceID = entry->ownerInstanceID;
                }
            }
        }
        cast = int64_t(rays.size());
        detected = true;
    }
    // May point past the last particle, in which case the next call starts over. In the example
    // above it becomes 120 and 20 rays of budget remain.
    playback.rayCursor = start + budget;
    playback.rayBudget = std::max<int64_t>(budget - cast, 0);
    // Without planes or a physics module there is nothing to respond to.
    if (!detected)
    {
        return;
    }

    const std::span<const SubEmitterSnapshot> collisionChildren = playback.SubEmitterSnapshots(kSubEmitterCollision);
    const bool events = particles.UsesCollisionEvents();
    dynamic_array<CollisionEventEntry>& buffer = particles.collisionEvents[particles.collisionWriteIndex & 1];
    const float killSpeedSquared = parameters.minKillSpeedSquared;
    // No increment in the loop head: after a kill the same index holds another particle that still
    // needs its turn.
    for (size_t i = first; i < count;)
    {
        const ParticleCollisionResult result = results[i - first];
        if (!result.hit)
        {
            ++i;
            continue;
        }
        const Vector3f& n = result.plane.normal;
        const float d = result.plane.distance;
        const Vector3f position = particles.position[i];
        const Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
        Vector3f contact;
        if (world)
        {
            // position - s is where the step began, and t the fraction of the step at which the
            // plane is met. From y = 3 to y = -1 over a plane at 0, h is -4 and t is -3 / -4 =
            // 0.75. A plane that did not come from an exact ray counts only if the particle moves
            // against its normal and meets it within the step. The particle radius plays no part
            // here.
            const Vector3f s = v * dt;
            const float h = Dot(n, s);
            // A motion along the surface never reaches it, exact ray or not.
            if (h == 0.0f || (!result.exact && h >= 0.0f))
            {
                ++i;
                continue;
            }
            const float t = -(d + Dot(n, position - s)) / h;
            if (!result.exact && (t < 0.0f || t > 1.0f))
            {
                ++i;
                continue;
            }
            contact = (position - s) + s * t + n * kContactOffset;
        }
        else
        {
            // The contact is where the centre is one radius from the plane, found by sliding along
            // v. With radius 0.5, distance 0.1 and a speed of -2 along the normal the factor is
            // -0.2, which backs the particle up by 0.4. Motion parallel to the plane has no such
            // point and would divide by 0.
            const float dist = d + Dot(n, position);
            const float h = Dot(n, v);
            if (dist > radius || h == 0.0f)
            {
                ++i;
                continue;
            }
            contact = position + v * (-(dist - radius) / h);
        }
        Vector3f after = v;
        RespondToCollision(n, contact, parameters, particles.position[i], after);
        // The response worked on the summed velocity. The animated part is taken out again so that
        // adding it later gives `after` and does not count it twice.
        particles.velocity[i] = after - particles.animatedVelocity[i];
        // Comes before the kill test, so a particle that dies of this collision still triggers its
        // sub emitters.
        for (size_t k = 0; k < collisionChildren.size(); ++k)
        {
            float interval = 0.0f;
            float remainder = 0.0f;
            system.TriggerSubEmitter(interval, remainder, collisionChildren[k], particles, kSubEmitterCollision,
                                     int32_t(k), i, 0.0f, 0.0001f, 1.0f);
        }
        // The loss is a share of the start lifetime, not of what remains: 0.25 of a 4 second life
        // costs 1 second per collision.
        particles.lifetime[i] -= parameters.energyLossOnCollision * particles.startLifetime[i];
        if (events && result.colliderInstanceID != 0)
        {
            CollisionEventEntry entry;
            entry.intersection = local ? toWorld.MultiplyPoint3(contact) : contact;
            entry.normal = local ? toWorld.MultiplyVector3(n) : n;
            // The velocity of the impact, before the response changed it.
            entry.velocity = local ? toWorld.MultiplyVector3(v) : v;
            entry.colliderInstanceID = result.colliderInstanceID;
            entry.ownerInstanceID = result.ownerInstanceID;
            buffer.push_back(entry);
        }
        // The speed test uses the summed velocity after the bounce. A lifetime of exactly 0 does
        // not kill here.
        if (particles.lifetime[i] < 0.0f || SqrMagnitude(after) < killSpeedSquared)
        {
            // Relies on KillParticle filling slot i with the last particle, whose result therefore
            // moves along. Killing 3 of 10 copies result 9 to 3, and index 3 is handled again with
            // a count of 9. `last` has to be taken before the kill.
            const size_t last = count - 1;
            system.KillParticle(particles, i);
            results[i - first] = results[last - first];
            count = particles.GetCount();
            continue;
        }
        ++i;
    }
    if (events)
    {
        // Groups the events by owner, which FlipCollisionEvents and GetCollisionEvents need to
        // find an owner's events side by side. Being stable, the sort keeps each owner's events in
        // the order they were recorded.
        std::stable_sort(buffer.begin(), buffer.end(),
                         [](const CollisionEventEntry& a, const CollisionEventEntry& b)
                         { return a.ownerInstanceID < b.ownerInstanceID; });
    }
}

namespace
{
// The game object of the event owner's instance id; null when the owner is gone or detached.
Vorla::GameObject* OwnerGameObject(int32_t ownerInstanceID)
{
    auto* owner = dynamic_cast<Vorla::Component*>(DereferenceInstanceID(ownerInstanceID));
    return owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
}

// The buffer the update is not writing to, which holds the events up to the last flip.
const dynamic_array<CollisionEventEntry>& ReadableEvents(const ParticleSystem& system)
{
    const ParticleArrays& particles = system.GetParticles();
    return particles.collisionEvents[(particles.collisionWriteIndex + 1) & 1];
}
} // namespace

// Makes the events written since the last flip readable, empties the other buffer for the coming
// update, then tells both sides of each collision. The buffers are exchanged even when the system
// has no game object and no message goes out.
void FlipCollisionEvents(ParticleSystem& system)
{
    ParticleArrays& particles = system.GetParticles();
    particles.collisionWriteIndex = (particles.collisionWriteIndex + 1) & 1;
    particles.collisionEvents[particles.collisionWriteIndex].clear();
    Vorla::GameObject* self = system.GetGameObjectPtr();
    if (self == nullptr)
    {
        return;
    }
    bool sent = false;
    int32_t lastOwner = 0;
    // Copied: a message handler may change the system's events.
    const dynamic_array<CollisionEventEntry> events = ReadableEvents(system);
    for (const CollisionEventEntry& event : events)
    {
        // One pair of messages per run of equal owners: owners 7, 7, 9 give two pairs. `sent` is
        // needed because the initial lastOwner of 0 says nothing about a real owner.
        if (sent && event.ownerInstanceID == lastOwner)
        {
            continue;
        }
        Vorla::GameObject* other = OwnerGameObject(event.ownerInstanceID);
        if (other == nullptr)
        {
            continue;
        }
        MessageData toSelf;
        toSelf.SetPointer(other, Vorla::GameObject::kClassID);
        self->SendMessageToComponents(kParticleCollision, toSelf);
        MessageData toOther;
        toOther.SetPointer(self, Vorla::GameObject::kClassID);
        other->SendMessageToComponents(kParticleCollision, toOther);
        sent = true;
        lastOwner = event.ownerInstanceID;
    }
}

// Counts the readable events of all owners, so an array of this size holds whatever
// GetCollisionEvents copies for a single object.
int32_t GetSafeCollisionEventSize(const ParticleSystem& system)
{
    return int32_t(ReadableEvents(system).size());
}

// Copies the first unbroken run of events whose owner belongs to the object, at most `capacity` of
// them, and returns how many. It depends on the sort by owner in Update.
int32_t GetCollisionEvents(const ParticleSystem& system, const Vorla::GameObject* gameObject, CollisionEventEntry* out,
                           int32_t capacity)
{
    // Owners that are gone also resolve to null, so a null object would otherwise match their
    // events.
    if (gameObject == nullptr)
    {
        return 0;
    }
    const dynamic_array<CollisionEventEntry>& events = ReadableEvents(system);
    size_t i = 0;
    while (i < events.size() && OwnerGameObject(events[i].ownerInstanceID) != gameObject)
    {
        ++i;
    }
    int32_t copied = 0;
    for (; i < events.size() && copied < capacity && OwnerGameObject(events[i].ownerInstanceID) == gameObject; ++i)
    {
        out[copied++] = events[i];
    }
    return copied;
}

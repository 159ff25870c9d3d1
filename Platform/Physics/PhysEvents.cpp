/*
 * Keeps one record for each pair of shapes that met, and turns Bullet's contact points and ghost
 * overlaps into touch events. GetOrCreatePair asks the filter shader once and stores the answer;
 * ProcessContacts and ProcessTriggers then compare this step's touching with the state left by the
 * step before. Events are queued by AddContact and AddTrigger, and DeliverEvents hands them to the
 * callback and empties the queues, so it has to run after the two passes. m_Pairs owns the
 * records, while m_PairIds, the notify and trigger lists and the lists in the shapes only point
 * into it, which is why records must be removed through ErasePair.
 */
#include "Platform/Physics/PhysActors.h"
#include "Platform/Physics/PhysJoints.h"
#include "Platform/Physics/PhysScene.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
// A contact pair that asks for none of these is left out of m_NotifyRecords and costs nothing in
// the second half of ProcessContacts.
constexpr PairFlags kNotifyFlags = PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_PERSISTS |
                                   PairFlag::eNOTIFY_TOUCH_LOST | PairFlag::eNOTIFY_CONTACT_POINTS;

// Does not sort its arguments: 2 and 5 give 0x0000000200000005, while 5 and 2 give another key.
// Callers must put the serials in the order the record was stored with.
uint64_t SerialKey(uint32_t first, uint32_t second)
{
    return (uint64_t(first) << 32) | second;
}

// Sorts by serial, so both orders of the same two actors give one key.
uint64_t ActorKey(const ActorCore& a, const ActorCore& b)
{
    return a.m_Serial < b.m_Serial ? SerialKey(a.m_Serial, b.m_Serial) : SerialKey(b.m_Serial, a.m_Serial);
}

FilterObjectAttributes AttributesOf(const ShapeImpl& shape)
{
    const ActorCore& actor = shape.GetActorCore();
    // Being static, dynamic or kinematic comes from the actor, while being a trigger comes from
    // the shape, so two shapes of one actor can differ in what the filter sees.
    FilterObjectAttributes attributes =
        actor.IsDynamic() ? FilterObjectType::eRIGID_DYNAMIC : FilterObjectType::eRIGID_STATIC;
    if (actor.IsKinematic())
    {
        attributes |= FilterObjectFlag::eKINEMATIC;
    }
    if (shape.IsTrigger())
    {
        attributes |= FilterObjectFlag::eTRIGGER;
    }
    return attributes;
}

// Such pairs only take their touch state and total impulse from the manifolds; their points come
// from a separate test in CollectMeshPoints, which also supplies the face indices.
bool IsMeshPair(const PairRecord& record)
{
    return record.shapes[0]->getGeometryType() == GeometryType::eTRIANGLEMESH ||
           record.shapes[1]->getGeometryType() == GeometryType::eTRIANGLEMESH;
}

// Translates a triangle number of the built mesh into the numbering of the source through the
// remap. The result 0 is ambiguous: it is a real face, but also the answer for other geometry and
// for a number out of range.
uint32_t FaceIndexOf(const ShapeImpl& shape, int triangleIndex)
{
    if (shape.getGeometryType() != GeometryType::eTRIANGLEMESH || triangleIndex < 0)
    {
        return 0;
    }
    const TriangleMesh& mesh = *static_cast<const TriangleMeshGeometry&>(shape.GetGeometry()).triangleMesh;
    return static_cast<uint32_t>(triangleIndex) < mesh.getNbTriangles() ? mesh.getTrianglesRemap()[triangleIndex] : 0;
}

// The other shapes a trigger's ghost touches: simulation shapes of other actors and other triggers,
// when one of the two actors is dynamic (kinematic ones too).
struct TriggerCollector final : TouchCollector
{
    TriggerCollector(const btGhostObject* ghost, const ActorCore& owner)
        : TouchCollector(ghost)
        , m_Owner(owner)
    {
    }

    // Bullet asks this before the exact test of two objects, so everything refused here is spared
    // the costly part.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == m_Self)
        {
            return false;
        }
        if (const ActorCore* actor = BodyActor(object))
        {
            // Shapes of the trigger's own actor never set it off, and at least one side must be
            // dynamic, so a static trigger ignores static bodies.
            return actor != &m_Owner && actor->m_HasSimulationShapes && (actor->IsDynamic() || m_Owner.IsDynamic());
        }
        // What is left must be a ghost, because the user pointer is read as a shape below and
        // would mean something else on another kind of object.
        if (object->getInternalType() != btCollisionObject::CO_GHOST_OBJECT)
        {
            return false;
        }
        const ShapeImpl* shape = static_cast<const ShapeImpl*>(object->getUserPointer());
        const ActorCore& actor = shape->GetActorCore();
        return shape->IsTrigger() && &actor != &m_Owner && (actor.IsDynamic() || m_Owner.IsDynamic());
    }

    const ActorCore& m_Owner;
};

// The points of one pair of shapes between two bodies.
struct PairPointCollector final : btCollisionWorld::ContactResultCallback
{
    PairPointCollector(const PairRecord& record, KitVector<ContactPairPoint>& out)
        : m_Record(record)
        , m_Out(out)
    {
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int index0,
                             const btCollisionObjectWrapper* wrapper1, int, int index1) override
    {
        // The test runs on whole bodies, so with compound shapes it also yields points of their
        // other children. Only points between the two shapes of the record are kept, in either
        // order.
        const ShapeImpl* a = ShapeOfWrapper(wrapper0);
        const ShapeImpl* b = ShapeOfWrapper(wrapper1);
        const bool straight = a == m_Record.shapes[0] && b == m_Record.shapes[1];
        const bool swapped = a == m_Record.shapes[1] && b == m_Record.shapes[0];
        if (!straight && !swapped)
        {
            return 0;
        }
        ContactPairPoint contact;
        // Bullet's normal points from its second object towards its first. Turning it round for a
        // swapped pair makes it point from shapes[1] to shapes[0] in each reported contact.
        const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
        // The middle between the two surface points: heights of 0.00 and -0.02 are reported as
        // -0.01. The impulse is not known here and is filled in by CollectMeshPoints.
        contact.position = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
        contact.normal = FromBullet(normal);
        contact.separation = point.getDistance();
        // The indices follow Bullet's order of the objects, so a swapped pair has to cross them
        // over to match the shapes of the record.
        contact.internalFaceIndex0 = FaceIndexOf(*m_Record.shapes[0], swapped ? index1 : index0);
        contact.internalFaceIndex1 = FaceIndexOf(*m_Record.shapes[1], swapped ? index0 : index1);
        m_Out.push_back(contact);
        return 0;
    }

    const PairRecord& m_Record;
    KitVector<ContactPairPoint>& m_Out;
};

struct ActorKeyHash
{
    size_t operator()(uint64_t key) const { return std::hash<uint64_t>()(key); }
};
} // namespace

// The record is both the cached answer of the filter and the memory of whether the pair touched.
// The shader runs again for the same shapes only after ErasePair has dropped the record.
PairRecord* SceneImpl::GetOrCreatePair(ShapeImpl& a, ShapeImpl& b, bool trigger)
{
    ShapeImpl* first = &a;
    ShapeImpl* second = &b;
    // Contact pairs and pairs of two triggers are stored with the lower serial first, so either
    // order of arguments finds them. A trigger with an ordinary shape keeps the trigger in front,
    // because AddTrigger reads shapes[0] as the trigger: trigger 9 and box 4 stay (9, 4).
    if ((!trigger || second->IsTrigger()) && first->GetSerial() > second->GetSerial())
    {
        std::swap(first, second);
    }
    const uint64_t key = SerialKey(first->GetSerial(), second->GetSerial());
    const auto found = m_PairIds.find(key);
    if (found != m_PairIds.end())
    {
        return found->second;
    }
    PairRecord record;
    // Ids only grow, which keeps m_NotifyRecords sorted by id as records are appended; the merge
    // in ProcessContacts depends on that. An id of 0 stands for no pair, so the counter must never
    // hand it out.
    record.id = m_NextPairId++;
    record.shapes[0] = first;
    record.shapes[1] = second;
    record.trigger = trigger;
    const FilterFlags result = m_FilterShader(AttributesOf(*first), first->getSimulationFilterData(),
                                              AttributesOf(*second), second->getSimulationFilterData(), record.flags,
                                              m_FilterShaderData.empty() ? nullptr : m_FilterShaderData.data(),
                                              static_cast<uint32_t>(m_FilterShaderData.size()));
    // Both answers are treated alike. The record is still stored, so that a refused pair is not
    // sent through the shader again while it lasts.
    record.suppressed = (result & (FilterFlag::eKILL | FilterFlag::eSUPPRESS)) != 0;
    if (!record.suppressed)
    {
        // Counts the pairs of shapes between these actors that must not be solved. Two boxes of
        // one actor against one shape of another can bring the count to 2, and the entry goes only
        // when ErasePair has taken both away.
        if (!trigger && (record.flags & PairFlag::eSOLVE_CONTACT) == 0)
        {
            ++m_UnsolvedActorPairs[ActorKey(first->GetActorCore(), second->GetActorCore())];
        }
        if ((record.flags & PairFlag::eDETECT_CCD_CONTACT) != 0)
        {
            EnableContinuousCollision(first->GetActorCore());
            EnableContinuousCollision(second->GetActorCore());
        }
    }
    // The other containers hold this address, so the map must keep its elements in place while
    // others are added or erased.
    PairRecord* stored = &m_Pairs.emplace(record.id, record).first->second;
    m_PairIds.emplace(key, stored);
    first->m_PairRecords.push_back(stored);
    second->m_PairRecords.push_back(stored);
    // Trigger records are listed even when suppressed, because ProcessTriggers also decides when
    // they are dropped.
    if (trigger)
    {
        m_TriggerRecords.push_back(stored);
    }
    else if (!record.suppressed && (record.flags & kNotifyFlags) != 0)
    {
        m_NotifyRecords.push_back(stored);
    }
    return stored;
}

// Undoes what GetOrCreatePair registered. Callers must queue a lost touch first, since nothing of
// the record is left afterwards, and the shapes and their actors must still be alive because their
// serials and lists are used here.
void SceneImpl::ErasePair(KitMap<uint64_t, PairRecord>::iterator it)
{
    const PairRecord& record = it->second;
    // Uses the stored order of the shapes, which is the order the key was made with, also for a
    // trigger with a higher serial than its partner.
    m_PairIds.erase(SerialKey(record.shapes[0]->GetSerial(), record.shapes[1]->GetSerial()));
    KitVector<PairRecord*>* lists[] = {record.trigger ? &m_TriggerRecords : &m_NotifyRecords,
                                       &record.shapes[0]->m_PairRecords, &record.shapes[1]->m_PairRecords};
    // A record that is not in a list is passed over, as happens with contact pairs that never
    // asked for events. Erasing in place rather than swapping with the last entry keeps the notify
    // list sorted by id.
    for (KitVector<PairRecord*>* list : lists)
    {
        const auto listed = std::find(list->begin(), list->end(), &it->second);
        if (listed != list->end())
        {
            list->erase(listed);
        }
    }
    if (!record.suppressed)
    {
        if (!record.trigger && (record.flags & PairFlag::eSOLVE_CONTACT) == 0)
        {
            const uint64_t key = ActorKey(record.shapes[0]->GetActorCore(), record.shapes[1]->GetActorCore());
            const auto unsolved = m_UnsolvedActorPairs.find(key);
            if (unsolved != m_UnsolvedActorPairs.end() && --unsolved->second == 0)
            {
                m_UnsolvedActorPairs.erase(unsolved);
            }
        }
    }
    // Must come last, because the reference to the record and the stored pointers to it end here.
    m_Pairs.erase(it);
}

bool SceneImpl::FilterContactPair(ShapeImpl& a, ShapeImpl& b)
{
    // True when the shapes may collide. The first question about a pair also creates its record.
    return !GetOrCreatePair(a, b, false)->suppressed;
}

void SceneImpl::OnBodyPairRemoved(const btCollisionObject* a, const btCollisionObject* b)
{
    const ActorCore* actorA = BodyActor(a);
    const ActorCore* actorB = BodyActor(b);
    // While m_KeepPairs is set the records survive, and with them the touch state, so no false
    // loss is reported for bodies whose pair Bullet drops in that time.
    if (m_KeepPairs || actorA == nullptr || actorB == nullptr)
    {
        return;
    }
    // Bullet drops the pair of bodies as one, so each combination of their shapes is looked up: 3
    // shapes against 4 make 12 lookups.
    for (ShapeImpl* shapeA : actorA->m_Shapes)
    {
        for (ShapeImpl* shapeB : actorB->m_Shapes)
        {
            const uint64_t key = shapeA->GetSerial() < shapeB->GetSerial()
                                     ? SerialKey(shapeA->GetSerial(), shapeB->GetSerial())
                                     : SerialKey(shapeB->GetSerial(), shapeA->GetSerial());
            const auto found = m_PairIds.find(key);
            // Trigger records do not depend on pairs of bodies; ProcessTriggers ends them itself.
            if (found == m_PairIds.end() || found->second->trigger)
            {
                continue;
            }
            const PairRecord& record = *found->second;
            if (record.touching && !record.suppressed && (record.flags & PairFlag::eNOTIFY_TOUCH_LOST) != 0)
            {
                // The event is queued before the record goes. It has no points, and DeliverEvents
                // turns the count of 0 into a null pointer.
                AddContact(record, PairFlag::eNOTIFY_TOUCH_LOST, 0, 0, static_cast<uint32_t>(m_OutPoints.size()), 0);
            }
            ErasePair(m_Pairs.find(record.id));
        }
    }
}

// Looks up without creating anything, and gives 0 when the pair has no record.
uint64_t SceneImpl::PairIdOf(const ShapeImpl& a, const ShapeImpl& b) const
{
    const uint64_t key = a.GetSerial() < b.GetSerial() ? SerialKey(a.GetSerial(), b.GetSerial())
                                                       : SerialKey(b.GetSerial(), a.GetSerial());
    const auto found = m_PairIds.find(key);
    return found != m_PairIds.end() ? found->second->id : 0;
}

bool SceneImpl::ActorPairSolves(const ActorCore& a, const ActorCore& b) const
{
    // A single pair of shapes without eSOLVE_CONTACT makes the answer false for the two actors as
    // a whole.
    return m_UnsolvedActorPairs.empty() || m_UnsolvedActorPairs.find(ActorKey(a, b)) == m_UnsolvedActorPairs.end();
}

// For two triggers the one with the lower serial takes the trigger's place, since the record was
// stored in that order.
void SceneImpl::AddTrigger(const PairRecord& record, PairFlag::Enum status, TriggerPairFlags flags)
{
    TriggerPair pair;
    pair.triggerShape = record.shapes[0];
    pair.triggerActor = &record.shapes[0]->GetActorCore().Face();
    pair.otherShape = record.shapes[1];
    pair.otherActor = &record.shapes[1]->GetActorCore().Face();
    pair.status = status;
    pair.flags = flags;
    m_OutTriggers.push_back(pair);
}

void SceneImpl::AddContact(const PairRecord& record, PairFlags events, ContactPairFlags pairFlags,
                           ContactPairHeaderFlags headerFlags, uint32_t firstPoint, uint32_t pointCount)
{
    ActorCore& actor0 = record.shapes[0]->GetActorCore();
    ActorCore& actor1 = record.shapes[1]->GetActorCore();
    OutContact out;
    out.header.actors[0] = &actor0.Face();
    out.header.actors[1] = &actor1.Face();
    out.header.flags = headerFlags;
    out.pair.shapes[0] = record.shapes[0];
    out.pair.shapes[1] = record.shapes[1];
    out.pair.requestedFlags = record.flags;
    out.pair.events = events;
    out.pair.flags = pairFlags;
    out.pair.contactCount = pointCount;
    // Kept as an index and not as a pointer, because m_OutPoints can still grow and move its
    // memory before DeliverEvents.
    out.firstPoint = firstPoint;
    // The same for each pair of shapes between these two actors, so that DeliverEvents can gather
    // them into one call.
    out.actorKey = ActorKey(actor0, actor1);
    m_OutContacts.push_back(out);
}

void SceneImpl::ForgetShape(ShapeImpl& shape, bool actorRemoved)
{
    // Ends because ErasePair takes the record out of this very list. Each touching pair that asked
    // for it first gets its loss reported, with a flag telling which side went away.
    while (!shape.m_PairRecords.empty())
    {
        const PairRecord& record = *shape.m_PairRecords.back();
        const int side = record.shapes[0] == &shape ? 0 : 1;
        if (record.touching && !record.suppressed && (record.flags & PairFlag::eNOTIFY_TOUCH_LOST) != 0)
        {
            if (record.trigger)
            {
                AddTrigger(record, PairFlag::eNOTIFY_TOUCH_LOST,
                           side == 0 ? TriggerPairFlag::eREMOVED_SHAPE_TRIGGER : TriggerPairFlag::eREMOVED_SHAPE_OTHER);
            }
            else
            {
                const ContactPairFlags pairFlags =
                    side == 0 ? ContactPairFlag::eREMOVED_SHAPE_0 : ContactPairFlag::eREMOVED_SHAPE_1;
                // The header speaks of actors, so it stays 0 when only the shape is taken off an
                // actor that remains.
                const ContactPairHeaderFlags headerFlags = !actorRemoved ? 0
                                                           : side == 0   ? ContactPairHeaderFlag::eREMOVED_ACTOR_0
                                                                         : ContactPairHeaderFlag::eREMOVED_ACTOR_1;
                AddContact(record, PairFlag::eNOTIFY_TOUCH_LOST, pairFlags, headerFlags,
                           static_cast<uint32_t>(m_OutPoints.size()), 0);
            }
        }
        ErasePair(m_Pairs.find(record.id));
    }
}

// Appends straight to m_OutPoints, so the caller must note the size of that array beforehand to
// know where the points begin.
uint32_t SceneImpl::CollectMeshPoints(const PairRecord& record)
{
    const size_t first = m_OutPoints.size();
    PairPointCollector collector(record, m_OutPoints);
    // The same distance ProcessContacts allows, so points count as soon as the two contact offsets
    // together span the gap.
    collector.m_closestDistanceThreshold = record.shapes[0]->getContactOffset() + record.shapes[1]->getContactOffset();
    m_World->contactPairTest(record.shapes[0]->GetActorCore().m_Body, record.shapes[1]->GetActorCore().m_Body,
                             collector);
    const uint32_t count = static_cast<uint32_t>(m_OutPoints.size() - first);
    // The new test knows no impulses, so the total from the manifolds is shared out evenly: 6 over
    // 3 points gives each 2 along its own normal. With no points the loop does not run and nothing
    // is divided by 0.
    for (size_t i = first; i < m_OutPoints.size(); ++i)
    {
        m_OutPoints[i].impulse = m_OutPoints[i].normal * (record.impulseSum / float(count));
    }
    return count;
}

// Works in two passes: the first walks Bullet's manifolds and marks the records that touch, the
// second goes through the notify list and turns changes into events. The points in between are
// sorted by pair id, so the second pass can follow along with one cursor.
void SceneImpl::ProcessContacts()
{
    m_ManifoldPoints.clear();
    if (!m_NotifyRecords.empty())
    {
        const int manifoldCount = m_Dispatcher->getNumManifolds();
        for (int i = 0; i < manifoldCount; ++i)
        {
            const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
            const ActorCore* body0 = BodyActor(manifold->getBody0());
            // Two plain bodies have one pair of shapes; compound children name theirs per point.
            const btCollisionShape* shape0 = manifold->getBody0()->getCollisionShape();
            const btCollisionShape* shape1 = manifold->getBody1()->getCollisionShape();
            const ShapeImpl* plain0 =
                shape0->isCompound() ? nullptr : static_cast<ShapeImpl*>(shape0->getUserPointer());
            const ShapeImpl* plain1 =
                shape1->isCompound() ? nullptr : static_cast<ShapeImpl*>(shape1->getUserPointer());
            const uint64_t plainId = plain0 != nullptr && plain1 != nullptr ? PairIdOf(*plain0, *plain1) : 0;
            for (int j = 0; j < manifold->getNumContacts(); ++j)
            {
                const btManifoldPoint& point = manifold->getContactPoint(j);
                // The persistent data holds a pair id stored as a number, not an address, so it
                // must not be dereferenced.
                const uint64_t id =
                    plainId != 0 ? plainId
                                 : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(point.m_userPersistentData));
                const auto found = id != 0 ? m_Pairs.find(id) : m_Pairs.end();
                // A point can name no pair, or one whose record is gone; neither has anybody to
                // report to.
                if (found == m_Pairs.end())
                {
                    continue;
                }
                PairRecord& record = found->second;
                // A manifold can hold points whose surfaces have moved apart; only those within
                // the two contact offsets count as touching.
                if (point.getDistance() > record.shapes[0]->getContactOffset() + record.shapes[1]->getContactOffset())
                {
                    continue;
                }
                record.touchingNow = true;
                // Summed before the test below, since CollectMeshPoints needs the total for pairs
                // that leave the loop there.
                record.impulseSum += point.m_appliedImpulse;
                if ((record.flags & PairFlag::eNOTIFY_CONTACT_POINTS) == 0 || IsMeshPair(record))
                {
                    continue;
                }
                // Bullet may hold the two bodies in the other order than the record, in which case
                // the normal has to be turned round.
                const bool swapped = body0 != &record.shapes[0]->GetActorCore();
                const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
                ContactPairPoint contact;
                contact.position = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
                contact.normal = FromBullet(normal);
                contact.separation = point.getDistance();
                contact.impulse = FromBullet(normal * point.m_appliedImpulse);
                m_ManifoldPoints.emplace_back(id, contact);
            }
        }
        // Points of one pair can be spread over several manifolds; ids 7, 3, 7 become 3, 7, 7. The
        // stable sort keeps the points of a pair in the order they were found.
        std::stable_sort(m_ManifoldPoints.begin(), m_ManifoldPoints.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    size_t cursor = 0;
    for (PairRecord* listed : m_NotifyRecords)
    {
        PairRecord& record = *listed;
        // Pairs of resting bodies keep their state and report nothing.
        const bool resting = !record.shapes[0]->GetActorCore().IsAwake() && !record.shapes[1]->GetActorCore().IsAwake();
        // A sleeping pair may bring no fresh points, so its last state is carried on; otherwise
        // falling asleep would look like a lost touch.
        const bool now = record.touchingNow || (resting && record.touching);
        // Drops points left over from pairs that produced no event, so that the cursor stands at
        // this record's points if it has any. This works only because both lists ascend by id.
        while (cursor < m_ManifoldPoints.size() && m_ManifoldPoints[cursor].first < record.id)
        {
            ++cursor;
        }
        if (!resting)
        {
            // At most one of the three cases applies, and each is masked with what the pair asked
            // for, so a change nobody wants leaves 0 and no event is made.
            PairFlags events = 0;
            if (now && !record.touching)
            {
                events |= record.flags & PairFlag::eNOTIFY_TOUCH_FOUND;
            }
            if (now && record.touching)
            {
                events |= record.flags & PairFlag::eNOTIFY_TOUCH_PERSISTS;
            }
            if (!now && record.touching)
            {
                events |= record.flags & PairFlag::eNOTIFY_TOUCH_LOST;
            }
            if (events != 0)
            {
                // Taken before any points are added, since both ways of collecting them append at
                // the end.
                const uint32_t firstPoint = static_cast<uint32_t>(m_OutPoints.size());
                uint32_t count = 0;
                if (now && (record.flags & PairFlag::eNOTIFY_CONTACT_POINTS) != 0)
                {
                    if (IsMeshPair(record))
                    {
                        count = CollectMeshPoints(record);
                    }
                    else
                    {
                        for (; cursor < m_ManifoldPoints.size() && m_ManifoldPoints[cursor].first == record.id;
                             ++cursor, ++count)
                        {
                            m_OutPoints.push_back(m_ManifoldPoints[cursor].second);
                        }
                    }
                }
                AddContact(record, events, 0, 0, firstPoint, count);
            }
        }
        // Stored only after the comparisons above, which need the old value. The two values
        // gathered during the step are reset for the next one.
        record.touching = now;
        record.touchingNow = false;
        record.impulseSum = 0.0f;
    }
}

// Finds the current overlaps by testing each trigger's ghost against the world, then compares them
// with the records. The second part runs even without any trigger shapes left, so that remaining
// records are still closed.
void SceneImpl::ProcessTriggers()
{
    if (m_TriggerShapes > 0)
    {
        for (ActorCore* actor : m_Actors)
        {
            for (ShapeImpl* shape : actor->m_Shapes)
            {
                if (!shape->IsTrigger() || shape->m_Ghost == nullptr)
                {
                    continue;
                }
                TriggerCollector collector(shape->m_Ghost, *actor);
                m_World->contactTest(shape->m_Ghost, collector);
                for (ShapeImpl* other : collector.shapes)
                {
                    // Two triggers make one pair, found from the one with the lower serial.
                    if (other->IsTrigger() && other->GetSerial() < shape->GetSerial())
                    {
                        continue;
                    }
                    PairRecord* record = GetOrCreatePair(*shape, *other, true);
                    // The step is noted for suppressed pairs too, though they never count as
                    // touching. That keeps the refusal on record for as long as the shapes
                    // overlap.
                    record->seenStep = m_StepIndex;
                    record->touchingNow = !record->suppressed;
                }
            }
        }
    }
    // A copy, because ErasePair removes entries from m_TriggerRecords while this loop runs.
    const KitVector<PairRecord*> records = m_TriggerRecords;
    for (PairRecord* listed : records)
    {
        PairRecord& record = *listed;
        const bool now = record.touchingNow;
        // Serves as the mark for no event, since it is never a status reported for a trigger. An
        // overlap that simply goes on keeps it.
        PairFlag::Enum status = PairFlag::eSOLVE_CONTACT;
        if (now && !record.touching && (record.flags & PairFlag::eNOTIFY_TOUCH_FOUND) != 0)
        {
            status = PairFlag::eNOTIFY_TOUCH_FOUND;
        }
        else if (!now && record.touching && (record.flags & PairFlag::eNOTIFY_TOUCH_LOST) != 0)
        {
            status = PairFlag::eNOTIFY_TOUCH_LOST;
        }
        if (status != PairFlag::eSOLVE_CONTACT)
        {
            AddTrigger(record, status, 0);
        }
        record.touching = now;
        record.touchingNow = false;
        // A suppressed pair last seen in step 12 survives that step and is erased in step 13,
        // after which a new overlap asks the filter again.
        if (!now && record.seenStep != m_StepIndex)
        {
            ErasePair(m_Pairs.find(record.id));
        }
    }
}

// Calls back in a fixed order: broken joints, contacts, triggers. The arrays passed along are
// local or cleared at the end, so a callback must copy whatever it wants to keep.
void SceneImpl::DeliverEvents()
{
    if (!m_BrokenJoints.empty())
    {
        KitVector<ConstraintInfo> breaks;
        breaks.reserve(m_BrokenJoints.size());
        for (JointCore* joint : m_BrokenJoints)
        {
            ConstraintInfo info;
            info.constraint = static_cast<Constraint*>(joint);
            info.externalReference = &joint->JointFace();
            info.type = joint->m_Type;
            breaks.push_back(info);
        }
        // Emptied before the callback and also without one, so each break is reported at most
        // once.
        m_BrokenJoints.clear();
        if (m_EventCallback != nullptr)
        {
            m_EventCallback->onConstraintBreak(breaks.data(), static_cast<uint32_t>(breaks.size()));
        }
    }
    if (m_EventCallback != nullptr && !m_OutContacts.empty())
    {
        // One call a pair of actors, in the order their first pair came.
        std::unordered_map<uint64_t, uint32_t, ActorKeyHash, std::equal_to<uint64_t>,
                           KitStdAllocator<std::pair<const uint64_t, uint32_t>>>
            groups;
        KitVector<std::pair<uint32_t, uint32_t>> order;
        order.reserve(m_OutContacts.size());
        for (uint32_t i = 0; i < m_OutContacts.size(); ++i)
        {
            // emplace keeps the number of a known key and gives a new key the next one. Keys A, B,
            // A get the groups 0, 1, 0, and after sorting the contacts come as 0, 2, 1: both of A
            // first, then the one of B.
            const uint32_t group = groups.emplace(m_OutContacts[i].actorKey, uint32_t(groups.size())).first->second;
            order.emplace_back(group, i);
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        KitVector<ContactPair> pairs;
        for (size_t begin = 0; begin < order.size();)
        {
            size_t end = begin;
            pairs.clear();
            // The actors come from the first pair of the group, while the flags of all its pairs
            // are joined below, so one removed actor shows even if only a later pair noted it.
            ContactPairHeader header = m_OutContacts[order[begin].second].header;
            for (; end < order.size() && order[end].first == order[begin].first; ++end)
            {
                OutContact& out = m_OutContacts[order[end].second];
                // Indices become pointers only now that the passes have finished adding points.
                out.pair.contactPoints = out.pair.contactCount > 0 ? m_OutPoints.data() + out.firstPoint : nullptr;
                header.flags |= out.header.flags;
                pairs.push_back(out.pair);
            }
            m_EventCallback->onContact(header, pairs.data(), static_cast<uint32_t>(pairs.size()));
            begin = end;
        }
    }
    if (m_EventCallback != nullptr && !m_OutTriggers.empty())
    {
        m_EventCallback->onTrigger(m_OutTriggers.data(), static_cast<uint32_t>(m_OutTriggers.size()));
    }
    // Cleared with or without a callback; otherwise the queues would grow with each step and old
    // events would come out late.
    m_OutContacts.clear();
    m_OutPoints.clear();
    m_OutTriggers.clear();
}
} // namespace Detail
} // namespace VorlaPhys

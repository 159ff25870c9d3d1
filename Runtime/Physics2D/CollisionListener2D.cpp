/*
 * Turns Box2D contact callbacks into 2D collision and trigger messages for components. A hash
 * table holds one record per collider pair; BeginContact, PreSolve and EndContact update its touch
 * count, state and contact details, and no message goes out until DispatchReports runs. The
 * dispatch copies the due records into m_Pending, moves the table on to its next state and then
 * sends from the copies, so handlers can mark or forget colliders meanwhile. m_Changed notes the
 * slots touched since the last dispatch, which lets both the dispatch and the forget calls avoid
 * walking the whole table.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>

namespace
{
constexpr int32_t kCollisionReportParam = 100007;
constexpr int32_t kColliderParam = Collider2D::kClassID;
// Has to be a power of two: Probe wraps its index with size - 1 as a bit mask, and Grow only ever
// doubles this value.
constexpr size_t kFirstSlotCount = 64;

// Marks a slot whose record was erased. The all-ones address cannot belong to a real collider, so
// it never equals a key being looked up.
const Collider2D* const kDeletedKey = reinterpret_cast<const Collider2D*>(~uintptr_t(0));

// The values also index the second dimension of the delivered table in DispatchReports, so they
// must stay 0, 1 and 2.
enum MessageKind
{
    kEnter,
    kStay,
    kExit
};

// The default sink. Its address doubles as a flag: code that compares m_Sink with it may skip
// messages that no class handles, which is not done for a custom sink.
void SendToEveryComponent(Vorla::Component& receiver, const MessageIdentifier& message, MessageData& data)
{
    receiver.SendMessageToGameObject(message, data);
}

// Null means that no collider is attached to the fixture. LibraryListener drops such contacts
// before they reach CollisionListener2D; code that walks Box2D's contact lists has to test for
// null itself.
Collider2D* ColliderOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// The collider itself must not be null. EndContact uses this to tell a real separation from a
// contact that ended because an object was deactivated or a collider disabled.
bool IsUsable(Collider2D* collider)
{
    Vorla::GameObject* object = collider->GetGameObjectPtr();
    return object != nullptr && object->IsActiveInHierarchy() && collider->GetEnabled();
}

Vorla::GameObject* ObjectOf(const Vorla::Component* component)
{
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

// Keeps the Box2D interface out of CollisionListener2D and filters out contacts in which either
// fixture lacks a collider, so the owner's callbacks may dereference both colliders unchecked.
class LibraryListener final : public b2ContactListener
{
public:
    explicit LibraryListener(CollisionListener2D& owner)
        : m_Owner(owner)
    {
    }

    void BeginContact(b2Contact* contact) override
    {
        if (Owned(*contact))
        {
            m_Owner.BeginContact(*contact);
        }
    }

    void EndContact(b2Contact* contact) override
    {
        if (Owned(*contact))
        {
            m_Owner.EndContact(*contact);
        }
    }

    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        // The owner is asked first because pre-solve runs for each touching solid contact in each
        // step; when nothing would act, the fixtures are not even looked at.
        if (m_Owner.PreSolveMayAct() && Owned(*contact))
        {
            m_Owner.PreSolve(*contact);
        }
    }

    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

private:
    // Fixtures no collider made (the module's own test and benchmark scenes) have no record.
    static bool Owned(b2Contact& contact)
    {
        return ColliderOf(contact.GetFixtureA()) != nullptr && ColliderOf(contact.GetFixtureB()) != nullptr;
    }

    CollisionListener2D& m_Owner;
};

CollisionListener2D g_Listener;
} // namespace

CollisionListener2D& GetPhysics2DCollisionListener()
{
    return g_Listener;
}

CollisionListener2D::CollisionListener2D()
    : m_Sink(&SendToEveryComponent)
    , m_Adapter(std::make_unique<LibraryListener>(*this))
{
}

CollisionListener2D::~CollisionListener2D() = default;

void CollisionListener2D::SetMessageSink(Collision2DMessageSink sink)
{
    // Null brings back the default delivery, so m_Sink can be called without a check.
    m_Sink = sink != nullptr ? sink : &SendToEveryComponent;
    // The cached answer depends on the sink, so it has to be worked out again.
    m_DetailsNeed = kDetailsNeedUnknown;
}

b2ContactListener& CollisionListener2D::GetLibraryListener()
{
    return *m_Adapter;
}

// A value-initialised Key is empty, which is why Grow can fill a new table with Key().
bool CollisionListener2D::IsEmpty(const Key& key)
{
    return key.first == nullptr && key.second == nullptr;
}

// A deleted slot does not end a probe run, unlike an empty one; lookups step over it to reach keys
// stored further along.
bool CollisionListener2D::IsDeleted(const Key& key)
{
    return key.first == kDeletedKey && key.second == kDeletedKey;
}

// The slot holding the key, else the first empty slot of its probe run.
size_t CollisionListener2D::Probe(const Collider2D* first, const Collider2D* second) const
{
    // The table must have slots here. With none, the mask would wrap to the largest size_t and the
    // first read would be out of bounds, so callers test m_Count or grow the table first.
    const size_t mask = m_Keys.size() - 1;
    const size_t a = std::hash<const void*>()(first);
    const size_t b = std::hash<const void*>()(second);
    size_t index = (a * 0x9E3779B97F4A7C15ull ^ (b + (a << 6) + (a >> 2))) & mask;
    // Linear probing ends because Insert keeps at least half of the slots empty, with deleted ones
    // counted as used. Deleted slots are passed over and not handed out for reuse.
    while (true)
    {
        const Key& key = m_Keys[index];
        if (IsEmpty(key) || (key.first == first && key.second == second))
        {
            return index;
        }
        index = (index + 1) & mask;
    }
}

namespace
{
// Orders the pair by instance ID, so both argument orders give one key: IDs 7 and 3 are stored as
// 3, 7 either way. It reads both colliders, so they must still be alive.
std::pair<const Collider2D*, const Collider2D*> KeyOf(const Collider2D* a, const Collider2D* b)
{
    if (a->GetInstanceID() <= b->GetInstanceID())
    {
        return {a, b};
    }
    return {b, a};
}
} // namespace

Collision2DReport* CollisionListener2D::Find(const Collider2D* a, const Collider2D* b)
{
    // Also covers the table without slots, before the first Insert and after Clear, which Probe
    // cannot handle.
    if (m_Count == 0)
    {
        return nullptr;
    }
    const auto [first, second] = KeyOf(a, b);
    const size_t slot = Probe(first, second);
    return IsEmpty(m_Keys[slot]) ? nullptr : &m_Reports[slot];
}

// Find changes nothing, so casting const away is harmless and one lookup serves both. The pointer
// leads into m_Reports and is good only until the table grows or is cleared.
const Collision2DReport* CollisionListener2D::FindReport(const Collider2D* a, const Collider2D* b) const
{
    return const_cast<CollisionListener2D*>(this)->Find(a, b);
}

// The pair must not be in the table yet; BeginContact calls Find first. With 64 slots the 32nd
// used slot still fits (32 * 2 = 64), and the next insert rehashes. Growing comes before Probe
// because it moves the slots, and it also creates the first table.
Collision2DReport& CollisionListener2D::Insert(const Collider2D* a, const Collider2D* b)
{
    if ((m_Used + 1) * 2 > m_Keys.size())
    {
        Grow();
    }
    const auto [first, second] = KeyOf(a, b);
    const size_t slot = Probe(first, second);
    m_Keys[slot] = Key{first, second};
    m_Reports[slot] = Collision2DReport();
    ++m_Count;
    // Probe returned an empty slot, not a deleted one, so the number of used slots rises with each
    // insert.
    ++m_Used;
    NoteChanged(slot);
    return m_Reports[slot];
}

// A slot may be noted several times; DispatchReports removes the duplicates. The list is capped at
// the table size, and beyond that the overflow flag makes readers walk the whole table, so no
// change is lost.
void CollisionListener2D::NoteChanged(size_t slot)
{
    if (m_Changed.size() < m_Keys.size())
    {
        m_Changed.push_back(uint32_t(slot));
    }
    else
    {
        m_ChangedOverflow = true;
    }
}

// The slot is marked deleted, not empty, because an empty slot would cut off keys that were placed
// after it in the same probe run. m_Used stays as it is until Grow drops the deleted slots.
void CollisionListener2D::Erase(size_t slot)
{
    m_Keys[slot] = Key{kDeletedKey, kDeletedKey};
    --m_Count;
}

// Rehashes the live records into a table twice as large when they fill half of it, else into one
// of the same size (which drops the deleted slots).
void CollisionListener2D::Grow()
{
    size_t size = m_Keys.empty() ? kFirstSlotCount : m_Keys.size();
    // With 64 slots, 15 live records give 16 * 4 = 64 and the size stays, while 16 give 68 and the
    // table doubles to 128. A table filled mainly by deleted slots is thus only compacted.
    if ((m_Count + 1) * 4 > size)
    {
        size *= 2;
    }
    // The spare arrays keep their storage, so compacting a table of the same size allocates nothing.
    m_SpareKeys.swap(m_Keys);
    m_SpareReports.swap(m_Reports);
    m_Keys.assign(size, Key());
    m_Reports.assign(size, Collision2DReport());
    // Only live records are copied over, so no deleted slots remain to be counted.
    m_Used = m_Count;
    for (size_t old = 0; old < m_SpareKeys.size(); ++old)
    {
        const Key& key = m_SpareKeys[old];
        if (!IsEmpty(key) && !IsDeleted(key))
        {
            const size_t slot = Probe(key.first, key.second);
            m_Keys[slot] = key;
            m_Reports[slot] = m_SpareReports[old];
        }
    }
    // The slots moved: the reports a dispatch has to visit are found again.
    m_Changed.clear();
    m_ChangedOverflow = false;
    // The old slot numbers mean nothing in the new table. A record that is touching and already
    // reported needs no visit; any other one is noted again, so a pending Enter or Exit survives
    // the rehash.
    for (size_t slot = 0; slot < m_Keys.size(); ++slot)
    {
        const Collision2DReport& report = m_Reports[slot];
        if (!IsEmpty(m_Keys[slot]) && !IsDeleted(m_Keys[slot]) &&
            (report.state != Collision2DReport::kTouching || report.reported == 0))
        {
            NoteChanged(slot);
        }
    }
}

// Drops all records without sending any Exit. The table is left with no slots, so lookups rely on
// m_Count being 0 until the next Insert builds it again. The sink is kept.
void CollisionListener2D::Clear()
{
    m_Keys.clear();
    m_Reports.clear();
    m_SpareKeys.clear();
    m_SpareReports.clear();
    m_Count = 0;
    m_Used = 0;
    m_Pending.clear();
    m_Changed.clear();
    m_ChangedOverflow = false;
    m_KeptDisabled.clear();
    m_DetailsNeed = kDetailsNeedUnknown;
}

// Box2D enables a contact again whenever it updates it, so a single SetEnabled(false) lasts one
// step. Remembering the contact lets PreSolve repeat the disable until EndContact removes it.
void CollisionListener2D::KeepContactDisabled(b2Contact& contact)
{
    contact.SetEnabled(false);
    m_KeptDisabled.insert(&contact);
}

namespace
{
// Starts the record over with one touching contact. When continuing is true, the pair counts as
// never having parted: it goes straight to touching and keeps its reported flag, so no second
// Enter is sent.
void Fill(Collision2DReport& report, b2Contact& contact, bool continuing)
{
    Collider2D* a = ColliderOf(contact.GetFixtureA());
    Collider2D* b = ColliderOf(contact.GetFixtureB());
    report.rigidbodyA = a->GetAttachedRigidbody();
    report.rigidbodyB = b->GetAttachedRigidbody();
    report.colliderA = a;
    report.colliderB = b;
    report.touchCount = 1;
    report.pointCount = 0;
    report.relativeVelocity = Vector2f(0.0f, 0.0f);
    report.sideA = 0;
    report.trigger = contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor();
    report.enabled = contact.IsEnabled();
    report.state = continuing ? Collision2DReport::kTouching : Collision2DReport::kEnterPending;
    if (!continuing)
    {
        report.reported = 0;
    }
}
} // namespace

void CollisionListener2D::BeginContact(b2Contact& contact)
{
    // The effectors decide first, so the record sees a contact they disabled as disabled.
    if (Effector2D::AnyExist())
    {
        Effector2D::HandleContactBegin(contact);
    }
    // Colliders can have several fixtures, so one pair can own several contacts at once. They
    // share this record, and touchCount tells how many are touching.
    Collider2D* a = ColliderOf(contact.GetFixtureA());
    Collider2D* b = ColliderOf(contact.GetFixtureB());
    Collision2DReport* report = Find(a, b);
    if (report == nullptr)
    {
        Fill(Insert(a, b), contact, false);
        return;
    }
    report->enabled = contact.IsEnabled();
    // The distance from the start of the array gives back the slot number that Find does not
    // return.
    NoteChanged(size_t(report - m_Reports.data()));
    switch (report->state)
    {
        case Collision2DReport::kEnterPending:
        case Collision2DReport::kTouching:
            ++report->touchCount;
            break;
        // The contacts were marked while a collider was being rebuilt. Touching again before the
        // next dispatch carries the old touch on, with neither Exit nor Enter.
        case Collision2DReport::kRebuilding:
            Fill(*report, contact, true);
            break;
        case Collision2DReport::kExitPending:
            // The pair touched again before its Exit went out: it simply goes on touching.
            Fill(*report, contact, true);
            break;
        default:
            // A forgotten record is reused as a new touch, so the pair gets an Enter again.
            Fill(*report, contact, false);
            break;
    }
}

void CollisionListener2D::EndContact(b2Contact& contact)
{
    if (Effector2D::AnyExist())
    {
        Effector2D::HandleContactEnd(contact);
    }
    // The set holds bare addresses. One left behind after Box2D frees the contact could match a
    // later contact at the same address and disable that one.
    if (!m_KeptDisabled.empty())
    {
        m_KeptDisabled.erase(&contact);
    }
    Collider2D* a = ColliderOf(contact.GetFixtureA());
    Collider2D* b = ColliderOf(contact.GetFixtureB());
    // A disable made by an effector or by KeepContactDisabled must not outlast the touch it was
    // meant for.
    contact.SetEnabled(true);
    const auto [first, second] = KeyOf(a, b);
    if (m_Count == 0)
    {
        return;
    }
    const size_t slot = Probe(first, second);
    // The record may already be gone, for example after ForgetCollider.
    if (IsEmpty(m_Keys[slot]))
    {
        return;
    }
    Collision2DReport& report = m_Reports[slot];
    // With three contacts touching, the first two to end only lower the count to 2 and then 1; the
    // pair has parted when it reaches 0.
    if (--report.touchCount > 0)
    {
        return;
    }
    NoteChanged(slot);
    // A touch that ended because an object went inactive or a collider was disabled is dropped
    // without an Exit.
    if (!IsUsable(a) || !IsUsable(b))
    {
        report.state = Collision2DReport::kForgotten;
        return;
    }
    // A rebuilding record waits in that state: a new contact turns it back to touching, otherwise
    // the next dispatch turns it into an Exit.
    if (report.state == Collision2DReport::kForgotten || report.state == Collision2DReport::kRebuilding)
    {
        return;
    }
    // Exit is sent only if a dispatch has already seen the pair. A pair that touches and parts
    // between two dispatches is erased and sends nothing.
    if (report.reported)
    {
        report.state = Collision2DReport::kExitPending;
    }
    else
    {
        Erase(slot);
    }
}

// True if any of the three jobs of PreSolve has work: keeping contacts disabled, running effectors
// or recording details.
bool CollisionListener2D::PreSolveMayAct()
{
    return !m_KeptDisabled.empty() || Effector2D::AnyExist() || ReportDetailsNeeded();
}

void CollisionListener2D::PreSolve(b2Contact& contact)
{
    // A contact kept disabled bypasses the effectors, which therefore cannot enable it again.
    if (!m_KeptDisabled.empty() && IsContactKeptDisabled(contact))
    {
        contact.SetEnabled(false);
    }
    else if (Effector2D::AnyExist())
    {
        Effector2D::HandleContactPreSolve(contact);
    }
    if (!ReportDetailsNeeded())
    {
        return;
    }
    Collision2DReport* report = Find(ColliderOf(contact.GetFixtureA()), ColliderOf(contact.GetFixtureB()));
    if (report == nullptr)
    {
        return;
    }
    report->enabled = contact.IsEnabled();
    // A forgotten or exiting record takes no new contact details.
    if (report->state != Collision2DReport::kEnterPending && report->state != Collision2DReport::kTouching &&
        report->state != Collision2DReport::kRebuilding)
    {
        return;
    }
    b2WorldManifold manifold;
    contact.GetWorldManifold(&manifold);
    // With several contacts in one pair, each call overwrites the details, so the record ends up
    // with those of the last contact solved. pointCount tells how many of the two entries copied
    // below count.
    report->pointCount = contact.GetManifold()->pointCount;
    report->normal = Vector2f(manifold.normal.x, manifold.normal.y);
    for (int i = 0; i < 2; ++i)
    {
        report->points[i] = FromLibrary(manifold.points[i]);
        report->separations[i] = manifold.separations[i];
    }
    // Each side's body is its fixture's body: the attached rigid body's, else the ground body.
    const b2Vec2 velocityA = contact.GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(manifold.points[0]);
    const b2Vec2 velocityB = contact.GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(manifold.points[0]);
    // Velocity of B as seen from A, at the first contact point: if A rests and B moves at (0, -5),
    // the result points along (0, -5).
    report->relativeVelocity = FromLibrary(velocityB - velocityA);
}

// Every record naming a collider is found without walking the table: a record whose pair touches
// is reached through a contact of one of the collider's fixtures, and every other one (its contacts
// ended, or it was marked) has been noted since the last dispatch. A noted list that overflowed
// falls back to the walk.
template <typename Visit>
void CollisionListener2D::VisitRecordsNaming(const Collider2D* collider, const Rigidbody2D* body, Visit&& visit)
{
    // Matches by body if one is given, otherwise by collider. Deleted slots do not match, so a
    // slot reached twice, through the list and then through a contact, is erased once and m_Count
    // stays right.
    const auto names = [&](size_t slot)
    {
        const Key& key = m_Keys[slot];
        if (IsEmpty(key) || IsDeleted(key))
        {
            return false;
        }
        if (body != nullptr)
        {
            return m_Reports[slot].rigidbodyA == body || m_Reports[slot].rigidbodyB == body;
        }
        return key.first == collider || key.second == collider;
    };
    if (m_Count == 0)
    {
        return;
    }
    if (m_ChangedOverflow)
    {
        for (size_t slot = 0; slot < m_Keys.size(); ++slot)
        {
            if (names(slot))
            {
                visit(slot);
            }
        }
        return;
    }
    // Visiting may note slots again (never past the entries read here) or erase them; erased slots
    // leave the list, which a dispatch would skip anyway, so a teardown keeps it short.
    const size_t noted = m_Changed.size();
    size_t kept = 0;
    // Goes by index and reads each entry by value, since a visit may append to m_Changed and move
    // its storage. Kept entries slide down over erased ones: if the second of three noted slots is
    // erased, the third takes its place.
    for (size_t i = 0; i < noted; ++i)
    {
        const uint32_t slot = m_Changed[i];
        if (names(slot))
        {
            visit(slot);
        }
        if (!IsDeleted(m_Keys[slot]))
        {
            m_Changed[kept++] = slot;
        }
    }
    // Removes only the gap between the kept entries and the old end; entries appended by the
    // visits lie behind it and stay.
    m_Changed.erase(m_Changed.begin() + ptrdiff_t(kept), m_Changed.begin() + ptrdiff_t(noted));
    const auto visitContactsOf = [&](const Collider2D& owner)
    {
        for (b2Fixture* fixture : owner.GetFixtures())
        {
            // The contact list belongs to the body, so it also holds contacts of the body's other
            // fixtures, which are skipped.
            for (b2ContactEdge* edge = fixture->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
            {
                b2Contact& contact = *edge->contact;
                if (contact.GetFixtureA() != fixture && contact.GetFixtureB() != fixture)
                {
                    continue;
                }
                Collider2D* a = ColliderOf(contact.GetFixtureA());
                Collider2D* b = ColliderOf(contact.GetFixtureB());
                if (a == nullptr || b == nullptr)
                {
                    continue;
                }
                const auto [first, second] = KeyOf(a, b);
                // Gives an empty slot if the pair has no record, for example because the contact
                // is not touching; names then rejects it.
                const size_t slot = Probe(first, second);
                if (names(slot))
                {
                    visit(slot);
                }
            }
        }
    };
    // For a body there is no such search: those records must all be in the noted list already.
    if (collider != nullptr)
    {
        visitContactsOf(*collider);
    }
}

#ifndef NDEBUG
// The walk the targeted visits replace: no live record may name the collider or body in a way
// `missed` calls a miss.
template <typename Missed>
void CollisionListener2D::CheckNoRecordMissed(Missed&& missed) const
{
    // Debug builds only. It walks the full table, the cost that the targeted visits avoid.
    for (size_t slot = 0; slot < m_Keys.size(); ++slot)
    {
        const Key& key = m_Keys[slot];
        assert(IsEmpty(key) || IsDeleted(key) || !missed(key, m_Reports[slot]));
    }
}
#endif

// Gives the records of a collider a new state without erasing them, so the next BeginContact or
// dispatch decides what follows. Forgotten is final here: a later mark does not turn it into
// another state.
void CollisionListener2D::MarkColliderContacts(const Collider2D* collider, int32_t state)
{
    VisitRecordsNaming(collider, nullptr,
                       [&](size_t slot)
                       {
                           if (m_Reports[slot].state != Collision2DReport::kForgotten)
                           {
                               m_Reports[slot].state = state;
                               NoteChanged(slot);
                           }
                       });
#ifndef NDEBUG
    CheckNoRecordMissed(
        [&](const Key& key, const Collision2DReport& report)
        {
            return (key.first == collider || key.second == collider) && report.state != Collision2DReport::kForgotten &&
                   report.state != state;
        });
#endif
    // The copies being sent are separate from the table records, so they are marked as well.
    // DispatchReports can then stop in the middle of a report.
    for (Collision2DReport& report : m_Pending)
    {
        if (report.colliderA == collider || report.colliderB == collider)
        {
            report.state = Collision2DReport::kForgotten;
        }
    }
}

// Erases the records at once, without an Exit. It has to run while the collider is alive and its
// fixtures still exist, since the search goes through their contacts and reads instance IDs.
void CollisionListener2D::ForgetCollider(const Collider2D* collider)
{
    VisitRecordsNaming(collider, nullptr, [&](size_t slot) { Erase(slot); });
#ifndef NDEBUG
    CheckNoRecordMissed([&](const Key& key, const Collision2DReport&)
                        { return key.first == collider || key.second == collider; });
#endif
    for (Collision2DReport& report : m_Pending)
    {
        if (report.colliderA == collider || report.colliderB == collider)
        {
            report.state = Collision2DReport::kForgotten;
        }
    }
}

// Called once the body is gone from the world: its fixtures' contacts have ended, so every record
// naming it has been noted.
void CollisionListener2D::ForgetRigidbody(const Rigidbody2D* body)
{
    VisitRecordsNaming(nullptr, body, [&](size_t slot) { Erase(slot); });
#ifndef NDEBUG
    CheckNoRecordMissed([&](const Key&, const Collision2DReport& report)
                        { return report.rigidbodyA == body || report.rigidbodyB == body; });
#endif
    // Copies in m_Pending are marked, not removed, because DispatchReports may be looping over
    // them by index.
    for (Collision2DReport& report : m_Pending)
    {
        if (report.rigidbodyA == body || report.rigidbodyB == body)
        {
            report.state = Collision2DReport::kForgotten;
        }
    }
}

namespace
{
bool AnyClassSupports(const MessageHandlerTable& table, const MessageIdentifier& message)
{
    return table.AnyClassSupports(message.messageID);
}

// A side without a rigid body never counts as asleep, so such a pair goes on getting Stay
// messages.
bool BothAsleep(const Collision2DReport& report)
{
    if (report.rigidbodyA == nullptr || report.rigidbodyB == nullptr)
    {
        return false;
    }
    const b2Body* a = report.rigidbodyA->GetBody();
    const b2Body* b = report.rigidbodyB->GetBody();
    return a != nullptr && b != nullptr && !a->IsAwake() && !b->IsAwake();
}

const MessageIdentifier& MessageOf(bool trigger, int32_t kind)
{
    if (trigger)
    {
        return kind == kEnter ? kTriggerEnter2D : kind == kExit ? kTriggerExit2D : kTriggerStay2D;
    }
    return kind == kEnter ? kCollisionEnter2D : kind == kExit ? kCollisionExit2D : kCollisionStay2D;
}
} // namespace

// Works the answer out once and caches it until the sink changes, the records are cleared or a
// dispatch ends. A custom sink always gets the details.
bool CollisionListener2D::ReportDetailsNeeded()
{
    if (m_DetailsNeed == kDetailsNeedUnknown)
    {
        // Trigger messages carry the other collider, not the report.
        const MessageHandlerTable& table = GetMessageHandlerTable();
        const bool needed = m_Sink != &SendToEveryComponent || AnyClassSupports(table, kCollisionEnter2D) ||
                            AnyClassSupports(table, kCollisionStay2D) || AnyClassSupports(table, kCollisionExit2D);
        m_DetailsNeed = needed ? kDetailsNeeded : kDetailsNotNeeded;
    }
    return m_DetailsNeed == kDetailsNeeded;
}

// A trigger message carries the other side's collider: the receiver on side A gets collider B. A
// collision message carries a pointer to the report itself, valid only during the call, with sideA
// telling the receiver which side it is on.
void CollisionListener2D::Send(Collision2DReport& report, bool sideA, int32_t kind, Vorla::Component& receiver)
{
    MessageData data;
    if (report.trigger)
    {
        data.SetPointer(sideA ? report.colliderB : report.colliderA, kColliderParam);
    }
    else
    {
        report.sideA = sideA ? 1 : 0;
        data.SetPointer(&report, kCollisionReportParam);
    }
    m_Sink(receiver, MessageOf(report.trigger != 0, kind), data);
}

// Queues a copy of the record if it has something to send, then moves the record itself on. It
// does not note slots, so the caller can loop over m_Changed meanwhile.
void CollisionListener2D::VisitForDispatch(size_t slot, bool sendCollisionStay, bool sendTriggerStay)
{
    if (IsEmpty(m_Keys[slot]) || IsDeleted(m_Keys[slot]))
    {
        return;
    }
    Collision2DReport& report = m_Reports[slot];
    switch (report.state)
    {
        case Collision2DReport::kForgotten:
            Erase(slot);
            break;
        case Collision2DReport::kRebuilding:
            // No new contact came since the mark, so the pair has parted and an Exit is due.
            report.state = Collision2DReport::kExitPending;
            m_Pending.push_back(report);
            Erase(slot);
            break;
        case Collision2DReport::kExitPending:
            m_Pending.push_back(report);
            Erase(slot);
            break;
        default:
            // From now on the end of this touch owes an Exit.
            report.reported = 1;
            if (report.state != Collision2DReport::kTouching ||
                ((report.trigger ? sendTriggerStay : sendCollisionStay) && !BothAsleep(report)))
            {
                m_Pending.push_back(report);
            }
            // Set after the copy was queued: the copy keeps kEnterPending and becomes an Enter,
            // while the record can only yield Stay at the next dispatch.
            report.state = Collision2DReport::kTouching;
            break;
    }
}

void CollisionListener2D::DispatchReports()
{
    m_Pending.clear();
    // With the default delivery a stay report no class can receive is not queued: sending it would
    // find no component to call.
    const MessageHandlerTable& table = GetMessageHandlerTable();
    const bool defaultSink = m_Sink == &SendToEveryComponent;
    const bool sendCollisionStay = !defaultSink || AnyClassSupports(table, kCollisionStay2D);
    const bool sendTriggerStay = !defaultSink || AnyClassSupports(table, kTriggerStay2D);
    // Without stay reports a report that was touching and reported at the last dispatch and has not
    // changed since adds nothing, so only the noted slots are visited, in slot order as a full walk
    // would meet them.
    if (sendCollisionStay || sendTriggerStay || m_ChangedOverflow)
    {
        for (size_t slot = 0; slot < m_Keys.size(); ++slot)
        {
            VisitForDispatch(slot, sendCollisionStay, sendTriggerStay);
        }
    }
    else
    {
        // Slots may be noted more than once; sorting brings duplicates together, so each slot is
        // visited once and no Enter is queued twice.
        std::sort(m_Changed.begin(), m_Changed.end());
        m_Changed.erase(std::unique(m_Changed.begin(), m_Changed.end()), m_Changed.end());
        for (const uint32_t slot : m_Changed)
        {
            VisitForDispatch(slot, false, false);
        }
    }
    m_Changed.clear();
    m_ChangedOverflow = false;

    // With the default delivery an Enter or Exit no class receives would find no component to call.
    bool delivered[2][3] = {};
    // Looked up once for all six messages, so the loop over the reports needs only an array read.
    for (int trigger = 0; trigger < 2; ++trigger)
    {
        for (int kind : {kEnter, kStay, kExit})
        {
            delivered[trigger][kind] = !defaultSink || AnyClassSupports(table, MessageOf(trigger != 0, kind));
        }
    }
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Without settings, a change made by a handler does not stop the remaining callbacks.
    const bool changeStops = settings != nullptr && settings->GetSettings().changeStopsCallbacks;
    // Scripts may mark or forget reports while they run, but nothing appends to the array.
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        Collision2DReport& report = m_Pending[i];
        // Fixed before the first handler runs, so a handler that marks this report does not change
        // the message its other receivers get.
        const int32_t kind = report.state == Collision2DReport::kEnterPending  ? kEnter
                             : report.state == Collision2DReport::kExitPending ? kExit
                                                                               : kStay;
        if (!delivered[report.trigger != 0 ? 1 : 0][kind])
        {
            continue;
        }
        // The four turns are body A, collider A, body B and collider B.
        for (int receiverSlot = 0; receiverSlot < 4; ++receiverSlot)
        {
            // Tested again before each later receiver, because the handler just called may have
            // changed the pair.
            if (receiverSlot > 0 && changeStops &&
                (report.state == Collision2DReport::kForgotten || report.state == Collision2DReport::kRebuilding))
            {
                break;
            }
            const bool sideA = receiverSlot < 2;
            Rigidbody2D* body = sideA ? report.rigidbodyA : report.rigidbodyB;
            Collider2D* collider = sideA ? report.colliderA : report.colliderB;
            Vorla::Component* receiver = nullptr;
            if (receiverSlot % 2 == 0)
            {
                receiver = body;
            }
            else if (body == nullptr || ObjectOf(body) != ObjectOf(collider))
            {
                // The default sink sends to the whole game object, so a collider on its body's own
                // object would get the message twice. It is a receiver only if it has no body or
                // sits on another object, such as a child.
                receiver = collider;
            }
            if (receiver != nullptr && receiver->GetGameObjectPtr() != nullptr)
            {
                Send(report, sideA, kind, *receiver);
            }
        }
    }
    m_Pending.clear();
    // Handlers may have changed what is needed, so the next PreSolve asks again.
    m_DetailsNeed = kDetailsNeedUnknown;
    // Clears out deleted slots before they lengthen the probe runs. With 10 live records the limit
    // is 10 * 2 + 32 = 52, so 53 used slots trigger it. So few live records never double the table
    // here.
    if (m_Used > m_Count * 2 + kFirstSlotCount / 2)
    {
        Grow();
    }
}

/*
 * Routes Box2D's contact events to the effectors of the colliders involved and answers the contact
 * filter for pairs governed by a collider mask. Each event is handled once for each side of the
 * contact, because either collider may have an effector. Begin stores a record in m_Contacts for
 * kinds that keep them, pre-solve builds a fresh one, and end removes the stored one by its
 * contact pointer. A mask affects existing contacts only once the filter runs again, which
 * RefilterColliders requests.
 */
#include "Runtime/Physics2D/Effector2D.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <box2d/box2d.h>

namespace
{
Collider2D* EffectorFixtureCollider(const b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

Effector2D* EffectorOf(const Collider2D& collider)
{
    // A collider keeps the effector of its game object, a component derived from Effector2D.
    return static_cast<Effector2D*>(collider.GetEffector());
}
} // namespace

// Gives null when the collider is not flagged as used or has no effector. The effector's enabled
// state is not looked at; the begin and pre-solve hooks test it themselves.
Effector2D* GetUsedEffector(const Collider2D& collider)
{
    return collider.GetColliderFields().usedByEffector ? EffectorOf(collider) : nullptr;
}

template <class TransferT>
void Effector2D::Fields::Transfer(TransferT& transfer)
{
    transfer.Transfer(useColliderMask, "m_UseColliderMask");
    // The flag before this may leave the stream off alignment, so padding comes before the mask;
    // dropping it would shift every later field.
    transfer.Align();
    transfer.Transfer(colliderMask, "m_ColliderMask");
}

std::atomic<int32_t> Effector2D::s_LiveCount{0};

Effector2D::Effector2D(MemLabelIdentifier label)
    : Behaviour(label)
    , m_Contacts(kMemPhysics2D)
{
    // Relaxed order is enough because the counter publishes no other data; it only tells whether
    // effectors exist.
    s_LiveCount.fetch_add(1, std::memory_order_relaxed);
}

Effector2D::~Effector2D()
{
    s_LiveCount.fetch_sub(1, std::memory_order_relaxed);
    GetEffectorNode().Unlink();
}

template <class TransferT>
void Effector2D::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    m_Effector.Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Effector2D)

void Effector2D::Reset()
{
    Behaviour::Reset();
    m_Effector = Fields();
}

void Effector2D::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // Mode 0 refilters, as does a mode with bit 4 or 16 set: 6 & 20 is 4, so mode 6 does, while 8
    // & 20 is 0, so mode 8 does not.
    if (mode == 0 || (mode & (4 | 16)) != 0)
    {
        RefilterColliders();
    }
}

void Effector2D::CleanupBeforeDelete()
{
    GetEffectorNode().Unlink();
    m_Contacts.clear();
    // The colliders of the game object forget this effector, so no later contact reaches it.
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Vorla::Component* component = gameObject->GetComponentAtIndex(i);
            if (component != nullptr && component->IsDerivedFrom(Collider2D::kClassID))
            {
                static_cast<Collider2D*>(component)->ComponentRemoved(this);
            }
        }
    }
    Behaviour::CleanupBeforeDelete();
}

void Effector2D::AddToUpdateLists()
{
    Physics2DManager* manager = GetPhysics2DManager();
    // A kind that keeps no contact records is never added to the manager's pass, and
    // RemoveFromUpdateLists tests the same condition.
    if (KeepsContactRecords() && manager != nullptr)
    {
        manager->AddEffector(*this);
    }
}

// Only the place in the manager's list is given up. The records stay, and BeginSide goes on adding
// to them while the effector is disabled, so contacts that began meanwhile are known when it is
// enabled again.
void Effector2D::RemoveFromUpdateLists()
{
    if (KeepsContactRecords())
    {
        GetEffectorNode().Unlink();
    }
}

void Effector2D::RefilterColliders()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || gameObject == nullptr)
    {
        return;
    }
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vorla::Component* component = gameObject->GetComponentAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(Collider2D::kClassID))
        {
            continue;
        }
        auto* collider = static_cast<Collider2D*>(component);
        if (!collider->GetEnabled() || !collider->GetColliderFields().usedByEffector)
        {
            continue;
        }
        for (b2Fixture* fixture : collider->GetFixtures())
        {
            // This only marks the fixture's contacts and proxies; Box2D asks the filter again
            // during its next step, not inside this call.
            fixture->Refilter();
        }
    }
}

// Handles the contact as seen by one collider: with ownIsA true, fixture A is the effector's side
// and B the affected one, otherwise the reverse.
void Effector2D::BeginSide(b2Contact& contact, bool ownIsA)
{
    b2Fixture* ownFixture = ownIsA ? contact.GetFixtureA() : contact.GetFixtureB();
    b2Fixture* otherFixture = ownIsA ? contact.GetFixtureB() : contact.GetFixtureA();
    Collider2D* own = EffectorFixtureCollider(ownFixture);
    Collider2D* other = EffectorFixtureCollider(otherFixture);
    Effector2D* effector = own != nullptr ? GetUsedEffector(*own) : nullptr;
    if (effector == nullptr || other == nullptr)
    {
        return;
    }
    EffectorContact record;
    record.ownBody = own->GetBody();
    record.ownCollider = own;
    record.ownFixture = ownFixture;
    record.ownChildIndex = ownIsA ? contact.GetChildIndexA() : contact.GetChildIndexB();
    record.otherBody = other->GetBody();
    record.otherCollider = other;
    record.otherFixture = otherFixture;
    record.otherChildIndex = ownIsA ? contact.GetChildIndexB() : contact.GetChildIndexA();
    record.contact = &contact;
    record.ownIsA = ownIsA;
    if (effector->KeepsContactRecords())
    {
        // Stored before the enabled test, so a disabled effector still follows its contacts. The
        // array holds a copy; the hook below is given the local record.
        effector->m_Contacts.push_back(record);
    }
    if (effector->GetEnabled())
    {
        effector->OnContactBegin(record);
    }
}

// When both colliders are used by effectors, the contact yields two records, one from each side's
// view.
void Effector2D::HandleContactBegin(b2Contact& contact)
{
    BeginSide(contact, true);
    BeginSide(contact, false);
}

// The record is rebuilt from the contact rather than searched for in m_Contacts, so kinds that
// keep no records get this hook too.
void Effector2D::PreSolveSide(b2Contact& contact, bool ownIsA)
{
    b2Fixture* ownFixture = ownIsA ? contact.GetFixtureA() : contact.GetFixtureB();
    b2Fixture* otherFixture = ownIsA ? contact.GetFixtureB() : contact.GetFixtureA();
    Collider2D* own = EffectorFixtureCollider(ownFixture);
    Collider2D* other = EffectorFixtureCollider(otherFixture);
    Effector2D* effector = own != nullptr ? GetUsedEffector(*own) : nullptr;
    if (effector == nullptr || other == nullptr || !effector->GetEnabled())
    {
        return;
    }
    EffectorContact record;
    record.ownBody = own->GetBody();
    record.ownCollider = own;
    record.ownFixture = ownFixture;
    record.ownChildIndex = ownIsA ? contact.GetChildIndexA() : contact.GetChildIndexB();
    record.otherBody = other->GetBody();
    record.otherCollider = other;
    record.otherFixture = otherFixture;
    record.otherChildIndex = ownIsA ? contact.GetChildIndexB() : contact.GetChildIndexA();
    record.contact = &contact;
    record.ownIsA = ownIsA;
    effector->OnContactPreSolve(record);
}

void Effector2D::HandleContactPreSolve(b2Contact& contact)
{
    PreSolveSide(contact, true);
    PreSolveSide(contact, false);
}

void Effector2D::EndSide(b2Contact& contact, b2Fixture& fixture)
{
    Collider2D* collider = EffectorFixtureCollider(&fixture);
    // The used-by-effector flag is deliberately not tested: it may have been cleared since the
    // contact began, and the record would then outlive the contact it points to.
    Effector2D* effector = collider != nullptr ? EffectorOf(*collider) : nullptr;
    if (effector == nullptr)
    {
        return;
    }
    dynamic_array<EffectorContact>& records = effector->m_Contacts;
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (records[i].contact == &contact)
        {
            // One call removes at most one record, matching the single record that each side adds
            // at the start.
            records.erase(records.begin() + i);
            return;
        }
    }
}

void Effector2D::HandleContactEnd(b2Contact& contact)
{
    EndSide(contact, *contact.GetFixtureA());
    EndSide(contact, *contact.GetFixtureB());
}

bool Effector2D::UsesColliderMask(const Collider2D& collider)
{
    const Effector2D* effector = GetUsedEffector(collider);
    return effector != nullptr && effector->m_Effector.useColliderMask;
}

// Tests one direction only: whether the effector of `collider` lets `other` in. A collider not
// used by an effector accepts everything, while one flagged as used without having an effector
// accepts nothing.
bool Effector2D::AcceptsCollider(const Collider2D& collider, const Collider2D& other)
{
    if (!collider.GetColliderFields().usedByEffector)
    {
        return true;
    }
    const Effector2D* effector = EffectorOf(collider);
    if (effector == nullptr || effector->RejectsAllContacts())
    {
        return false;
    }
    const Vorla::GameObject* gameObject = other.GetGameObjectPtr();
    const uint32_t layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    // The range test must come first, since shifting a 32-bit value by 32 or more is undefined.
    // Layer 5 needs bit 0x20 in the mask; an object without a game object counts as layer 0.
    if (layer >= 32 || (effector->m_Effector.colliderMask.m_Bits & (1u << layer)) == 0)
    {
        return false;
    }
    const b2Body* body = other.GetBody();
    // Colliders on static bodies are refused whatever the mask says; one without a body passes.
    return body == nullptr || body->GetType() != b2_staticBody;
}

// Both directions must agree: the effector of `a` is asked about the layer of `b`, and the
// effector of `b` about the layer of `a`.
bool Effector2D::ShouldCollide(const Collider2D& a, const Collider2D& b)
{
    return a.GetEnabled() && b.GetEnabled() && AcceptsCollider(a, b) && AcceptsCollider(b, a);
}

// Copies only what the base's own record fills in; a kind has to save its own fields besides.
Effector2D::Snapshot Effector2D::TakeSnapshot()
{
    return Snapshot{GetGameObjectPtr(), EnabledByteForTransfer(), m_Effector};
}

// Puts the values back directly and does not refilter, so existing contacts are not tested again
// here.
void Effector2D::RestoreSnapshot(const Snapshot& snapshot)
{
    SetGameObjectInternal(snapshot.gameObject);
    EnabledByteForTransfer() = snapshot.enabled;
    m_Effector = snapshot.effector;
}

// The kinds' records start with these fields.
template void Effector2D::Transfer(BinaryWriteTransfer&);
// The template's body is in this .cpp, so a kind defined in another file can link only against
// transfer types instantiated here; a new transfer type needs its own line.
template void Effector2D::Transfer(BinaryReadTransfer&);
template void Effector2D::Transfer(SwappedReadTransfer&);
template void Effector2D::Transfer(SafeReadTransfer&);
template void Effector2D::Transfer(TypeTreeTransfer&);
template void Effector2D::Transfer(RemapTransfer&);

#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/BitField.h"

#include <atomic>
#include <cstdint>

class Collider2D;
class b2Body;
class b2Contact;
class b2Fixture;

// One (contact, side) an effector follows: the effector side is the collider on the effector's game
// object that has "m_UsedByEffector", the other side the collider being affected. The pointers stay
// valid because the library ends every touching contact, and the record with it, before freeing it.
struct EffectorContact
{
    b2Body* ownBody = nullptr;
    Collider2D* ownCollider = nullptr;
    b2Fixture* ownFixture = nullptr;
    int32_t ownChildIndex = 0;
    b2Body* otherBody = nullptr;
    Collider2D* otherCollider = nullptr;
    b2Fixture* otherFixture = nullptr;
    int32_t otherChildIndex = 0;
    b2Contact* contact = nullptr;
    bool ownIsA = false;
};

// The base of the 2D effectors: behaviours that act on whatever touches the colliders of their game
// object that are used by an effector. The contact listener reports each contact's begin, pre-solve
// and end; kinds that keep contact records join the manager's per-step effector pass while enabled.
class Effector2D : public Behaviour, public Physics2DStepEffector
{
public:
    static constexpr int32_t kClassID = 248;

    struct Fields
    {
        bool useColliderMask = true;
        BitField colliderMask{0xFFFFFFFFu};

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit Effector2D(MemLabelIdentifier label);

    void AfterLoad(int32_t mode) override;
    void Reset() override;
    void CleanupBeforeDelete() override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The listener's hooks, run inside the world step: they may change the contact's flags, friction
    // and restitution and the records, and create or destroy nothing of the library's.
    static void HandleContactBegin(b2Contact& contact);
    static void HandleContactPreSolve(b2Contact& contact);
    static void HandleContactEnd(b2Contact& contact);
    // The filter's test for a pair in which an effector's collider mask replaces the layer matrix.
    static bool UsesColliderMask(const Collider2D& collider);
    static bool ShouldCollide(const Collider2D& a, const Collider2D& b);
    static bool AcceptsCollider(const Collider2D& collider, const Collider2D& other);

    // False while no effector object exists, so that no collider can be used by one: the contact
    // hooks then have nothing to do.
    static bool AnyExist() { return s_LiveCount.load(std::memory_order_relaxed) != 0; }

    virtual void OnContactBegin(EffectorContact&) {}

    virtual void OnContactPreSolve(EffectorContact&) {}

    void UpdateEffector(float) override {}

    virtual bool KeepsContactRecords() const { return true; }

    virtual bool RejectsAllContacts() const { return false; }

    // Makes the library run the filter again for the contacts of the effector's used colliders.
    virtual void RefilterColliders();

    bool HoldsContacts() const override { return !m_Contacts.empty(); }

    const dynamic_array<EffectorContact>& GetContacts() const { return m_Contacts; }

    const Fields& GetEffectorFields() const { return m_Effector; }

    void SetUseColliderMask(bool use) { m_Effector.useColliderMask = use; }

    void SetColliderMask(uint32_t mask) { m_Effector.colliderMask.m_Bits = mask; }

protected:
    ~Effector2D() override;

    // What the kinds' checked reads put back when a record turns out corrupt part-way.
    struct Snapshot
    {
        Vorla::GameObject* gameObject;
        uint8_t enabled;
        Fields effector;
    };

    Snapshot TakeSnapshot();
    void RestoreSnapshot(const Snapshot& snapshot);

    Fields m_Effector;
    dynamic_array<EffectorContact> m_Contacts;

private:
    static void BeginSide(b2Contact& contact, bool ownIsA);
    static void PreSolveSide(b2Contact& contact, bool ownIsA);
    static void EndSide(b2Contact& contact, b2Fixture& fixture);

    // Objects may be made on a loading thread.
    static std::atomic<int32_t> s_LiveCount;
};

// The effector of a collider that is used by one, when its game object carries one.
Effector2D* GetUsedEffector(const Collider2D& collider);

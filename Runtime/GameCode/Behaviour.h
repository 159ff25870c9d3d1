#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

#include <cstdint>

class Behaviour;
struct UpdateSlots;

// The intrusive link a behaviour embeds for each update list it can join. Both links are null
// while the node is in no list; a list's sentinel has no owner and links to itself when empty.
// An update manager keeps its members in an array instead: then `slots` names that array and
// `slot` the node's place in it, and the two links stay null.
struct ListNode
{
    ListNode* previous = nullptr;
    ListNode* next = nullptr;
    Behaviour* owner = nullptr;
    UpdateSlots* slots = nullptr;
    uint32_t slot = 0;

    bool IsInList() const { return next != nullptr || slots != nullptr; }

    // Makes this node an empty list's sentinel.
    void MakeSentinel()
    {
        previous = this;
        next = this;
    }

    bool IsEmptySentinel() const { return next == this; }

    void InsertBefore(ListNode& position);
    void Unlink();
};

// A component that can be switched on and off. While it is enabled and its game object is active in
// the hierarchy it sits in the update lists of the phases it takes part in.
class Behaviour : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 8;

    explicit Behaviour(MemLabelIdentifier label)
        : Vorla::Component(label)
    {
    }

    // Class hooks: the four update-list managers.
    static void InitializeClass();
    static void CleanupClass();

    void AfterLoad(int32_t mode) override;
    void HandleDeactivation(int32_t operation) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    virtual void Update() {}

    virtual void FixedUpdate() {}

    virtual void LateUpdate() {}

    virtual void SetEnabled(bool enabled);
    // Joins whatever lists or registries the class needs; undone by RemoveFromUpdateLists.
    virtual void AddToUpdateLists() = 0;
    virtual void RemoveFromUpdateLists() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }

    // True once a script behaviour's destroy step has begun; engine behaviours have no such step.
    virtual bool IsScriptBeingDestroyed() const { return false; }

    // True exactly while AddToUpdateLists has run and RemoveFromUpdateLists has not since.
    bool IsAddedToManager() const { return m_IsAdded != 0; }

    void UpdateEnabledState(bool active);

protected:
    ~Behaviour() override = default;

    // The stored enabled byte, for the transfer functions of derived classes; reading it in place
    // leaves the update lists alone (the after-load step reconciles them).
    uint8_t& EnabledByteForTransfer() { return m_Enabled; }

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled = 1;
    uint8_t m_IsAdded = 0;
};

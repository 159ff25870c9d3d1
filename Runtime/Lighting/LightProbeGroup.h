#pragma once

// The scene component that marks a group of light probes on a game object. The probes themselves
// are baked into the scene's light probes asset; at run time a group holds only the behaviour's
// fields and its place in the process-wide list of enabled and active groups, the most recently
// enabled first. Main thread only.

#include "Runtime/GameCode/Behaviour.h"

#include <cstddef>
#include <cstdint>

class LightProbeGroup;

struct LightProbeGroupNode
{
    LightProbeGroupNode* previous = nullptr;
    LightProbeGroupNode* next = nullptr;
    LightProbeGroup* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
};

// Circular, around a head node that points at itself while the list is empty.
class LightProbeGroupList
{
public:
    LightProbeGroupList();
    LightProbeGroupList(const LightProbeGroupList&) = delete;
    LightProbeGroupList& operator=(const LightProbeGroupList&) = delete;

    // Links the node first; the node must be unlinked.
    void PushFront(LightProbeGroupNode& node);
    // Unlinks the node when it is linked.
    static void Remove(LightProbeGroupNode& node);
    // Unlinks every node.
    void Clear();

    size_t GetCount() const;

    // The owner of the first node, none when the list is empty; then each following one.
    LightProbeGroup* GetFirst() const;
    LightProbeGroup* GetNext(const LightProbeGroup& group) const;

private:
    LightProbeGroupNode m_Head;
};

// Set up empty at start-up and cleared at exit.
LightProbeGroupList& GetLightProbeGroupList();

class LightProbeGroup final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 220;

    explicit LightProbeGroup(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The behaviour's fields only; the type tree and the checked read wrap them in the class's root.
    VORLA_DECLARE_OBJECT_TRANSFERS

    // Moves the group to the front of the list.
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    const LightProbeGroupNode& GetListNode() const { return m_Node; }

protected:
    ~LightProbeGroup() override = default;

private:
    friend class LightProbeGroupList;

    LightProbeGroupNode m_Node;
};

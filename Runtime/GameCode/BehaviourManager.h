#pragma once

#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// One key's members in joining order: those before `runCount` are in the run list, the rest wait
// to join it. A member that leaves leaves a hole (a null node), so a run in progress keeps its place;
// the holes close, in order, once no run is in progress.
struct UpdateSlots
{
    struct Entry
    {
        ListNode* node;
        Behaviour* behaviour;
    };

    std::vector<Entry> entries;
    size_t runCount = 0;
    size_t holes = 0;
    // Runs in progress over these members: holes are left open while one is.
    int32_t running = 0;

    void Append(ListNode& node);
    void Leave(ListNode& node);
    void CloseHoles();
};

// Takes a node out of the update manager array that holds it.
void LeaveUpdateSlots(ListNode& node);

// Update lists ordered by an execution-order key (ascending) and, within one key, by joining order.
// Each key's members sit in one array, so a run reads them in order without chasing links; joining
// and leaving are constant-time, and behaviours may join or leave while a list runs. Main thread only.
class BaseBehaviourManager
{
public:
    // Engine components run before script behaviours of order 0.
    static constexpr int32_t kEngineComponentOrder = -1;

    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Appends to the key's pending list; a node already in a list leaves it first.
    void LinkBehaviour(ListNode& node, int32_t key);
    void UnlinkBehaviour(ListNode& node);
    // Moves every pending list, in order, to the end of its key's run list.
    void IntegrateLists();

    virtual void Update() = 0;

protected:
    // Runs every member once; members that join during the run wait for the next one.
    template <class Call>
    void RunLists(Call call);

private:
    // Heap records so that the nodes' `slots` stay put while the map changes.
    std::map<int32_t, std::unique_ptr<UpdateSlots>> m_Lists;
};

class BehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Made by the Behaviour class's initialise hook, deleted by its clean-up.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

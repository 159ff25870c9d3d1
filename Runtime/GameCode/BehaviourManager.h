#pragma once

#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>
#include <map>
#include <memory>

// Update lists ordered by an execution-order key (ascending) and, within one key, by joining order.
// Joining and leaving are constant-time and allocation-free (the nodes live in the behaviours), and
// behaviours may join or leave while a list runs. Main thread only.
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
    struct Lists
    {
        ListNode run;
        ListNode pending;
    };

    // Sentinels are heap nodes so that their addresses stay put while the map changes.
    std::map<int32_t, std::unique_ptr<Lists>> m_Lists;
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

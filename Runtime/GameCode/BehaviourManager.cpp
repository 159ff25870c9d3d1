/*
 * Calls per-frame updates on behaviours held in per-key arrays, with one lazily made global
 * manager for each kind of update. A node joins through LinkBehaviour and waits past `runCount`
 * until IntegrateLists, which RunLists calls first, takes it into the run. Leaving during a run
 * only blanks an entry, so indexes held by that run stay valid, and the blanks are squeezed out
 * later. Each node stores its array and index, which have to be rewritten whenever its entry
 * moves.
 */
#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"

#include <algorithm>

namespace
{
BehaviourManager* g_BehaviourManager = nullptr;
FixedBehaviourManager* g_FixedBehaviourManager = nullptr;
LateBehaviourManager* g_LateBehaviourManager = nullptr;
UpdateManager* g_UpdateManager = nullptr;

// Takes the global pointer by reference so that the first call fills it and later calls return the
// same object. There is no locking around the check.
template <class T>
T& EnsureManager(T*& manager)
{
    if (manager == nullptr)
    {
        manager = new T();
    }
    return *manager;
}

template <class T>
void DeleteManager(T*& manager)
{
    delete manager;
    manager = nullptr;
}
} // namespace

void UpdateSlots::Append(ListNode& node)
{
    // Closing holes once they make up half the array keeps repeated joining and leaving from
    // growing it without bound. With 8 entries and 4 holes, 4 * 2 >= 8 closes them; with 3 holes
    // the array simply grows. A run walks by index, so entries must not shift while one is in
    // progress.
    if (running == 0 && holes != 0 && holes * 2 >= entries.size())
    {
        CloseHoles();
    }
    entries.push_back(Entry{&node, node.owner});
    node.slots = this;
    node.slot = uint32_t(entries.size() - 1);
}

void UpdateSlots::Leave(ListNode& node)
{
    const size_t at = node.slot;
    node.slots = nullptr;
    node.slot = 0;
    // The last entry can go without a hole because no other index changes. The clamp matters when
    // that entry was in the run list: with 5 entries and `runCount` 5, both become 4; with
    // `runCount` 3 it stays 3.
    if (running == 0 && at + 1 == entries.size())
    {
        entries.pop_back();
        runCount = std::min(runCount, entries.size());
        return;
    }
    // The behaviour may be freed once it has left, so its pointer goes too.
    entries[at] = Entry{nullptr, nullptr};
    ++holes;
}

// Slides the remaining entries down in order and keeps the border between running and waiting
// members. For [A, hole, B, C] with `runCount` 3 the result is [A, B, C] with `runCount` 2, so C
// still waits.
void UpdateSlots::CloseHoles()
{
    size_t kept = 0;
    size_t keptInRun = 0;
    for (size_t at = 0; at < entries.size(); ++at)
    {
        const Entry entry = entries[at];
        if (entry.node == nullptr)
        {
            continue;
        }
        keptInRun += at < runCount ? 1 : 0;
        if (kept != at)
        {
            entries[kept] = entry;
            entry.node->slot = uint32_t(kept);
        }
        ++kept;
    }
    entries.resize(kept);
    runCount = keptInRun;
    holes = 0;
}

void LeaveUpdateSlots(ListNode& node)
{
    node.slots->Leave(node);
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // Members outlive the manager only at shutdown; leave their nodes out of any list.
    for (auto& [key, slots] : m_Lists)
    {
        for (const UpdateSlots::Entry& entry : slots->entries)
        {
            if (entry.node != nullptr)
            {
                entry.node->slots = nullptr;
                entry.node->slot = 0;
            }
        }
    }
}

void BaseBehaviourManager::LinkBehaviour(ListNode& node, int32_t key)
{
    std::unique_ptr<UpdateSlots>& slots = m_Lists[key];
    if (slots == nullptr)
    {
        slots = std::make_unique<UpdateSlots>();
    }
    // Append overwrites the node's `slots` and `slot`, so any earlier place must be given up
    // first, or the old array would keep an entry that the node can no longer find.
    node.Unlink();
    slots->Append(node);
}

void BaseBehaviourManager::UnlinkBehaviour(ListNode& node)
{
    node.Unlink();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& [key, slots] : m_Lists)
    {
        // A nested run may get here while an outer one is walking the array, so holes stay open
        // then. Raising `runCount` does not lengthen the outer run, which keeps its own `end`.
        if (slots->running == 0 && slots->holes != 0)
        {
            slots->CloseHoles();
        }
        slots->runCount = slots->entries.size();
    }
}

template <class Call>
void BaseBehaviourManager::RunLists(Call call)
{
    IntegrateLists();
    // A callback may add a new key, since inserting into a std::map leaves iterators valid. If the
    // new key sorts later it is reached in this loop, but its `runCount` is still 0, so nothing in
    // it runs yet.
    for (auto& [key, slots] : m_Lists)
    {
        UpdateSlots& members = *slots;
        // Members that join during the run are appended past `end`; the entries are read afresh
        // each time because a join may move the array.
        const size_t end = members.runCount;
        // A count rather than a flag, because a callback may start the same manager again: the
        // inner run drops it from 2 to 1, and only the outermost run closes the holes.
        ++members.running;
        for (size_t at = 0; at < end; ++at)
        {
            const UpdateSlots::Entry entry = members.entries[at];
            if (entry.node != nullptr)
            {
                call(*entry.behaviour);
            }
        }
        --members.running;
        if (members.running == 0 && members.holes != 0)
        {
            members.CloseHoles();
        }
    }
}

void BehaviourManager::Update()
{
    RunLists([](Behaviour& behaviour) { behaviour.Update(); });
}

void FixedBehaviourManager::Update()
{
    RunLists([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    RunLists([](Behaviour& behaviour) { behaviour.LateUpdate(); });
}

void UpdateManager::Update()
{
    RunLists([](Behaviour& behaviour) { behaviour.Update(); });
}

BehaviourManager& GetBehaviourManager()
{
    return EnsureManager(g_BehaviourManager);
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return EnsureManager(g_FixedBehaviourManager);
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return EnsureManager(g_LateBehaviourManager);
}

UpdateManager& GetUpdateManager()
{
    return EnsureManager(g_UpdateManager);
}

void Behaviour::InitializeClass()
{
    EnsureManager(g_BehaviourManager);
    EnsureManager(g_FixedBehaviourManager);
    EnsureManager(g_LateBehaviourManager);
    EnsureManager(g_UpdateManager);
}

void Behaviour::CleanupClass()
{
    DeleteManager(g_BehaviourManager);
    DeleteManager(g_FixedBehaviourManager);
    DeleteManager(g_LateBehaviourManager);
    DeleteManager(g_UpdateManager);
}

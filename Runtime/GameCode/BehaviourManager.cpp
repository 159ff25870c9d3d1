#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"

namespace
{
BehaviourManager* g_BehaviourManager = nullptr;
FixedBehaviourManager* g_FixedBehaviourManager = nullptr;
LateBehaviourManager* g_LateBehaviourManager = nullptr;
UpdateManager* g_UpdateManager = nullptr;

// Moves every node of `from` to the end of `to`, keeping their order; `from` is left empty.
void SpliceAll(ListNode& from, ListNode& to)
{
    if (from.IsEmptySentinel())
    {
        return;
    }
    ListNode* first = from.next;
    ListNode* last = from.previous;
    first->previous = to.previous;
    to.previous->next = first;
    last->next = &to;
    to.previous = last;
    from.MakeSentinel();
}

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

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& [key, lists] : m_Lists)
    {
        // Members outlive the manager only at shutdown; leave their nodes out of any list.
        for (ListNode* sentinel : {&lists->run, &lists->pending})
        {
            while (!sentinel->IsEmptySentinel())
            {
                sentinel->next->Unlink();
            }
        }
    }
}

void BaseBehaviourManager::LinkBehaviour(ListNode& node, int32_t key)
{
    std::unique_ptr<Lists>& lists = m_Lists[key];
    if (lists == nullptr)
    {
        lists = std::make_unique<Lists>();
        lists->run.MakeSentinel();
        lists->pending.MakeSentinel();
    }
    node.Unlink();
    node.InsertBefore(lists->pending);
}

void BaseBehaviourManager::UnlinkBehaviour(ListNode& node)
{
    node.Unlink();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& [key, lists] : m_Lists)
    {
        SpliceAll(lists->pending, lists->run);
    }
}

template <class Call>
void BaseBehaviourManager::RunLists(Call call)
{
    IntegrateLists();
    for (auto& [key, lists] : m_Lists)
    {
        // A node that leaves during a call is unlinked from wherever it sits, so one still waiting
        // in the temporary list is simply not reached.
        ListNode waiting;
        waiting.MakeSentinel();
        SpliceAll(lists->run, waiting);
        while (!waiting.IsEmptySentinel())
        {
            ListNode* node = waiting.next;
            node->Unlink();
            node->InsertBefore(lists->run);
            call(*node->owner);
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

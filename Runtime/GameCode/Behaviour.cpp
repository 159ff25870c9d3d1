/*
 * Keeps a behaviour's place in the update lists in step with its enabled byte and its game
 * object's active state. SetEnabled and AfterLoad both go through UpdateEnabledState, which uses
 * m_IsAdded to join or leave only on a change; HandleDeactivation leaves directly. ListNode
 * supplies the linking underneath.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/GameCode/BehaviourManager.h"

namespace
{
Object* ProduceNothing(MemLabelIdentifier, int32_t)
{
    return nullptr;
}

// Abstract: the factory makes nothing, but the class's hooks come from here.
const bool g_BehaviourRegistered = []
{
    RegisterClassImplementation(Behaviour::kClassID,
                                ClassImplementation{&ProduceNothing, sizeof(Behaviour), &Behaviour::InitializeClass,
                                                    nullptr, &Behaviour::CleanupClass});
    return true;
}();
} // namespace

// The node must be in no list, since its old links are overwritten. Inserting before a sentinel
// appends at the end.
void ListNode::InsertBefore(ListNode& position)
{
    previous = position.previous;
    next = &position;
    position.previous->next = this;
    position.previous = this;
}

void ListNode::Unlink()
{
    // Array members have null links, so this test must come before the one on next.
    if (slots != nullptr)
    {
        LeaveUpdateSlots(*this);
        return;
    }
    if (next == nullptr)
    {
        return;
    }
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

bool Behaviour::IsGameObjectActive() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
    {
        return;
    }
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active)
    {
        if (m_IsAdded == m_Enabled)
        {
            return;
        }
        if (m_Enabled != 0)
        {
            // Set before the virtual call, so a nested UpdateEnabledState finds nothing to do.
            m_IsAdded = 1;
            AddToUpdateLists();
        }
        else
        {
            m_IsAdded = 0;
            RemoveFromUpdateLists();
        }
    }
    else if (m_IsAdded != 0)
    {
        m_IsAdded = 0;
        RemoveFromUpdateLists();
    }
}

void Behaviour::AfterLoad(int32_t mode)
{
    Vorla::Component::AfterLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::HandleDeactivation(int32_t)
{
    if (m_IsAdded != 0)
    {
        m_IsAdded = 0;
        RemoveFromUpdateLists();
    }
}

#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/MonoBehaviour.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
std::unique_ptr<GUIManager> g_GUIManager;

// The dispatch always lays out automatically with the game skin.
constexpr int32_t kGameLayout = 1;
constexpr int32_t kGameSkin = 0;

constexpr uint16_t kTabCharacter = 9;
constexpr uint16_t kBackTabCharacter = 25;

bool DoBehaviourGUI(MonoBehaviour& behaviour, int32_t layoutType, int32_t skinMode)
{
    return behaviour.DoGUI(layoutType, skinMode);
}

ObjectGUIState* GetBehaviourGUIState(MonoBehaviour& behaviour)
{
    return behaviour.GetObjectGUIState();
}

MonoBehaviour* FindBehaviour(InstanceID id)
{
    return dynamic_cast<MonoBehaviour*>(FindLoadedObject(id));
}

// Walks a list so that its members may unlink themselves or others during a visit: the nodes move
// to a local head first, and each goes back to the end of the list right before its visit. Nodes
// linked in meanwhile land behind the visited ones and wait for the next walk.
template <class Visit>
void WalkGUIListSafely(ListNode& list, Visit&& visit)
{
    if (list.IsEmptySentinel())
    {
        return;
    }

    struct PendingNodes
    {
        ListNode head;
        ListNode& target;

        // The local head never outlives the walk with nodes on it, also when a visit throws.
        ~PendingNodes()
        {
            while (!head.IsEmptySentinel())
            {
                ListNode* node = head.next;
                node->Unlink();
                node->InsertBefore(target);
            }
        }
    } pending{ListNode(), list};

    pending.head.next = list.next;
    pending.head.previous = list.previous;
    pending.head.next->previous = &pending.head;
    pending.head.previous->next = &pending.head;
    list.MakeSentinel();
    while (!pending.head.IsEmptySentinel())
    {
        ListNode* node = pending.head.next;
        node->Unlink();
        node->InsertBefore(list);
        visit(*node);
    }
}
} // namespace

GUIManager::GUIManager()
{
    m_GUIBehaviours.MakeSentinel();
}

GUIManager::~GUIManager()
{
    ClearLayoutList();
    // Behaviours still listed keep their nodes: detach them from the sentinel that goes.
    while (!m_GUIBehaviours.IsEmptySentinel())
    {
        m_GUIBehaviours.next->Unlink();
    }
}

void GUIManager::AddGUIBehaviour(ListNode& node)
{
    node.Unlink();
    node.InsertBefore(m_GUIBehaviours);
}

size_t GUIManager::GetGUIBehaviourCount() const
{
    size_t count = 0;
    for (const ListNode* node = m_GUIBehaviours.next; node != &m_GUIBehaviours; node = node->next)
    {
        ++count;
    }
    return count;
}

void GUIManager::AppendLayoutEntry(InstanceID behaviour)
{
    if (m_LayoutPool == nullptr)
    {
        m_LayoutPool = std::make_unique<MemoryPool>(true, "mempoolalloc", kLayoutBlockSize, 32768, kMemPoolAlloc);
    }
    auto* entry = static_cast<LayoutEntry*>(m_LayoutPool->Allocate());
    if (entry == nullptr)
    {
        return; // the pool has reported
    }
    *entry = LayoutEntry{m_LayoutLast, nullptr, behaviour, &DoBehaviourGUI, &GetBehaviourGUIState};
    (m_LayoutLast != nullptr ? m_LayoutLast->next : m_LayoutFirst) = entry;
    m_LayoutLast = entry;
    ++m_LayoutCount;
}

void GUIManager::ClearLayoutList()
{
    while (m_LayoutFirst != nullptr)
    {
        LayoutEntry* next = m_LayoutFirst->next;
        m_LayoutPool->Deallocate(m_LayoutFirst);
        m_LayoutFirst = next;
    }
    m_LayoutLast = nullptr;
    m_LayoutCount = 0;
}

bool GUIManager::RunEntry(const LayoutEntry& entry)
{
    MonoBehaviour* behaviour = FindBehaviour(entry.behaviour);
    return behaviour != nullptr && entry.doGUI(*behaviour, kGameLayout, kGameSkin);
}

void GUIManager::ProcessInputEvents()
{
    InputEventQueue* queue = GetInputEventQueuePtr();
    if (queue == nullptr)
    {
        return;
    }
    if (queue->GetCount() > 0)
    {
        m_LastEvent = queue->Get(queue->GetCount() - 1);
    }
    // Scripts may pop records while OnGUI runs, so records are named by sequence number: the walk
    // goes on after the last record it dispatched, and removal finds the used ones wherever they
    // went. A record popped meanwhile is simply gone.
    dynamic_array<uint64_t> used(kMemDynamicArray);
    int32_t index = 0;
    while (index < queue->GetCount())
    {
        const uint64_t sequence = queue->GetSequence(index);
        InputEvent event = queue->Get(index);
        // Touch input brings a move every frame; each would cost a layout pass over every behaviour.
        if (event.type != kInputEventMouseMove)
        {
            DispatchEvent(event, true);
            if (event.type == kInputEventUsed)
            {
                used.push_back(sequence);
            }
        }
        index = queue->FindFirstAfter(sequence);
    }
    for (size_t i = used.size(); i > 0; --i)
    {
        const int32_t position = queue->FindSequence(used[i - 1]);
        if (position >= 0)
        {
            queue->Remove(position);
        }
    }
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManager())
    {
        input->SetResetInputAtEndOfFrame(false);
    }
    InputEvent event = m_LastEvent;
    event.type = kInputEventRepaint;
    DispatchEvent(event, false);
}

void GUIManager::DispatchEvent(InputEvent& event, bool isInput)
{
    GUIState& state = GetGUIState();
    state.SetEvent(event);
    const int64_t startType = state.GetCurrentEvent().type;

    // The keyboard focus is lent for the dispatch and always given back.
    GUIKeyboardState& lent = state.GetKeyboardState();
    lent.keyboardControl = m_Keyboard.keyboardControl;
    lent.namedControls = std::move(m_Keyboard.namedControls);

    struct GiveBack
    {
        GUIKeyboardState& from;
        GUIKeyboardState& to;

        ~GiveBack()
        {
            to.keyboardControl = from.keyboardControl;
            to.namedControls = std::move(from.namedControls);
        }
    } giveBack{lent, m_Keyboard};

    if (m_GUIBehaviours.IsEmptySentinel())
    {
        m_MouseUsed = false;
        state.SetMouseUsed(false);
        return;
    }

    int tabDirection = 0;
    const InputEvent& start = state.GetCurrentEvent();
    if (start.type == kInputEventKeyDown && (start.character == kTabCharacter || start.character == kBackTabCharacter))
    {
        tabDirection = (start.modifiers & kInputEventModifierShift) != 0 ? -1 : 1;
    }

    std::vector<InstanceID> collected;
    collected.reserve(GetGUIBehaviourCount());
    WalkGUIListSafely(m_GUIBehaviours, [&collected](ListNode& node)
                      { collected.push_back(node.owner != nullptr ? node.owner->GetInstanceID() : 0); });

    ClearLayoutList();
    if (!collected.empty())
    {
        state.GetCurrentEvent().type = kInputEventLayout;
        for (InstanceID id : collected)
        {
            if (MonoBehaviour* behaviour = FindBehaviour(id))
            {
                DoBehaviourGUI(*behaviour, kGameLayout, kGameSkin);
            }
            AppendLayoutEntry(id);
        }
        state.GetCurrentEvent().type = startType;
    }

    bool used = false;
    if (isInput)
    {
        state.SetMouseUsed(m_MouseUsed);
        for (const LayoutEntry* entry = m_LayoutFirst; entry != nullptr && !used; entry = entry->next)
        {
            used = RunEntry(*entry);
        }
        // A click on empty space takes the keyboard focus away.
        if (startType == kInputEventMouseDown && !used)
        {
            state.SetKeyboardControl(0);
        }
        if (startType == kInputEventMouseDown || startType == kInputEventMouseUp)
        {
            state.SetMouseUsed(state.GetMouseUsed() || used);
        }
    }
    else
    {
        // Last to first: the behaviour enabled first draws last, on top, as it gets input first.
        state.SetMouseUsed(false);
        m_MouseUsed = false;
        for (const LayoutEntry* entry = m_LayoutLast; entry != nullptr; entry = entry->previous)
        {
            RunEntry(*entry);
        }
    }

    if (tabDirection != 0 && !used && m_LayoutCount != 0)
    {
        std::vector<ObjectGUIState*> states;
        states.reserve(m_LayoutCount);
        for (const LayoutEntry* entry = m_LayoutFirst; entry != nullptr; entry = entry->next)
        {
            MonoBehaviour* behaviour = FindBehaviour(entry->behaviour);
            if (ObjectGUIState* objectState = behaviour != nullptr ? entry->getObjectState(*behaviour) : nullptr)
            {
                states.push_back(objectState);
            }
        }
        state.CycleKeyboardFocus(states, tabDirection > 0);
    }

    m_MouseUsed = state.GetMouseUsed();
    event.type = state.GetCurrentEvent().type;
}

GUIManager* GetGUIManagerPtr()
{
    return g_GUIManager.get();
}

GUIManager& GetGUIManager()
{
    return *g_GUIManager;
}

void CreateGUIManager()
{
    if (g_GUIManager == nullptr)
    {
        g_GUIManager = std::make_unique<GUIManager>();
    }
    CreateGUIState();
}

void DestroyGUIManager()
{
    DestroyGUIState();
    g_GUIManager.reset();
}

#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class MemoryPool;
class MonoBehaviour;

// Delivers events to the OnGUI methods of script behaviours: once a frame the queued input events,
// once a frame a repaint after the cameras. Each dispatch is preceded by a layout event to the same
// behaviours. The manager keeps the behaviours in the order they were last enabled (earliest
// first: it gets input first and is drawn last, on top), the keyboard focus between dispatches,
// the mouse-used flag and Tab focus cycling. Main thread only; a dispatch is never re-entered.
class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Appends a behaviour's node, unlinking it from any list first.
    void AddGUIBehaviour(ListNode& node);
    size_t GetGUIBehaviourCount() const;

    // Dispatches every queued input event but mouse moves; the used ones leave the queue.
    void ProcessInputEvents();
    // One repaint event made from the last input event.
    void Repaint();
    // Dispatches one event; on return the record's type is the current event's final type (used
    // when a behaviour used it).
    void DispatchEvent(InputEvent& event, bool isInput);

    // Whether the GUI has the mouse this frame.
    bool GetMouseUsed() const { return m_MouseUsed; }

    const InputEvent& GetLastEvent() const { return m_LastEvent; }

    const GUIKeyboardState& GetKeyboardState() const { return m_Keyboard; }

    size_t GetLayoutEntryCount() const { return m_LayoutCount; }

    // The layout-list pool; none before the first dispatch with behaviours.
    const MemoryPool* GetLayoutPool() const { return m_LayoutPool.get(); }

private:
    // One behaviour of the last layout pass and the two operations the dispatch runs on it. The
    // behaviour is named by instance id: one destroyed during the dispatch is skipped.
    struct LayoutEntry
    {
        LayoutEntry* previous;
        LayoutEntry* next;
        InstanceID behaviour;
        bool (*doGUI)(MonoBehaviour& behaviour, int32_t layoutType, int32_t skinMode);
        ObjectGUIState* (*getObjectState)(MonoBehaviour& behaviour);
    };

    static constexpr int kLayoutBlockSize = 48;
    static_assert(sizeof(LayoutEntry) <= kLayoutBlockSize, "layout entries are pool blocks");

    void AppendLayoutEntry(InstanceID behaviour);
    void ClearLayoutList();
    // True when the behaviour still exists and its call used the event.
    static bool RunEntry(const LayoutEntry& entry);

    ListNode m_GUIBehaviours;
    LayoutEntry* m_LayoutFirst = nullptr;
    LayoutEntry* m_LayoutLast = nullptr;
    size_t m_LayoutCount = 0;
    std::unique_ptr<MemoryPool> m_LayoutPool;
    bool m_MouseUsed = false;
    InputEvent m_LastEvent;
    GUIKeyboardState m_Keyboard;
};

// Null outside engine initialisation to shutdown.
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();
// The manager and right after it the GUI state; destroyed in reverse.
void CreateGUIManager();
void DestroyGUIManager();

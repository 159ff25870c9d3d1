/*
 * Gives GUI controls their ids, tracks keyboard focus and decides which event type a control gets
 * to see. A dispatch first copies its event in with SetEvent; each behaviour's GUI code then runs
 * between BeginOnGUI and EndOnGUI, which select the id list that GetControlID works on. While ids
 * are handed out for a key-down event, the list also records the neighbours of the focused
 * control, and CycleKeyboardFocus reads these afterwards to move the focus. The id counter and the
 * hot control live outside the state object and outlast it.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>
#include <memory>

namespace
{
// Shared by every GUI state of the run and never reset: ids are never reused, and a control that
// was hot when its behaviour went away stays hot until a script sets another.
struct SharedControlState
{
    // Starts at 1 because 0 means "no control" for both the hot and the keyboard control.
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
};

SharedControlState g_SharedControlState;
std::unique_ptr<GUIState> g_GUIState;

// Accepts the keyboard type and each value above passive; passive itself never takes part in Tab
// order.
bool IsKeyboardFocusable(int32_t focusType)
{
    return focusType == kGUIFocusKeyboard || focusType > kGUIFocusPassive;
}

// The position events that reach only controls under the pointer.
bool IsPositionEvent(int64_t type)
{
    return type == kInputEventMouseDown || type == kInputEventMouseUp || type == kInputEventDragUpdated ||
           type == kInputEventDragPerform || type == kInputEventContextClick;
}

int32_t TakeNewControlID()
{
    return g_SharedControlState.nextControlID++;
}
} // namespace

// The entries stay and only the cursor rewinds, so a behaviour that asks for the same hints in the
// same order gets the same ids in the layout pass and in the event pass. In the four control
// fields -1 means none met yet.
void ControlIDList::BeginCall()
{
    cursor = 0;
    tabState = kSearchingKeyboardControl;
    firstControl = -1;
    lastControl = -1;
    previousControl = -1;
    nextControl = -1;
    hasKeyboardControl = false;
}

GUIState::GUIState() = default;

void GUIState::SetEvent(const InputEvent& event)
{
    // The script side's Event class arrives with the script-side GUI; until then the state's own
    // record stays current.
    if (ScriptingManager* scripting = GetScriptingManagerPtr())
    {
        // The script method runs before the copy because it may change which record is current;
        // the event must land in the record that is current afterwards.
        if (ScriptingMethodPtr method = scripting->GetCommonClasses().makeMasterEventCurrent)
        {
            ScriptingInvocation invocation(method);
            invocation.Invoke();
        }
    }
    *m_CurrentEvent = event;
}

// The object state is borrowed, not owned, and must live until EndOnGUI.
void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectGUIState = &objectState;
    m_Changed = false;
    objectState.controlIDs.BeginCall();
    ++m_GUIDepth;
}

void GUIState::EndOnGUI()
{
    // A name that no control claimed is dropped, or it would stick to the first focusable control
    // of the next behaviour.
    m_NextControlName.reset();
    m_ObjectGUIState = nullptr;
    --m_GUIDepth;
}

int32_t GUIState::GetControlID(int32_t hint, int32_t focusType)
{
    // With no behaviour running there is no list to match against, so each call yields a fresh id
    // that the next pass will not find again.
    if (m_ObjectGUIState == nullptr)
    {
        return TakeNewControlID();
    }
    // For a used event the result is -1, and neither the list nor its cursor changes.
    int32_t id = -1;
    if (m_CurrentEvent->type != kInputEventUsed)
    {
        ControlIDList& list = m_ObjectGUIState->controlIDs;
        id = FindOrAddControlID(list, hint);
        TrackTabOrder(list, id, focusType);
    }
    // Passive controls leave a pending name alone; it waits for the next control of another focus
    // type.
    if (focusType == kGUIFocusPassive)
    {
        return id;
    }
    if (m_NextControlName.has_value())
    {
        NameControl(*m_NextControlName, id);
        m_NextControlName.reset();
    }
    return id;
}

// The rectangle has no influence on the id.
int32_t GUIState::GetControlID(int32_t hint, int32_t focusType, const Rectf&)
{
    return GetControlID(hint, focusType);
}

int32_t GUIState::FindOrAddControlID(ControlIDList& list, int32_t hint)
{
    // The search starts at the cursor and never goes back, which tells equal hints apart by order.
    // With two entries of hint 5 and ids 1 and 2, the first request returns 1 and moves the cursor
    // to 1, and the second returns 2.
    for (size_t i = list.cursor; i < list.entries.size(); ++i)
    {
        if (list.entries[i].hint == hint)
        {
            if (list.entries[i].id == 0)
            {
                break;
            }
            list.cursor = i + 1;
            return list.entries[i].id;
        }
    }
    const int32_t id = TakeNewControlID();
    list.entries.push_back(ControlID{hint, id});
    // The cursor moves past the new entry, so entries skipped by the failed search are not matched
    // again in this call.
    list.cursor = list.entries.size();
    return id;
}

// With controls 3, 4 and 5 and the focus on 4, control 3 becomes first and previous, 4 switches
// the state, 5 becomes next, and last ends as 5. Later controls move only last.
void GUIState::TrackTabOrder(ControlIDList& list, int32_t id, int32_t focusType)
{
    if (m_CurrentEvent->type != kInputEventKeyDown || !IsKeyboardFocusable(focusType))
    {
        return;
    }
    if (list.tabState == ControlIDList::kMetKeyboardControl)
    {
        list.nextControl = id;
        list.tabState = ControlIDList::kMetNextControl;
    }
    else if (list.tabState == ControlIDList::kSearchingKeyboardControl)
    {
        if (list.firstControl == -1)
        {
            list.firstControl = id;
        }
        if (id == m_Keyboard.keyboardControl)
        {
            list.tabState = ControlIDList::kMetKeyboardControl;
            list.hasKeyboardControl = true;
        }
        else
        {
            list.previousControl = id;
        }
    }
    list.lastControl = id;
}

void GUIState::SetNextControlName(const char* name)
{
    // A null name is stored as the empty string, since std::string must not be built from null.
    m_NextControlName = std::string(name != nullptr ? name : "");
}

void GUIState::NameControl(const std::string& name, int32_t id)
{
    if (m_Keyboard.namedControls == nullptr)
    {
        m_Keyboard.namedControls = std::make_unique<NamedControlMap>();
    }
    NamedControlMap& names = *m_Keyboard.namedControls;
    // An id keeps at most one name, so its older names go first. The assignment then moves a name
    // already in use to this control.
    std::erase_if(names, [id](const auto& entry) { return entry.second == id; });
    names[name] = id;
}

void GUIState::FocusControl(const char* name)
{
    const NamedControlMap* names = m_Keyboard.namedControls.get();
    // The default iterator is never compared or read, because the next line tests the map pointer
    // first. An unknown name, or no map at all, clears the focus.
    auto it = names != nullptr ? names->find(name != nullptr ? name : "") : NamedControlMap::const_iterator();
    m_Keyboard.keyboardControl = names != nullptr && it != names->end() ? it->second : 0;
}

// Relies on the neighbours and ends that TrackTabOrder recorded in each list during the key-down
// pass.
int32_t GUIState::CycleKeyboardFocus(std::span<ObjectGUIState* const> states, bool forward)
{
    const int count = static_cast<int>(states.size());
    int owner = -1;
    for (int i = 0; i < count; ++i)
    {
        if (states[static_cast<size_t>(i)]->controlIDs.hasKeyboardControl)
        {
            owner = i;
            break;
        }
    }
    int32_t result = 0;
    if (count > 0)
    {
        const ControlIDList* ownerList = owner >= 0 ? &states[static_cast<size_t>(owner)]->controlIDs : nullptr;
        // A neighbour in the owner's own list wins; other lists are tried only when the focus
        // stands at that list's end.
        const int32_t neighbour =
            ownerList == nullptr ? -1 : (forward ? ownerList->nextControl : ownerList->previousControl);
        if (neighbour != -1)
        {
            result = neighbour;
        }
        else
        {
            // Every list once, wrapping around, starting after (or before) the owner; the owner last.
            const int step = forward ? 1 : count - 1;
            // With three lists and owner 1, forward uses step 1 and visits 2, 0, 1; backward uses
            // step 2 and visits 0, 2, 1. Adding count - 1 steps back without a negative remainder.
            int index = owner >= 0 ? (owner + step) % count : (forward ? 0 : count - 1);
            for (int visited = 0; visited < count; ++visited, index = (index + step) % count)
            {
                const ControlIDList& list = states[static_cast<size_t>(index)]->controlIDs;
                const int32_t candidate = forward ? list.firstControl : list.lastControl;
                if (candidate != -1)
                {
                    result = candidate;
                    break;
                }
            }
        }
    }
    // If no list has a focusable control, the focus is cleared to 0.
    m_Keyboard.keyboardControl = result;
    return result;
}

int32_t GUIState::GetEventType(const InputEvent& event) const
{
    const int64_t type = event.type;
    // Only position events outside the clip area turn into ignore; other types pass unchanged.
    if (m_ClipState.IsMouseInside() || type > kInputEventContextClick || !IsPositionEvent(type))
    {
        return static_cast<int32_t>(type);
    }
    return kInputEventIgnore;
}

int32_t GUIState::GetEventTypeForControl(const InputEvent& event, int32_t controlID) const
{
    const int32_t hot = g_SharedControlState.hotControl;
    // With no hot control the id plays no part, and the plain clip test decides.
    if (hot == 0)
    {
        return GetEventType(event);
    }
    const int64_t type = event.type;
    const bool inside = m_ClipState.IsMouseInside();
    if (type >= kInputEventKeyDown && type <= kInputEventScrollWheel)
    {
        // The keyboard control is let through as well, so it gets keys wherever the pointer is; in
        // the mouse range below only the hot control has that privilege.
        const bool sees = inside || controlID == hot || controlID == m_Keyboard.keyboardControl;
        return sees ? static_cast<int32_t>(type) : int32_t(kInputEventIgnore);
    }
    if (type >= kInputEventMouseDown && type <= kInputEventMouseDrag)
    {
        return inside || controlID == hot ? static_cast<int32_t>(type) : int32_t(kInputEventIgnore);
    }
    return static_cast<int32_t>(type);
}

int32_t GUIState::GetHotControl()
{
    return g_SharedControlState.hotControl;
}

// Takes effect for every behaviour at once; passing 0 releases the control.
void GUIState::SetHotControl(int32_t id)
{
    g_SharedControlState.hotControl = id;
}

GUIState* GetGUIStatePtr()
{
    return g_GUIState.get();
}

// Must not be called before CreateGUIState or after DestroyGUIState, as the pointer is
// dereferenced untested.
GUIState& GetGUIState()
{
    return *g_GUIState;
}

void CreateGUIState()
{
    if (g_GUIState == nullptr)
    {
        g_GUIState = std::make_unique<GUIState>();
    }
}

// The shared counter goes on, so a state created later continues the numbering.
void DestroyGUIState()
{
    g_GUIState.reset();
}

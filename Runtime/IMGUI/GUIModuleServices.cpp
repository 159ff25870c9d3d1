// The immediate-mode GUI's part in script behaviours, the player loop and engine start-up,
// installed by the module's own start-up callback.
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"

namespace
{
// Holds no data of its own. The manager and the state are fetched anew in each call that needs
// them, because they exist only between engine start-up and shutdown; outside that span those
// calls do nothing or return a neutral value.
class GUIScriptServices final : public ScriptGUIServices
{
public:
    void AddGUIBehaviour(ListNode& node) override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
        {
            manager->AddGUIBehaviour(node);
        }
    }

    // Allocated with new, so the caller must hand the object back to DestroyObjectState, which
    // deletes it.
    ObjectGUIState* CreateObjectState() override { return new ObjectGUIState(); }

    void DestroyObjectState(ObjectGUIState* state) override { delete state; }

    void BeginClipStack() override
    {
        if (GUIState* state = GetGUIStatePtr())
        {
            state->GetClipState().Begin(state->GetCurrentEvent());
        }
    }

    void EndClipStack() override
    {
        if (GUIState* state = GetGUIStatePtr())
        {
            state->GetClipState().End(state->GetCurrentEvent());
        }
    }

    void ClearClipStack() override
    {
        if (GUIState* state = GetGUIStatePtr())
        {
            state->GetClipState().Clear();
        }
    }

    void BeginOnGUI(ObjectGUIState* objectState) override
    {
        GUIState* state = GetGUIStatePtr();
        // GUIState::BeginOnGUI takes a reference and keeps its address until EndOnGUI, so a null
        // object state has to be stopped here.
        if (state != nullptr && objectState != nullptr)
        {
            state->BeginOnGUI(*objectState);
        }
    }

    void EndOnGUI() override
    {
        if (GUIState* state = GetGUIStatePtr())
        {
            state->EndOnGUI();
        }
    }

    int32_t GetCurrentEventType() const override
    {
        GUIState* state = GetGUIStatePtr();
        // Without a GUI state the caller still gets a valid event type, one that asks for no
        // handling.
        return state != nullptr ? static_cast<int32_t>(state->GetCurrentEvent().type) : int32_t(kInputEventIgnore);
    }
};

// Its address also marks ownership: RemoveGUIModuleServices compares against it before clearing
// the entry.
GUIScriptServices g_GUIScriptServices;

void ProcessGUIInputEvents()
{
    if (GUIManager* manager = GetGUIManagerPtr())
    {
        manager->ProcessInputEvents();
    }
}

// Reports the flag as the last dispatch left it, so the answer changes only when GUIManager
// dispatches again.
bool IsGUIMouseUsed()
{
    const GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr && manager->GetMouseUsed();
}

void RepaintGUI()
{
    if (GUIManager* manager = GetGUIManagerPtr())
    {
        manager->Repaint();
    }
}

// Empties the queue only. The manager's copy of the last event stays, so a later Repaint still
// takes its mouse position from it.
void DiscardInputEvents()
{
    if (InputEventQueue* queue = GetInputEventQueuePtr())
    {
        queue->Clear();
    }
}

// The platform layer's mouse events from touches and its key events.
void PushPostedInputEvent(const InputEvent& event)
{
    if (InputEventQueue* queue = GetInputEventQueuePtr())
    {
        queue->Push(event);
    }
}

void ResetGUIDefaultFont()
{
    SetGUIDefaultFont(nullptr);
}

void InstallGUIModuleServices()
{
    SetInputEventPoster(&PushPostedInputEvent);

    // This struct is read as a copy, changed and written back, so services set by others survive.
    // The loop and engine structs below are references and change in place.
    MonoBehaviourServices services = GetMonoBehaviourServices();
    services.gui = &g_GUIScriptServices;
    SetMonoBehaviourServices(services);

    PlayerLoopServices& loop = GetPlayerLoopServices();
    loop.guiProcessInputEvents = &ProcessGUIInputEvents;
    loop.guiMouseUsed = &IsGUIMouseUsed;
    loop.guiRepaint = &RepaintGUI;
    loop.discardInputEvents = &DiscardInputEvents;

    PlayerEngineServices& engine = GetPlayerEngineServices();
    // Only the function pointers are stored now; the manager and the GUI state come into being
    // when the engine calls this entry.
    engine.createGUIManager = &CreateGUIManager;
    engine.destroyGUIManager = &DestroyGUIManager;
    engine.resetGUIDefaultFont = &ResetGUIDefaultFont;
}

void RemoveGUIModuleServices()
{
    // Posting stops first and without an ownership test, unlike the groups below.
    SetInputEventPoster(nullptr);
    PlayerEngineServices& engine = GetPlayerEngineServices();
    // One pointer stands for its whole group: if createGUIManager is still the one installed here,
    // the other two are cleared with it; if another module has replaced it, all three stay.
    if (engine.createGUIManager == &CreateGUIManager)
    {
        engine.createGUIManager = nullptr;
        engine.destroyGUIManager = nullptr;
        engine.resetGUIDefaultFont = nullptr;
    }
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (loop.guiProcessInputEvents == &ProcessGUIInputEvents)
    {
        loop.guiProcessInputEvents = nullptr;
        loop.guiMouseUsed = nullptr;
        loop.guiRepaint = nullptr;
        loop.discardInputEvents = nullptr;
    }
    MonoBehaviourServices services = GetMonoBehaviourServices();
    if (services.gui == &g_GUIScriptServices)
    {
        services.gui = nullptr;
        SetMonoBehaviourServices(services);
    }
}

// After the input event queue, whose records the loop's entries take.
const RegisterInitCallbacksOnLoad g_GUIModuleCallbacks(&InstallGUIModuleServices, &RemoveGUIModuleServices, 1);
} // namespace

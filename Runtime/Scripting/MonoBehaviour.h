#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class MonoScript;
struct MonoScriptCache;
struct MessageData;
struct ObjectGUIState;
struct NativeCoroutine;

// The component that carries one managed script object. It binds itself to a script asset and its
// class, builds the managed instance and turns the engine's life-cycle events, update passes,
// messages, GUI passes and filters into calls of the script's methods, looked up once per class in
// the shared script method cache. Without a game object it carries a scriptable object.
//
// Every call into script code may destroy the behaviour or clear its instance; the code re-tests
// with the instance id (never through `this`) before going on.
class MonoBehaviour final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 114;
    // The update entries are the method-table slots of Update, LateUpdate and FixedUpdate.
    static constexpr int32_t kUpdateEntry = 0;
    static constexpr int32_t kLateUpdateEntry = 1;
    static constexpr int32_t kFixedUpdateEntry = 2;

    explicit MonoBehaviour(MemLabelIdentifier label);

    // Class hooks: the message handler for every message, renamed fields, the animation binding.
    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void ResetWithContext() override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    bool ClassQueryB() const override { return true; }

    // The script object decides what a query by script type finds on the game object, so a new or
    // dropped one counts as a change of the game object's component list.
    void AttachScriptingObject(ScriptingObject* wrapper) override;

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;
    void Transfer_Remap(RemapTransfer& transfer) override;
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

    uint32_t GetChangeInterestMask() const override;
    void WillDestroy() override;
    void HandleDeactivation(int32_t operation) override;

    void Update() override { CallUpdateMethod(kUpdateEntry); }

    void FixedUpdate() override { CallUpdateMethod(kFixedUpdateEntry); }

    void LateUpdate() override { CallUpdateMethod(kLateUpdateEntry); }

    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    // Binding. The adopted object, when given, becomes the instance in place of a new one (its
    // constructor has run already).
    void SetScript(InstanceID scriptID, ScriptingObjectPtr adopted = nullptr);
    void SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr adopted = nullptr);
    // For a behaviour that cloning has just made from `source`.
    void SetScriptFromOther(const MonoBehaviour& source);
    // While the behaviour is produced from a file, before its fields are read: stores the script
    // reference and builds the script instance from the script's class, or without one when the
    // script is not loaded yet, so the stored script fields have an instance to land in.
    void BindScriptForLoad(InstanceID scriptID, MonoScript* script);

    InstanceID GetScriptID() const { return m_Script; }

    MonoScript* GetScript() const;

    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }

    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    // Null without cache.
    ScriptingClassPtr GetClass() const;
    // -1 without cache.
    int32_t GetScriptType() const;
    EngineString GetScriptClassName() const;
    EngineString GetScriptFullClassName() const;

    // The method of a method-table slot; null without it.
    ScriptingMethodPtr GetMethod(int32_t slot) const
    {
        return static_cast<uint32_t>(slot) < m_MethodCount ? m_Methods[slot] : nullptr;
    }

    // The stored copy of a state-machine behaviour: it receives no calls at all.
    bool IsStateMachineAssetWithoutCallbacks() const;

    // First instance method of that name in the class chain; null without instance.
    ScriptingMethodPtr FindMethod(const char* name) const;
    // Parameterless call with exception logging; true when nothing was thrown.
    bool CallMethod(ScriptingMethodPtr method);
    bool CallMethodByName(const char* name);

    void CallUpdateMethod(int32_t entry);
    void RenderObject();
    void RenderImageFilter(Object* source, Object* destination);
    // One OnGUI call; true when the event was used.
    bool DoGUI(int32_t layoutType, int32_t skinMode);

    // Made by the first GUI call; none before it.
    ObjectGUIState* GetObjectGUIState() const { return m_ObjectGUIState; }

    void CallAwake();
    // Through the coroutine module when it is installed; a plain call otherwise.
    void InvokeMethodOrCoroutine(ScriptingMethodPtr method);
    // A message method's result: an enumerator starts a coroutine.
    void TryStartCoroutine(ScriptingObjectPtr result, ScriptingMethodPtr method);
    void StopAllCoroutines();

    // Coroutines. The starts report a refusal and answer null; a coroutine that ends in its first
    // step also gives null. The managed results are `VorlaEngine.Coroutine` objects.
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    ScriptingObjectPtr StartCoroutineByName(const char* methodName, ScriptingObjectPtr argument);
    // The record while it still runs after its first step, else null.
    NativeCoroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr startingMethod);
    // A coroutine when the method returns an enumerator; else null.
    NativeCoroutine* TryStartCoroutineWithResult(ScriptingMethodPtr method, ScriptingObjectPtr result);
    void StopCoroutineByName(const char* methodName);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutine(NativeCoroutine* coroutine);

    // Oldest first; the sentinel of the records' list nodes.
    ListNode& GetCoroutineList() { return m_Coroutines; }

    // Calls the method on the instance with the argument matched to its parameter (or through the
    // managed reflection helper); a thrown exception lands in `exception`, unlogged.
    ScriptingObjectPtr InvokeMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                ScriptingExceptionPtr* exception);
    // The same, logging an exception; a method returning an enumerator starts a coroutine.
    NativeCoroutine* InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    // The delayed call's callback that runs Start at the next pass.
    static void DelayedStart(Object* object, void* userData);

    void* GetOrCreateAudioCustomFilterDSP();
    void* GetAudioCustomFilterDSP() const;
    void SetAudioFilterBypass(bool bypass);

    // Before the unused-asset collection unloads a scriptable object; true when the instance remains.
    bool WillUnloadScriptableObject();

    bool HandlesMessage(int32_t messageIndex) const;
    void HandleMessage(int32_t messageIndex, MessageData& data);

    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }

    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }

    bool DidAwake() const { return m_DidAwake != 0; }

    bool DidStart() const { return m_DidStart != 0; }

    bool IsBeingDestroyed() const { return m_IsDestroying != 0; }

    bool IsScriptBeingDestroyed() const override { return IsBeingDestroyed(); }

    template <class TransferT>
    void Transfer(TransferT& transfer);

protected:
    ~MonoBehaviour() override;

private:
    // The script instance's own fields, after the behaviour's.
    template <class TransferT>
    void TransferScriptFields(TransferT& transfer);
    void RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr adopted);
    void CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr adopted);
    void ReleaseScriptCache();
    void ReportMissingScriptIfPlaying();
    int32_t GetExecutionOrder() const;
    void AddToManagerLists();
    void RemoveFromManagerLists();
    void EnableImageAndAudioFilters();
    void RemoveImageFilter();
    // Runs Main and Start once; false when the behaviour or its instance is gone afterwards.
    bool EnsureStarted();
    // Calls a parameterless slot method with exception logging; false when it threw.
    bool CallSlot(int32_t slot);
    bool IsGameObjectActiveInHierarchy() const;
    bool HasStartOrMain() const;

    InstanceID m_Script = 0;
    EngineString m_Name;
    MonoScriptCache* m_ScriptCache = nullptr;
    const ScriptingMethodPtr* m_Methods = nullptr;
    uint32_t m_MethodCount = 0;
    ListNode m_UpdateNode{nullptr, nullptr, this};
    ListNode m_FixedUpdateNode{nullptr, nullptr, this};
    ListNode m_LateUpdateNode{nullptr, nullptr, this};
    ListNode m_GUINode{nullptr, nullptr, this};
    ListNode m_RenderObjectNode{nullptr, nullptr, this};
    ObjectGUIState* m_ObjectGUIState = nullptr;
    void* m_AudioCustomFilter = nullptr;
    uint8_t m_DidAwake = 0;
    uint8_t m_DidStart = 0;
    uint8_t m_UseGUILayout = 1;
    uint8_t m_IsDestroying = 0;
    ListNode m_Coroutines{nullptr, nullptr, nullptr};
};

// The script object of an id. With a zero flags word the same as InstanceIDToScriptingWrapper;
// otherwise 0 gives null, a loaded object its wrapper, and an unloaded one is read from its file.
ScriptingObjectPtr InstanceIDToScriptingObject(InstanceID id, uint32_t transferFlags);

// The component types a script class requires, as the managed attribute helper answers them.
ScriptingArrayPtr GetRequiredComponentTypes(ScriptingClassPtr klass);

// Reset, reset with context, then the after-load step as created from code.
void ResetCreatedObject(Object& object);

// Installs the behaviour's part of the component-creation and delayed-invoke seams; done by the
// class's initialise hook.
void InstallMonoBehaviourComponentHooks();

// The persistent manager's script-binding step for a behaviour being produced from a file; installed
// with the component hooks.
void BindScriptOfLoadedBehaviour(Object& behaviour, InstanceID scriptID, Object* script);
void RemoveMonoBehaviourComponentHooks();

#pragma once

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <span>

class MessageIdentifier;
struct MessageData;

namespace Vorla
{
class Component;
class GameObject;

// How the unused-asset collector's reachability pass is told about one id.
using MarkInstanceIDReachable = void (*)(InstanceID id, void* collector);

// What a component is told when its game object stops being active.
enum DeactivationOperation : int32_t
{
    kPlainDeactivation = 0,
    kComponentAboutToBeDestroyed = 1,
    kGameObjectBeingDestroyed = 2,
};

struct ComponentEntry
{
    int32_t classID; // kept equal to the component's header class id
    Component* component;
};

// A link in one of the two active game-object lists (circular, with a header node).
struct ActiveListNode
{
    ActiveListNode* previous = this;
    ActiveListNode* next = this;
    GameObject* owner = nullptr;

    bool IsLinked() const { return next != this; }

    void Unlink();
    void AppendTo(ActiveListNode& header);
};

struct ActiveGameObjectLists
{
    ActiveListNode tagged;   // active game objects whose tag is not 0
    ActiveListNode untagged; // tag 0
};

// Made by the game-object class's initialise hook (or on first use), freed by its clean-up.
ActiveGameObjectLists& GetActiveGameObjectLists();

class Component : public EditorExtension
{
public:
    static constexpr int32_t kClassID = 2;

    explicit Component(MemLabelIdentifier label)
        : EditorExtension(label)
    {
    }

    // The change notifications the component wants.
    virtual uint32_t GetChangeInterestMask() const { return 0; }

    // Receives the game object's combined mask when it changes.
    virtual void SetChangeInterestMask(uint32_t) {}

    // Called just before the component is removed and deleted.
    virtual void WillDestroy() {}

    virtual void HandleDeactivation(int32_t) {}

    // Re-attaches the component when its game object does not list it.
    void CheckConsistency() override;
    // The game object's name, or the class name while detached.
    const char* GetName() const override;
    void SetName(const char* name) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    GameObject* GetGameObjectPtr() const { return m_GameObject; }

    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

    // Sends to the game object's components; nothing while detached.
    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);
    void MarkGameObjectReachable(MarkInstanceIDReachable mark, void* collector) const;

protected:
    ~Component() override = default;

private:
    GameObject* m_GameObject = nullptr;
};

class GameObject : public EditorExtension
{
public:
    static constexpr int32_t kClassID = 1;
    static constexpr uint32_t kLayerCount = 32;

    explicit GameObject(MemLabelIdentifier label);

    // Class hooks: the active lists, and at shutdown the message table.
    static void InitializeClass();
    static void CleanupClass();

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;

    const char* GetName() const override { return m_Name.c_str(); }

    void SetName(const char* name) override;
    void SetHideFlags(HideFlags flags) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Component list, main thread.
    void AttachComponent(Component& component);
    // The two halves of AttachComponent around the component's after-load step, for a caller that
    // finishes setting the component up (and runs that step once) in between.
    void AttachComponentBeforeLoad(Component& component);
    void AnnounceAddedComponent(Component& component);
    void AttachComponentQuietly(Component& component);
    void RemoveComponentEntry(size_t index);
    int32_t IndexOfComponent(const Component* component) const;
    Component* FindComponentOfExactClass(int32_t classID) const;
    Component* GetTransform() const;
    Component* FindComponentDerivedFrom(int32_t classID) const;
    // The first component whose class derives from any class of the list (the conflicting classes
    // the component rules give); none for an empty list.
    Component* FindComponentDerivedFromAny(std::span<const int32_t> classIDs) const;
    size_t CountComponentsDerivedFrom(int32_t classID) const;

    size_t GetComponentCount() const { return m_Components.size(); }

    Component* GetComponentAtIndex(size_t index) const { return m_Components[index].component; }

    int32_t GetComponentClassIDAtIndex(size_t index) const { return m_Components[index].classID; }

    // Counts the changes of the component list: every add, removal, reorder or rewritten entry, a
    // script behaviour's script object attached or dropped, and the game object's destruction. An answer
    // computed from the list and its components' script objects is still right while it holds.
    uint64_t GetComponentListVersion() const { return m_ComponentListVersion; }

    // Counts the changes of every game object's component list together: an answer kept for many
    // game objects is still right while it holds.
    static uint64_t GetAnyComponentListVersion() { return s_AnyComponentListVersion.load(std::memory_order_relaxed); }

    void NoteComponentScriptObjectChange() { NoteComponentListChange(); }

    // For code that edits the list itself: counts as a change, so the caller edits it before the
    // next query.
    dynamic_array<ComponentEntry>& GetComponentEntriesInternal()
    {
        NoteComponentListChange();
        return m_Components;
    }

    // Delivers to every component whose class supports the message; a component that a handler
    // appends receives it too. A handler that destroys the game object ends the delivery, and the
    // answer is then false: the caller must not touch the game object or its components again.
    bool SendMessageToComponents(const MessageIdentifier& message, MessageData& data);
    // The same, passing over `skipped`.
    bool SendMessageToComponentsExcept(const MessageIdentifier& message, MessageData& data, const Component* skipped);
    bool WillHandleMessage(const MessageIdentifier& message);

    bool IsActive() const { return m_IsActive != 0; }

    // Cached: the answer is kept until activity anywhere above changes.
    bool IsActiveInHierarchy() { return m_ActiveCache == 1 || (m_ActiveCache != 0 && ComputeActiveInHierarchy()); }

    // Active in the hierarchy by the cached answer alone; false also while the answer is not known.
    bool IsKnownActiveInHierarchy() const { return m_ActiveCache == 1; }

    // The same answer without the cache and without the rule that file objects are never active.
    bool IsActiveInHierarchyUncached() const;
    void Activate();
    void Deactivate(int32_t operation);
    void SetActive(bool active);
    void ReevaluateActivation();

    uint32_t GetLayer() const { return m_Layer; }

    void SetLayer(uint32_t layer);

    // Tag numbers are the tag manager's; 0 is "Untagged".
    uint16_t GetTag() const { return m_Tag; }

    void SetTag(uint16_t tag);

    uint32_t GetChangeInterestMask() const { return m_ChangeInterestMask; }

    void UpdateChangeInterestMask();
    uint32_t ComputeChangeInterestMask() const;
    void UpdateActiveListMembership();

    bool IsInActiveList() const { return m_ActiveNode.IsLinked(); }

    bool IsBeingDestroyed() const { return m_IsDestroying != 0; }

    // True while an activation or deactivation pass runs over this game object.
    bool IsActivating() const { return m_IsActivating != 0; }

    void AnnounceDestruction();
    void CopyBasicProperties(GameObject& other) const;

    // Makes the transform unique and first; the result is the number of transforms found (2 when
    // it stopped early for a persistent game object).
    int32_t ReconcileTransforms(bool preferPlainTransform, bool evenIfPersistent);

    void MarkComponentsReachable(MarkInstanceIDReachable mark, void* collector) const;

protected:
    ~GameObject() override;

private:
    static constexpr uint8_t kActiveNotComputed = 255;

    bool ComputeActiveInHierarchy();
    void RunActivationPass(int32_t operation);
    void ActivationPassRecursive(int32_t operation, dynamic_array<InstanceID>& queue);
    // Drops the entry only; the component keeps its game-object link.
    void EraseEntry(size_t index);
    void MergeTransforms(size_t sourceIndex, size_t destinationIndex, bool copyLocalValues);

    void NoteComponentListChange()
    {
        ++m_ComponentListVersion;
        s_AnyComponentListVersion.fetch_add(1, std::memory_order_relaxed);
    }

    // Loading threads change component lists too.
    static std::atomic<uint64_t> s_AnyComponentListVersion;

    // One for each delivery running on this game object, innermost first: the destructor tells
    // each that the game object is gone.
    struct MessageDelivery
    {
        MessageDelivery* outer = nullptr;
        bool destroyed = false;
    };

    dynamic_array<ComponentEntry> m_Components;
    uint64_t m_ComponentListVersion = 0;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    uint8_t m_IsActive = 0;
    uint8_t m_ActiveCache = kActiveNotComputed;
    uint8_t m_IsDestroying = 0;
    uint8_t m_IsActivating = 0;
    uint32_t m_ChangeInterestMask = 0;
    EngineString m_Name;
    ActiveListNode m_ActiveNode;
    MessageDelivery* m_Deliveries = nullptr;
};

// What game objects ask of the transform hierarchy and of component creation, which live in
// modules above this one. The defaults stand for transforms without parents or children.
class GameObjectHooks
{
public:
    virtual ~GameObjectHooks() = default;

    // The transform's parent (`m_Father`), or none.
    virtual Component* GetParentTransform(Component& transform);
    virtual size_t GetChildCount(Component& transform);
    virtual Component* GetChildTransform(Component& transform, size_t index);
    // Moves source's parent link and children to destination, with source's local values when asked.
    virtual void MergeTransform(Component& source, Component& destination, bool copyLocalValues);
    // Adds a Transform from code to a game object that has none; the result is the new component.
    virtual Component* AddTransformFromCode(GameObject& gameObject);
    // Takes the transform out of its parent's children, with notification; nothing when it has none.
    virtual void RemoveFromParent(Component& transform);
};

void SetGameObjectHooks(GameObjectHooks* hooks);
GameObjectHooks& GetGameObjectHooks();
} // namespace Vorla

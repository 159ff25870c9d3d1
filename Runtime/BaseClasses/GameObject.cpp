/*
 * Implements the game object as an ordered list of components, each entry pairing a pointer with a
 * class id so that searches by class need not touch the component. Messages walk that list through
 * the message handler table. A change of active state is first worked out down the transform tree,
 * and the load steps of the components it switches on run afterwards. The tree is reached only
 * through GameObjectHooks, whose defaults know no parents or children. Active game objects are
 * kept in one of two shared lists, depending on whether they have a tag, and CheckConsistency
 * repairs entries, owners and transforms that disagree.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace Vorla
{
namespace
{
constexpr int32_t kTransformClassID = 4;
constexpr int32_t kRectTransformClassID = 224;
// CheckConsistency drops an entry stored with this class id without an error report when its
// component cannot be loaded. The engine class table has no row for it.
constexpr int32_t kUnregisteredClassID = 17;
// Given to a component whose entry CheckConsistency drops because the component names another game
// object as its owner.
constexpr HideFlags kHideFlagsOfRejectedComponent = 61;

// clang-format off
constexpr const char* kPrefabTransformsMessage = "Prefab has multiple Transform components! Removing them automatically would not be safe.";
// clang-format on
constexpr const char* kMergedTransformsMessage =
    "GameObject has multiple Transform components! Merged into single one.";

// Null until InitializeClass or the first GetActiveGameObjectLists call, and null again after
// CleanupClass.
ActiveGameObjectLists* g_ActiveLists = nullptr;
GameObjectHooks g_DefaultHooks;
// The release store and acquire load pair up, so a thread that sees the pointer also sees the
// hooks object as it was when installed.
std::atomic<GameObjectHooks*> g_Hooks{nullptr};

// Compares exact ids instead of asking the registry about derivation, so a further class derived
// from Transform would have to be added here.
bool IsTransformClass(int32_t classID)
{
    return classID == kTransformClassID || classID == kRectTransformClassID;
}

// Accepts null and asks the component for its class, whereas GetTransform trusts the class id
// stored in the entry.
bool IsTransform(const Component* component)
{
    return component != nullptr && IsTransformClass(component->GetClassID());
}

// Null maps to 0, so an empty entry can be compared and reported like any other.
InstanceID IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Formats a report whose arguments may come from files; the format itself is always ours.
template <class... Args>
void ReportError(InstanceID object, const char* format, Args... args)
{
    // A longer report is cut off at 1023 characters and stays terminated.
    char text[1024];
    std::snprintf(text, sizeof(text), format, args...);
    ErrorStringObject(text, object);
}

// The component travels as a pointer tagged with Component's class id, not with its own class. It
// may be null when RemoveComponentEntry drops an empty entry.
void SendComponentMessage(GameObject& gameObject, const MessageIdentifier& message, Component* component)
{
    MessageData data;
    data.SetPointer(component, Component::kClassID);
    gameObject.SendMessageToComponents(message, data);
}

void SendPlainMessage(GameObject& gameObject, const MessageIdentifier& message)
{
    MessageData data;
    gameObject.SendMessageToComponents(message, data);
}

// Most objects hold a Transform and a few components: one allocation instead of a regrowth per add.
template <class Entries>
void ReserveFirstEntries(Entries& entries)
{
    // Capacity is zero only before the first allocation; later growth is left to the array.
    if (entries.capacity() == 0)
    {
        entries.reserve(4);
    }
}
} // namespace

// Leaves the node pointing at itself, which is the unlisted state. Unlinking it again then only
// writes to the node itself, so callers need not know whether it is listed.
void ActiveListNode::Unlink()
{
    previous->next = next;
    next->previous = previous;
    previous = this;
    next = this;
}

// Inserts before the header, that is, at the end of the ring. With header H and one node A,
// appending B sets B between A and H, then A's next and H's previous to B. The header's old
// previous has to be used before the last line overwrites it. The node must be unlisted, or its
// former neighbours keep pointing at it.
void ActiveListNode::AppendTo(ActiveListNode& header)
{
    previous = header.previous;
    next = &header;
    header.previous->next = this;
    header.previous = this;
}

// Creates the lists on demand, so game objects may become active before the class's initialise
// hook has run.
ActiveGameObjectLists& GetActiveGameObjectLists()
{
    if (g_ActiveLists == nullptr)
    {
        GameObject::InitializeClass();
    }
    return *g_ActiveLists;
}

void GameObject::InitializeClass()
{
    // The lists may already exist through GetActiveGameObjectLists; making them anew would lose
    // the nodes linked into the first pair.
    if (g_ActiveLists != nullptr)
    {
        return;
    }
    void* memory = MemAllocLabelled(sizeof(ActiveGameObjectLists), kMemBaseObject, 16, "", __LINE__);
    g_ActiveLists = new (memory) ActiveGameObjectLists();
}

void GameObject::CleanupClass()
{
    if (g_ActiveLists != nullptr)
    {
        // Built by placement new, so the destructor is called by hand before the memory is given
        // back under the label it was allocated with.
        g_ActiveLists->~ActiveGameObjectLists();
        MemFreeLabelled(g_ActiveLists, kMemBaseObject);
        // Cleared so that a later InitializeClass or look-up makes new lists instead of using
        // freed memory.
        g_ActiveLists = nullptr;
    }
    DestroyMessageHandlerTable();
}

// Component

void Component::CheckConsistency()
{
    // Nothing to repair without an owner, or when the owner already lists this component;
    // attaching it in the second case would create a duplicate entry.
    if (m_GameObject == nullptr || m_GameObject->IndexOfComponent(this) >= 0)
    {
        return;
    }
    ReportError(m_GameObject->GetInstanceID(), "CheckConsistency: GameObject does not reference component %s. Fixing.",
                GetClassName());
    // Takes the full route, so the component also gets the owner's hide flags and its load step,
    // and the other components get the added message.
    m_GameObject->AttachComponent(*this);
}

// A component has no name of its own: it answers its game object's name, or its class name while
// unattached.
const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassName();
}

// Renames the whole game object, and with it what its other components answer. Without a game
// object the name is dropped.
void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
    {
        m_GameObject->SetName(name);
    }
}

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
    {
        m_GameObject->SendMessageToComponents(message, data);
    }
}

// An unattached component marks id 0.
void Component::MarkGameObjectReachable(MarkInstanceIDReachable mark, void* collector) const
{
    mark(IDOf(m_GameObject), collector);
}

// GameObject

std::atomic<uint64_t> GameObject::s_AnyComponentListVersion{0};

GameObject::GameObject(MemLabelIdentifier label)
    : EditorExtension(label)
    , m_Components(label)
{
    // Lets code that walks an active list get from the node back to its game object.
    m_ActiveNode.owner = this;
}

GameObject::~GameObject()
{
    // A handler may delete the game object while messages to it are being delivered. Each delivery
    // in progress, the nested ones included, is flagged so that its loop stops without touching
    // the freed object.
    for (MessageDelivery* delivery = m_Deliveries; delivery != nullptr; delivery = delivery->outer)
    {
        delivery->destroyed = true;
    }
    NoteComponentListChange();
    // A game object freed while still listed would leave a dangling link behind.
    m_ActiveNode.Unlink();
}

// Brings derived state into line with what was loaded: the interest mask follows the components,
// and the list follows the active state and tag.
void GameObject::AfterLoad(int32_t)
{
    UpdateChangeInterestMask();
    UpdateActiveListMembership();
}

// Beyond what the base resets, only layer and tag change; they are written directly, without the
// message that SetLayer and SetTag send.
void GameObject::Reset()
{
    EditorExtension::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

// Null is stored as an empty name.
void GameObject::SetName(const char* name)
{
    m_Name = name != nullptr ? name : "";
}

// Components follow their game object's flags. Those added later receive them in
// AttachComponentBeforeLoad.
void GameObject::SetHideFlags(HideFlags flags)
{
    Object::SetHideFlags(flags);
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        if (Component* component = m_Components[i].component)
        {
            component->SetHideFlags(flags);
        }
    }
}

// The order matters: the component is listed and knows its owner before its load step runs, and
// the others hear of it only after that step. The load step is told whether the game object is
// active, so a component added to an active object starts as activated.
void GameObject::AttachComponent(Component& component)
{
    AttachComponentBeforeLoad(component);
    component.AfterLoad(IsActiveInHierarchy() ? kAfterLoadActivated : kAfterLoadPlain);
    AnnounceAddedComponent(component);
}

// The first part of AttachComponent, without the load step and the announcement. A caller that
// uses it alone still owes the component both.
void GameObject::AttachComponentBeforeLoad(Component& component)
{
    ReserveFirstEntries(m_Components);
    m_Components.push_back(ComponentEntry{component.GetClassID(), &component});
    NoteComponentListChange();
    component.SetHideFlags(GetHideFlags());
    component.SetGameObjectInternal(this);
}

// The mask is recomputed after the message, so it also takes in what the handlers changed.
void GameObject::AnnounceAddedComponent(Component& component)
{
    SendComponentMessage(*this, kDidAddComponent, &component);
    UpdateChangeInterestMask();
}

// Only links the two sides: no hide flags, load step, message or mask update.
void GameObject::AttachComponentQuietly(Component& component)
{
    ReserveFirstEntries(m_Components);
    m_Components.push_back(ComponentEntry{component.GetClassID(), &component});
    NoteComponentListChange();
    component.SetGameObjectInternal(this);
}

// Closes the gap by moving the later entries down one place, which keeps their order. With four
// entries and index 1, 4 - 1 - 1 = 2 entries move; for the last index nothing moves. The index
// must be valid, and the component's own link to its game object is left as it is.
void GameObject::EraseEntry(size_t index)
{
    std::memmove(&m_Components[index], &m_Components[index + 1],
                 (m_Components.size() - index - 1) * sizeof(ComponentEntry));
    m_Components.pop_back();
    NoteComponentListChange();
}

// Detaches the component but does not delete it. The entry goes and the owner link is cleared
// before the message, so the removed component does not receive it and the handlers see the
// shortened list. An index past the end is ignored.
void GameObject::RemoveComponentEntry(size_t index)
{
    if (index >= m_Components.size())
    {
        return;
    }
    // Read before EraseEntry, after which the index names the following entry.
    Component* component = m_Components[index].component;
    EraseEntry(index);
    if (component != nullptr)
    {
        component->SetGameObjectInternal(nullptr);
    }
    SendComponentMessage(*this, kDidRemoveComponent, component);
    UpdateChangeInterestMask();
}

// Returns the first match or -1. A null argument matches an empty entry, so callers that may hold
// null test for it themselves.
int32_t GameObject::IndexOfComponent(const Component* component) const
{
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        if (m_Components[i].component == component)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Goes by the stored id and ignores derivation: asking for 4 does not find a RectTransform, whose
// id is 224.
Component* GameObject::FindComponentOfExactClass(int32_t classID) const
{
    for (const ComponentEntry& entry : m_Components)
    {
        if (entry.classID == classID)
        {
            return entry.component;
        }
    }
    return nullptr;
}

// Takes the first entry of either transform class. ReconcileTransforms moves the transform to the
// front, so after it the search ends at the first entry.
Component* GameObject::GetTransform() const
{
    for (const ComponentEntry& entry : m_Components)
    {
        if (IsTransformClass(entry.classID))
        {
            return entry.component;
        }
    }
    return nullptr;
}

Component* GameObject::FindComponentDerivedFrom(int32_t classID) const
{
    for (const ComponentEntry& entry : m_Components)
    {
        if (ClassDerivesFrom(entry.classID, classID))
        {
            return entry.component;
        }
    }
    return nullptr;
}

// The order of the components decides, not that of the ids. With ids 56 and 25 and a MeshRenderer
// listed before a BoxCollider, the MeshRenderer is returned. An empty span gives null.
Component* GameObject::FindComponentDerivedFromAny(std::span<const int32_t> classIDs) const
{
    for (const ComponentEntry& entry : m_Components)
    {
        for (int32_t classID : classIDs)
        {
            if (ClassDerivesFrom(entry.classID, classID))
            {
                return entry.component;
            }
        }
    }
    return nullptr;
}

// Counts by stored class id, so an entry whose component is missing counts too.
size_t GameObject::CountComponentsDerivedFrom(int32_t classID) const
{
    size_t count = 0;
    for (const ComponentEntry& entry : m_Components)
    {
        count += ClassDerivesFrom(entry.classID, classID) ? 1 : 0;
    }
    return count;
}

bool GameObject::SendMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    return SendMessageToComponentsExcept(message, data, nullptr);
}

// Returns false if a handler destroyed this game object; the caller must then not touch it again.
// The skipped component, if given, is passed over, which lets a sender leave itself out.
bool GameObject::SendMessageToComponentsExcept(const MessageIdentifier& message, MessageData& data,
                                               const Component* skipped)
{
    const MessageHandlerTable& table = GetMessageHandlerTable();

    // Taken off the list when the delivery ends, also by a handler's exception, unless the game
    // object went with it.
    struct ListedDelivery : MessageDelivery
    {
        GameObject& owner;

        explicit ListedDelivery(GameObject& gameObject)
            : MessageDelivery{gameObject.m_Deliveries}
            , owner(gameObject)
        {
            // Puts this delivery at the head of the chain. A message sent from within a handler
            // adds its own in front, and the destructor walks the chain through outer.
            owner.m_Deliveries = this;
        }

        ~ListedDelivery()
        {
            // Once destroyed is set, owner refers to freed memory and must not be written.
            if (!destroyed)
            {
                owner.m_Deliveries = outer;
            }
        }
    } delivery(*this);

    // The count is read again each time: a component a handler appends receives the message too.
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        // A copy, because a handler may add or remove components and so move the array's storage.
        ComponentEntry entry = m_Components[i];
        if (entry.component != nullptr && entry.component != skipped &&
            table.HasSupport(entry.classID, message.messageID))
        {
            table.Dispatch(entry.component, entry.classID, message.messageID, data);
            // Has to come before the loop condition, which would read the freed object's component
            // list.
            if (delivery.destroyed)
            {
                return false;
            }
        }
    }
    return true;
}

// Asks the table about each component without sending anything, and stops at the first that would
// handle the message.
bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandlerTable& table = GetMessageHandlerTable();
    for (const ComponentEntry& entry : m_Components)
    {
        if (entry.component != nullptr && table.WillHandle(entry.component, entry.classID, message.messageID))
        {
            return true;
        }
    }
    return false;
}

// Fills the cache as well as returning the answer. A persistent object counts as inactive whatever
// its own flag says. With its own flag on and an inactive parent, the cache first becomes 1 and is
// then overwritten with 0; with its own flag off, the parent's state does not matter.
bool GameObject::ComputeActiveInHierarchy()
{
    bool own = m_IsActive != 0 && !IsPersistent();
    m_ActiveCache = own ? 1 : 0;
    Component* transform = GetTransform();
    Component* parent = transform != nullptr ? GetGameObjectHooks().GetParentTransform(*transform) : nullptr;
    if (parent == nullptr || !own)
    {
        return own;
    }
    GameObject* parentObject = parent->GetGameObjectPtr();
    if (parentObject == nullptr)
    {
        return own;
    }
    bool active = parentObject->IsActiveInHierarchy();
    m_ActiveCache = active ? 1 : 0;
    return active;
}

// Follows the own flags up to the root and leaves all caches as they are. Unlike
// ComputeActiveInHierarchy, it does not take persistence into account.
bool GameObject::IsActiveInHierarchyUncached() const
{
    if (m_IsActive == 0)
    {
        return false;
    }
    Component* transform = GetTransform();
    Component* parent = transform != nullptr ? GetGameObjectHooks().GetParentTransform(*transform) : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    return parentObject == nullptr || parentObject->IsActiveInHierarchyUncached();
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
    {
        return;
    }
    // Set before the pass, which recomputes the state from it. Under an inactive parent the flag
    // is kept and takes effect once the parent becomes active.
    m_IsActive = 1;
    RunActivationPass(kPlainDeactivation);
}

void GameObject::Deactivate(int32_t operation)
{
    if (!IsActiveInHierarchy())
    {
        // Already inactive, perhaps only through a parent: clearing the flag keeps the object off
        // when the parent comes back, and no component needs telling.
        m_IsActive = 0;
        return;
    }
    m_IsActive = 0;
    RunActivationPass(operation);
}

void GameObject::SetActive(bool active)
{
    if (active)
    {
        Activate();
    }
    else
    {
        Deactivate(kPlainDeactivation);
    }
}

void GameObject::ReevaluateActivation()
{
    // An uncomputed cache holds no earlier state that could have become outdated.
    if (m_ActiveCache != kActiveNotComputed)
    {
        RunActivationPass(kPlainDeactivation);
    }
}

// Works in two phases: the recursion updates states, lists and deactivated components through the
// whole subtree, and only then do the activated components get their load step.
void GameObject::RunActivationPass(int32_t operation)
{
    dynamic_array<InstanceID> queue(kMemTempAlloc);
    ActivationPassRecursive(operation, queue);
    // After the whole pass, so that an after-load step may start a pass of its own.
    for (InstanceID id : queue)
    {
        // The queue holds ids, not pointers, because the load step of one component may delete
        // another that is still waiting; its id then finds nothing.
        if (Object* component = FindLoadedObject(id))
        {
            component->AfterLoad(kAfterLoadActivated);
        }
    }
}

void GameObject::ActivationPassRecursive(int32_t operation, dynamic_array<InstanceID>& queue)
{
    // Deactivation code in a component may switch the same game object again. That nested pass is
    // reported and refused, so the outer one can finish on a consistent state.
    if (m_IsActivating != 0)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_IsActivating = 1;

    bool changed = true;
    bool active = false;
    // With no earlier state to compare, the object counts as changed and goes through full
    // activation or deactivation.
    if (m_ActiveCache == kActiveNotComputed)
    {
        active = IsActiveInHierarchy();
    }
    else
    {
        bool wasActive = m_ActiveCache != 0;
        // Clearing the cache forces a fresh computation. For an object that was active and whose
        // flag is now off, wasActive is true and active is false, so changed is true.
        m_ActiveCache = kActiveNotComputed;
        active = IsActiveInHierarchy();
        changed = wasActive != active;
    }

    // The children come after this object's cache is renewed, since their own state is computed
    // from it, but before its components. Activated components of children are therefore queued
    // ahead of those of the parent.
    if (Component* transform = GetTransform())
    {
        GameObjectHooks& hooks = GetGameObjectHooks();
        for (size_t i = 0; i < hooks.GetChildCount(*transform); ++i)
        {
            Component* child = hooks.GetChildTransform(*transform, i);
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
            {
                child->GetGameObjectPtr()->ActivationPassRecursive(operation, queue);
            }
        }
    }

    if (changed)
    {
        if (active)
        {
            for (size_t i = 0; i < m_Components.size(); ++i)
            {
                if (Component* component = m_Components[i].component)
                {
                    // Renews the owner link before the component is queued for its load step.
                    component->SetGameObjectInternal(this);
                    queue.push_back(component->GetInstanceID());
                }
            }
            UpdateActiveListMembership();
        }
        else
        {
            for (size_t i = 0; i < m_Components.size(); ++i)
            {
                if (Component* component = m_Components[i].component)
                {
                    component->HandleDeactivation(operation);
                }
            }
            m_ActiveNode.Unlink();
        }
    }
    m_IsActivating = 0;
}

void GameObject::SetLayer(uint32_t layer)
{
    // An out-of-range layer is refused with an error and the old layer stays.
    if (layer >= kLayerCount)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    SendPlainMessage(*this, kLayersChanged);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // Whether the tag is zero decides which list the object belongs to, so it is linked again.
    // This puts it at the end of its list even if the tag did not change.
    UpdateActiveListMembership();
    SendPlainMessage(*this, kLayersChanged);
}

// Recomputes the union of the components' interests and hands it to them only when it differs from
// the old one. During destruction the mask stays 0 and the components are not told.
void GameObject::UpdateChangeInterestMask()
{
    uint32_t old = m_ChangeInterestMask;
    m_ChangeInterestMask = 0;
    if (IsBeingDestroyed())
    {
        return;
    }
    m_ChangeInterestMask = ComputeChangeInterestMask();
    if (m_ChangeInterestMask == old)
    {
        return;
    }
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        if (Component* component = m_Components[i].component)
        {
            component->SetChangeInterestMask(m_ChangeInterestMask);
        }
    }
}

// A bitwise union: interests of 1 and 4 give 5. Empty entries add nothing.
uint32_t GameObject::ComputeChangeInterestMask() const
{
    uint32_t mask = 0;
    for (const ComponentEntry& entry : m_Components)
    {
        if (entry.component != nullptr)
        {
            mask |= entry.component->GetChangeInterestMask();
        }
    }
    return mask;
}

void GameObject::UpdateActiveListMembership()
{
    // Unlinking first covers every case: an inactive object ends in neither list, an active one in
    // exactly one.
    m_ActiveNode.Unlink();
    if (IsActiveInHierarchy())
    {
        ActiveGameObjectLists& lists = GetActiveGameObjectLists();
        m_ActiveNode.AppendTo(m_Tag != 0 ? lists.tagged : lists.untagged);
    }
}

void GameObject::AnnounceDestruction()
{
    // Set before the first WillDestroy, so the components' own code already finds the game object
    // marked.
    m_IsDestroying = 1;
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        if (Component* component = m_Components[i].component)
        {
            component->WillDestroy();
        }
    }
}

// Copies plain values without messages, components or list membership.
void GameObject::CopyBasicProperties(GameObject& other) const
{
    other.m_Layer = m_Layer;
    other.m_Tag = m_Tag;
    other.m_IsActive = m_IsActive;
    other.m_Name = m_Name;
    // The copy may have another parent, so its active state has to be worked out anew.
    other.m_ActiveCache = kActiveNotComputed;
}

void GameObject::MarkComponentsReachable(MarkInstanceIDReachable mark, void* collector) const
{
    for (const ComponentEntry& entry : m_Components)
    {
        mark(IDOf(entry.component), collector);
    }
}

// The source is removed and deleted, the destination survives. The two indexes must differ, and
// both entries must hold transforms. If the source stands before the destination, the destination
// moves down one place, and the caller has to allow for it.
void GameObject::MergeTransforms(size_t sourceIndex, size_t destinationIndex, bool copyLocalValues)
{
    Component* source = m_Components[sourceIndex].component;
    Component* destination = m_Components[destinationIndex].component;
    GetGameObjectHooks().MergeTransform(*source, *destination, copyLocalValues);
    // Taken off the list before deletion, so the list does not hold a pointer to a freed
    // component.
    EraseEntry(sourceIndex);
    DeleteObjectNow(source);
}

// Leaves one transform at the front and returns how many were found. Take Camera, Transform,
// RectTransform with both arguments false on a non-persistent object: the Transform is kept at
// index 1, then merged into the RectTransform at 2, which moves to 1; the swap gives
// RectTransform, Camera, and the result is 2. If none was there, one is added and the result is 0.
int32_t GameObject::ReconcileTransforms(bool preferPlainTransform, bool evenIfPersistent)
{
    int32_t found = 0;
    size_t kept = 0;
    bool mergedDifferentClasses = false;
    // The index advances only when entry i stays; after a merge the next entry has already moved
    // into its place.
    for (size_t i = 0; i < m_Components.size();)
    {
        Component* candidate = m_Components[i].component;
        if (!IsTransform(candidate))
        {
            ++i;
            continue;
        }
        ++found;
        if (found == 1)
        {
            kept = i;
            ++i;
            continue;
        }
        if (!evenIfPersistent && IsPersistent())
        {
            // A persistent object is left unmerged unless the caller insists. The result says only
            // that there is more than one.
            return 2;
        }
        Component* keptTransform = m_Components[kept].component;
        // A second transform of the same class, or one met after two classes were already merged,
        // goes without passing on its local values.
        if (candidate->GetClassID() == keptTransform->GetClassID() || mergedDifferentClasses)
        {
            MergeTransforms(i, kept, false);
            continue;
        }
        mergedDifferentClasses = true;
        if (keptTransform->GetClassID() == kRectTransformClassID && !preferPlainTransform)
        {
            MergeTransforms(i, kept, true);
            continue;
        }
        // The later transform survives; removing the kept entry moves it down by one.
        MergeTransforms(kept, i, true);
        kept = i - 1;
    }

    if (found == 0)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        Component* added = GetGameObjectHooks().AddTransformFromCode(*this);
        int32_t index = IndexOfComponent(added);
        // The null test is needed besides the index, because looking up null can match an empty
        // entry.
        if (added == nullptr || index < 0)
        {
            return 0;
        }
        kept = size_t(index);
    }
    if (kept != 0)
    {
        // Swaps the transform with the first entry; the entry that stood first takes its old
        // place, and the rest stay where they are.
        ComponentEntry first = m_Components[0];
        m_Components[0] = m_Components[kept];
        m_Components[kept] = first;
        NoteComponentListChange();
    }
    return found;
}

// Repairs the component list in passes that build on each other: duplicates, components that
// cannot be loaded, stored class ids, owner links and last the transforms, which need correct ids
// and owners.
void GameObject::CheckConsistency()
{
    const InstanceID self = GetInstanceID();

    // Duplicate entries of one component.
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        // Entries are compared by id, and empty ones all share id 0, so at most one empty entry is
        // left for the later passes.
        InstanceID id = IDOf(m_Components[i].component);
        for (size_t j = i + 1; j < m_Components.size();)
        {
            if (IDOf(m_Components[j].component) != id)
            {
                ++j;
                continue;
            }
            ReportError(self, "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                        GetClassName(), GetName(), ClassIDToName(m_Components[i].classID));
            EraseEntry(j);
        }
    }

    // Components that are neither loaded nor loadable.
    for (size_t i = 0; i < m_Components.size();)
    {
        ComponentEntry entry = m_Components[i];
        InstanceID id = IDOf(entry.component);
        if (IsObjectLoadedOrLoadable(id))
        {
            ++i;
            continue;
        }
        if (entry.classID == kUnregisteredClassID)
        {
            UnloadObjectByInstanceID(id);
        }
        else
        {
            ReportError(self, "Component %s could not be loaded when loading game object. Cleaning up!",
                        ClassIDToName(entry.classID));
        }
        EraseEntry(i);
    }

    for (ComponentEntry& entry : m_Components)
    {
        if (entry.component != nullptr)
        {
            // Class searches read only the stored id, so it has to agree with the component that
            // was actually loaded.
            entry.classID = entry.component->GetClassID();
        }
    }
    // EraseEntry notes its own changes; the ids rewritten above need it done here.
    NoteComponentListChange();

    // Back references.
    for (size_t i = 0; i < m_Components.size();)
    {
        Component* component = m_Components[i].component;
        if (component == nullptr)
        {
            ReportError(self, "Failed to load component (%s)! Removing it!", ClassIDToName(m_Components[i].classID));
            EraseEntry(i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            ReportError(self, "Component (%s) has a broken GameObject reference. Fixing!", component->GetClassName());
            // The index is not advanced: the next round finds the owner repaired and moves on.
            continue;
        }
        ReportError(self, "Failed to load component (%s)! Removing it!", component->GetClassName());
        component->SetHideFlags(kHideFlagsOfRejectedComponent);
        // The entry goes; the component stays with the game object it names.
        EraseEntry(i);
    }

    // Transforms of a persistent object are only reported, not merged, which is why the message
    // depends on persistence.
    if (ReconcileTransforms(false, false) >= 2)
    {
        ErrorStringObject(IsPersistent() ? kPrefabTransformsMessage : kMergedTransformsMessage, self);
    }
}

// Hooks

Component* GameObjectHooks::GetParentTransform(Component&)
{
    // With the default hooks each game object is a root, so its active state depends on itself
    // alone.
    return nullptr;
}

size_t GameObjectHooks::GetChildCount(Component&)
{
    return 0;
}

Component* GameObjectHooks::GetChildTransform(Component&, size_t)
{
    return nullptr;
}

// By default nothing is carried over from the transform about to be deleted.
void GameObjectHooks::MergeTransform(Component&, Component&, bool) {}

void GameObjectHooks::RemoveFromParent(Component&) {}

Component* GameObjectHooks::AddTransformFromCode(GameObject& gameObject)
{
    Object* created = CreateObjectByClassID(kTransformClassID, 0, kMemBaseObject, kCreateAndRegister);
    if (created == nullptr)
    {
        return nullptr;
    }
    Component* transform = static_cast<Component*>(created);
    // Default values have to be in place before AttachComponent runs the load step.
    transform->Reset();
    gameObject.AttachComponent(*transform);
    return transform;
}

// Stores the pointer without taking ownership, so the hooks must outlive their use. Null brings
// the defaults back.
void SetGameObjectHooks(GameObjectHooks* hooks)
{
    g_Hooks.store(hooks, std::memory_order_release);
}

GameObjectHooks& GetGameObjectHooks()
{
    GameObjectHooks* hooks = g_Hooks.load(std::memory_order_acquire);
    return hooks != nullptr ? *hooks : g_DefaultHooks;
}
} // namespace Vorla

/*
 * Destroys objects immediately, turning down requests that would leave the engine in a
 * half-changed state. DestroyObjectChecked sorts by type: a component is deactivated, told,
 * unlinked from its owner and deleted on the spot, while a game object goes through
 * DestroyGameObject. That function walks the hierarchy twice, first announcing and counting, then
 * collecting into a delete batch. The announcing walk has to finish first, because its total sizes
 * the batch. DestroyGameObject does not repeat the refusals made on the checked path, so a direct
 * caller must have ruled those cases out.
 */
#include "Runtime/GameCode/DestroyObject.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GameCode/BatchDelete.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/ComponentRequirements.h"

#include <algorithm>

using Vorla::Component;
using Vorla::GameObject;

namespace
{
constexpr int32_t kTransformClassID = 4;
// CanRemoveComponent compares with the plain Transform id alone, so this id needs its own test in
// DestroyComponentChecked.
constexpr int32_t kRectTransformClassID = 224;
constexpr int32_t kAssetBundleClassID = 142;
// clang-format off
const char* const kComponentsDisallowed = "Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.";
const char* const kRectTransformNotRemovable = "Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.";
const char* const kGameObjectsDisallowed = "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.";
const char* const kTransformNotRemovable = "Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.";
const char* const kAssetBundleNotDestroyable = "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.";
// clang-format on

const char* const kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kGameObjectMidActivation = "Cannot destroy GameObject while it is being activated or deactivated.";

// Decided by the C++ type: stand-ins answer a behaviour's class id without being behaviours.
bool IsScriptBehaviourBeingDestroyed(const Component& component)
{
    const auto* behaviour = dynamic_cast<const Behaviour*>(&component);
    return behaviour != nullptr && behaviour->IsScriptBeingDestroyed();
}

// Calls visit with the game object of each direct child. Without a transform there are no
// children, and child entries that have no game object are passed over.
template <class Visit>
void ForEachChild(GameObject& gameObject, Visit visit)
{
    Component* transform = gameObject.GetTransform();
    if (transform == nullptr)
    {
        return;
    }
    Vorla::GameObjectHooks& hooks = Vorla::GetGameObjectHooks();
    // The child count is read again on each turn. A visitor must not detach children, because the
    // following ones would move down and be skipped.
    for (size_t i = 0; i < hooks.GetChildCount(*transform); ++i)
    {
        Component* child = hooks.GetChildTransform(*transform, i);
        if (child != nullptr && child->GetGameObjectPtr() != nullptr)
        {
            visit(*child->GetGameObjectPtr());
        }
    }
}

// Walks parents before children and adds one per component plus one for the game object itself. A
// root with two components and a child with one gives 3 + 2 = 5. A game object that is
// mid-activation adds nothing, and its subtree is not entered.
void AnnounceHierarchy(GameObject& gameObject, size_t& count)
{
    if (gameObject.IsActivating())
    {
        ErrorStringObject(kGameObjectMidActivation, gameObject.GetInstanceID());
        return;
    }
    gameObject.AnnounceDestruction();
    count += gameObject.GetComponentCount() + 1;
    ForEachChild(gameObject, [&](GameObject& child) { AnnounceHierarchy(child, count); });
}

// Fills the batch from the bottom up: the children's subtrees, then this object's components, then
// the object itself.
void CollectHierarchy(GameObject& gameObject, DeleteBatch& batch)
{
    if (gameObject.IsActivating())
    {
        if (Component* transform = gameObject.GetTransform())
        {
            // This object survives while its parent goes into the batch, so it is cut loose to
            // avoid staying linked to a parent that is being deleted.
            Vorla::GetGameObjectHooks().RemoveFromParent(*transform);
        }
        ErrorStringObject(kGameObjectMidActivation, gameObject.GetInstanceID());
        return;
    }
    // Children leave through the hooks while we walk, so take the list first.
    dynamic_array<GameObject*> children(kMemTempAlloc);
    ForEachChild(gameObject, [&](GameObject& child) { children.push_back(&child); });
    for (GameObject* child : children)
    {
        CollectHierarchy(*child, batch);
    }
    // Walking by rising index relies on AddToDeleteBatch leaving the component list alone. If an
    // entry vanished here, the next one would be skipped.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        AddToDeleteBatch(gameObject.GetComponentAtIndex(i), batch);
    }
    // The game object goes last because the loop above still reads its component list.
    AddToDeleteBatch(&gameObject, batch);
}

// Looks at the direct parent and no further up. An object without a transform or without a parent
// gives false.
bool IsParentMidActivation(GameObject& gameObject)
{
    Component* transform = gameObject.GetTransform();
    Component* parent = transform != nullptr ? Vorla::GetGameObjectHooks().GetParentTransform(*transform) : nullptr;
    return parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObjectPtr()->IsActivating();
}

// Runs its refusals in order and stops at the first that applies, with one error report and before
// anything has changed. After the last refusal come the callbacks, and each of them may end the
// work early.
void DestroyComponentChecked(Component& component, bool skipDependencyCheck)
{
    if (IsScriptBehaviourBeingDestroyed(component))
    {
        ErrorString(kDestroyedTwice);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // Without an owner there is no activity to switch off, no dependent to ask and no list entry
    // to remove, so the component is told and deleted.
    if (gameObject == nullptr)
    {
        component.WillDestroy();
        DeleteObjectNow(&component);
        return;
    }
    if (IsImmediateDestroyDisallowed())
    {
        ErrorStringObject(kComponentsDisallowed, component.GetInstanceID());
        return;
    }
    if (gameObject->IsBeingDestroyed())
    {
        ErrorString(kDestroyedTwice);
        return;
    }
    if (gameObject->IsActivating())
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObject->GetInstanceID());
        return;
    }
    if (!skipDependencyCheck)
    {
        EngineString error;
        if (!CanRemoveComponent(component, error))
        {
            ErrorStringObject(error.c_str(), component.GetInstanceID());
            return;
        }
    }
    if (component.GetClassID() == kRectTransformClassID)
    {
        EngineString error;
        error = FormatString(kRectTransformNotRemovable, gameObject->GetName());
        ErrorStringObject(error.c_str(), component.GetInstanceID());
        return;
    }

    // Callbacks below may destroy the component themselves; the id tells whether it is still there.
    const InstanceID id = component.GetInstanceID();
    if (gameObject->IsActiveInHierarchy())
    {
        component.HandleDeactivation(Vorla::kComponentAboutToBeDestroyed);
        // The lookup uses the saved id and compares addresses, so a component that was already
        // freed is not read. Another object answering to the same id also counts as gone.
        if (DereferenceInstanceID(id) != &component)
        {
            return;
        }
    }
    component.WillDestroy();
    if (DereferenceInstanceID(id) != &component)
    {
        return;
    }
    // The owner is fetched again because WillDestroy may have detached the component. No owner and
    // no list entry both end up as -1.
    GameObject* owner = component.GetGameObjectPtr();
    const int32_t index = owner != nullptr ? owner->IndexOfComponent(&component) : -1;
    if (index == -1)
    {
        ErrorString("Component Removing internal failure");
        return;
    }
    // The entry goes before the deletion, so the owner does not keep a pointer to freed memory.
    owner->RemoveComponentEntry(static_cast<size_t>(index));
    DeleteObjectNow(&component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (IsImmediateDestroyDisallowed())
    {
        ErrorStringObject(kGameObjectsDisallowed, gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsBeingDestroyed())
    {
        ErrorString(kDestroyedTwice);
        return;
    }
    // Destruction takes the object out of its parent's children, so a parent that is still
    // changing its activity blocks it as well.
    if (gameObject.IsActivating() || IsParentMidActivation(gameObject))
    {
        ErrorStringObject(kGameObjectMidActivation, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObject(gameObject);
}
} // namespace

// Makes one pass over the owner's components, naming those that require this class and counting
// those that share it. Dependents block the removal when no second component of the class would
// remain. With one dependent and two components of the required class, either of the two may go,
// but after that the last one is refused.
bool CanRemoveComponent(Component& component, EngineString& error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->IndexOfComponent(&component) < 0)
    {
        return false;
    }
    const int32_t classID = component.GetClassID();
    if (classID == kTransformClassID)
    {
        error = FormatString(kTransformNotRemovable, gameObject->GetName());
        return false;
    }
    EngineString dependents;
    size_t sameClass = 0;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int32_t otherClass = gameObject->GetComponentClassIDAtIndex(i);
        // Exact ids: a requirement of an abstract base never blocks removing a derived component.
        std::span<const int32_t> required = GetRequiredClasses(otherClass);
        // The binary search needs the required ids in ascending order.
        if (std::binary_search(required.begin(), required.end(), classID))
        {
            if (!dependents.empty())
            {
                dependents += ", ";
            }
            dependents += ClassIDToName(otherClass);
        }
        if (otherClass == classID)
        {
            ++sameClass;
        }
    }
    // The loop also counts the component being removed, so 2 means that another one stays behind
    // to meet the requirement.
    if (sameClass < 2 && !dependents.empty())
    {
        error = FormatString("Can't remove %s because %s depends on it", ClassIDToName(classID), dependents.c_str());
        return false;
    }
    // Drops text left from an earlier call, so a caller reusing the string sees no old reason.
    error.clear();
    return true;
}

// Null is ignored. Components and game objects each have their own path, and what remains is
// deleted directly unless it is an asset bundle.
void DestroyObjectChecked(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
    {
        return;
    }
    if (object->IsDerivedFrom(Component::kClassID))
    {
        DestroyComponentChecked(*static_cast<Component*>(object), skipDependencyCheck);
        return;
    }
    if (!object->IsDerivedFrom(GameObject::kClassID))
    {
        if (object->IsDerivedFrom(kAssetBundleClassID))
        {
            ErrorStringObject(kAssetBundleNotDestroyable, object->GetInstanceID());
            return;
        }
        DeleteObjectNow(object);
        return;
    }
    DestroyGameObjectChecked(*static_cast<GameObject*>(object));
}

void DestroyGameObject(GameObject& gameObject)
{
    // Deactivation comes first, while the hierarchy is still whole and attached to its parent.
    gameObject.Deactivate(Vorla::kGameObjectBeingDestroyed);
    size_t count = 0;
    AnnounceHierarchy(gameObject, count);
    // The root leaves its parent before anything is deleted, so the parent does not keep a child
    // that is about to be freed.
    if (Component* transform = gameObject.GetTransform())
    {
        Vorla::GetGameObjectHooks().RemoveFromParent(*transform);
    }
    // An accepted root counts at least itself, so zero means that AnnounceHierarchy turned it down
    // for being mid-activation.
    if (count == 0)
    {
        return;
    }
    DeleteBatch batch;
    // The minimum is taken as size_t before the cast, so a very large count cannot overflow
    // int32_t. With a limit of 256, 600 objects start a batch of 256 and 10 objects a batch of 10.
    BeginDeleteBatch(batch, static_cast<int32_t>(std::min<size_t>(count, kMaxObjectsPerDeleteBatch)));
    CollectHierarchy(gameObject, batch);
    SubmitDeleteBatch(batch);
}

/*
 * Binds the script-side game object to the engine. Most methods only forward through a call site,
 * a constant that pairs a managed method name with the native signature given to Get at the point
 * of use. The two single-component searches do real work here: they walk the hierarchy through the
 * transform's own call sites and combine the results of GetComponent, get_activeInHierarchy and
 * get_transform. At the end, a static initializer registers the class and its methods, so script
 * code can reach them by name.
 */
#include "ScriptAPI/Engine/GameObject.h"

#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Transform.h"

namespace VorlaEngine
{
namespace
{
// The text names the managed method and its parameter types, while the C++ signature is written
// separately at each Get. The compiler cannot compare the two, so a change to one has to be made
// by hand in the other. Being constinit, the sites are ready before any dynamic initializer runs,
// including the registration at the end.
constinit Managed::InternalCallSite
    s_CreateGameObject("VorlaEngine.GameObject::Internal_CreateGameObject(VorlaEngine.GameObject,System.String)");
constinit Managed::InternalCallSite s_GetComponent("VorlaEngine.GameObject::GetComponent(System.Type)");
// clang-format off
constinit Managed::InternalCallSite s_GetComponentsInternal(
    "VorlaEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)");
// clang-format on
constinit Managed::InternalCallSite s_GetTransform("VorlaEngine.GameObject::get_transform()");
constinit Managed::InternalCallSite s_GetLayer("VorlaEngine.GameObject::get_layer()");
constinit Managed::InternalCallSite s_SetLayer("VorlaEngine.GameObject::set_layer(System.Int32)");
constinit Managed::InternalCallSite s_SetActive("VorlaEngine.GameObject::SetActive(System.Boolean)");
constinit Managed::InternalCallSite s_GetActiveInHierarchy("VorlaEngine.GameObject::get_activeInHierarchy()");
constinit Managed::InternalCallSite s_GetTag("VorlaEngine.GameObject::get_tag()");
constinit Managed::InternalCallSite s_SetTag("VorlaEngine.GameObject::set_tag(System.String)");
constinit Managed::InternalCallSite
    s_SendMessage("VorlaEngine.GameObject::SendMessage(System.String,System.Object,VorlaEngine.SendMessageOptions)");
constinit Managed::InternalCallSite s_BroadcastMessage(
    "VorlaEngine.GameObject::BroadcastMessage(System.String,System.Object,VorlaEngine.SendMessageOptions)");
constinit Managed::InternalCallSite
    s_AddComponentWithType("VorlaEngine.GameObject::Internal_AddComponentWithType(System.Type)");
constinit Managed::InternalCallSite s_Find("VorlaEngine.GameObject::Find(System.String)");

// The transform's calls the hierarchy searches walk with.
constinit Managed::InternalCallSite s_ChildCount("VorlaEngine.Transform::get_childCount()");
constinit Managed::InternalCallSite s_GetChild("VorlaEngine.Transform::GetChild(System.Int32)");
constinit Managed::InternalCallSite s_GetParent("VorlaEngine.Transform::get_parentInternal()");

// Typed as Component rather than Transform, so the result can be used directly for get_gameObject
// and handed back to the same helpers.
Component* ChildOf(Component* transform, int32_t index)
{
    return s_GetChild.Get<Component*(Component*, int32_t)>()(transform, index);
}

Component* ParentOf(Component* transform)
{
    return s_GetParent.Get<Component*(Component*)>()(transform);
}

// The component when its native object lives, else null.
Component* IfAlive(Component* component)
{
    // A script object can outlast its native object, so a non-null pointer is not enough. Without
    // this test a search would stop at a destroyed component instead of going on to the next
    // candidate.
    return Object::op_Implicit(component) ? component : nullptr;
}
} // namespace

// Defined outside the unnamed namespace because it is a static member: the inline
// GetComponentFastPath in the header uses it from every file that instantiates the generic
// GetComponent.
constinit Managed::InternalCallSite
    GameObject::s_GetComponentFastPath("VorlaEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");

void GameObject::Construct(GameObject* self, Managed::String* name)
{
    Internal_CreateGameObject(self, name);
}

// Recursive, one level of calls per level of hierarchy. With children A and B, everything below A
// is searched before B is looked at, so a deep match under A wins over a match on B itself.
Component* GameObject::GetComponentInChildren(Managed::TypeObject* type)
{
    // Being inactive rules out only this object's own component; the children are still visited,
    // and each one makes its own check.
    if (get_activeInHierarchy())
    {
        if (Component* own = IfAlive(GetComponent(type)))
        {
            return own;
        }
    }
    // A missing or destroyed transform ends this branch with null, which the caller one level up
    // treats as nothing found before it moves to its next child.
    Transform* transform = get_transform();
    if (!op_Implicit(transform))
    {
        return nullptr;
    }
    // The count is read afresh at each step, as the transform's enumerator does.
    for (int32_t i = 0; i < s_ChildCount.Get<int32_t(Component*)>()(transform); ++i)
    {
        Component* child = ChildOf(transform, i);
        // The nested search returns either a live component or null, so a null here just continues
        // the loop.
        if (Component* found = IfAlive(child->get_gameObject()->GetComponentInChildren(type)))
        {
            return found;
        }
    }
    return nullptr;
}

// Climbs in a loop instead of recursing and returns the nearest match: the own component first,
// then the direct parent, and so on to the root.
Component* GameObject::GetComponentInParent(Managed::TypeObject* type)
{
    if (get_activeInHierarchy())
    {
        if (Component* own = IfAlive(GetComponent(type)))
        {
            return own;
        }
    }
    Transform* transform = get_transform();
    // Only a null pointer raises here, unlike the child search, which quietly returns null when
    // the transform is null or destroyed.
    if (!transform)
    {
        Managed::RaiseNullReference();
    }
    // The liveness test also ends the climb at the root, where there is no parent left. ParentOf
    // is therefore never called on a null or destroyed transform within the loop.
    for (Component* parent = ParentOf(transform); op_Implicit(parent); parent = ParentOf(parent))
    {
        GameObject* gameObject = parent->get_gameObject();
        // An inactive ancestor is passed over but does not stop the climb, so an active object
        // further up would still be examined.
        if (gameObject->get_activeInHierarchy())
        {
            if (Component* found = IfAlive(gameObject->GetComponent(type)))
            {
                return found;
            }
        }
    }
    return nullptr;
}

// Static with the script object as an explicit first argument, because the managed signature lists
// it as a parameter and not as the instance.
void GameObject::Internal_CreateGameObject(GameObject* mono, Managed::String* name)
{
    s_CreateGameObject.Get<void(GameObject*, Managed::String*)>()(mono, name);
}

Component* GameObject::GetComponent(Managed::TypeObject* type)
{
    return s_GetComponent.Get<Component*(GameObject*, Managed::TypeObject*)>()(this, type);
}

// One native call serves every plural form in the header, which differ only in the flags.
// GetComponentsInParent, for example, passes recursive and reverse as true, while GetComponents
// leaves both false. The four bools sit side by side, so swapping two of them still compiles and
// silently changes the search. The list forms pass a resultList and ignore the returned array.
Managed::Array* GameObject::GetComponentsInternal(Managed::TypeObject* type, bool useSearchTypeAsArrayReturnType,
                                                  bool recursive, bool includeInactive, bool reverse,
                                                  Managed::Object* resultList)
{
    return s_GetComponentsInternal
        .Get<Managed::Array*(GameObject*, Managed::TypeObject*, bool, bool, bool, bool, Managed::Object*)>()(
            this, type, useSearchTypeAsArrayReturnType, recursive, includeInactive, reverse, resultList);
}

Transform* GameObject::get_transform()
{
    return s_GetTransform.Get<Transform*(GameObject*)>()(this);
}

int32_t GameObject::get_layer()
{
    return s_GetLayer.Get<int32_t(GameObject*)>()(this);
}

void GameObject::set_layer(int32_t value)
{
    s_SetLayer.Get<void(GameObject*, int32_t)>()(this, value);
}

void GameObject::SetActive(bool value)
{
    s_SetActive.Get<void(GameObject*, bool)>()(this, value);
}

bool GameObject::get_activeInHierarchy()
{
    return s_GetActiveInHierarchy.Get<bool(GameObject*)>()(this);
}

Managed::String* GameObject::get_tag()
{
    return s_GetTag.Get<Managed::String*(GameObject*)>()(this);
}

void GameObject::set_tag(Managed::String* value)
{
    s_SetTag.Get<void(GameObject*, Managed::String*)>()(this, value);
}

// The options travel as a plain int32_t, so the enum is cast here and the call signature stays
// free of the enum type.
void GameObject::SendMessage(Managed::String* methodName, Managed::Object* value, SendMessageOptions options)
{
    s_SendMessage.Get<void(GameObject*, Managed::String*, Managed::Object*, int32_t)>()(this, methodName, value,
                                                                                        static_cast<int32_t>(options));
}

void GameObject::BroadcastMessage(Managed::String* methodName, Managed::Object* parameter, SendMessageOptions options)
{
    s_BroadcastMessage.Get<void(GameObject*, Managed::String*, Managed::Object*, int32_t)>()(
        this, methodName, parameter, static_cast<int32_t>(options));
}

Component* GameObject::Internal_AddComponentWithType(Managed::TypeObject* componentType)
{
    return s_AddComponentWithType.Get<Component*(GameObject*, Managed::TypeObject*)>()(this, componentType);
}

// The one query without an instance: the name is the only argument that goes to the native call.
GameObject* GameObject::Find(Managed::String* name)
{
    return s_Find.Get<GameObject*(Managed::String*)>()(name);
}

namespace
{
using G = GameObject;

// Runs during static initialization; the variable exists for that side effect. The casts pick the
// overload that takes a type object, since AddComponent and the GetComponent family also have
// templates of the same name. A method added to the class stays out of this table until it gets
// its own line here.
Managed::Class* const s_GameObject =
    Managed::ClassBuilder<G>(kEngineImage, "VorlaEngine", "GameObject")
        .Parent<Object>()
        .Constructor<&G::Construct>()
        .Method<static_cast<Component* (G::*)(Managed::TypeObject*)>(&G::AddComponent)>("AddComponent")
        .Method<&G::get_gameObject>("get_gameObject")
        .Method<static_cast<Component* (G::*)(Managed::TypeObject*)>(&G::GetComponentInChildren)>(
            "GetComponentInChildren")
        .Method<static_cast<Component* (G::*)(Managed::TypeObject*)>(&G::GetComponentInParent)>("GetComponentInParent")
        .Method<&G::Internal_CreateGameObject>("Internal_CreateGameObject", Managed::kMethodPrivate)
        .Method<static_cast<Component* (G::*)(Managed::TypeObject*)>(&G::GetComponent)>("GetComponent")
        .Method<&G::GetComponentFastPath>("GetComponentFastPath", Managed::kMethodPrivate)
        .Method<&G::GetComponentsInternal>("GetComponentsInternal", Managed::kMethodPrivate)
        .Method<&G::get_transform>("get_transform")
        .Method<&G::get_layer>("get_layer")
        .Method<&G::set_layer>("set_layer")
        .Method<&G::SetActive>("SetActive")
        .Method<&G::get_activeInHierarchy>("get_activeInHierarchy")
        .Method<&G::get_tag>("get_tag")
        .Method<&G::set_tag>("set_tag")
        .Method<&G::SendMessage>("SendMessage")
        .Method<&G::BroadcastMessage>("BroadcastMessage")
        .Method<&G::Internal_AddComponentWithType>("Internal_AddComponentWithType", Managed::kMethodPrivate)
        .Method<&G::Find>("Find")
        .Register();
} // namespace
} // namespace VorlaEngine

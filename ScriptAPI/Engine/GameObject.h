#pragma once

#include "ScriptAPI/Engine/Component.h"

// VorlaEngine.GameObject: the script-side face of a scene game object. Every query goes to the native
// game object, except the single-component searches of the hierarchy, which walk it here.
namespace VorlaEngine
{
class GameObject : public Object
{
public:
    // The managed constructor: creates the native game object, named "New Game Object" for a null
    // name, with a transform, and binds this script object to it.
    static void Construct(GameObject* self, Managed::String* name);

    Component* AddComponent(Managed::TypeObject* componentType) { return Internal_AddComponentWithType(componentType); }

    GameObject* get_gameObject() { return this; }

    // Depth first: this game object's own component when it is active in the hierarchy, then each
    // child's search in child order.
    Component* GetComponentInChildren(Managed::TypeObject* type);
    // This game object's own component when active, then each parent's while the parents live.
    Component* GetComponentInParent(Managed::TypeObject* type);

    // Internal calls.
    static void Internal_CreateGameObject(GameObject* mono, Managed::String* name);
    // System.ArgumentException for a null type.
    Component* GetComponent(Managed::TypeObject* type);

    // Inline so that the generic member reaches native code through the one indirect call.
    void GetComponentFastPath(Managed::TypeObject* type, void* oneFurtherThanResultValue)
    {
        s_GetComponentFastPath.Get<void(GameObject*, Managed::TypeObject*, void*)>()(this, type,
                                                                                     oneFurtherThanResultValue);
    }

    Managed::Array* GetComponentsInternal(Managed::TypeObject* type, bool useSearchTypeAsArrayReturnType,
                                          bool recursive, bool includeInactive, bool reverse,
                                          Managed::Object* resultList);
    Transform* get_transform();
    int32_t get_layer();
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeInHierarchy();
    Managed::String* get_tag();
    void set_tag(Managed::String* value);
    void SendMessage(Managed::String* methodName, Managed::Object* value, SendMessageOptions options);
    void BroadcastMessage(Managed::String* methodName, Managed::Object* parameter, SendMessageOptions options);
    Component* Internal_AddComponentWithType(Managed::TypeObject* componentType);
    static GameObject* Find(Managed::String* name);

    template <class T>
    T* GetComponent()
    {
        CastHelper<T> helper{};
        GetComponentFastPath(TypeOf<T>(), &helper.onePointerFurtherThanT);
        return helper.t;
    }

    template <class T>
    T* GetComponentInChildren()
    {
        return static_cast<T*>(CastTo(GetComponentInChildren(TypeOf<T>()), Managed::ClassOf<T>()));
    }

    template <class T>
    T* GetComponentInParent()
    {
        return static_cast<T*>(CastTo(GetComponentInParent(TypeOf<T>()), Managed::ClassOf<T>()));
    }

    template <class T>
    Managed::ArrayOf<T*>* GetComponents()
    {
        return reinterpret_cast<Managed::ArrayOf<T*>*>(
            GetComponentsInternal(TypeOf<T>(), true, false, true, false, nullptr));
    }

    template <class T>
    Managed::ArrayOf<T*>* GetComponentsInChildren(bool includeInactive = false)
    {
        return reinterpret_cast<Managed::ArrayOf<T*>*>(
            GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, nullptr));
    }

    // The list forms replace the list's contents.
    template <class T>
    void GetComponents(Managed::List<T*>* results)
    {
        GetComponentsInternal(TypeOf<T>(), false, false, true, false, results);
    }

    template <class T>
    void GetComponentsInChildren(bool includeInactive, Managed::List<T*>* results)
    {
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, results);
    }

    // The components of T on this game object and up its parents.
    template <class T>
    void GetComponentsInParent(bool includeInactive, Managed::List<T*>* results)
    {
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, results);
    }

    // Null when the added component is not a T.
    template <class T>
    T* AddComponent()
    {
        Component* added = AddComponent(TypeOf<T>());
        return added && Managed::IsInstanceOf(added->AsObject(), Managed::ClassOf<T>()) ? static_cast<T*>(added)
                                                                                        : nullptr;
    }

private:
    static Managed::InternalCallSite s_GetComponentFastPath;
};
} // namespace VorlaEngine

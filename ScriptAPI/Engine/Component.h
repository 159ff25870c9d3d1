#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/Object.h"

// VorlaEngine.Component: the script-side face of a component attached to a game object. Its queries
// go to the component's game object.
namespace VorlaEngine
{
class GameObject;
class Transform;

// VorlaEngine.SendMessageOptions: accepted and passed on; a missing receiver is never an error.
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

// The record of the fast component lookup: native code writes the found component into the word
// before the address of onePointerFurtherThanT, which is t, so no cast is needed afterwards.
template <class T>
struct CastHelper
{
    T* t;
    void* onePointerFurtherThanT;
};

class Component : public Object
{
public:
    // Internal calls.
    Transform* get_transform();
    GameObject* get_gameObject();

    // Inline so that the generic member reaches native code through the one indirect call.
    void GetComponentFastPath(Managed::TypeObject* type, void* oneFurtherThanResultValue)
    {
        s_GetComponentFastPath.Get<void(Component*, Managed::TypeObject*, void*)>()(this, type,
                                                                                    oneFurtherThanResultValue);
    }

    Component* GetComponent(Managed::String* type);
    void GetComponentsForListInternal(Managed::TypeObject* searchType, Managed::Object* resultList);
    void SendMessage(Managed::String* methodName, Managed::Object* value, SendMessageOptions options);

    // Forwarded to the game object; a component without one raises System.NullReferenceException.
    Component* GetComponent(Managed::TypeObject* type);
    Component* GetComponentInChildren(Managed::TypeObject* t);
    Component* GetComponentInParent(Managed::TypeObject* t);

    void GetComponents(Managed::TypeObject* type, Managed::Object* results)
    {
        GetComponentsForListInternal(type, results);
    }

    Managed::String* get_tag();

    void SendMessage(Managed::String* methodName)
    {
        SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }

    void SendMessage(Managed::String* methodName, SendMessageOptions options)
    {
        SendMessage(methodName, nullptr, options);
    }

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
        return reinterpret_cast<Managed::ArrayOf<T*>*>(ComponentsOfGameObject(Managed::ClassOf<T>(), false, true));
    }

    // Replaces the list's contents with the components of T on the game object.
    template <class T>
    void GetComponents(Managed::List<T*>* results)
    {
        GetComponentsForListInternal(TypeOf<T>(), results);
    }

    template <class T>
    Managed::ArrayOf<T*>* GetComponentsInChildren(bool includeInactive = false)
    {
        return reinterpret_cast<Managed::ArrayOf<T*>*>(
            ComponentsOfGameObject(Managed::ClassOf<T>(), true, includeInactive));
    }

    template <class T>
    void GetComponentsInChildren(Managed::List<T*>* results)
    {
        GetComponentsInChildren(false, results);
    }

    template <class T>
    void GetComponentsInChildren(bool includeInactive, Managed::List<T*>* result)
    {
        FillComponentsOfGameObject(Managed::ClassOf<T>(), includeInactive, result);
    }

    // The shared bodies of the generic queries: the game object's components of the class, as an
    // array of the class; and the list form of the search through the children.
    Managed::Array* ComponentsOfGameObject(Managed::Class* klass, bool recursive, bool includeInactive);
    void FillComponentsOfGameObject(Managed::Class* klass, bool includeInactive, Managed::Object* results);

private:
    static Managed::InternalCallSite s_GetComponentFastPath;

    GameObject& OwnGameObject();
};
} // namespace VorlaEngine

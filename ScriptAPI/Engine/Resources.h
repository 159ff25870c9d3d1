#pragma once

#include "ScriptAPI/Engine/AsyncOperation.h"
#include "ScriptAPI/Engine/Object.h"

// VorlaEngine.Resources: the assets the build placed in the resource folders, found by path;
// VorlaEngine.ResourceRequest, the operation of a load; VorlaEngine.TextAsset, a text asset's text.
namespace VorlaEngine
{
struct Resources
{
    // Load (path, the type of VorlaEngine.Object).
    static Object* Load(Managed::String* path);
    // Internal call. The first entry under the path (compared in lower case) whose object is of the
    // type, or, for a game object, its first component of the type; null when none is. A null type
    // raises System.NullReferenceException "(null)".
    static Object* Load(Managed::String* path, Managed::TypeObject* systemTypeInstance);

    template <class T>
    static T* Load(Managed::String* path)
    {
        return static_cast<T*>(
            Object::CastTo(Load(path, Object::TypeOf(Managed::ClassOf<T>())), Managed::ClassOf<T>()));
    }

    // Null for a null array; otherwise each element cast to T into a new array (a failed cast
    // raises System.InvalidCastException before anything is returned).
    template <class T>
    static Managed::ArrayOf<T*>* ConvertObjects(Managed::ArrayOf<Object*>* rawObjects)
    {
        return reinterpret_cast<Managed::ArrayOf<T*>*>(ConvertObjectsTo(rawObjects, Managed::ClassOf<T>()));
    }

    // The shared body of ConvertObjects.
    static Managed::Array* ConvertObjectsTo(Managed::ArrayOf<Object*>* rawObjects, Managed::Class* klass);
};

struct ResourceRequest : AsyncOperation
{
    Managed::String* m_Path;
    Managed::TypeObject* m_Type;

    static void Construct(ResourceRequest*) {}

    // Resources.Load (m_Path, m_Type).
    VorlaEngine::Object* get_asset();
};

class TextAsset : public Object
{
public:
    // Internal call: the text up to its first zero byte; without a live native asset it raises
    // System.NullReferenceException.
    Managed::String* get_text();

    Managed::String* ToString() { return get_text(); }
};
} // namespace VorlaEngine

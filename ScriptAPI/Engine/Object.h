#pragma once

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"

#include <atomic>
#include <cstdint>

// VorlaEngine.Object: the script-side base of every engine object script code can hold. It points
// at its native object by address; the engine clears the address when the native object goes, so a
// script object may outlive it. Alive means the address is not zero, nothing else is consulted.
namespace VorlaEngine
{
struct Quaternion;
struct Vector3;

// VorlaEngine.HideFlags, passed to native code unchanged.
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

class Object : public Managed::ScriptObject
{
public:
    // Written by the engine when it binds the object; never cleared, so two script objects of the
    // same native object stay equal after it is gone. Native code reads it at byte 16.
    int32_t m_InstanceID;
    // The native object's address, zero once it is destroyed. Native code reads it at byte 24.
    void* m_CachedPtr;

    // An engine object passed to native code as a plain record.
    struct Marshalled
    {
        int32_t instanceID;
        void* cachedPtr;
    };

    Marshalled ToMarshalled() const { return {m_InstanceID, m_CachedPtr}; }

    void FromMarshalled(const Marshalled& record)
    {
        m_InstanceID = record.instanceID;
        m_CachedPtr = record.cachedPtr;
    }

    int32_t GetInstanceID() const { return m_InstanceID; }

    int32_t GetHashCode() const { return m_InstanceID; }

    void* GetCachedPtr() const { return m_CachedPtr; }

    // A null o raises System.NullReferenceException.
    static bool IsNativeObjectAlive(const Object* o);
    // Two references: equal instance ids; one null: the other is dead; two nulls: true.
    static bool CompareBaseObjects(const Object* lhs, const Object* rhs);

    // An argument that is not an engine object counts as null.
    bool Equals(Managed::Object* o) const;

    static bool op_Equality(const Object* x, const Object* y) { return CompareBaseObjects(x, y); }

    static bool op_Inequality(const Object* x, const Object* y) { return !CompareBaseObjects(x, y); }

    // Whether the object still exists: the same answer as "!= null".
    static bool op_Implicit(const Object* exists) { return exists && IsNativeObjectAlive(exists); }

    // A plain reference test: a destroyed engine object passes.
    static void CheckNullArgument(const Managed::Object* arg, Managed::String* message);

    static Object* FindObjectOfType(Managed::TypeObject* type);
    // System.ArgumentException for a null original, before any native call.
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    static Object* Internal_InstantiateSingle(Object* data, Vector3 pos, Quaternion rot);

    static void Destroy(Object* obj) { Destroy(obj, 0.0f); }

    static void DestroyImmediate(Object* obj) { DestroyImmediate(obj, false); }

    // Internal calls.
    static Object* Internal_CloneSingle(Object* data);
    static Object* INTERNAL_CALL_Internal_InstantiateSingle(Object* data, Vector3* pos, Quaternion* rot);
    static void Destroy(Object* obj, float t);
    static void DestroyImmediate(Object* obj, bool allowDestroyingAssets);
    // Null for a type that does not derive from VorlaEngine.Object (the engine reports it).
    static Managed::ArrayOf<Object*>* FindObjectsOfType(Managed::TypeObject* type);
    Managed::String* get_name();
    void set_name(Managed::String* value);
    static void DontDestroyOnLoad(Object* target);
    void set_hideFlags(HideFlags value);
    // "null" without a live native object.
    Managed::String* ToString();

    // The generic members: one body each serves every engine class T.
    template <class T>
    static T* Instantiate(T* original)
    {
        return static_cast<T*>(InstantiateAs(original, Managed::ClassOf<T>()));
    }

    template <class T>
    static T* FindObjectOfType()
    {
        return static_cast<T*>(CastTo(FindObjectOfType(TypeOf<T>()), Managed::ClassOf<T>()));
    }

    template <class T>
    static Managed::ArrayOf<T*>* FindObjectsOfType()
    {
        return reinterpret_cast<Managed::ArrayOf<T*>*>(FindObjectsOfTypeAs(Managed::ClassOf<T>()));
    }

    static Managed::TypeObject* TypeOf(Managed::Class* klass);

    // The System.Type of T, fetched once per instantiation as a generic call site would: class records
    // are never freed and a class keeps its type object for the whole process, so the kept type is right
    // while it still belongs to T's current class record (the class library may register a new one).
    template <class T>
    static Managed::TypeObject* TypeOf()
    {
        static constinit std::atomic<Managed::TypeObject*> kept{nullptr};
        Managed::Class* klass = Managed::ClassOf<T>();
        Managed::TypeObject* type = kept.load(std::memory_order_acquire);
        if (type != nullptr && type->m_Class == klass)
        {
            return type;
        }
        type = TypeOf(klass);
        kept.store(type, std::memory_order_release);
        return type;
    }

    // The shared bodies: a failing cast raises System.InvalidCastException.
    static Object* CastTo(Object* object, Managed::Class* klass);
    static Object* InstantiateAs(Object* original, Managed::Class* klass);
    // A new array of klass holding the found objects, or null when the engine answered null.
    static Managed::Array* FindObjectsOfTypeAs(Managed::Class* klass);
};
} // namespace VorlaEngine

#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/ScriptTransferState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Fetches the managed array of an array or List`1 field and its count, and stores a new one back.
// Of a list object only its item array and the count word right after it are touched.
class ScriptingArrayFieldAccessor
{
public:
    // For a list field that is null a new list is made (constructor run) but not yet stored.
    ScriptingArrayFieldAccessor(const ScriptTransferState& state, const FieldCommandData& data);

    // (null, -1) when the array, the list's item array or the list itself is missing.
    ArrayTarget GetArray() const;
    // Stores the array; for a list also its count and the list object into the owner.
    void SetArray(const ArrayTarget& target) const;

    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }

private:
    ScriptingObjectPtr m_Owner = nullptr;
    uint8_t m_OwnerBoxed = 1;
    int32_t m_FieldOffset = 0;
    ScriptingClassPtr m_ElementClass = nullptr;
    bool m_IsPlainArray = true;
    // Lists: the list object and the offset of its item array.
    ScriptingObjectPtr m_List = nullptr;
    int32_t m_ItemsOffset = 0;
};

// Makes the target hold an array of exactly `count` elements: the same array when its count already
// equals it, else a new one (old elements are not carried over). Null when the runtime cannot
// allocate.
ScriptingArrayPtr ResizeScriptingArray(ArrayTarget& target, ScriptingClassPtr elementClass, int32_t count);

// Raw-byte elements (numbers, math values, enums) of `elementSize` bytes each.
void VectorToScriptingArray(const std::vector<uint8_t>& bytes, int32_t elementSize, ArrayTarget& target,
                            ScriptingClassPtr elementClass);
void ScriptingArrayToVector(std::vector<uint8_t>& bytes, int32_t elementSize, const ArrayTarget& target);

// Strings: each element a new managed string up to the text's first NUL.
void VectorToScriptingArray(const std::vector<EngineString>& strings, ArrayTarget& target,
                            ScriptingClassPtr elementClass);
void ScriptingArrayToVector(std::vector<EngineString>& strings, const ArrayTarget& target);

// Object references as instance ids; ids that name no object (or an object of another class than
// the element class) become null elements.
void InstanceIDsToScriptingArray(const std::vector<int32_t>& ids, ArrayTarget& target, ScriptingClassPtr elementClass,
                                 uint32_t transferFlags);
void ScriptingArrayToInstanceIDs(std::vector<int32_t>& ids, const ArrayTarget& target);

// UTF-8 of a managed string up to its first NUL; null gives "".
void ScriptingStringToTempString(ScriptingStringPtr string, EngineString& text);
// A new managed string of the text up to its first NUL.
ScriptingStringPtr TempStringToScriptingString(const EngineString& text);

// The managed object of an instance id, null unless it is an instance of `expectedClass`.
ScriptingObjectPtr InstanceIDToTypedScriptingObject(int32_t instanceID, ScriptingClassPtr expectedClass,
                                                    uint32_t transferFlags);

// The native value a wrapper object owns through its first field.
template <class T>
T* GetWrapperNativeValue(ScriptingObjectPtr wrapper)
{
    return wrapper ? *reinterpret_cast<T**>(reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize) : nullptr;
}

// A null slot first receives a new wrapper object (constructor run, which makes the native value).
ScriptingObjectPtr EnsureScriptingWrapper(ScriptingClassPtr wrapperClass, ScriptingObjectPtr& slot);

template <class T>
void NativeToScriptingWrapper(ScriptingClassPtr wrapperClass, ScriptingObjectPtr& slot, const T& value)
{
    if (T* native = GetWrapperNativeValue<T>(EnsureScriptingWrapper(wrapperClass, slot)))
    {
        *native = value;
    }
}

template <class T>
void ScriptingWrapperToNative(ScriptingClassPtr wrapperClass, ScriptingObjectPtr& slot, T& value)
{
    if (T* native = GetWrapperNativeValue<T>(EnsureScriptingWrapper(wrapperClass, slot)))
    {
        value = *native;
    }
}

// Wrapper arrays: native to managed reuses element objects of a kept array; managed to native leaves
// null elements at the default value.
template <class T>
void WrappersToScriptingArray(const std::vector<T>& values, ArrayTarget& target, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = ResizeScriptingArray(target, elementClass, static_cast<int32_t>(values.size()));
    if (!array)
    {
        return;
    }
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* slot = static_cast<ScriptingObjectPtr*>(
            GetScriptingArrayElementPtr(array, static_cast<int32_t>(i), sizeof(void*)));
        NativeToScriptingWrapper(elementClass, *slot, values[i]);
    }
}

template <class T>
void ScriptingArrayToWrappers(std::vector<T>& values, const ArrayTarget& target)
{
    values.assign(static_cast<size_t>(target.count > 0 ? target.count : 0), T());
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* slot = static_cast<ScriptingObjectPtr*>(
            GetScriptingArrayElementPtr(target.array, static_cast<int32_t>(i), sizeof(void*)));
        if (T* native = GetWrapperNativeValue<T>(*slot))
        {
            values[i] = *native;
        }
    }
}

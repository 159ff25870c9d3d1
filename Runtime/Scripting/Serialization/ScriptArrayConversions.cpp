/*
 * Copies script arrays, lists, strings, object references and wrapper objects to and from native
 * values. For a field, the accessor finds the current array and its count, a conversion refills or
 * replaces that array, and SetArray puts the result back into the owner. The conversions towards
 * the script side get their array from ResizeScriptingArray, which decides between reuse and a new
 * one. The count travels beside the array because a list's item array may be longer than the list,
 * so code here goes by the count and not by the array's length.
 */
#include "Runtime/Scripting/Serialization/ScriptArrayConversions.h"

#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"

#include <cstring>

namespace
{
// Offsets include the 16-byte object header, which an unboxed struct does not have in front of it.
// Offset 24 is byte 24 of a boxed object but byte 8 of a raw struct.
ScriptingObjectPtr* SlotAt(ScriptingObjectPtr container, uint8_t boxed, int32_t offset)
{
    return reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(container) + offset - (boxed ? 0 : 16));
}

ScriptingObjectPtr NewConstructedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = klass ? NewScriptingObject(klass) : nullptr;
    if (object)
    {
        RunScriptingObjectConstructorLogged(object);
    }
    return object;
}

// The count word follows the item array reference in the list object.
int32_t* ListCountWord(ScriptingObjectPtr list, int32_t itemsOffset)
{
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + itemsOffset + sizeof(void*));
}
} // namespace

ScriptingArrayFieldAccessor::ScriptingArrayFieldAccessor(const ScriptTransferState& state, const FieldCommandData& data)
    : m_Owner(state.object)
    , m_OwnerBoxed(state.boxed)
    , m_FieldOffset(data.offset)
    , m_ElementClass(data.valueClass)
    , m_IsPlainArray(data.typeCode == kScriptingTypeSzArray)
{
    if (m_IsPlainArray)
    {
        return;
    }
    ScriptingFieldPtr items = GetScriptingListItemsField(data.fieldClass);
    m_ItemsOffset = items ? GetScriptingFieldOffset(items) : 0;
    m_List = m_Owner ? *SlotAt(m_Owner, m_OwnerBoxed, m_FieldOffset) : nullptr;
    // A missing list is made here and attached to its owner only in SetArray. Without an owner a
    // list is made as well; SetArray fills it but attaches it to nothing.
    if (!m_List && items)
    {
        m_List = NewConstructedObject(data.fieldClass);
    }
}

ArrayTarget ScriptingArrayFieldAccessor::GetArray() const
{
    if (m_IsPlainArray)
    {
        ScriptingArrayPtr array = m_Owner ? *SlotAt(m_Owner, m_OwnerBoxed, m_FieldOffset) : nullptr;
        return array ? ArrayTarget{array, GetScriptingArrayLengthNoNullCheck(array)} : ArrayTarget{};
    }
    if (!m_List)
    {
        return ArrayTarget{};
    }
    // The list is a real object, hence boxed = 1 whatever the owner is. A list of 3 items in a
    // 4-slot array yields count 3.
    ScriptingArrayPtr items = *SlotAt(m_List, 1, m_ItemsOffset);
    return items ? ArrayTarget{items, *ListCountWord(m_List, m_ItemsOffset)} : ArrayTarget{};
}

void ScriptingArrayFieldAccessor::SetArray(const ArrayTarget& target) const
{
    if (m_IsPlainArray)
    {
        if (m_Owner)
        {
            *SlotAt(m_Owner, m_OwnerBoxed, m_FieldOffset) = target.array;
        }
        return;
    }
    if (!m_List)
    {
        return;
    }
    *SlotAt(m_List, 1, m_ItemsOffset) = target.array;
    *ListCountWord(m_List, m_ItemsOffset) = target.count;
    // The array and count are in place before the owner gets the list, so the field does not point
    // at a half-filled new list.
    if (m_Owner)
    {
        *SlotAt(m_Owner, m_OwnerBoxed, m_FieldOffset) = m_List;
    }
}

ScriptingArrayPtr ResizeScriptingArray(ArrayTarget& target, ScriptingClassPtr elementClass, int32_t count)
{
    // The comparison uses the target's count, so a 4-slot item array of a list with 3 items is
    // kept when 3 are wanted. A missing array has count -1 and fails the test, so even a count of
    // 0 allocates one.
    if (target.array && target.count == count)
    {
        return target.array;
    }
    ScriptingArrayPtr array = NewScriptingArray(elementClass, 0, count);
    if (!array)
    {
        // The target is left as it was, so a caller that stops here still holds the old array and
        // count.
        return nullptr;
    }
    target = ArrayTarget{array, count};
    return array;
}

void VectorToScriptingArray(const std::vector<uint8_t>& bytes, int32_t elementSize, ArrayTarget& target,
                            ScriptingClassPtr elementClass)
{
    // A size of zero or less gives an empty array instead of a division by zero. The byte count
    // must be a whole multiple of the size, since the copy below takes all bytes.
    const int32_t count = elementSize > 0 ? static_cast<int32_t>(bytes.size() / static_cast<size_t>(elementSize)) : 0;
    ScriptingArrayPtr array = ResizeScriptingArray(target, elementClass, count);
    if (array && count > 0)
    {
        // Managed value elements have exactly the native layout; only the first `count` slots of a
        // longer item array are written.
        std::memcpy(GetScriptingArrayElementPtr(array, 0, elementSize), bytes.data(), bytes.size());
    }
}

void ScriptingArrayToVector(std::vector<uint8_t>& bytes, int32_t elementSize, const ArrayTarget& target)
{
    const int32_t count = target.count > 0 ? target.count : 0;
    // A count of -1 for a missing array has become 0 by now, so the vector ends up empty and the
    // null array is not touched.
    bytes.resize(static_cast<size_t>(count) * static_cast<size_t>(elementSize));
    if (count > 0)
    {
        std::memcpy(bytes.data(), GetScriptingArrayElementPtr(target.array, 0, elementSize), bytes.size());
    }
}

void VectorToScriptingArray(const std::vector<EngineString>& strings, ArrayTarget& target,
                            ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = ResizeScriptingArray(target, elementClass, static_cast<int32_t>(strings.size()));
    if (!array)
    {
        return;
    }
    for (size_t i = 0; i < strings.size(); ++i)
    {
        SetScriptingArrayElement(array, static_cast<int32_t>(i), TempStringToScriptingString(strings[i]));
    }
}

void ScriptingArrayToVector(std::vector<EngineString>& strings, const ArrayTarget& target)
{
    // Clears earlier contents as well, so a null element comes out as empty text and not as a
    // leftover.
    strings.assign(static_cast<size_t>(target.count > 0 ? target.count : 0), EngineString());
    for (size_t i = 0; i < strings.size(); ++i)
    {
        ScriptingStringPtr element = GetScriptingArrayElement(target.array, static_cast<int32_t>(i));
        if (element)
        {
            ScriptingStringToTempString(element, strings[i]);
        }
    }
}

void InstanceIDsToScriptingArray(const std::vector<int32_t>& ids, ArrayTarget& target, ScriptingClassPtr elementClass,
                                 uint32_t transferFlags)
{
    ScriptingArrayPtr array = ResizeScriptingArray(target, elementClass, static_cast<int32_t>(ids.size()));
    if (!array)
    {
        return;
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // The element class is also the type check: an object of another class leaves a null in
        // its slot, and the later elements keep their positions.
        SetScriptingArrayElement(array, static_cast<int32_t>(i),
                                 InstanceIDToTypedScriptingObject(ids[i], elementClass, transferFlags));
    }
}

void ScriptingArrayToInstanceIDs(std::vector<int32_t>& ids, const ArrayTarget& target)
{
    ids.assign(static_cast<size_t>(target.count > 0 ? target.count : 0), 0);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        ids[i] = GetScriptingObjectInstanceID(GetScriptingArrayElement(target.array, static_cast<int32_t>(i)));
    }
}

void ScriptingStringToTempString(ScriptingStringPtr string, EngineString& text)
{
    EngineString utf8 = ScriptingStringToEngineString(string);
    // Measuring up to the first NUL cuts "ab", NUL, "cd" down to "ab".
    const size_t length = std::strlen(utf8.c_str());
    if (length == 0)
    {
        text.clear();
        return;
    }
    text.assign(utf8.c_str(), length);
}

ScriptingStringPtr TempStringToScriptingString(const EngineString& text)
{
    // The search is bounded by the text's size, so text without a NUL is taken whole.
    const size_t length = strnlen(text.data(), text.size());
    return NewScriptingStringWithLength(text.data(), static_cast<int32_t>(length));
}

ScriptingObjectPtr InstanceIDToTypedScriptingObject(int32_t instanceID, ScriptingClassPtr expectedClass,
                                                    uint32_t transferFlags)
{
    // A null expected class turns the type check off, and the object found is returned whatever
    // its class.
    ScriptingObjectPtr object = ScriptSerializationInstanceIDToObject(instanceID, transferFlags);
    // A reference to an object of another class is never stored as if it were of the field's class.
    if (object && expectedClass && !IsScriptingSubclassOf(GetScriptingObjectClass(object), expectedClass))
    {
        return nullptr;
    }
    return object;
}

ScriptingObjectPtr EnsureScriptingWrapper(ScriptingClassPtr wrapperClass, ScriptingObjectPtr& slot)
{
    if (!slot)
    {
        // The slot is a reference to the field or array element, so the new wrapper is stored at
        // once. An existing wrapper is kept, and callers overwrite its native value in place. If
        // creation fails, the slot stays null and the copy is skipped.
        slot = NewConstructedObject(wrapperClass);
    }
    return slot;
}

/*
 * Runs flat lists of serialization commands and works out which managed object each nested step
 * acts on. RunCommands lays a cursor over a list, and RunNestedCommands calls the steps with a
 * state pointing at that cursor. A step for a nested field takes its group from the cursor, which
 * moves the outer walk past it, and runs the group on an inner state made for the field or array
 * element. States are copied at each level but the cursor is shared, so a group left untaken would
 * run against the outer object.
 */
#include "Runtime/Scripting/Serialization/ScriptTransferState.h"

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"

namespace
{
// The object a callback or hook is invoked on: a value inside another object is addressed as if
// it were boxed, header first.
ScriptingObjectPtr InvocationTarget(const ScriptTransferState& state)
{
    // A value at 0x1010 gives the target 0x1000, so code that skips a 16-byte header lands on the
    // value itself.
    return state.boxed ? state.object
                       : reinterpret_cast<ScriptingObjectPtr>(reinterpret_cast<char*>(state.object) - 16);
}

// A managed exception is logged and goes no further, so the remaining commands still run.
void InvokeLogged(ScriptingMethodPtr method, ScriptingObjectPtr target)
{
    ScriptingExceptionPtr exception = nullptr;
    InvokeScriptingMethod(method, target, nullptr, 0, &exception, 0);
    if (exception)
    {
        LogScriptingException(exception, 0, "");
    }
}
} // namespace

void RunNestedCommands(CommandCursor& cursor, void* transfer, const ScriptTransferState& state)
{
    ScriptTransferState running = state;
    running.cursor = &cursor;
    running.transfer = transfer;
    while (cursor.current != cursor.end)
    {
        const SerializationCommand& command = *cursor.current;
        // The cursor moves before the step runs, because TakeNestedGroup expects it at the first
        // nested command, not at the nested field's own.
        ++cursor.current;
        --cursor.remaining;
        command.step(command, running);
    }
}

// An empty list gives equal current and end pointers, so no step is called.
void RunCommands(const SerializationCommandList& list, void* transfer, const ScriptTransferState& state)
{
    CommandCursor cursor;
    cursor.first = list.commands.data();
    cursor.current = cursor.first;
    cursor.end = cursor.first + list.commands.size();
    cursor.total = static_cast<uint32_t>(list.commands.size());
    cursor.remaining = cursor.total;
    RunNestedCommands(cursor, transfer, state);
}

// Needs a state with an object, since the slot is read at once. With `store` false a new instance
// lives only in the returned state and the field stays null; if creation fails, the returned
// object is null.
ScriptTransferState GetOrCreateFieldObject(const FieldCommandData& data, const ScriptTransferState& state, bool store)
{
    ScriptTransferState nested = state;
    nested.boxed = 1;
    nested.klass = data.fieldClass;
    auto* slot = static_cast<ScriptingObjectPtr*>(state.FieldAddress(data.offset));
    ScriptingObjectPtr value = *slot;
    if (!value)
    {
        value = NewScriptingObject(data.fieldClass);
        if (value)
        {
            RunScriptingObjectConstructorLogged(value);
            if (store)
            {
                *slot = value;
            }
        }
    }
    nested.object = value;
    return nested;
}

ScriptTransferState PrepareNestedObject(const FieldCommandData& data, const ScriptTransferState& state)
{
    if (state.object)
    {
        if (data.typeCode != kScriptingTypeValueType)
        {
            return GetOrCreateFieldObject(data, state, true);
        }
        ScriptTransferState nested = state;
        nested.boxed = 0;
        nested.klass = data.fieldClass;
        // Points into the owner's own memory, so whatever the nested steps write lands directly in
        // the outer object.
        nested.object = static_cast<ScriptingObjectPtr>(state.FieldAddress(data.offset));
        return nested;
    }
    ScriptTransferState nested = state;
    nested.klass = data.fieldClass;
    if (data.typeCode != kScriptingTypeValueType)
    {
        nested.boxed = 1;
        // There is no owner to store this in, and unlike GetOrCreateFieldObject no constructor is
        // run on it.
        nested.object = NewScriptingObject(data.fieldClass);
    }
    else
    {
        nested.boxed = 0;
        nested.object = nullptr;
    }
    return nested;
}

// With 5 commands remaining and a nestedCount of 2, the group covers the next 2 and the outer
// cursor keeps 3. Deeper groups are taken from this group's cursor, so nestedCount has to include
// the commands of all levels below.
CommandCursor TakeNestedGroup(const FieldCommandData& data, const ScriptTransferState& outer)
{
    CommandCursor& cursor = *outer.cursor;
    CommandCursor group;
    group.first = cursor.current;
    group.current = cursor.current;
    group.end = cursor.current + data.nestedCount;
    group.total = data.nestedCount;
    group.remaining = data.nestedCount;
    cursor.current = group.end;
    cursor.remaining = static_cast<uint32_t>(cursor.end - cursor.current);
    return group;
}

// The group is taken and run even when `inner` has no object; its steps must cope with that.
void RunNestedGroup(const FieldCommandData& data, const ScriptTransferState& outer, const ScriptTransferState& inner)
{
    CommandCursor group = TakeNestedGroup(data, outer);
    RunNestedCommands(group, outer.transfer, inner);
}

// Value-type elements are addressed in place inside the array. A null reference element is
// replaced by a new, constructed object stored back into the array; false means that object could
// not be created.
bool NextArrayElement(const FieldCommandData& data, const ScriptTransferState& state, const ArrayTarget& target,
                      int32_t index, ScriptTransferState& element)
{
    element = state;
    element.klass = data.valueClass;
    if (IsScriptingClassValueType(data.valueClass))
    {
        const int32_t elementSize = GetScriptingArrayElementSize(GetScriptingObjectClass(target.array));
        element.boxed = 0;
        element.object = static_cast<ScriptingObjectPtr>(GetScriptingArrayElementPtr(target.array, index, elementSize));
        return true;
    }
    element.boxed = 1;
    element.object = GetScriptingArrayElement(target.array, index);
    if (!element.object)
    {
        element.object = NewScriptingObject(data.valueClass);
        if (!element.object)
        {
            return false;
        }
        RunScriptingObjectConstructorLogged(element.object);
        SetScriptingArrayElement(target.array, index, element.object);
    }
    return true;
}

void RunNestedArrayElements(const FieldCommandData& data, const ScriptTransferState& state, const ArrayTarget& target,
                            const CommandCursor& group)
{
    if (!target.array)
    {
        return;
    }
    for (int32_t i = 0; i < target.count; ++i)
    {
        ScriptTransferState element;
        if (!NextArrayElement(data, state, target, i, element))
        {
            continue;
        }
        // Each element needs a fresh copy, since running the commands uses the cursor up and the
        // second element would otherwise find nothing to run.
        CommandCursor cursor = group;
        RunNestedCommands(cursor, state.transfer, element);
    }
}

void InvokeSerializationCallback(ScriptingMethodPtr method, const ScriptTransferState& state)
{
    // Has to precede InvocationTarget, which would subtract the header size from a null object.
    if (!state.object || !method)
    {
        return;
    }
    InvokeLogged(method, InvocationTarget(state));
}

void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    const ScriptSerializationClasses& classes = GetScriptSerializationClasses();
    if (!style || !classes.guiStyle)
    {
        return;
    }
    ScriptingMethodPtr method =
        FindScriptingMethodInClassChain(classes.guiStyle, "InternalOnAfterDeserialize", kSearchInstanceOnly);
    if (method)
    {
        // The style is a real object reference, so it is passed as it is, without the header
        // adjustment.
        InvokeLogged(method, style);
    }
}

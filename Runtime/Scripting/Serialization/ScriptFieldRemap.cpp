// The reference remap backend: hands every object reference a script object holds to the remap
// transfer's functor and stores what it answers.
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"
#include "Runtime/Scripting/Serialization/ScriptArrayConversions.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSteps.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <vector>

namespace
{
using namespace ScriptFieldSteps;

// Walks the object references of a script object, passes each instance ID to the remap transfer,
// and stores the object that the resulting ID names. Direct references, the references inside GUI
// styles, and both of these inside arrays and nested objects are covered. Nested and array steps
// enter their field's meta flags through MetaFlagScope, so references further down are seen with
// the combined flags. Array fields run their element step first and are stored back only when the
// transfer writes back.
RemapTransfer& Remap(const ScriptTransferState& state)
{
    return state.Transfer<RemapTransfer>();
}

// The functor sees the field's meta flags or-ed with those of the enclosing fields.
class MetaFlagScope
{
public:
    // The flags stay entered until the scope ends, so the object has to live around exactly the
    // transfer calls they apply to.
    MetaFlagScope(RemapTransfer& transfer, int32_t metaFlags)
        : m_Transfer(transfer)
    {
        m_Transfer.EnterMetaFlags(metaFlags);
    }

    // Leaving in the destructor keeps enter and leave paired on every way out of the block.
    ~MetaFlagScope() { m_Transfer.LeaveMetaFlags(); }

    // A copy would leave the flags a second time for a single enter.
    MetaFlagScope(const MetaFlagScope&) = delete;
    MetaFlagScope& operator=(const MetaFlagScope&) = delete;

private:
    RemapTransfer& m_Transfer;
};

// Takes the reference as an ID, lets the transfer change that ID in place, and resolves it again
// to an object of the field's class.
void RemapReferenceField(const SerializationCommand& command, ScriptTransferState& state)
{
    if (!state.object)
    {
        return;
    }
    RemapTransfer& transfer = Remap(state);
    int32_t instanceID = GetScriptingObjectInstanceID(FieldValue(command, state));
    // The field's own flags are passed directly here, as one call needs no scope.
    transfer.TransferInstanceID(instanceID, command.data.metaFlags);
    // Also without write-back: the field ends up with the object its id names now.
    *FieldSlot(command, state) =
        InstanceIDToTypedScriptingObject(instanceID, command.data.fieldClass, transfer.GetFlags());
}

// Visits the background of each style state and then the font. The calls carry no flags of their
// own, so the caller must have entered the field's flags.
void RemapStyle(RemapTransfer& transfer, GUIStyleValue& style)
{
    for (GUIStyleStateValue& styleState : style.states)
    {
        transfer.TransferInstanceID(styleState.background.instanceID);
    }
    transfer.TransferInstanceID(style.font.instanceID);
}

// Remaps a copy of the style and then stores the whole copy back through the wrapper.
void RemapStyleField(const SerializationCommand& command, ScriptTransferState& state)
{
    if (!state.object)
    {
        return;
    }
    RemapTransfer& transfer = Remap(state);
    // If the field holds no wrapper, the default-constructed style is what gets remapped and
    // stored.
    GUIStyleValue style;
    if (GUIStyleValue* native = GetWrapperNativeValue<GUIStyleValue>(FieldValue(command, state)))
    {
        style = *native;
    }
    {
        // The inner block ends the scope before the result is stored and the style's callback
        // runs.
        MetaFlagScope scope(transfer, command.data.metaFlags);
        RemapStyle(transfer, style);
    }
    ScriptingObjectPtr* slot = FieldSlot(command, state);
    NativeToScriptingWrapper(command.data.fieldClass, *slot, style);
    // Must follow the store, so the callback sees the remapped style.
    InvokeGUIStyleAfterDeserialize(*slot);
}

// The scope is opened after the nested object is prepared and lasts until all its commands have
// run, so every reference below inherits this field's flags.
void TransferNestedField(const SerializationCommand& command, ScriptTransferState& state)
{
    const ScriptTransferState nested = PrepareNestedObject(command.data, state);
    MetaFlagScope scope(Remap(state), command.data.metaFlags);
    RunNestedGroup(command.data, state, nested);
}

// Fetches the array, runs the element step under the field's flags, and puts the result back if
// required.
void TransferArrayField(const SerializationCommand& command, ScriptTransferState& state)
{
    RemapTransfer& transfer = Remap(state);
    ScriptingArrayFieldAccessor accessor(state, command.data);
    ArrayTarget target;
    if (state.object)
    {
        target = accessor.GetArray();
    }
    if (target.count == -1)
    {
        // Replaces the -1 of a missing array with a real array of length 0, so the element steps
        // get an array to work on.
        target = ArrayTarget{NewScriptingArray(command.data.valueClass, 0, 0), 0};
    }
    {
        MetaFlagScope scope(transfer, command.data.metaFlags);
        command.data.elementStep(command, state, target);
    }
    // Without write-back the array is not stored into the field, even though the element step has
    // already run.
    if (transfer.IsWriteBack() && target.count != -1 && target.array)
    {
        accessor.SetArray(target);
    }
}

// Converts the whole array to IDs, remaps them in order, and converts them back, so each reference
// keeps its index.
void RemapReferenceElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    RemapTransfer& transfer = Remap(state);
    std::vector<int32_t> ids;
    ScriptingArrayToInstanceIDs(ids, target);
    for (int32_t& id : ids)
    {
        // No flags are passed, because TransferArrayField has already entered the array field's
        // flags.
        transfer.TransferInstanceID(id);
    }
    InstanceIDsToScriptingArray(ids, target, command.data.valueClass, transfer.GetFlags());
}

// Styles are copied out of their wrappers, remapped, and written back as a group.
void RemapStyleElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    RemapTransfer& transfer = Remap(state);
    std::vector<GUIStyleValue> styles;
    ScriptingArrayToWrappers(styles, target);
    for (GUIStyleValue& style : styles)
    {
        RemapStyle(transfer, style);
    }
    WrappersToScriptingArray(styles, target, command.data.valueClass);
    // The callbacks run in a second loop, after all the remapped styles are back in the array.
    for (int32_t i = 0; i < target.count; ++i)
    {
        InvokeGUIStyleAfterDeserialize(GetScriptingArrayElement(target.array, i));
    }
}

void RemapNestedArray(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    // The walk covers exactly the elements there are; nothing is counted or resized.
    const CommandCursor group = TakeNestedGroup(command.data, state);
    RunNestedArrayElements(command.data, state, target, group);
}

// Remapping first reads the references and may then store new ones, so both callback types can
// apply.
void RemapCallback(const SerializationCommand& command, ScriptTransferState& state)
{
    // The before-serialize callback runs on every pass; the after-deserialize callback runs only
    // when the transfer writes back.
    if (command.beforeSerialize || (command.afterDeserialize && Remap(state).IsWriteBack()))
    {
        InvokeSerializationCallback(command.method, state);
    }
}

// Only ObjectReference and GUIStyle get field and element steps, as those are the kinds whose
// references this backend visits. The array, nested and callback steps are needed to reach such
// values deeper in the object.
SerializationBackend MakeRemapBackend()
{
    SerializationBackend backend;
    backend.key = kRemapKey;
    backend.fieldSteps[static_cast<int>(ScriptValueKind::ObjectReference)] = &RemapReferenceField;
    backend.fieldSteps[static_cast<int>(ScriptValueKind::GUIStyle)] = &RemapStyleField;
    backend.elementSteps[static_cast<int>(ScriptValueKind::ObjectReference)] = &RemapReferenceElements;
    backend.elementSteps[static_cast<int>(ScriptValueKind::GUIStyle)] = &RemapStyleElements;
    backend.arrayStep = &TransferArrayField;
    backend.nestedStep = &TransferNestedField;
    backend.nestedArrayElementStep = &RemapNestedArray;
    backend.callbackStep = &RemapCallback;
    return backend;
}

// Registers the backend during static initialisation; the constant true has no other use.
const bool g_ScriptFieldRemapRegistered = (RegisterSerializationBackend(MakeRemapBackend()), true);
} // namespace

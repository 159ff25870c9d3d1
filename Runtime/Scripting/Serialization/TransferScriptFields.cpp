/*
 * Pairs each transfer type with its backend key and sends both through one type-erased runner,
 * which finds or builds the class's step list and runs it on the object. The steps get the
 * transfer as a void pointer, so the key alone tells which type stands behind it. An overload that
 * passed another key would run steps meant for a different transfer.
 */
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"

#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/ScriptTransferState.h"
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"

namespace
{
void RunScriptFieldTransfer(void* transfer, SerializationBackendKey key, ScriptingObjectPtr instance,
                            ScriptingClassPtr klass, MonoScriptCache* cache)
{
    uint8_t depthErrorReported = 0;
    const SerializationCommandList* list = GetCommandList(cache, key, depthErrorReported);
    // Declared outside the branch because `list` may point at it until RunCommands returns.
    SerializationCommandList temporary;
    // Null means either no cache or a key without a cached list, so the swapped read comes here
    // even when a cache is passed.
    if (!list)
    {
        // The top-level builder also applies the backend's finishing, so this list is ready to run
        // as it stands.
        BuildTopLevelCommandList(klass, key, temporary);
        list = &temporary;
    }
    ScriptTransferState state;
    state.boxed = 1;
    state.object = instance;
    state.klass = klass;
    state.transfer = transfer;
    RunCommands(*list, transfer, state);
}
} // namespace

void TransferScriptFields(BinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    RunScriptFieldTransfer(&transfer, kBinaryReadKey, instance, klass, cache);
}

void TransferScriptFields(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    RunScriptFieldTransfer(&transfer, kBinaryWriteKey, instance, klass, cache);
}

void TransferScriptFields(RemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    RunScriptFieldTransfer(&transfer, kRemapKey, instance, klass, cache);
}

void TransferScriptFields(SwappedReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    RunScriptFieldTransfer(&transfer, kSwappedReadKey, instance, klass, cache);
}

void TransferScriptFields(TypeTreeTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    RunScriptFieldTransfer(&transfer, kTypeTreeKey, instance, klass, cache);
}

void TransferScriptFields(SafeReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    RunScriptFieldTransfer(&transfer, kSafeReadKey, instance, klass, cache);
}

#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class RemapTransfer;
class SafeReadTransfer;
class SwappedReadTransfer;
class TypeTreeTransfer;
struct MonoScriptCache;

// Transfers the serialized fields of a script object of `klass` through the class's cached step
// list (built and published on first use); without a cache a list is built for this transfer alone.
// The script component calls these after its own fields, and only when it has a script object.
void TransferScriptFields(BinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
// The byte-swapped read never caches its list: each call builds and drops one.
void TransferScriptFields(SwappedReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
void TransferScriptFields(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
void TransferScriptFields(RemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
// Adds the script fields as children of the transfer's current node (the component's "Base").
void TransferScriptFields(TypeTreeTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
// Reads the fields found among the children of the transfer's current node; missing ones keep
// their values.
void TransferScriptFields(SafeReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache);

/*
 * Turns a script class into flat lists of serialization records, one per registered backend key,
 * and publishes them as a table on the class's script cache. GetCommandList builds the table on
 * the first request and afterwards only searches it. A build walks the class from its topmost
 * script base down, filters fields with IsSerializableField, sorts their types with
 * SelectValueKind and takes the matching step from the backend. Serializable classes held by a
 * field recurse through BuildCommandList, and their records land directly behind the owning
 * record. A backend has to be registered before a class's table is built, since a published table
 * is not extended.
 */
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Serialize/RenamedFieldTable.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// These three bits are tested together on a field's flags; any one of them rules the field out,
// even when it is public or carries a serialize attribute.
constexpr uint32_t kFieldStatic = 0x10;
constexpr uint32_t kFieldInitOnly = 0x20;
constexpr uint32_t kFieldNotSerialized = 0x80;
// Tested on a class's flags, not a field's: without this bit a class is not descended into as a
// nested type.
constexpr uint32_t kClassSerializable = 0x2000;

// clang-format off
constexpr const char* kDepthLimitMessage = "Serialization depth limit exceeded at '%s'. There may be an object composition cycle in one or more of your serialized classes.";
// clang-format on

// Keys built into a class's table, in build order.
constexpr SerializationBackendKey kTableKeys[] = {kBinaryReadKey, kBinaryWriteKey, kTypeTreeKey, kRemapKey,
                                                  kSafeReadKey};

// Entries sit in registration order in a fixed array and are not removed, so a pointer to one
// stays valid while later backends are added.
struct BackendRegistry
{
    SerializationBackend backends[8];
    int count = 0;
};

// The registry is constructed on the first call, so a backend may register itself from a static
// initializer in another source file whatever the initialization order.
BackendRegistry& GetBackendRegistry()
{
    static BackendRegistry registry;
    return registry;
}

// Builds the log line for a class met at the depth limit. A class with a namespace shows as
// "Game::Node", one without as plain "Node". The caller keeps the once-per-build flag; this
// function does not check it.
void ReportDepthError(ScriptingClassPtr klass, const ScriptSerializationClasses& classes)
{
    const char* namespaze = GetScriptingClassNamespace(klass);
    const char* name = GetScriptingClassName(klass);
    EngineString where =
        namespaze && namespaze[0] != '\0' ? FormatString("%s::%s", namespaze, name) : EngineString(name ? name : "");
    EngineString message = FormatString(kDepthLimitMessage, where.c_str());
    int32_t context = 0;
    // The instance lookup runs on the main thread only; a build on another thread still reports
    // the message, with context 0.
    if (classes.findScriptInstanceID && CurrentThreadIsMainThread())
    {
        context = classes.findScriptInstanceID(klass);
    }
    ReportMessage(message.c_str(), 0, "", 67, 1, context);
}

// Copies the nested records in order. The nestedCount values inside them need no adjustment,
// because each counts the records that follow its own record rather than naming a position in the
// list.
void AppendCommands(SerializationCommandList& list, const SerializationCommandList& nested)
{
    for (size_t i = 0; i < nested.commands.size(); ++i)
    {
        list.commands.push_back(nested.commands[i]);
    }
}

// Adds a record for one of the two serialization callbacks. Nothing is added when the backend has
// no callback step or the class does not implement the receiver interface, so a list may lack
// either callback. The two byte arguments are stored in the record to tell its step which callback
// it stands for.
void AddCallbackCommand(ScriptingMethodPtr method, ScriptingClassPtr klass, SerializationCommandList& list,
                        uint8_t afterDeserialize, uint8_t beforeSerialize, const SerializationBackend& backend,
                        const ScriptSerializationClasses& classes)
{
    if (!method || !backend.callbackStep || !classes.serializationCallbackReceiver ||
        !IsScriptingSubclassOf(klass, classes.serializationCallbackReceiver))
    {
        return;
    }
    // The implementation is the one a real instance dispatches to; no constructor runs.
    ScriptingObjectPtr probe = NewScriptingObject(klass);
    // The method passed in is the interface's declaration; it has to be resolved against an object
    // of the class to find the body to invoke. Resolving once here spares the step from doing it
    // on each run.
    ScriptingMethodPtr implementation = probe ? GetScriptingVirtualMethod(probe, method) : nullptr;
    if (!implementation)
    {
        return;
    }
    SerializationCommand command;
    command.step = backend.callbackStep;
    command.method = implementation;
    command.afterDeserialize = afterDeserialize;
    command.beforeSerialize = beforeSerialize;
    list.commands.push_back(command);
}

// The backend's step for a value kind; null when the kind has none.
ScriptStepFunction SelectFieldStep(const SerializationBackend& backend, ScriptValueKind kind)
{
    // None is answered before the lookup, so only real kinds index the backend's step array. A
    // null result sends the caller on to the nested-class path.
    return kind == ScriptValueKind::None ? nullptr : backend.fieldSteps[static_cast<int>(kind)];
}

ScriptArrayElementFunction SelectArrayElementStep(const SerializationBackend& backend, ScriptValueKind kind)
{
    return kind == ScriptValueKind::None ? nullptr : backend.elementSteps[static_cast<int>(kind)];
}

// Fills the members that plain, nested and array records share. For a single value the value class
// and code equal the field's own; the array path overwrites both with the element's. The meta
// flags are copied here, so changes to info.metaFlags must come before this call.
FieldCommandData MakeFieldData(const ScriptFieldInfo& info)
{
    FieldCommandData data;
    data.field = info.field;
    data.name = info.name;
    data.typeName = info.fieldClass ? GetScriptingClassName(info.fieldClass) : nullptr;
    data.fieldClass = info.fieldClass;
    data.typeCode = info.typeCode;
    data.offset = GetScriptingFieldOffset(info.field);
    data.metaFlags = info.metaFlags;
    data.valueClass = info.fieldClass;
    data.valueTypeCode = info.typeCode;
    return data;
}

// Builds the nested list of a class at the next depth; its depth error byte comes from the
// enclosing list and goes back into it.
void BuildNestedList(const ScriptFieldInfo& info, ScriptingClassPtr klass, SerializationCommandList& enclosing,
                     SerializationCommandList& nested)
{
    nested.depthErrorReported = enclosing.depthErrorReported;
    CommandBuildContext context;
    context.klass = klass;
    // A nested class starts its own hierarchy, so former field names found in it are registered
    // under the nested class and not under the class that holds it.
    context.mostDerived = klass;
    context.classes = info.classes;
    context.depth = info.depth + 1;
    context.key = info.key;
    // Passing false gives the nested class its own callback records around its fields, just as for
    // a top-level class.
    BuildCommandList(context, nested, false);
    enclosing.depthErrorReported |= nested.depthErrorReported;
}

// An array of a serializable class: the array step owns the element class's records after it.
void AddNestedArrayCommand(ScriptFieldInfo& info, FieldCommandData data, SerializationCommandList& list,
                           const SerializationBackend& backend)
{
    const ScriptSerializationClasses& classes = *info.classes;
    const bool referencesOnly = info.key.referencesOnly != 0;
    // An element that is neither a value type nor a class, such as the inner array of int[][],
    // ends here and the field gets no record.
    if ((info.elementTypeCode != kScriptingTypeValueType && info.elementTypeCode != kScriptingTypeClass) ||
        !IsSerializableNestedClass(info.elementClass, classes) || !backend.nestedArrayElementStep)
    {
        return;
    }
    SerializationCommandList nested;
    BuildNestedList(info, info.elementClass, list, nested);
    // A references-only list drops an array whose elements hold no references. Other backends keep
    // the record with nestedCount 0, so the array itself is still handled.
    if (referencesOnly && nested.commands.size() == 0)
    {
        return;
    }
    data.elementClassName = GetScriptingClassName(info.elementClass);
    data.elementStep = backend.nestedArrayElementStep;
    data.nestedCount = static_cast<uint32_t>(nested.commands.size());
    SerializationCommand command;
    command.step = backend.arrayStep;
    command.data = data;
    list.commands.push_back(command);
    AppendCommands(list, nested);
}

// Finds the element class, then treats the field as an array of plain kinds if the backend has an
// element step for that kind, else as an array of a nested class. For List<Vector3> the element
// class is Vector3, so the record carries kind Vector3 and elementSize 12 and owns no records
// after it.
void AddArrayFieldCommand(ScriptFieldInfo& info, SerializationCommandList& list, const SerializationBackend& backend)
{
    const ScriptSerializationClasses& classes = *info.classes;
    if (info.typeCode == kScriptingTypeSzArray)
    {
        info.elementClass = GetScriptingElementClass(info.fieldType);
    }
    else
    {
        // A list has no element type of its own to ask for; it is read from the type of the list's
        // internal items array.
        ScriptingFieldPtr items = GetScriptingListItemsField(info.fieldClass);
        info.elementClass = items ? GetScriptingElementClass(GetScriptingFieldType(items)) : nullptr;
    }
    if (!info.elementClass)
    {
        return;
    }
    info.elementTypeCode = GetScriptingTypeKind(GetScriptingClassType(info.elementClass));

    FieldCommandData data = MakeFieldData(info);
    data.valueClass = info.elementClass;
    data.valueTypeCode = info.elementTypeCode;
    const bool referencesOnly = info.key.referencesOnly != 0;

    const ScriptValueKind kind = SelectValueKind(info.elementClass, info.elementTypeCode, info.field, classes);
    ScriptArrayElementFunction elementStep = SelectArrayElementStep(backend, kind);
    if (elementStep)
    {
        if (referencesOnly && !KindHoldsReferences(kind))
        {
            return;
        }
        data.kind = kind;
        data.elementStep = elementStep;
        // Zero for kinds not stored as raw bytes, such as strings and object references; their
        // elements cannot be handled as one block of memory.
        data.elementSize = GetPlainValueSize(kind);
        SerializationCommand command;
        command.step = backend.arrayStep;
        command.data = data;
        list.commands.push_back(command);
        return;
    }
    AddNestedArrayCommand(info, data, list, backend);
}

// Chooses between three forms: an array or list, a single value with its own step, and a nested
// serializable class. A field that fits none of them gets no record and no message.
void AddFieldCommand(ScriptFieldInfo& info, SerializationCommandList& list, const SerializationBackend& backend)
{
    const ScriptSerializationClasses& classes = *info.classes;
    // Arrays and lists must be taken out first: List<T> is itself a class and would otherwise be
    // weighed as a nested one.
    if (info.fieldClass && IsArrayOrList(info.fieldClass))
    {
        AddArrayFieldCommand(info, list, backend);
        return;
    }
    const bool referencesOnly = info.key.referencesOnly != 0;
    const ScriptValueKind kind = SelectValueKind(info.fieldClass, info.typeCode, info.field, classes);
    ScriptStepFunction step = SelectFieldStep(backend, kind);
    if (step)
    {
        // Under a references-only key an int or string field yields no record, while an object
        // reference or style does.
        if (referencesOnly && !KindHoldsReferences(kind))
        {
            return;
        }
        // These flags have to be set before MakeFieldData copies info.metaFlags into the record.
        // They apply to single fields; array records do not receive them here.
        if (kind == ScriptValueKind::Bool)
        {
            info.metaFlags |= kBooleanMetaFlag;
        }
        else if (kind == ScriptValueKind::Char)
        {
            info.metaFlags |= kCharMetaFlag;
        }
        SerializationCommand command;
        command.step = step;
        command.data = MakeFieldData(info);
        command.data.kind = kind;
        list.commands.push_back(command);
        return;
    }
    if ((info.typeCode != kScriptingTypeValueType && info.typeCode != kScriptingTypeClass) || !info.fieldClass ||
        !IsSerializableNestedClass(info.fieldClass, classes) || !backend.nestedStep)
    {
        return;
    }
    SerializationCommandList nested;
    BuildNestedList(info, info.fieldClass, list, nested);
    if (referencesOnly && nested.commands.size() == 0)
    {
        return;
    }
    SerializationCommand command;
    command.step = backend.nestedStep;
    command.data = MakeFieldData(info);
    // Counts the whole flattened subtree, not just direct fields. Take a class without callbacks
    // that has two ints and a struct of three floats: its list holds 2 + 1 + 3 = 6 records, so
    // this record gets 6 and the struct's own record inside gets 3.
    command.data.nestedCount = static_cast<uint32_t>(nested.commands.size());
    list.commands.push_back(command);
    AppendCommands(list, nested);
}

// Builds the lists for the table keys that have a backend. The caller owns the result until it is
// published. The depth flag goes in from the caller and comes back with what this build reported.
SerializationCommandTable* BuildTable(ScriptingClassPtr klass, uint8_t& depthErrorReported)
{
    auto* table = new SerializationCommandTable;
    uint8_t reported = depthErrorReported;
    for (SerializationBackendKey key : kTableKeys)
    {
        // Keys without a backend take no slot, so the slots in use are contiguous and a search can
        // stop at filledSlots.
        if (!FindSerializationBackend(key))
        {
            continue;
        }
        SerializationCommandTable::Slot& slot = table->slots[table->filledSlots];
        slot.key = key;
        // Every list of one build shares the flag, so the build reports the depth error once.
        slot.list.depthErrorReported = reported;
        BuildTopLevelCommandList(klass, key, slot.list);
        reported |= slot.list.depthErrorReported;
        ++table->filledSlots;
    }
    depthErrorReported = reported;
    return table;
}
} // namespace

// Sizes of the raw in-memory values: a Char is a two-byte UTF-16 unit, a Vector3 three floats
// (12), Bounds two Vector3 (24), a Matrix4x4 sixteen floats (64). A new raw-byte kind needs a case
// here, or it falls to 0 and counts as not plain.
int32_t GetPlainValueSize(ScriptValueKind kind)
{
    switch (kind)
    {
        case ScriptValueKind::Bool:
        case ScriptValueKind::SInt8:
        case ScriptValueKind::UInt8:
        case ScriptValueKind::EnumUInt8:
            return 1;
        case ScriptValueKind::Char:
        case ScriptValueKind::SInt16:
        case ScriptValueKind::UInt16:
            return 2;
        case ScriptValueKind::SInt32:
        case ScriptValueKind::UInt32:
        case ScriptValueKind::Float:
        case ScriptValueKind::Color32:
        case ScriptValueKind::LayerMask:
        case ScriptValueKind::EnumInt32:
            return 4;
        case ScriptValueKind::SInt64:
        case ScriptValueKind::UInt64:
        case ScriptValueKind::Double:
        case ScriptValueKind::Vector2:
            return 8;
        case ScriptValueKind::Vector3:
            return 12;
        case ScriptValueKind::Vector4:
        case ScriptValueKind::Rect:
        case ScriptValueKind::Quaternion:
        case ScriptValueKind::Color:
            return 16;
        case ScriptValueKind::Bounds:
            return 24;
        case ScriptValueKind::Matrix4x4:
            return 64;
        default:
            return 0;
    }
}

// Decides which fields survive in a references-only list. A kind added later that can hold object
// references must be listed here, or its fields vanish from such lists.
bool KindHoldsReferences(ScriptValueKind kind)
{
    return kind == ScriptValueKind::ObjectReference || kind == ScriptValueKind::GUIStyle;
}

// The first backend registered for a key wins; a second one for that key, or any beyond the
// array's capacity of 8, is dropped without a message. The backend is copied, so the caller's own
// object need not outlive the call.
void RegisterSerializationBackend(const SerializationBackend& backend)
{
    BackendRegistry& registry = GetBackendRegistry();
    if (FindSerializationBackend(backend.key) || registry.count == static_cast<int>(std::size(registry.backends)))
    {
        return;
    }
    registry.backends[registry.count++] = backend;
}

const SerializationBackend* FindSerializationBackend(SerializationBackendKey key)
{
    BackendRegistry& registry = GetBackendRegistry();
    for (int i = 0; i < registry.count; ++i)
    {
        if (registry.backends[i].key == key)
        {
            return &registry.backends[i];
        }
    }
    return nullptr;
}

// Serves both the script cache's hook and the thread that loses the race to publish; the lists go
// with the table, so pointers from GetCommandList end here too.
void DestroySerializationCommandTable(SerializationCommandTable* table)
{
    delete table;
}

namespace
{
// A script cache frees its published table when it goes.
const bool g_TableDestroyerSet = (SetScriptCacheTableDestroyer(&DestroySerializationCommandTable), true);
} // namespace

// Returns the list for a key, or null without a cache or when the table has no such slot: the
// backend was not registered at build time, or the key is not among those tables are built for, as
// with kSwappedReadKey. The list belongs to the table and must not be freed by the caller. The
// depth flag changes only if this call builds a table.
const SerializationCommandList* GetCommandList(MonoScriptCache* cache, SerializationBackendKey key,
                                               uint8_t& depthErrorReported)
{
    if (!cache)
    {
        return nullptr;
    }
    // Acquire makes the slots written by the publishing thread visible before this thread reads
    // them through the pointer.
    SerializationCommandTable* table = cache->commandTable.load(std::memory_order_acquire);
    while (!table)
    {
        // Built without a lock, so several threads may build the same class at once; each works on
        // its own table until one is published.
        SerializationCommandTable* built = BuildTable(cache->klass, depthErrorReported);
        SerializationCommandTable* expected = nullptr;
        if (cache->commandTable.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
        {
            table = built;
        }
        else
        {
            // Another thread published first; its table is as good as ours.
            DestroySerializationCommandTable(built);
            table = cache->commandTable.load(std::memory_order_acquire);
        }
    }
    for (uint32_t i = 0; i < table->filledSlots; ++i)
    {
        if (table->slots[i].key == key)
        {
            return &table->slots[i].list;
        }
    }
    return nullptr;
}

// Starts a list at the root class. The backend's finishList runs here and not in BuildCommandList,
// so it sees the complete flat list once, after nested and base-class records are in place.
void BuildTopLevelCommandList(ScriptingClassPtr klass, SerializationBackendKey key, SerializationCommandList& list)
{
    CommandBuildContext context;
    context.klass = klass;
    context.mostDerived = klass;
    context.classes = &GetScriptSerializationClasses();
    context.key = key;
    BuildCommandList(context, list, false);
    const SerializationBackend* backend = FindSerializationBackend(key);
    if (backend && backend->finishList)
    {
        backend->finishList(list);
    }
}

// The checked read finds a field's data under the names its FormerlySerializedAs attributes give,
// looked up under the class being read (the level's type name). Registering again changes nothing.
static void RegisterFormerFieldNames(const CommandBuildContext& context, const ScriptFieldInfo& info)
{
    if (!context.classes->formerlySerializedAs || !info.name || !context.mostDerived)
    {
        return;
    }
    std::vector<const char*> oldNames;
    GetScriptingFieldAttributeTexts(info.field, context.classes->formerlySerializedAs, oldNames);
    for (const char* oldName : oldNames)
    {
        if (oldName[0] != '\0')
        {
            // The most derived class is the lookup name: a renamed field declared in Base is
            // registered under Derived when Derived is being read.
            RegisterRenamedField(GetScriptingClassName(context.mostDerived), oldName, info.name);
        }
    }
}

// Emits one class level and, through recursion, its bases. For B : A : MonoBehaviour the order is
// B's before-serialize callback, A's fields, B's fields, B's after-deserialize callback. On a
// base-class pass the callbacks are left out, since the most derived pass already adds them for
// the whole object.
void BuildCommandList(const CommandBuildContext& context, SerializationCommandList& list, bool baseClassPass)
{
    const SerializationBackend* backend = FindSerializationBackend(context.key);
    if (!backend || !context.klass)
    {
        return;
    }
    const ScriptSerializationClasses& classes = *context.classes;
    if (!baseClassPass)
    {
        AddCallbackCommand(classes.onBeforeSerialize, context.klass, list, 0, 1, *backend, classes);
    }
    ScriptingClassPtr parent = GetScriptingClassParent(context.klass);
    // The climb stops below the engine and system base classes, so their own fields do not enter
    // the list.
    if (parent && parent != classes.monoBehaviour && parent != classes.scriptableObject &&
        parent != classes.systemObject)
    {
        // Only the class changes in the copy. Depth stays the same because a base class is part of
        // the same object, and mostDerived still names the class the walk began with.
        CommandBuildContext parentContext = context;
        parentContext.klass = parent;
        BuildCommandList(parentContext, list, true);
    }

    std::vector<ScriptingFieldPtr> fields;
    GetScriptingClassFields(context.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        ScriptFieldInfo info;
        info.field = field;
        info.fieldType = GetScriptingFieldType(field);
        info.fieldClass = GetScriptingClassFromType(info.fieldType);
        info.typeCode = GetScriptingTypeKind(info.fieldType);
        info.attributeFlags = GetScriptingFieldFlags(field);
        info.name = GetScriptingFieldName(field);
        info.key = context.key;
        info.depth = context.depth;
        info.classes = &classes;
        // This test comes first for a second reason: it also sets info.metaFlags, which
        // AddFieldCommand extends and copies into the record.
        if (IsSerializableField(list, context.klass, context.depth, info, classes))
        {
            RegisterFormerFieldNames(context, info);
            AddFieldCommand(info, list, *backend);
        }
    }

    if (!baseClassPass)
    {
        AddCallbackCommand(classes.onAfterDeserialize, context.klass, list, 1, 0, *backend, classes);
    }
}

// Runs the exclusions before the reasons to accept, so a public or marked field can still be
// refused. A field that passes them needs to be public, lie in a class with the serialize-private
// attribute, or carry the serialize-field attribute itself. Passing does not guarantee a record,
// as the type may still have no step.
bool IsSerializableField(SerializationCommandList& list, ScriptingClassPtr walkedClass, int32_t depth,
                         ScriptFieldInfo& info, const ScriptSerializationClasses& classes)
{
    info.metaFlags = kScriptFieldMetaFlag;
    if ((info.attributeFlags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
    {
        return false;
    }
    if (info.typeCode == kScriptingTypeClass && info.fieldClass)
    {
        if (classes.multicastDelegate && IsScriptingSubclassOf(info.fieldClass, classes.multicastDelegate))
        {
            return false;
        }
        // Refuses a field of its own declaring class, as in class Node { Node next; }, which would
        // nest without end. Engine objects are exempt because they are stored as references and
        // not descended into. Only this direct case is caught here; a cycle such as A to B to A
        // runs on to the depth limit.
        if (info.fieldClass == GetScriptingFieldParent(info.field) &&
            !(classes.engineObject && IsScriptingSubclassOf(info.fieldClass, classes.engineObject)))
        {
            return false;
        }
    }
    // At the limit, class-typed fields and arrays or lists are refused, object references
    // included. Numbers, strings and structs still pass: a struct cannot contain itself by value,
    // so the recursion ends once the class and array routes are closed.
    if (depth >= kScriptSerializationDepthLimit &&
        (info.typeCode == kScriptingTypeClass || (info.fieldClass && IsArrayOrList(info.fieldClass))))
    {
        if (!list.depthErrorReported)
        {
            ReportDepthError(walkedClass, classes);
            list.depthErrorReported = 1;
        }
        return false;
    }
    if (info.name && std::strchr(info.name, '.'))
    {
        return false;
    }
    // The access level is a number in the low bits and not a set of flags, so it is compared
    // whole. Public is 6; a bit test would also match protected, which is 4 and shares a bit with
    // it.
    if ((info.attributeFlags & 0xF) == 6)
    {
        return true;
    }
    // The attribute is looked up on the class whose level is being walked, not on the most derived
    // one the walk started from.
    if (classes.serializePrivateVariables && ScriptingClassHasAttribute(walkedClass, classes.serializePrivateVariables))
    {
        return true;
    }
    return classes.serializeField && ScriptingFieldHasAttribute(info.field, classes.serializeField);
}

bool IsArrayOrList(ScriptingClassPtr klass)
{
    return GetScriptingTypeKind(GetScriptingClassType(klass)) == kScriptingTypeSzArray || IsScriptingGenericList(klass);
}

// Accepts a concrete class marked serializable that comes from outside the core library. If an
// assembly filter is set, it has the last word; without one, any other image is accepted.
bool IsSerializableNestedClass(ScriptingClassPtr klass, const ScriptSerializationClasses& classes)
{
    if ((GetScriptingClassFlags(klass) & kClassSerializable) == 0 || IsScriptingClassAbstract(klass) ||
        IsScriptingClassInterface(klass))
    {
        return false;
    }
    ScriptingImagePtr image = GetScriptingClassImage(klass);
    if (image == GetScriptingCorlibImage())
    {
        return false;
    }
    return !classes.isScriptAssemblyImage || classes.isScriptAssemblyImage(image);
}

// Sorts a type by its type code first, which settles primitives and strings without needing the
// class, then by class identity, then by inheritance. None is an ordinary result: it tells the
// caller to try the type as a nested class.
ScriptValueKind SelectValueKind(ScriptingClassPtr klass, int32_t typeCode, ScriptingFieldPtr field,
                                const ScriptSerializationClasses& classes)
{
    switch (typeCode)
    {
        case kScriptingTypeBoolean:
            return ScriptValueKind::Bool;
        case kScriptingTypeChar:
            return ScriptValueKind::Char;
        case kScriptingTypeI1:
            return ScriptValueKind::SInt8;
        case kScriptingTypeU1:
            return ScriptValueKind::UInt8;
        case kScriptingTypeI2:
            return ScriptValueKind::SInt16;
        case kScriptingTypeU2:
            return ScriptValueKind::UInt16;
        case kScriptingTypeI4:
            return ScriptValueKind::SInt32;
        case kScriptingTypeU4:
            return ScriptValueKind::UInt32;
        case kScriptingTypeI8:
            return ScriptValueKind::SInt64;
        case kScriptingTypeU8:
            return ScriptValueKind::UInt64;
        case kScriptingTypeR4:
            return ScriptValueKind::Float;
        case kScriptingTypeR8:
            return ScriptValueKind::Double;
        case kScriptingTypeString:
            return ScriptValueKind::String;
        default:
            break;
    }
    if (!klass)
    {
        return ScriptValueKind::None;
    }
    const std::pair<ScriptingClassPtr, ScriptValueKind> mathClasses[] = {
        {classes.vector3, ScriptValueKind::Vector3},       {classes.vector2, ScriptValueKind::Vector2},
        {classes.vector4, ScriptValueKind::Vector4},       {classes.rect, ScriptValueKind::Rect},
        {classes.quaternion, ScriptValueKind::Quaternion}, {classes.matrix4x4, ScriptValueKind::Matrix4x4},
        {classes.bounds, ScriptValueKind::Bounds},         {classes.color, ScriptValueKind::Color},
        {classes.color32, ScriptValueKind::Color32},       {classes.layerMask, ScriptValueKind::LayerMask},
    };
    // Math types are matched by exact class and before the nested-class route, so a Vector3 field
    // becomes one value record and not a nested group of three floats.
    for (const auto& [mathClass, kind] : mathClasses)
    {
        if (mathClass && klass == mathClass)
        {
            return kind;
        }
    }
    if (IsScriptingClassEnum(klass))
    {
        // Only enums based on int or byte have a kind. Another base, such as long, is reported and
        // yields None; this report is not held back by the depth-error flag.
        const int32_t base = GetScriptingTypeKind(GetScriptingEnumBaseType(klass));
        if (base == kScriptingTypeI4)
        {
            return ScriptValueKind::EnumInt32;
        }
        if (base == kScriptingTypeU1)
        {
            return ScriptValueKind::EnumUInt8;
        }
        ReportMessage(FormatUnsupportedEnumMessage(field).c_str(), 0, "", 190, 1, 0);
        return ScriptValueKind::None;
    }
    const std::pair<ScriptingClassPtr, ScriptValueKind> valueClasses[] = {
        {classes.animationCurve, ScriptValueKind::AnimationCurve},
        {classes.gradient, ScriptValueKind::Gradient},
        {classes.rectOffset, ScriptValueKind::RectOffset},
        {classes.guiStyle, ScriptValueKind::GUIStyle},
    };
    for (const auto& [valueClass, kind] : valueClasses)
    {
        if (valueClass && klass == valueClass)
        {
            return kind;
        }
    }
    // Comes after the exact matches and goes by inheritance, so a field of any class derived from
    // the engine's object class is stored as a reference and its fields are not walked.
    if (typeCode == kScriptingTypeClass && classes.engineObject && IsScriptingSubclassOf(klass, classes.engineObject))
    {
        return ScriptValueKind::ObjectReference;
    }
    return ScriptValueKind::None;
}

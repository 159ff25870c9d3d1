/*
 * Builds the managed List, Stack, Queue and Dictionary classes at run time, with their non-generic
 * relatives, and implements the operations that both script calls and the typed C++ views use.
 * Each class gets fields at offsets that match ListObject or DictionaryObject, and methods whose
 * thunks unpack the managed arguments, raise exceptions for bad ones and call the shared List and
 * Dictionary functions. Those functions find element, key and value classes from the object's own
 * class, so one body serves every instantiation. RegisterCollections must run before the classes
 * are used, as it creates the definitions and sets the class that ElementClass compares with.
 */
#include "Platform/Managed/Collections.h"

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Reflection.h"

#include <cstring>

namespace Managed
{
namespace
{
// Capacity of a list's first item array, which then doubles: 4, 8, 16. Managed code also sees it
// as the literal field DefaultCapacity.
const int32_t kDefaultCapacity = 4;
// Entry count of the first Resize. Later sizes are twice the count plus one, so 7 becomes 15 and
// then 31, which keeps the bucket count odd.
const int32_t kDictionaryInitialSize = 7;

// Bytes that one element takes in an item array: the value's own size, or 8 for a reference, since
// the array then holds just the pointer.
int32_t SizeOfValue(const Class* klass)
{
    return klass->valueType ? klass->valueSize : 8;
}

// Managed arguments: value types arrive as addresses, references as the objects themselves.
const void* ArgumentStorage(const Class* klass, void* const* args, int32_t index)
{
    // For a reference, args[index] is the object itself, so the address of that slot is what holds
    // the pointer. Either way the result can be copied with SizeOfValue bytes, but for references
    // it points into `args` and must be used before the call returns.
    return klass->valueType ? args[index] : &args[index];
}

// The reverse of ArgumentStorage: a stored value type is boxed for the managed caller, while a
// stored reference is read out and returned as it is.
Object* ResultFromStorage(Class* klass, const void* storage)
{
    return klass->valueType ? Box(klass, storage) : *static_cast<Object* const*>(storage);
}

// System.Collections.Stack: a stack of objects laid out as the generic list is.
Class* g_ObjectStackClass = nullptr;

// The element class of a list or stack: a generic instance's argument, or object for the
// non-generic stack and the classes derived from it.
Class* ElementClass(const Object* list)
{
    // Walks up the parents because a derived class has no generic arguments of its own. An
    // ArrayList, for example, has none, but its parent List of object does, so the walk ends one
    // step up. Null means that the object is neither a generic collection nor a stack of objects.
    for (const Class* klass = GetObjectClass(list); klass != nullptr; klass = klass->parent)
    {
        if (!klass->genericArguments.empty())
        {
            return klass->genericArguments[0];
        }
        if (klass == g_ObjectStackClass)
        {
            return GetCorlib().object;
        }
    }
    return nullptr;
}

// Adds a public method to `klass`, which keeps the pointer. Types are given as slots, the
// addresses of Class pointers: TypeSlot<T>() for types fixed in C++, or the address of a class's
// `self` for those known only at run time. A null `returnSlot` marks a method without a result.
Method* NewMethod(Class* klass, const char* name, std::vector<Class* const*> parameters, Class* const* returnSlot,
                  MethodInvoker invoker)
{
    Method* method = new Method;
    method->name = name;
    method->klass = klass;
    method->flags = kMethodPublic;
    method->paramSlots = std::move(parameters);
    method->returnSlot = returnSlot;
    method->invoker = invoker;
    klass->methods.push_back(method);
    return method;
}

// Adds a field to `klass`. For an instance field `offset` counts from the start of the object,
// header included, so it has to agree with the C++ struct. Fields are kept in the order of the
// calls.
Field* NewField(Class* klass, const char* name, Class* const* typeSlot, int32_t offset, uint32_t flags)
{
    Field* field = new Field;
    field->name = name;
    field->parent = klass;
    field->typeSlot = typeSlot;
    field->offset = offset;
    field->flags = flags;
    klass->fields.push_back(field);
    return field;
}

ListObject* AsList(void* target)
{
    return static_cast<ListObject*>(target);
}

// Raises for an index outside 0 to m_Size - 1. The bound is the size and not the capacity, so
// spare slots behind the last item stay out of reach. Callers use the index straight afterwards
// and count on the raise not returning.
void CheckIndex(const ListObject* list, const void* indexArgument)
{
    int32_t index = *static_cast<const int32_t*>(indexArgument);
    if (index < 0 || index >= list->m_Size)
    {
        RaiseArgumentOutOfRange("index");
    }
}

// Has nothing to set up, because the item array is allocated by the first append.
Object* ListCtor(const Method*, void*, void* const*)
{
    return nullptr;
}

Object* ListAdd(const Method* method, void* target, void* const* args)
{
    // The method's class is the generic instance that declares it, not the class of the target.
    // That is why this also works for an ArrayList, whose methods are those of List of object.
    Class* element = method->klass->genericArguments[0];
    void* slot = ListAppend(AsList(target));
    if (!slot)
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    // ListAppend has already counted the new slot in m_Size, so the value has to be written before
    // anything else reads the list.
    std::memcpy(slot, ArgumentStorage(element, args, 0), static_cast<size_t>(SizeOfValue(element)));
    return nullptr;
}

Object* ListGetCount(const Method*, void* target, void* const*)
{
    return Box(GetCorlib().int32, &AsList(target)->m_Size);
}

Object* ListGetItem(const Method* method, void* target, void* const* args)
{
    ListObject* list = AsList(target);
    CheckIndex(list, args[0]);
    Class* element = method->klass->genericArguments[0];
    int32_t index = *static_cast<const int32_t*>(args[0]);
    // The index was checked against m_Size above, and a non-zero size implies that m_Items is
    // allocated.
    return ResultFromStorage(element, GetArrayElementAddress(list->m_Items, index, SizeOfValue(element)));
}

Object* ListSetItem(const Method* method, void* target, void* const* args)
{
    ListObject* list = AsList(target);
    CheckIndex(list, args[0]);
    Class* element = method->klass->genericArguments[0];
    int32_t index = *static_cast<const int32_t*>(args[0]);
    std::memcpy(GetArrayElementAddress(list->m_Items, index, SizeOfValue(element)), ArgumentStorage(element, args, 1),
                static_cast<size_t>(SizeOfValue(element)));
    // Replacing an item counts as a change too, so the version moves although the size does not.
    ++list->m_Version;
    return nullptr;
}

Object* ListClearThunk(const Method*, void* target, void* const*)
{
    ListClear(AsList(target));
    return nullptr;
}

Object* ListRemoveAtThunk(const Method*, void* target, void* const* args)
{
    // ListRemoveAt ignores a bad index silently, so the check here is what turns one into a
    // managed exception.
    CheckIndex(AsList(target), args[0]);
    ListRemoveAt(AsList(target), *static_cast<const int32_t*>(args[0]));
    return nullptr;
}

// A new array of the element class holding the first `count` items.
Object* ItemsToArray(Array* items, int32_t count, Class* element, bool reversed)
{
    Array* array = NewArray(element, count);
    if (!array)
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    const int32_t size = SizeOfValue(element);
    for (int32_t i = 0; i < count; ++i)
    {
        // With three items and `reversed` set, i = 0, 1, 2 reads from 2, 1, 0. With a count of
        // zero the loop never touches `items`, which may be null for a collection that has had no
        // append.
        const int32_t from = reversed ? count - 1 - i : i;
        std::memcpy(GetArrayElementAddress(array, i, size), GetArrayElementAddress(items, from, size),
                    static_cast<size_t>(size));
    }
    return array;
}

Object* ListToArray(const Method*, void* target, void* const*)
{
    ListObject* list = AsList(target);
    return ItemsToArray(list->m_Items, list->m_Size, ElementClass(list), false);
}

// Stacks keep their items in list order, the top last.
Object* StackPush(const Method*, void* target, void* const* args)
{
    // Asks the object for its element class instead of the method's class, since this thunk also
    // serves the non-generic stack, whose class has no generic arguments.
    Class* element = ElementClass(AsList(target));
    void* slot = ListAppend(AsList(target));
    if (!slot)
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    std::memcpy(slot, ArgumentStorage(element, args, 0), static_cast<size_t>(SizeOfValue(element)));
    return nullptr;
}

// Shared by Pop and Peek, which differ only in `remove`. An empty stack raises before the top
// index is formed, as it would come out as -1.
Object* StackTop(ListObject* stack, bool remove)
{
    if (stack->m_Size == 0)
    {
        RaiseInvalidOperation("Stack empty.");
    }
    Class* element = ElementClass(stack);
    const int32_t top = stack->m_Size - 1;
    // The item is read or boxed before the removal, because ListRemoveAt clears the slot that it
    // comes from.
    Object* result = ResultFromStorage(element, GetArrayElementAddress(stack->m_Items, top, SizeOfValue(element)));
    if (remove)
    {
        ListRemoveAt(stack, top);
    }
    return result;
}

Object* StackPop(const Method*, void* target, void* const*)
{
    return StackTop(AsList(target), true);
}

Object* StackPeek(const Method*, void* target, void* const*)
{
    return StackTop(AsList(target), false);
}

// Top first, as enumerating a stack gives its items.
Object* StackToArray(const Method*, void* target, void* const*)
{
    ListObject* stack = AsList(target);
    return ItemsToArray(stack->m_Items, stack->m_Size, ElementClass(stack), true);
}

// Describes a stack to the type system, for the generic and the non-generic class alike; they
// differ only in the element and array slots passed in. The offsets 16, 24 and 28 are those of
// m_Items, m_Size and m_Version in ListObject, so a change to that struct has to be repeated here.
void AddStackMembers(Class* klass, Class* const* elementSlot, Class* const* itemsSlot)
{
    Class* const* int32Slot = TypeSlot<int32_t>();
    klass->instanceSize = static_cast<int32_t>(sizeof(ListObject));
    NewField(klass, "_array", itemsSlot, 16, kFieldPrivate);
    NewField(klass, "_size", int32Slot, 24, kFieldPrivate);
    NewField(klass, "_version", int32Slot, 28, kFieldPrivate);
    NewMethod(klass, ".ctor", {}, nullptr, &ListCtor);
    NewMethod(klass, "Push", {elementSlot}, nullptr, &StackPush);
    NewMethod(klass, "Pop", {}, elementSlot, &StackPop);
    NewMethod(klass, "Peek", {}, elementSlot, &StackPeek);
    NewMethod(klass, "get_Count", {}, int32Slot, &ListGetCount);
    NewMethod(klass, "Clear", {}, nullptr, &ListClearThunk);
    NewMethod(klass, "ToArray", {}, itemsSlot, &StackToArray);
}

// Queues keep their items in list order, the head first.
Object* QueueHead(ListObject* queue, bool remove)
{
    if (queue->m_Size == 0)
    {
        RaiseInvalidOperation("Queue empty.");
    }
    Class* element = ElementClass(queue);
    // Taken before the removal for the same reason as in StackTop: afterwards slot 0 holds the
    // next item, or zeros if this was the last one.
    Object* result = ResultFromStorage(element, GetArrayElementAddress(queue->m_Items, 0, SizeOfValue(element)));
    if (remove)
    {
        // Removing at 0 moves all the remaining items down one slot, so a dequeue costs time in
        // proportion to the queue's length. In return the head stays at index 0 and the list
        // functions work on queues unchanged.
        ListRemoveAt(queue, 0);
    }
    return result;
}

Object* QueueDequeue(const Method*, void* target, void* const*)
{
    return QueueHead(AsList(target), true);
}

Object* QueuePeek(const Method*, void* target, void* const*)
{
    return QueueHead(AsList(target), false);
}

Object* QueueToArray(const Method*, void* target, void* const*)
{
    ListObject* queue = AsList(target);
    return ItemsToArray(queue->m_Items, queue->m_Size, ElementClass(queue), false);
}

// Fills in one Queue instance from its generic argument, which must be set by then. Layout, count
// and clear are shared with the list; only taking from the head is the queue's own.
void InstantiateQueue(Class* instance)
{
    Class* element = instance->genericArguments[0];
    Class* const* elementSlot = &element->self;
    Class* const* itemsSlot = &GetArrayClass(element)->self;
    Class* const* int32Slot = TypeSlot<int32_t>();
    instance->instanceSize = static_cast<int32_t>(sizeof(ListObject));
    NewField(instance, "_array", itemsSlot, 16, kFieldPrivate);
    NewField(instance, "_size", int32Slot, 24, kFieldPrivate);
    NewField(instance, "_version", int32Slot, 28, kFieldPrivate);
    NewMethod(instance, ".ctor", {}, nullptr, &ListCtor);
    // Enqueue appends, as a stack's push does.
    NewMethod(instance, "Enqueue", {elementSlot}, nullptr, &StackPush);
    NewMethod(instance, "Dequeue", {}, elementSlot, &QueueDequeue);
    NewMethod(instance, "Peek", {}, elementSlot, &QueuePeek);
    NewMethod(instance, "get_Count", {}, int32Slot, &ListGetCount);
    NewMethod(instance, "Clear", {}, nullptr, &ListClearThunk);
    NewMethod(instance, "ToArray", {}, itemsSlot, &QueueToArray);
}

// The generic stack gets the same members as the non-generic one, with the slots of its argument
// and of that argument's array class.
void InstantiateStack(Class* instance)
{
    Class* element = instance->genericArguments[0];
    AddStackMembers(instance, &element->self, &GetArrayClass(element)->self);
}

Class* NewObjectStackClass()
{
    Class* klass = new Class;
    klass->namespaze = "System.Collections";
    klass->name = "Stack";
    klass->image = GetCorlibImage();
    klass->parentSlot = TypeSlot<Object>();
    klass->flags = kClassPublic | kClassSerializable;
    klass->byvalType = {kTypeClass, klass};
    // The element is a reference to an object here, so each item takes 8 bytes and value types are
    // pushed in boxed form.
    AddStackMembers(klass, TypeSlot<Object*>(), TypeSlot<ArrayOf<Object*>>());
    // Lets C++ code reach the class through the ObjectStack type. ElementClass compares with
    // g_ObjectStackClass instead, which the caller sets from the result.
    ClassHolder<ObjectStack>::klass = klass;
    Detail::AddClass(klass);
    return klass;
}

// The non-generic collections' interfaces, which the engine looks up by name.
Class* NewCollectionInterface(const char* name)
{
    Class* klass = new Class;
    klass->namespaze = "System.Collections";
    klass->name = name;
    klass->image = GetCorlibImage();
    // An interface gets neither a parent nor methods here; it serves as a name that other classes
    // can list among their interfaces.
    klass->flags = kClassPublic | kClassInterface | kClassAbstract;
    klass->byvalType = {kTypeClass, klass};
    Detail::AddClass(klass);
    return klass;
}

// ArrayList and Hashtable: the generic list and table over object, under their own names, so
// their members are the generic ones with object elements and keys.
Class* NewObjectCollection(const char* name, Class* base, Class* implemented)
{
    Class* klass = new Class;
    klass->namespaze = "System.Collections";
    klass->name = name;
    klass->image = GetCorlibImage();
    // The parent is an already built generic instance, so it is set directly and its instance size
    // can be copied on the next line. The new class adds no fields or methods and leaves its
    // generic arguments empty, which is why ElementClass and TypesOf search the parents.
    klass->parent = base;
    klass->instanceSize = base->instanceSize;
    klass->interfaces.push_back(implemented);
    klass->flags = kClassPublic | kClassSerializable;
    klass->byvalType = {kTypeClass, klass};
    Detail::AddClass(klass);
    return klass;
}

void InstantiateList(Class* instance)
{
    Class* element = instance->genericArguments[0];
    Class* items = GetArrayClass(element);
    Class* const* int32Slot = TypeSlot<int32_t>();
    instance->instanceSize = static_cast<int32_t>(sizeof(ListObject));
    // Declared first so that `_items` becomes the second field, the position that ListObject's
    // layout note gives. As a static literal it takes no room in the instance, and its offset of 0
    // is not a place in the object.
    Field* capacity = NewField(instance, "DefaultCapacity", int32Slot, 0, kFieldPrivate | kFieldStatic | kFieldLiteral);
    // Points at a C++ constant with the const cast away, so this address is for reading only.
    capacity->staticAddress = const_cast<int32_t*>(&kDefaultCapacity);
    NewField(instance, "_items", &items->self, 16, kFieldPrivate);
    NewField(instance, "_size", int32Slot, 24, kFieldPrivate);
    NewField(instance, "_version", int32Slot, 28, kFieldPrivate);
    NewMethod(instance, ".ctor", {}, nullptr, &ListCtor);
    NewMethod(instance, "Add", {&element->self}, nullptr, &ListAdd);
    NewMethod(instance, "get_Count", {}, int32Slot, &ListGetCount);
    NewMethod(instance, "get_Item", {int32Slot}, &element->self, &ListGetItem);
    NewMethod(instance, "set_Item", {int32Slot, &element->self}, nullptr, &ListSetItem);
    NewMethod(instance, "Clear", {}, nullptr, &ListClearThunk);
    NewMethod(instance, "RemoveAt", {int32Slot}, nullptr, &ListRemoveAtThunk);
    NewMethod(instance, "ToArray", {}, &items->self, &ListToArray);
}

// Dictionary internals. Buckets hold entry index + 1 so that a zeroed array is empty; a free
// entry has hash -1.
uint32_t HashBytes(const void* data, size_t size)
{
    // 32-bit FNV-1a: each byte is mixed in by xor and then a multiplication that wraps around, so
    // the order of the bytes matters. Zero bytes of input give the starting value.
    uint32_t hash = 2166136261u;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

bool IsStringClass(const Class* klass)
{
    return klass->byvalType.kind == kTypeString;
}

// A key typed object is compared by what it holds when it is a string or a boxed value, as the
// non-generic table's keys are; any other object by identity.
const Class* KeyClassOf(const Class* keyClass, const void* key)
{
    // Only keys declared as object need this look at the instance. A null object falls through to
    // `keyClass`, so the function can be called before the null check.
    if (keyClass == GetCorlib().object)
    {
        const Object* object = *static_cast<Object* const*>(key);
        const Class* held = object != nullptr ? GetObjectClass(object) : nullptr;
        if (held != nullptr && (held->valueType || IsStringClass(held)))
        {
            return held;
        }
    }
    return keyClass;
}

const void* KeyData(const Class* keyClass, const Class* held, const void* key)
{
    // For a boxed value under an object key, `key` is the address of a pointer to the box, and
    // Unbox leads to the value's bytes. Strings keep the address of their pointer, as HashKey and
    // KeysEqual follow it themselves, and a key declared as a value type is already its own
    // storage.
    return held != keyClass && held->valueType ? Unbox(*static_cast<Object* const*>(key)) : key;
}

// Hashes whatever KeysEqual compares, so equal keys give equal hashes: the bytes of a value, the
// characters of a string, or the pointer of any other object. Any change to one of the two
// functions needs the matching change in the other. The key must not be null, since a string is
// followed without a check.
int32_t HashKey(const Class* keyClass, const void* key)
{
    const Class* held = KeyClassOf(keyClass, key);
    key = KeyData(keyClass, held, key);
    uint32_t hash;
    if (held->valueType)
    {
        hash = HashBytes(key, static_cast<size_t>(held->valueSize));
    }
    else if (IsStringClass(held))
    {
        const String* string = *static_cast<String* const*>(key);
        // m_Length counts 16-bit characters, hence the factor of 2: a string of 3 characters
        // hashes 6 bytes.
        hash = HashBytes(string->m_Chars, 2 * static_cast<size_t>(string->m_Length));
    }
    else
    {
        hash = HashBytes(key, sizeof(void*));
    }
    // Dropping the top bit keeps the hash at zero or above. A negative value could be taken for
    // the -1 of a free entry, and `hash % size` would give a negative bucket.
    return static_cast<int32_t>(hash & 0x7FFFFFFF);
}

bool KeysEqual(const Class* keyClass, const void* a, const void* b)
{
    const Class* heldA = KeyClassOf(keyClass, a);
    // Keys of different classes are never equal, even when they hold the same number: a boxed
    // 32-bit 1 and a boxed 64-bit 1 are two separate keys in a Hashtable.
    if (heldA != KeyClassOf(keyClass, b))
    {
        return false;
    }
    a = KeyData(keyClass, heldA, a);
    b = KeyData(keyClass, heldA, b);
    if (heldA->valueType)
    {
        return std::memcmp(a, b, static_cast<size_t>(heldA->valueSize)) == 0;
    }
    if (IsStringClass(heldA))
    {
        return StringEquals(*static_cast<String* const*>(a), *static_cast<String* const*>(b));
    }
    return *static_cast<void* const*>(a) == *static_cast<void* const*>(b);
}

// Value type keys cannot be null, so for those the storage is not read as a pointer.
bool IsNullKey(const Class* keyClass, const void* key)
{
    return !keyClass->valueType && *static_cast<void* const*>(key) == nullptr;
}

// The key and value classes of one dictionary with their element sizes, worked out once per
// operation and passed on to the helpers.
struct DictionaryTypes
{
    Class* key;
    Class* value;
    int32_t keySize;
    int32_t valueSize;
};

DictionaryTypes TypesOf(const DictionaryObject* dictionary)
{
    // Hashtable is a class of its own over the generic table of objects: its arguments are its parent's.
    const Class* klass = GetObjectClass(dictionary);
    // Stops at the first class with two generic arguments. The object must be a dictionary or
    // derive from one, because the arguments are indexed without a further check.
    while (klass->genericArguments.size() < 2 && klass->parent != nullptr)
    {
        klass = klass->parent;
    }
    DictionaryTypes types{klass->genericArguments[0], klass->genericArguments[1], 0, 0};
    types.keySize = SizeOfValue(types.key);
    types.valueSize = SizeOfValue(types.value);
    return types;
}

// Moves the entries to new arrays of `size` entries and rebuilds the bucket chains. Entries keep
// their index, but chains cannot be copied because a bucket depends on the size: hash 10 lies in
// bucket 3 of 7, but in bucket 10 of 15. The chain of free entries is not carried over, so callers
// grow only when no entry is free.
bool Resize(DictionaryObject* dictionary, const DictionaryTypes& types, int32_t size)
{
    const CorlibClasses& corlib = GetCorlib();
    Array* buckets = NewArray(corlib.int32, size);
    Array* hashes = NewArray(corlib.int32, size);
    Array* next = NewArray(corlib.int32, size);
    Array* keys = NewArray(types.key, size);
    Array* values = NewArray(types.value, size);
    // Nothing in the dictionary has changed yet, so a failed allocation leaves it as it was and
    // still usable.
    if (!buckets || !hashes || !next || !keys || !values)
    {
        return false;
    }
    int32_t count = dictionary->m_Count;
    if (count > 0)
    {
        std::memcpy(hashes->Data(), dictionary->m_Hashes->Data(), 4 * static_cast<size_t>(count));
        std::memcpy(keys->Data(), dictionary->m_Keys->Data(), static_cast<size_t>(count) * types.keySize);
        std::memcpy(values->Data(), dictionary->m_Values->Data(), static_cast<size_t>(count) * types.valueSize);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t hash = ArrayAt<int32_t>(hashes, i);
        if (hash < 0)
        {
            continue;
        }
        int32_t bucket = hash % size;
        // Puts entry i at the front of its chain. Buckets store index + 1 and `next` stores the
        // plain index, hence the - 1 here and the + 1 below; an empty bucket's 0 becomes -1, the
        // end of the chain.
        ArrayAt<int32_t>(next, i) = ArrayAt<int32_t>(buckets, bucket) - 1;
        ArrayAt<int32_t>(buckets, bucket) = i + 1;
    }
    dictionary->m_Buckets = buckets;
    dictionary->m_Hashes = hashes;
    dictionary->m_Next = next;
    dictionary->m_Keys = keys;
    dictionary->m_Values = values;
    return true;
}

// Returns the index of the entry that holds `key`, or -1. A null key and a dictionary without
// arrays, either new or just cleared, both count as not found.
int32_t FindEntry(DictionaryObject* dictionary, const DictionaryTypes& types, const void* key)
{
    if (!dictionary->m_Buckets || IsNullKey(types.key, key))
    {
        return -1;
    }
    int32_t hash = HashKey(types.key, key);
    int32_t bucket = hash % dictionary->m_Buckets->m_Length;
    for (int32_t i = ArrayAt<int32_t>(dictionary->m_Buckets, bucket) - 1; i >= 0;
         i = ArrayAt<int32_t>(dictionary->m_Next, i))
    {
        // The stored hash is compared first, which skips most of the costly key comparisons;
        // several hashes can share one bucket, so the chain may hold unrelated keys.
        if (ArrayAt<int32_t>(dictionary->m_Hashes, i) == hash &&
            KeysEqual(types.key, GetArrayElementAddress(dictionary->m_Keys, i, types.keySize), key))
        {
            return i;
        }
    }
    return -1;
}

DictionaryObject* AsDictionary(void* target)
{
    return static_cast<DictionaryObject*>(target);
}

// Gives the storage of the first argument as a key and raises for null. The core functions only
// report a null key as absent or refused, so the exception has to come from here.
const void* KeyArgument(const Method* method, void* const* args)
{
    const void* key = ArgumentStorage(method->klass->genericArguments[0], args, 0);
    if (IsNullKey(method->klass->genericArguments[0], key))
    {
        RaiseArgumentNull("key");
    }
    return key;
}

Object* DictionaryAddThunk(const Method* method, void* target, void* const* args)
{
    const void* key = KeyArgument(method, args);
    // Looked up here because DictionaryInsert returns false for a duplicate and for a full heap
    // alike. With null and duplicate keys ruled out beforehand, a false below can only mean that
    // memory ran out.
    if (FindEntry(AsDictionary(target), TypesOf(AsDictionary(target)), key) >= 0)
    {
        RaiseArgument("An element with the same key already exists in the dictionary.");
    }
    if (!DictionaryInsert(AsDictionary(target), key, ArgumentStorage(method->klass->genericArguments[1], args, 1),
                          false))
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    return nullptr;
}

Object* DictionarySetItem(const Method* method, void* target, void* const* args)
{
    const void* key = KeyArgument(method, args);
    // With `replace` set an existing key is no failure, and null was refused above, which leaves
    // memory as the only reason for false.
    if (!DictionaryInsert(AsDictionary(target), key, ArgumentStorage(method->klass->genericArguments[1], args, 1),
                          true))
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    return nullptr;
}

Object* DictionaryGetItem(const Method* method, void* target, void* const* args)
{
    void* value = DictionaryFind(AsDictionary(target), KeyArgument(method, args));
    if (!value)
    {
        Raise(GetCorlib().keyNotFound, "The given key was not present in the dictionary.");
    }
    return ResultFromStorage(method->klass->genericArguments[1], value);
}

Object* DictionaryTryGetValue(const Method* method, void* target, void* const* args)
{
    Class* valueClass = method->klass->genericArguments[1];
    // A missing key is a normal outcome here, but a null one still raises through KeyArgument.
    void* value = DictionaryFind(AsDictionary(target), KeyArgument(method, args));
    // The out parameter arrives as the address of the caller's storage.
    if (value)
    {
        std::memcpy(args[1], value, static_cast<size_t>(SizeOfValue(valueClass)));
    }
    else
    {
        // Without a match the caller's variable is set to zero or null, so it never keeps an
        // earlier value.
        std::memset(args[1], 0, static_cast<size_t>(SizeOfValue(valueClass)));
    }
    bool found = value != nullptr;
    return Box(GetCorlib().boolean, &found);
}

Object* DictionaryContainsKey(const Method* method, void* target, void* const* args)
{
    bool found = DictionaryFind(AsDictionary(target), KeyArgument(method, args)) != nullptr;
    return Box(GetCorlib().boolean, &found);
}

Object* DictionaryRemoveThunk(const Method* method, void* target, void* const* args)
{
    bool removed = DictionaryRemove(AsDictionary(target), KeyArgument(method, args));
    return Box(GetCorlib().boolean, &removed);
}

Object* DictionaryGetCount(const Method*, void* target, void* const*)
{
    int32_t count = DictionaryCount(AsDictionary(target));
    return Box(GetCorlib().int32, &count);
}

Object* DictionaryClearThunk(const Method*, void* target, void* const*)
{
    DictionaryClear(AsDictionary(target));
    return nullptr;
}

// Fills in one Dictionary instance from its two generic arguments. The offsets follow
// DictionaryObject: five array pointers from 16 to 48, then four 32-bit numbers from 56 to 68.
void InstantiateDictionary(Class* instance)
{
    Class* key = instance->genericArguments[0];
    Class* value = instance->genericArguments[1];
    Class* const* int32Slot = TypeSlot<int32_t>();
    Class* const* boolSlot = TypeSlot<bool>();
    Class* int32Array = GetArrayClass(*int32Slot);
    instance->instanceSize = static_cast<int32_t>(sizeof(DictionaryObject));
    NewField(instance, "_buckets", &int32Array->self, 16, kFieldPrivate);
    NewField(instance, "_hashes", &int32Array->self, 24, kFieldPrivate);
    NewField(instance, "_next", &int32Array->self, 32, kFieldPrivate);
    NewField(instance, "_keys", &GetArrayClass(key)->self, 40, kFieldPrivate);
    NewField(instance, "_values", &GetArrayClass(value)->self, 48, kFieldPrivate);
    NewField(instance, "_count", int32Slot, 56, kFieldPrivate);
    NewField(instance, "_freeList", int32Slot, 60, kFieldPrivate);
    NewField(instance, "_freeCount", int32Slot, 64, kFieldPrivate);
    NewField(instance, "_version", int32Slot, 68, kFieldPrivate);
    // The constructor is the clear operation, since a new dictionary also needs its free list set
    // to -1 and has no arrays to lose.
    NewMethod(instance, ".ctor", {}, nullptr, &DictionaryClearThunk);
    NewMethod(instance, "Add", {&key->self, &value->self}, nullptr, &DictionaryAddThunk);
    NewMethod(instance, "set_Item", {&key->self, &value->self}, nullptr, &DictionarySetItem);
    NewMethod(instance, "get_Item", {&key->self}, &value->self, &DictionaryGetItem);
    NewMethod(instance, "TryGetValue", {&key->self, &value->self}, boolSlot, &DictionaryTryGetValue);
    NewMethod(instance, "ContainsKey", {&key->self}, boolSlot, &DictionaryContainsKey);
    NewMethod(instance, "Remove", {&key->self}, boolSlot, &DictionaryRemoveThunk);
    NewMethod(instance, "get_Count", {}, int32Slot, &DictionaryGetCount);
    NewMethod(instance, "Clear", {}, nullptr, &DictionaryClearThunk);
}

// Creates a generic definition, which has no fields or methods itself. `instantiate` is kept to
// fill in an instance, and it reads the instance's genericArguments, so those have to be set
// before it runs.
Class* NewGenericCollection(const char* name, void (*instantiate)(Class*))
{
    Class* klass = new Class;
    klass->namespaze = "System.Collections.Generic";
    klass->name = name;
    klass->image = GetCorlibImage();
    klass->parentSlot = TypeSlot<Object>();
    klass->flags = kClassPublic | kClassSerializable;
    klass->genericDefinition = true;
    klass->instantiate = instantiate;
    klass->byvalType = {kTypeClass, klass};
    Detail::AddClass(klass);
    return klass;
}
} // namespace

// Detail::ListAppendOf does the same work when there is room and comes here otherwise, so the two
// must treat size and version alike. On failure the list is unchanged. The returned slot already
// counts as an item, and the caller has to fill it.
void* ListAppend(ListObject* list)
{
    Class* element = ElementClass(list);
    if (!element)
    {
        return nullptr;
    }
    int32_t capacity = GetArrayLength(list->m_Items);
    if (list->m_Size >= capacity)
    {
        int32_t grown = capacity == 0 ? kDefaultCapacity : capacity * 2;
        Array* items = NewArray(element, grown);
        if (!items)
        {
            return nullptr;
        }
        if (list->m_Size > 0)
        {
            std::memcpy(items->Data(), list->m_Items->Data(), static_cast<size_t>(list->m_Size) * SizeOfValue(element));
        }
        // The list now has another array, so element addresses obtained before the append still
        // point into the old one and must not be used for the list any more.
        list->m_Items = items;
    }
    ++list->m_Version;
    return GetArrayElementAddress(list->m_Items, list->m_Size++, SizeOfValue(element));
}

// Keeps the item array and with it the capacity, so refilling the list needs no allocation until
// it outgrows its former size.
void ListClear(ListObject* list)
{
    Class* element = ElementClass(list);
    if (list->m_Items && element)
    {
        // Cleared slots drop their references.
        std::memset(list->m_Items->Data(), 0, static_cast<size_t>(list->m_Size) * SizeOfValue(element));
    }
    list->m_Size = 0;
    ++list->m_Version;
}

void ListRemoveAt(ListObject* list, int32_t index)
{
    Class* element = ElementClass(list);
    if (!element || index < 0 || index >= list->m_Size)
    {
        return;
    }
    size_t size = static_cast<size_t>(SizeOfValue(element));
    char* data = static_cast<char*>(list->m_Items->Data());
    // Source and target overlap, which memmove allows and memcpy does not. Removing index 1 of 5
    // items moves 5 - 1 - 1 = 3 items from slot 2 to slot 1.
    std::memmove(data + index * size, data + (index + 1) * size, (list->m_Size - index - 1) * size);
    --list->m_Size;
    // The size is already reduced, so this is the slot of the former last item. Clearing it
    // removes the duplicate reference that the move left behind.
    std::memset(data + list->m_Size * size, 0, size);
    ++list->m_Version;
}

// Adds or replaces an entry. False means a null key, an existing key without `replace`, or a
// failed allocation, and in all three cases the contents stay as they were.
bool DictionaryInsert(DictionaryObject* dictionary, const void* key, const void* value, bool replace)
{
    DictionaryTypes types = TypesOf(dictionary);
    if (IsNullKey(types.key, key))
    {
        return false;
    }
    int32_t existing = FindEntry(dictionary, types, key);
    if (existing >= 0)
    {
        if (!replace)
        {
            return false;
        }
        // Only the value is overwritten; the key object stored first remains in place, even if an
        // equal but different one was passed.
        std::memcpy(GetArrayElementAddress(dictionary->m_Values, existing, types.valueSize), value,
                    static_cast<size_t>(types.valueSize));
        ++dictionary->m_Version;
        return true;
    }
    if (!dictionary->m_Buckets)
    {
        // Set here as well as in DictionaryClear, so that the free chain ends in -1 even for a
        // dictionary whose constructor has not run.
        dictionary->m_FreeList = -1;
        if (!Resize(dictionary, types, kDictionaryInitialSize))
        {
            return false;
        }
    }
    int32_t index;
    // Freed entries are reused first, the most recently removed one before the others. The arrays
    // grow only once every entry is live, as Resize requires: with 7 entries in use the next size
    // is 15.
    if (dictionary->m_FreeCount > 0)
    {
        index = dictionary->m_FreeList;
        dictionary->m_FreeList = ArrayAt<int32_t>(dictionary->m_Next, index);
        --dictionary->m_FreeCount;
    }
    else
    {
        if (dictionary->m_Count == dictionary->m_Keys->m_Length &&
            !Resize(dictionary, types, dictionary->m_Count * 2 + 1))
        {
            return false;
        }
        index = dictionary->m_Count++;
    }
    // The bucket is worked out only now, because Resize may have changed the number of buckets.
    int32_t hash = HashKey(types.key, key);
    int32_t bucket = hash % dictionary->m_Buckets->m_Length;
    ArrayAt<int32_t>(dictionary->m_Hashes, index) = hash;
    ArrayAt<int32_t>(dictionary->m_Next, index) = ArrayAt<int32_t>(dictionary->m_Buckets, bucket) - 1;
    ArrayAt<int32_t>(dictionary->m_Buckets, bucket) = index + 1;
    std::memcpy(GetArrayElementAddress(dictionary->m_Keys, index, types.keySize), key,
                static_cast<size_t>(types.keySize));
    std::memcpy(GetArrayElementAddress(dictionary->m_Values, index, types.valueSize), value,
                static_cast<size_t>(types.valueSize));
    ++dictionary->m_Version;
    return true;
}

// Returns the address of the stored value, not a copy, or null if the key is absent. Later growth
// or a clear replaces the arrays, and a removal frees the entry, so the address is for immediate
// use.
void* DictionaryFind(DictionaryObject* dictionary, const void* key)
{
    DictionaryTypes types = TypesOf(dictionary);
    int32_t index = FindEntry(dictionary, types, key);
    return index < 0 ? nullptr : GetArrayElementAddress(dictionary->m_Values, index, types.valueSize);
}

// Drops the arrays instead of zeroing them, unlike ListClear; the next insertion starts again at
// the initial size. It also serves as the constructor.
void DictionaryClear(DictionaryObject* dictionary)
{
    dictionary->m_Buckets = nullptr;
    dictionary->m_Hashes = nullptr;
    dictionary->m_Next = nullptr;
    dictionary->m_Keys = nullptr;
    dictionary->m_Values = nullptr;
    dictionary->m_Count = 0;
    dictionary->m_FreeList = -1;
    dictionary->m_FreeCount = 0;
    ++dictionary->m_Version;
}

bool DictionaryRemove(DictionaryObject* dictionary, const void* key)
{
    DictionaryTypes types = TypesOf(dictionary);
    int32_t index = FindEntry(dictionary, types, key);
    if (index < 0)
    {
        return false;
    }
    // The bucket comes from the stored hash, so it has to be read before the entry is marked free
    // with -1 below.
    int32_t bucket = ArrayAt<int32_t>(dictionary->m_Hashes, index) % dictionary->m_Buckets->m_Length;
    int32_t* link = &ArrayAt<int32_t>(dictionary->m_Buckets, bucket);
    int32_t entry = *link - 1;
    int32_t previous = -1;
    // The chain links forward only, so it is walked from the head to find the predecessor.
    // FindEntry has just found the entry in this chain, so the loop is sure to reach it.
    while (entry != index)
    {
        previous = entry;
        entry = ArrayAt<int32_t>(dictionary->m_Next, entry);
    }
    // At the head of the chain the bucket itself has to change, and it stores index + 1: a
    // following entry 3 is written as 4, and the end marker -1 becomes 0, an empty bucket.
    if (previous < 0)
    {
        *link = ArrayAt<int32_t>(dictionary->m_Next, index) + 1;
    }
    else
    {
        ArrayAt<int32_t>(dictionary->m_Next, previous) = ArrayAt<int32_t>(dictionary->m_Next, index);
    }
    ArrayAt<int32_t>(dictionary->m_Hashes, index) = -1;
    // From here on `next` links the free chain, so the entry must already be out of its bucket
    // chain.
    ArrayAt<int32_t>(dictionary->m_Next, index) = dictionary->m_FreeList;
    // Key and value are cleared so that the free entry holds no references.
    std::memset(GetArrayElementAddress(dictionary->m_Keys, index, types.keySize), 0,
                static_cast<size_t>(types.keySize));
    std::memset(GetArrayElementAddress(dictionary->m_Values, index, types.valueSize), 0,
                static_cast<size_t>(types.valueSize));
    dictionary->m_FreeList = index;
    ++dictionary->m_FreeCount;
    ++dictionary->m_Version;
    return true;
}

int32_t DictionaryCount(const DictionaryObject* dictionary)
{
    // m_Count is the number of entries ever taken since the last clear, including freed ones:
    // three insertions and one removal give 3 - 1 = 2.
    return dictionary->m_Count - dictionary->m_FreeCount;
}

// Walks the entries by index, which is insertion order until a freed entry is reused: after adding
// a, b and c, removing b and adding d, the order is a, d, c. The results point into the arrays, so
// an insertion that grows them leaves these addresses referring to the old ones.
bool DictionaryNext(DictionaryObject* dictionary, int32_t& position, void*& key, void*& value)
{
    if (dictionary->m_Hashes == nullptr)
    {
        return false;
    }
    DictionaryTypes types = TypesOf(dictionary);
    while (position >= 0 && position < dictionary->m_Count)
    {
        // `position` moves past the entry before it is reported, so the next call resumes behind
        // it. Removing the reported entry is no obstacle, because a removal shifts no other entry.
        const int32_t index = position++;
        // Removed entries keep the hash -1 until a later insertion reuses them.
        if (ArrayAt<int32_t>(dictionary->m_Hashes, index) >= 0)
        {
            key = GetArrayElementAddress(dictionary->m_Keys, index, types.keySize);
            value = GetArrayElementAddress(dictionary->m_Values, index, types.valueSize);
            return true;
        }
    }
    return false;
}

namespace Internal
{
void RegisterCollections()
{
    // GetCorlib gives read-only access, but registration has to fill in the list and dictionary
    // members, hence the cast.
    CorlibClasses& c = const_cast<CorlibClasses&>(GetCorlib());
    c.list = NewGenericCollection("List`1", &InstantiateList);
    ClassHolder<ListDefinitionTag>::klass = c.list;
    c.dictionary = NewGenericCollection("Dictionary`2", &InstantiateDictionary);
    ClassHolder<DictionaryDefinitionTag>::klass = c.dictionary;
    ClassHolder<StackDefinitionTag>::klass = NewGenericCollection("Stack`1", &InstantiateStack);
    ClassHolder<QueueDefinitionTag>::klass = NewGenericCollection("Queue`1", &InstantiateQueue);
    // Without this assignment ElementClass would find no element class for a non-generic stack,
    // and appending to one would return null.
    g_ObjectStackClass = NewObjectStackClass();
    Class* list = NewCollectionInterface("IList");
    Class* table = NewCollectionInterface("IDictionary");
    // The definitions must already be registered here, since ArrayList and Hashtable derive from
    // instances of them. Hashtable uses object for both its key and its value.
    NewObjectCollection("ArrayList", GetGenericInstance(c.list, {c.object}), list);
    NewObjectCollection("Hashtable", GetGenericInstance(c.dictionary, {c.object, c.object}), table);
}
} // namespace Internal
} // namespace Managed

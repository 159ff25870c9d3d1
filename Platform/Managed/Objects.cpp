/*
 * Keeps the process-wide registry of managed classes and creates the objects, strings, arrays and
 * type objects built on them. Registered classes wait on a pending list until
 * CompletePendingClasses sets the registry running; completion then links parents, interfaces and
 * virtual slots, fills deferred slots, and repeats while that brings more work. An object's class
 * word is either its class record or a C++ vtable, which g_Vtables maps back without a lock. Type
 * tests use ancestry data gathered once per class. Registry functions call each other with the
 * mutex held, so its owner must be able to lock it again.
 */
#include "Platform/Managed/Objects.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/RuntimeInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace Managed
{
namespace
{
// An array class wanted before its element class exists. The element is held as the address of a
// class pointer, which ResolveDeferred reads again on each pass until it is filled.
struct DeferredArray
{
    Class** slot;
    Class* const* element;
};

// The same idea for a generic instance: the definition and every argument must be non-null before
// the slot can be filled.
struct DeferredGeneric
{
    Class** slot;
    Class* const* definition;
    std::vector<Class* const*> arguments;
};

// An attribute whose class may not be registered yet. The target is the field if set, else the
// method if set, else the owner class.
struct PendingAttribute
{
    Class* const* attribute;
    Class* owner;
    Field* field;
    Method* method;
    std::string text;
};

// Lock-free lookup of C++ vtable words; insertions happen under the registry mutex. A key and its
// value share an entry, so a look-up touches one cache line.
class VtableTable
{
public:
    static constexpr size_t kCapacity = 8192;

    void Insert(const void* vtable, Class* klass)
    {
        // Raised on a remapping of a known word too, so answers that IsInstanceOf kept under the
        // older number stop matching.
        m_Generation.fetch_add(1, std::memory_order_acq_rel);
        for (size_t i = Hash(vtable);; i = (i + 1) % kCapacity)
        {
            Entry& entry = m_Entries[i];
            const void* key = entry.key.load(std::memory_order_relaxed);
            if (key == nullptr || key == vtable)
            {
                // The value goes in before the key is released: a reader that sees the key through
                // its acquire load also sees the class that belongs to it.
                entry.value.store(klass, std::memory_order_relaxed);
                entry.key.store(vtable, std::memory_order_release);
                return;
            }
        }
    }

    Class* Find(const void* vtable) const
    {
        // Probing follows the path Insert took, wrapping from entry 8191 to 0. Entries are never
        // removed, so an empty key proves the word is absent, and the probe count ends the search
        // even in a table without gaps.
        for (size_t i = Hash(vtable), probes = 0; probes < kCapacity; i = (i + 1) % kCapacity, ++probes)
        {
            const Entry& entry = m_Entries[i];
            const void* key = entry.key.load(std::memory_order_acquire);
            if (key == vtable)
            {
                return entry.value.load(std::memory_order_relaxed);
            }
            if (key == nullptr)
            {
                return nullptr;
            }
        }
        return nullptr;
    }

    // Changes whenever a word is mapped, so an answer kept for a word is read only against the
    // mapping it came from.
    uint64_t Generation() const { return m_Generation.load(std::memory_order_acquire); }

private:
    struct Entry
    {
        std::atomic<const void*> key{nullptr};
        std::atomic<Class*> value{nullptr};
    };

    // The low three bits are dropped because they carry no information for pointers aligned to
    // eight bytes.
    static size_t Hash(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 3) * 2654435761u % kCapacity; }

    Entry m_Entries[kCapacity];
    std::atomic<uint64_t> m_Generation{1};
};

// A class's name key: owned strings in the map, views in look-ups, so finding a class allocates nothing.
struct ClassNameKey
{
    const Image* image;
    std::string namespaze;
    std::string name;
};

// The borrowed form of the key. The views must outlive the look-up only, as the map itself stores
// ClassNameKey.
struct ClassNameView
{
    const Image* image;
    std::string_view namespaze;
    std::string_view name;
};

// Orders by image, then namespace, then name. Both key forms are reduced to views first, so a
// stored key and a look-up view compare alike; is_transparent is what lets std::map::find accept
// the view.
struct ClassNameLess
{
    using is_transparent = void;

    static ClassNameView View(const ClassNameKey& key) { return {key.image, key.namespaze, key.name}; }

    static ClassNameView View(const ClassNameView& key) { return key; }

    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const
    {
        const ClassNameView x = View(a);
        const ClassNameView y = View(b);
        if (x.image != y.image)
        {
            // std::less gives a total order over unrelated pointers, which a plain less-than does
            // not promise.
            return std::less<const Image*>()(x.image, y.image);
        }
        if (const int order = x.namespaze.compare(y.namespaze))
        {
            return order < 0;
        }
        return x.name < y.name;
    }
};

// All state shared by class registration and completion, guarded by the mutex. Raw class pointers
// here are never freed, so they can be handed out and compared for the whole run.
struct Registry
{
    Mutex mutex;
    std::vector<std::unique_ptr<Image>> images;
    std::map<ClassNameKey, Class*, ClassNameLess> byName;
    // Registered but not yet completed classes. Completion swaps the list out before walking it,
    // as new classes may be added meanwhile.
    std::vector<Class*> pending;
    // Classes whose parent is a generic instance not made yet; completed once it exists.
    std::vector<Class*> waitingForParent;
    bool completingWaiting = false;
    // Depth of nested CompletePendingLocked calls; only the outermost may give up on a parent that
    // never appears.
    int completeDepth = 0;
    std::vector<Class*> all;
    // Each completed class's record address and, if it has one, its C++ vtable address: the values
    // an object's class word can hold.
    std::unordered_set<const void*> classWords;
    std::vector<DeferredArray> deferredArrays;
    std::vector<DeferredGeneric> deferredGenerics;
    std::vector<PendingAttribute> attributes;
    // One class per definition and argument list, so that generic instances can be compared by
    // pointer.
    std::map<std::pair<Class*, std::vector<Class*>>, Class*> genericInstances;
    std::unordered_map<std::string, GCHandle> interned;
    // False while static initialisers register classes; once true, each registration is completed
    // straight away.
    bool running = false;
    bool resolving = false;
};

// Built on first use and never destroyed: static initialisers of any file may register classes,
// and objects may be inspected until the process ends.
// Outside the registry so that reading it needs no guard of a function's static.
constinit VtableTable g_Vtables;

Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Meant for kinds that passed IsPrimitiveKind; the default covers the eight-byte ones among them.
int32_t PrimitiveValueSize(TypeKind kind)
{
    switch (kind)
    {
        case kTypeBoolean:
        case kTypeI1:
        case kTypeU1:
            return 1;
        case kTypeChar:
        case kTypeI2:
        case kTypeU2:
            return 2;
        case kTypeI4:
        case kTypeU4:
        case kTypeR4:
            return 4;
        default:
            return 8;
    }
}

// Relies on the enumerators from kTypeBoolean to kTypeR8 being one unbroken run of primitive
// kinds.
bool IsPrimitiveKind(TypeKind kind)
{
    return kind >= kTypeBoolean && kind <= kTypeR8;
}

// Parameter classes are compared by identity, which works because each class has one record.
// Return types are not compared.
bool SameSignature(const Method* a, const Method* b)
{
    if (a->name != b->name || a->GetParamCount() != b->GetParamCount())
    {
        return false;
    }
    for (int32_t i = 0; i < a->GetParamCount(); ++i)
    {
        if (a->GetParamClass(i) != b->GetParamClass(i))
        {
            return false;
        }
    }
    return true;
}

// Turns a registered class into a usable one: settles the parent, interfaces, element class and
// value size, builds the virtual table, then publishes the class. Repeated calls return at once,
// so a class may sit on the pending list after being completed directly.
void CompleteClass(Registry& registry, Class* klass)
{
    if (klass->completed)
    {
        return;
    }
    // An unfilled parent slot postpones the class, because its virtual table starts as a copy of
    // the parent's. When completingWaiting is set the class goes ahead with no parent.
    if (klass->parentSlot && !*klass->parentSlot && !registry.completingWaiting)
    {
        registry.waitingForParent.push_back(klass);
        return;
    }
    // Set before the recursion into the parent, so a class reached again on the way returns at
    // once instead of recursing without end.
    klass->completed = true;
    Class* parent = klass->parentSlot ? *klass->parentSlot : klass->parent;
    // A class named as its own parent becomes a root; otherwise walks along the parent chain would
    // not end.
    if (parent == klass)
    {
        parent = nullptr;
    }
    if (parent)
    {
        // The parent must be done first, as its virtual table and finalizer are inherited below.
        CompleteClass(registry, parent);
    }
    klass->parent = parent;
    for (Class* const* slot : klass->interfaceSlots)
    {
        if (slot && *slot)
        {
            klass->interfaces.push_back(*slot);
        }
    }
    klass->interfaceSlots.clear();
    if (klass->elementSlot && *klass->elementSlot)
    {
        klass->elementClass = *klass->elementSlot;
    }
    // An enum takes the size of its underlying class, which therefore has to be completed first:
    // over a two-byte integer the enum gets valueSize 2. Its kind becomes kTypeValueType whatever
    // it was before.
    if (klass->isEnum && klass->elementClass)
    {
        CompleteClass(registry, klass->elementClass);
        klass->valueSize = klass->elementClass->valueSize;
        klass->byvalType.kind = kTypeValueType;
    }
    if (IsPrimitiveKind(klass->byvalType.kind))
    {
        klass->valueSize = PrimitiveValueSize(klass->byvalType.kind);
    }
    // A reference class is held by pointer, hence eight bytes. Array classes are left out here
    // because GetArrayClass has already set their size.
    if (!klass->valueType && klass->byvalType.kind != kTypeSzArray && klass->byvalType.kind != kTypeArray)
    {
        klass->valueSize = 8;
    }
    if (parent)
    {
        // Starting from the parent's table keeps inherited methods at the same index in every
        // derived class, so a call by slot number works on any of them.
        klass->vtable = parent->vtable;
        if (!klass->finalizer)
        {
            klass->finalizer = parent->finalizer;
        }
    }
    for (Method* method : klass->methods)
    {
        if ((method->flags & kMethodVirtual) == 0 || klass->IsInterface())
        {
            continue;
        }
        // An override takes over the slot of the method it matches, and a new virtual method is
        // appended. With four inherited slots, an override of the one at index 2 gets slot 2 and
        // the first new method gets slot 4.
        for (size_t i = 0; i < klass->vtable.size(); ++i)
        {
            if (SameSignature(klass->vtable[i], method))
            {
                method->slot = static_cast<int32_t>(i);
                klass->vtable[i] = method;
                break;
            }
        }
        if (method->slot < 0)
        {
            method->slot = static_cast<int32_t>(klass->vtable.size());
            klass->vtable.push_back(method);
        }
    }
    // Only classes backed by a C++ type need the vtable mapping; other objects carry the class
    // record's address as their class word.
    if (klass->cppVtable)
    {
        g_Vtables.Insert(klass->cppVtable, klass);
        registry.classWords.insert(klass->cppVtable);
    }
    registry.classWords.insert(klass);
    registry.all.push_back(klass);
}

void ResolveDeferred(Registry& registry)
{
    // Creating an instance completes classes, which comes back here: the outer call finishes.
    if (registry.resolving)
    {
        return;
    }
    registry.resolving = true;
    // Repeats until a pass fills nothing, as one slot can depend on another. For an array of a
    // generic instance, the first pass finds the element slot empty and puts the array back, then
    // makes the instance; the second pass makes the array.
    for (bool progress = true; progress;)
    {
        progress = false;
        std::vector<DeferredArray> arrays;
        // The list is emptied before the walk because unresolved entries, and new ones added while
        // classes are made, go back onto the registry's list.
        arrays.swap(registry.deferredArrays);
        for (const DeferredArray& entry : arrays)
        {
            if (*entry.element)
            {
                *entry.slot = GetArrayClass(*entry.element);
                progress = true;
            }
            else
            {
                registry.deferredArrays.push_back(entry);
            }
        }
        std::vector<DeferredGeneric> generics;
        generics.swap(registry.deferredGenerics);
        for (DeferredGeneric& entry : generics)
        {
            bool ready = *entry.definition != nullptr;
            std::vector<Class*> arguments;
            for (Class* const* slot : entry.arguments)
            {
                // Once one slot is empty, ready stays false and the later slots are not read; the
                // argument list is then dropped and rebuilt on the next pass.
                ready = ready && *slot;
                arguments.push_back(ready ? *slot : nullptr);
            }
            if (ready)
            {
                *entry.slot = GetGenericInstance(*entry.definition, arguments);
                progress = true;
            }
            else
            {
                registry.deferredGenerics.push_back(std::move(entry));
            }
        }
    }
    registry.resolving = false;
    for (auto it = registry.attributes.begin(); it != registry.attributes.end();)
    {
        // An attribute whose class slot is still empty stays listed and is tried again by the next
        // call.
        Class* attribute = it->attribute ? *it->attribute : nullptr;
        if (!attribute)
        {
            ++it;
            continue;
        }
        if (it->field)
        {
            // The class and its text are appended together, so the two lists on a target keep
            // matching indexes.
            it->field->attributes.push_back(attribute);
            it->field->attributeTexts.push_back(std::move(it->text));
        }
        else if (it->method)
        {
            it->method->attributes.push_back(attribute);
            it->method->attributeTexts.push_back(std::move(it->text));
        }
        else
        {
            it->owner->attributes.push_back(attribute);
            it->owner->attributeTexts.push_back(std::move(it->text));
        }
        it = registry.attributes.erase(it);
    }
}

void CompletePendingLocked(Registry& registry)
{
    // Completing a class may create array classes, which land on the pending list again. A class
    // whose parent slot is still empty waits until the deferred slots are filled; one whose parent
    // never comes is completed without it, as before.
    struct Depth
    {
        explicit Depth(int& d)
            : depth(d)
        {
            ++depth;
        }

        ~Depth() { --depth; }

        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;

        int& depth;
    };

    // Read before Depth raises the counter, so that only a call made from within another one
    // counts as nested.
    const bool nested = registry.completeDepth > 0;
    const Depth depth(registry.completeDepth);
    for (;;)
    {
        while (!registry.pending.empty())
        {
            std::vector<Class*> batch;
            batch.swap(registry.pending);
            // The batch is a separate vector, so classes added to the pending list during this
            // loop cannot disturb it; the surrounding loop picks them up.
            for (Class* klass : batch)
            {
                CompleteClass(registry, klass);
            }
            // Runs after each batch because filling a slot may supply the parent that a waiting
            // class needs.
            ResolveDeferred(registry);
        }
        if (registry.waitingForParent.empty())
        {
            return;
        }
        std::vector<Class*> waiting;
        waiting.swap(registry.waitingForParent);
        bool progress = false;
        for (Class* klass : waiting)
        {
            // The slot itself is known to be non-null, as CompleteClass puts only classes with a
            // parent slot on this list.
            progress = progress || *klass->parentSlot != nullptr;
        }
        if (!progress && nested)
        {
            // A nested completion (a generic instance being made): the outer one fills the slot.
            registry.waitingForParent.swap(waiting);
            return;
        }
        // The outermost call has run out of work and no parent slot was filled. The flag makes
        // CompleteClass accept the empty slots, so these classes end up without a parent rather
        // than never completed.
        if (!progress)
        {
            registry.completingWaiting = true;
            for (Class* klass : waiting)
            {
                CompleteClass(registry, klass);
            }
            registry.completingWaiting = false;
            return;
        }
        // At least one parent has arrived, so all waiting classes are tried again; those whose
        // slot is still empty return to the waiting list.
        registry.pending.insert(registry.pending.end(), waiting.begin(), waiting.end());
    }
}

void AddClassLocked(Registry& registry, Class* klass)
{
    if (klass->image)
    {
        klass->image->classes.push_back(klass);
        // A generic instance carries its definition's namespace and name, so entering it here
        // would replace the definition in look-ups. Among ordinary classes with equal names in one
        // image, the last one registered is found.
        if (!klass->genericClass)
        {
            registry.byName.insert_or_assign(
                ClassNameKey{klass->image, std::string(klass->namespaze), std::string(klass->name)}, klass);
        }
    }
    registry.pending.push_back(klass);
    if (registry.running)
    {
        CompletePendingLocked(registry);
    }
}
} // namespace

namespace Detail
{
void AddClass(Class* klass)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    AddClassLocked(registry, klass);
}

// Returns the address of a class pointer that may still be null, so callers have to keep the
// address and read it later. The slot is never freed, which keeps that address valid for the run.
Class* const* DeferredArraySlot(Class* const* elementSlot)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    Class** slot = new Class*(nullptr);
    registry.deferredArrays.push_back({slot, elementSlot});
    if (registry.running)
    {
        ResolveDeferred(registry);
    }
    return slot;
}

// Works like DeferredArraySlot, but the slot waits for the definition and all arguments. Before
// the registry runs, the request is only recorded.
Class* const* DeferredGenericSlot(Class* const* definitionSlot, std::initializer_list<Class* const*> arguments)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    Class** slot = new Class*(nullptr);
    registry.deferredGenerics.push_back({slot, definitionSlot, std::vector<Class* const*>(arguments)});
    if (registry.running)
    {
        ResolveDeferred(registry);
    }
    return slot;
}

void AddPendingAttribute(Class* const* attributeSlot, Class* owner, Field* field, Method* method, const char* text)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    // The text is copied into a string and a null text becomes an empty one, so the caller's
    // buffer need not stay alive.
    registry.attributes.push_back({attributeSlot, owner, field, method, text ? text : ""});
    if (registry.running)
    {
        ResolveDeferred(registry);
    }
}

// Hands out the address of the holder's pointer rather than its value, so it can be used as a
// parent slot before the class is registered.
Class* const* ValueTypeClassSlot()
{
    return &ClassHolder<ValueTypeTag>::klass;
}

Class* const* EnumClassSlot()
{
    return &ClassHolder<EnumTag>::klass;
}
} // namespace Detail

namespace Internal
{
// Ends the registration phase. The flag is set before the list is worked off, so classes added
// during completion are handled at once by AddClassLocked.
void CompletePendingClasses()
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    registry.running = true;
    CompletePendingLocked(registry);
}

// The word is only looked up and never dereferenced, so any pointer value can be tested.
bool IsKnownClassWord(const void* word)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    return registry.classWords.count(word) != 0;
}

// The mutex is held for the whole walk. The visitor must not make or complete classes, because the
// list would then grow under the loop.
void ForEachClass(void (*visit)(Class* klass, void* userData), void* userData)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    for (Class* klass : registry.all)
    {
        visit(klass, userData);
    }
}
} // namespace Internal

Image* GetCorlibImage()
{
    static Image* const corlib = GetOrCreateImage("mscorlib.dll");
    return corlib;
}

// The search and the insertion share one lock, so two threads asking for the same name get the
// same image. Images are held by unique_ptr, so returned pointers survive growth of the vector.
Image* GetOrCreateImage(std::string_view name)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    for (const std::unique_ptr<Image>& image : registry.images)
    {
        if (image->name == name)
        {
            return image.get();
        }
    }
    registry.images.push_back(std::make_unique<Image>());
    registry.images.back()->name = name;
    return registry.images.back().get();
}

Image* FindImage(std::string_view name)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    for (const std::unique_ptr<Image>& image : registry.images)
    {
        if (image->name == name)
        {
            return image.get();
        }
    }
    return nullptr;
}

Class* FindClass(const Image* image, std::string_view namespaze, std::string_view name)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    auto it = registry.byName.find(ClassNameView{image, namespaze, name});
    return it == registry.byName.end() ? nullptr : it->second;
}

// The core library is asked first, so its class wins over one of the same name elsewhere. The
// others are searched in order of creation, and the first match is returned.
Class* FindClassInAnyImage(std::string_view namespaze, std::string_view name)
{
    if (Class* klass = FindClass(GetCorlibImage(), namespaze, name))
    {
        return klass;
    }
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    for (const std::unique_ptr<Image>& image : registry.images)
    {
        auto it = registry.byName.find(ClassNameView{image.get(), namespaze, name});
        if (it != registry.byName.end())
        {
            return it->second;
        }
    }
    return nullptr;
}

// Gives null for a null object and for a C++ vtable that no completed class has claimed. The class
// record must begin with its magic value, since the first eight bytes behind the word decide the
// case.
Class* GetObjectClass(const Object* object)
{
    if (!object)
    {
        return nullptr;
    }
    const void* word = object->m_ClassWord;
    // A vtable's first entry is a function address, never the record's magic, so the one load
    // settles lists, arrays and strings before the vtable table is probed for script objects.
    if (*static_cast<const uint64_t*>(word) == kClassRecordMagic)
    {
        return const_cast<Class*>(static_cast<const Class*>(word));
    }
    return g_Vtables.Find(word);
}

namespace
{
// The exhaustive test: follows parents and interfaces, including the interfaces' own parents. It
// needs no gathered ancestry, so it also serves classes that are not complete yet.
bool IsSubclassThroughAll(const Class* klass, const Class* other)
{
    for (const Class* current = klass; current; current = current->parent)
    {
        if (current == other)
        {
            return true;
        }
        for (const Class* implemented : current->interfaces)
        {
            if (IsSubclassThroughAll(implemented, other))
            {
                return true;
            }
        }
    }
    return false;
}

bool OnParentChain(const Class* klass, const Class* other)
{
    for (const Class* current = klass; current; current = current->parent)
    {
        if (current == other)
        {
            return true;
        }
    }
    return false;
}

// Gathers what `from`, an interface edge's target, leads to; false when a class on the way is not
// complete yet, as its interface list may still grow.
bool GatherThroughInterface(const Class* root, const Class* from, ClassAncestry& out, std::vector<const Class*>& seen)
{
    for (const Class* current = from; current; current = current->parent)
    {
        // A class already seen has its own parents and interfaces gathered by an earlier visit or
        // by one still under way, so shared interfaces are walked once.
        if (std::find(seen.begin(), seen.end(), current) != seen.end())
        {
            return true;
        }
        seen.push_back(current);
        if (!current->completed)
        {
            return false;
        }
        if (current->IsInterface())
        {
            out.interfaces.push_back(current);
        }
        else if (!OnParentChain(root, current))
        {
            // The class is reachable through an interface but is not an ancestor by parent. The
            // depth comparison in IsSubclassOf would miss it, so this flag sends such queries to
            // the full walk.
            out.classesOffChain = true;
        }
        for (const Class* implemented : current->interfaces)
        {
            if (!GatherThroughInterface(root, implemented, out, seen))
            {
                return false;
            }
        }
    }
    return true;
}

// Gathers a class's ancestors once and publishes them for lock-free reading. Returns null while a
// class on the way is incomplete, and stores nothing then, so a later call starts afresh.
const ClassAncestry* GetAncestry(const Class* klass)
{
    if (const ClassAncestry* known = klass->ancestry.load(std::memory_order_acquire))
    {
        return known;
    }
    auto gathered = std::make_unique<ClassAncestry>();
    std::vector<const Class*> seen;
    for (const Class* current = klass; current; current = current->parent)
    {
        if (!current->completed)
        {
            return nullptr;
        }
        gathered->chain.push_back(current);
        if (current->IsInterface())
        {
            gathered->interfaces.push_back(current);
        }
        for (const Class* implemented : current->interfaces)
        {
            if (!GatherThroughInterface(klass, implemented, *gathered, seen))
            {
                return nullptr;
            }
        }
    }
    // Collected from the class upwards, then turned round so that the root is at index 0 and a
    // class sits at the same index in the chain of each descendant.
    std::reverse(gathered->chain.begin(), gathered->chain.end());
    const ClassAncestry* expected = nullptr;
    // Several threads may gather at once, and the first to store its result wins. A loser gets the
    // winner's pointer in expected and its own copy is freed by the unique_ptr.
    if (klass->ancestry.compare_exchange_strong(expected, gathered.get(), std::memory_order_acq_rel))
    {
        return gathered.release();
    }
    return expected;
}

// `settled` tells whether the answer can change: it cannot once the class's ancestry is gathered,
// as every class on the way is complete then and class records live for the process.
bool IsSubclassOf(const Class* klass, const Class* other, bool& settled)
{
    settled = false;
    if (!klass || !other)
    {
        return false;
    }
    const ClassAncestry* ancestry = GetAncestry(klass);
    settled = ancestry != nullptr;
    if (!ancestry || ancestry->classesOffChain)
    {
        return IsSubclassThroughAll(klass, other);
    }
    if (other->IsInterface())
    {
        return std::find(ancestry->interfaces.begin(), ancestry->interfaces.end(), other) != ancestry->interfaces.end();
    }
    const ClassAncestry* target = GetAncestry(other);
    if (!target)
    {
        return OnParentChain(klass, other);
    }
    // A class can only stand at its own depth. If other has the chain {root, A}, its depth is 1,
    // so a klass with the chain {root, A, B} is a subclass exactly because its entry 1 is A. A
    // klass with a shorter chain fails on the size check.
    const size_t depth = target->chain.size() - 1;
    return depth < ancestry->chain.size() && ancestry->chain[depth] == other;
}

// Settled answers of IsInstanceOf by class word and class, per thread: the toolkit's passes and the
// component queries ask the same few pairs thousands of times a frame.
struct InstanceAnswer
{
    const void* word;
    const Class* klass;
    uint64_t generation;
    bool answer;
};

constexpr uint32_t kInstanceAnswerBits = 8;
// Holds 256 entries per thread, which therefore need no lock. They start with generation 0 while
// the vtable table starts at 1, so an unused entry never matches.
constinit thread_local InstanceAnswer t_InstanceAnswers[1u << kInstanceAnswerBits] = {};

InstanceAnswer& InstanceAnswerSlot(const void* word, const Class* klass)
{
    const uint64_t bits = (reinterpret_cast<uintptr_t>(word) >> 3) ^ (reinterpret_cast<uintptr_t>(klass) >> 4);
    // Shifting right by 56 keeps the top eight bits of the product, an index from 0 to 255. A
    // colliding pair simply overwrites the entry.
    return t_InstanceAnswers[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kInstanceAnswerBits)];
}
} // namespace

bool IsSubclassOf(const Class* klass, const Class* other)
{
    bool settled = false;
    return IsSubclassOf(klass, other, settled);
}

bool IsInstanceOf(const Object* object, const Class* klass)
{
    if (!object || !klass)
    {
        return false;
    }
    const void* word = object->m_ClassWord;
    // Read before the look-up, so a word mapped meanwhile makes the kept answer stale, never the reverse.
    const uint64_t generation = g_Vtables.Generation();
    InstanceAnswer& slot = InstanceAnswerSlot(word, klass);
    if (slot.word == word && slot.klass == klass && slot.generation == generation) [[likely]]
    {
        return slot.answer;
    }
    bool settled = false;
    const bool answer = IsSubclassOf(GetObjectClass(object), klass, settled);
    // An unknown class or an incomplete ancestry gives an unsettled answer, which is returned but
    // not kept, as a later registration may change it.
    if (settled)
    {
        slot = {word, klass, generation, answer};
    }
    return answer;
}

// Strings and arrays are refused because their size depends on a length; NewStringUtf16 and
// NewArray make those. Callers have to handle null, which also covers abstract classes, generic
// definitions, threads that are not attached and failed allocations.
Object* NewObject(Class* klass)
{
    if (!klass || klass->IsAbstract() || klass->genericDefinition || klass->byvalType.kind == kTypeString ||
        klass->byvalType.kind == kTypeSzArray || klass->byvalType.kind == kTypeArray)
    {
        return nullptr;
    }
    if (!Internal::CurrentThread().attached)
    {
        ErrorString("Managed allocation refused: the calling thread is not attached to the managed runtime");
        return nullptr;
    }
    size_t size = static_cast<size_t>(klass->instanceSize < 16 ? 16 : klass->instanceSize);
    Object* object = static_cast<Object*>(klass->hasReferences ? Internal::AllocateScanned(size)
                                                               : Internal::AllocateUnscanned(size));
    if (!object)
    {
        return nullptr;
    }
    // Has to come before the class word is written, as it clears the whole block, header included.
    if (!klass->hasReferences)
    {
        std::memset(object, 0, size);
    }
    // A class with a C++ vtable stores that in place of the record, and GetObjectClass then finds
    // the class through g_Vtables.
    object->m_ClassWord = klass->cppVtable ? klass->cppVtable : klass;
    // Registered after the class word is in place, so the object can already be identified by its
    // class. Inherited finalizers count too, since CompleteClass copies them down.
    if (klass->finalizer)
    {
        Internal::RegisterFinalizer(object);
    }
    return object;
}

// The length is explicit, so zero units inside the text are kept, and units may be null when it is
// 0.
String* NewStringUtf16(const char16_t* units, int32_t length)
{
    if (length < 0 || !Internal::CurrentThread().attached)
    {
        return nullptr;
    }
    // Twenty bytes of header and length, then the characters and a terminating zero. A length of 3
    // gives 20 + 2 * 4 = 28 bytes.
    size_t size = 20 + 2 * (static_cast<size_t>(length) + 1);
    String* string = static_cast<String*>(Internal::AllocateUnscanned(size));
    if (!string)
    {
        return nullptr;
    }
    string->m_ClassWord = GetCorlib().string;
    // The block is not cleared as in NewObject, so every field has to be written here.
    string->m_Monitor = nullptr;
    string->m_Length = length;
    if (length > 0)
    {
        std::memcpy(string->m_Chars, units, 2 * static_cast<size_t>(length));
    }
    // The characters run past the declared two-element array; index through a plain pointer.
    char16_t* chars = string->m_Chars;
    chars[length] = 0;
    return string;
}

String* NewString(std::string_view utf8)
{
    std::u16string units;
    // Enough for any input, as no UTF-8 sequence yields more UTF-16 units than it has bytes.
    units.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t count = utf8.size();
    for (size_t i = 0; i < count;)
    {
        uint32_t c = bytes[i];
        if (c < 0x80)
        {
            units.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        // The lead byte tells how many continuation bytes follow. A stray continuation byte
        // matches no pattern, gets 0 and is treated as malformed.
        size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        // The smallest code point that needs this many bytes. Longer spellings of a smaller one
        // are rejected: C0 80 decodes to 0, below 0x80, and each of its two bytes becomes a
        // replacement character.
        uint32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        bool valid = extra != 0 && i + extra < count;
        // Keeps the payload bits of the lead byte. For E2 82 AC the mask is 0x0F, leaving 2; the
        // next bytes turn that into 0x82 and then 0x20AC.
        uint32_t code = c & (0x7Fu >> (extra + 1));
        for (size_t k = 1; valid && k <= extra; ++k)
        {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        if (!valid || code < minimum || code > 0x10FFFF)
        {
            // Malformed input becomes the replacement character, one per bad lead byte.
            units.push_back(u'\xFFFD');
            ++i;
            continue;
        }
        i += extra + 1;
        if (code >= 0x10000)
        {
            // Splits the code point into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits
            // 0x3D give D83D and whose low ten bits 0x200 give DE00.
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
        {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return NewStringUtf16(units.data(), static_cast<int32_t>(units.size()));
}

// A null string gives an empty result, so callers cannot tell the two apart.
std::string ToUtf8(const String* string)
{
    std::string out;
    if (!string)
    {
        return out;
    }
    out.reserve(static_cast<size_t>(string->m_Length));
    const char16_t* chars = string->Chars();
    for (int32_t i = 0; i < string->m_Length; ++i)
    {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < string->m_Length && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000)
        {
            // Reverses the split made in NewString: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra increment skips the second half of the pair.
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80)
        {
            out.push_back(static_cast<char>(c));
        }
        else if (c < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            // Lone surrogates take this three-byte form as well.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Returns the same object for the same UTF-8 bytes. The lock covers both look-up and creation, so
// two threads cannot intern separate copies.
String* InternString(std::string_view utf8)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    auto it = registry.interned.find(std::string(utf8));
    if (it != registry.interned.end())
    {
        return reinterpret_cast<String*>(GetHandleTarget(it->second));
    }
    String* string = NewString(utf8);
    if (string)
    {
        // The strong handle keeps the string alive for later look-ups. A failed allocation is not
        // recorded, so the next call tries again.
        registry.interned.emplace(std::string(utf8), NewHandle(string, HandleKind::kStrong));
    }
    return string;
}

// Compares code units without regard to culture or normalisation. Two nulls are equal through the
// first test, while null and an empty string are not.
bool StringEquals(const String* a, const String* b)
{
    if (a == b)
    {
        return true;
    }
    if (!a || !b || a->m_Length != b->m_Length)
    {
        return false;
    }
    return std::memcmp(a->m_Chars, b->m_Chars, 2 * static_cast<size_t>(a->m_Length)) == 0;
}

// Returns the one array class for an element class and rank, making it on first request. Rank 1 is
// cached on the element class, and higher ranks are found by scanning the completed classes.
Class* GetArrayClass(Class* elementClass, int32_t rank)
{
    if (!elementClass || rank < 1)
    {
        return nullptr;
    }
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    if (rank == 1 && elementClass->arrayClass)
    {
        return elementClass->arrayClass;
    }
    // Rank 1 adds [] to the element's name, rank 2 adds [,] and rank 3 adds [,,].
    std::string name = elementClass->name + (rank == 1 ? "[]" : "[" + std::string(rank - 1, ',') + "]");
    if (rank > 1)
    {
        for (Class* klass : registry.all)
        {
            if (klass->elementClass == elementClass && klass->rank == rank)
            {
                return klass;
            }
        }
    }
    Class* klass = new Class;
    klass->namespaze = elementClass->namespaze;
    klass->name = name;
    klass->image = elementClass->image;
    klass->parent = GetCorlib().array;
    klass->flags = kClassPublic | kClassSealed | kClassSerializable;
    klass->instanceSize = 32;
    klass->valueSize = 8;
    klass->elementClass = elementClass;
    klass->rank = rank;
    klass->byvalType = {rank == 1 ? kTypeSzArray : kTypeArray, klass};
    // Only arrays of primitives and enums are allocated unscanned. An array of any other value
    // type counts as holding references, whether or not its fields do.
    klass->hasReferences =
        !(elementClass->valueType && (IsPrimitiveKind(elementClass->byvalType.kind) || elementClass->isEnum));
    if (rank == 1)
    {
        elementClass->arrayClass = klass;
    }
    // Array classes are not found by name, so they skip the image's name table.
    registry.pending.push_back(klass);
    CompleteClass(registry, klass);
    registry.pending.pop_back();
    return klass;
}

// Value types are stored inline at their own size, everything else as an eight-byte reference.
// Zero means that the class is not an array class.
int32_t GetElementSize(const Class* arrayClass)
{
    if (!arrayClass || !arrayClass->elementClass)
    {
        return 0;
    }
    const Class* element = arrayClass->elementClass;
    return element->valueType ? element->valueSize : 8;
}

Array* NewArray(Class* elementClass, int32_t length)
{
    Class* arrayClass = GetArrayClass(elementClass);
    if (!arrayClass || length < 0 || !Internal::CurrentThread().attached)
    {
        return nullptr;
    }
    // Elements start after 32 bytes, so five two-byte elements take 32 + 10 = 42 bytes.
    size_t size = 32 + static_cast<size_t>(length) * static_cast<size_t>(GetElementSize(arrayClass));
    Array* array = static_cast<Array*>(arrayClass->hasReferences ? Internal::AllocateScanned(size)
                                                                 : Internal::AllocateUnscanned(size));
    if (!array)
    {
        return nullptr;
    }
    if (!arrayClass->hasReferences)
    {
        std::memset(array, 0, size);
    }
    array->m_ClassWord = arrayClass;
    array->m_Length = length;
    return array;
}

// Makes the class for a definition and its arguments once and returns the same record afterwards.
// Null is returned for a class that is not a generic definition or has no instantiate function.
Class* GetGenericInstance(Class* definition, const std::vector<Class*>& arguments)
{
    if (!definition || !definition->genericDefinition || !definition->instantiate)
    {
        return nullptr;
    }
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    auto key = std::make_pair(definition, arguments);
    auto it = registry.genericInstances.find(key);
    if (it != registry.genericInstances.end())
    {
        return it->second;
    }
    Class* klass = new Class;
    klass->namespaze = definition->namespaze;
    klass->name = definition->name;
    klass->image = definition->image;
    klass->parent = definition->parent;
    klass->flags = definition->flags;
    klass->interfaces = definition->interfaces;
    klass->genericClass = definition;
    klass->genericArguments = arguments;
    klass->byvalType = {kTypeGenericInst, klass};
    klass->finalizer = definition->finalizer;
    // The definition adds to the copied basics here, before completion reads the record to compute
    // sizes and virtual slots.
    definition->instantiate(klass);
    // Recorded before completion, so a request for the same instance while its classes are being
    // completed finds this record instead of making a second one.
    registry.genericInstances.emplace(key, klass);
    AddClassLocked(registry, klass);
    // Before the registry runs, AddClassLocked only queues the class, so it is completed here for
    // immediate use. The queued entry later does nothing, as the class is already marked
    // completed.
    CompleteClass(registry, klass);
    return klass;
}

// Copies valueSize bytes into a new object. With a null value the object is returned as NewObject
// made it, and a reference class gives null.
Object* Box(Class* valueClass, const void* value)
{
    if (!valueClass || !valueClass->valueType)
    {
        return nullptr;
    }
    Object* boxed = NewObject(valueClass);
    if (boxed && value)
    {
        std::memcpy(Unbox(boxed), value, static_cast<size_t>(valueClass->valueSize));
    }
    return boxed;
}

namespace
{
// Kept out of line so that reading a made type saves no registers for the lock.
[[gnu::noinline]] Object* MakeSystemType(Class* klass)
{
    Registry& registry = GetRegistry();
    ScopedMutexLock lock(registry.mutex);
    // Both levels are checked again under the lock, since another thread may have filled them
    // after GetSystemType found them empty.
    if (!klass->systemTypeSlot)
    {
        std::atomic_ref<Object**>(klass->systemTypeSlot)
            .store(reinterpret_cast<Object**>(AllocateRootSlots(1)), std::memory_order_release);
    }
    if (!*klass->systemTypeSlot)
    {
        TypeObject* type = reinterpret_cast<TypeObject*>(NewObject(GetCorlib().type));
        if (type)
        {
            // Written before the release store below, so a thread that reads the type without the
            // lock also sees its class.
            type->m_Class = klass;
        }
        // If the allocation failed this stores null: the slot is kept, and the next GetSystemType
        // call comes back here to try again.
        std::atomic_ref<Object*>(*klass->systemTypeSlot).store(type, std::memory_order_release);
    }
    return *klass->systemTypeSlot;
}
} // namespace

Object* GetSystemType(Class* klass)
{
    if (!klass)
    {
        return nullptr;
    }
    // Made once and kept for the run: after the first call a type is read without the lock, which
    // generic engine queries ask for on every call.
    if (Object** slot = std::atomic_ref<Object**>(klass->systemTypeSlot).load(std::memory_order_acquire))
    {
        if (Object* type = std::atomic_ref<Object*>(*slot).load(std::memory_order_acquire))
        {
            return type;
        }
    }
    return MakeSystemType(klass);
}

Class* GetClassFromSystemType(const Object* type)
{
    // The class must be exactly the core library's type class; this check is what makes the cast
    // to TypeObject below valid.
    if (!type || GetObjectClass(type) != GetCorlib().type)
    {
        return nullptr;
    }
    return static_cast<const TypeObject*>(type)->m_Class;
}
} // namespace Managed

// The engine's scripting wrapper layer over our managed runtime. Every handle the engine holds is a
// runtime record or object behind an opaque pointer.
#include "Runtime/Scripting/ScriptingAPI.h"

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/InvocationInternal.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/UTFConversion.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The casts below reinterpret the pointer bits and do no lookup or check, so a handle must come
// from this API and be of the matching kind. Null stays null in each of them, which lets callers
// test a handle before or after converting it.
Managed::Object* O(ScriptingObjectPtr object)
{
    return reinterpret_cast<Managed::Object*>(object);
}

ScriptingObjectPtr S(Managed::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

Managed::Class* C(ScriptingClassPtr klass)
{
    return reinterpret_cast<Managed::Class*>(klass);
}

// The S overloads turn runtime records back into handles, and the argument's static type picks the
// one that runs. An object pointer therefore gives an object handle and a class pointer a class
// handle without a cast at the call.
ScriptingClassPtr S(Managed::Class* klass)
{
    return reinterpret_cast<ScriptingClassPtr>(klass);
}

const Managed::Method* M(ScriptingMethodPtr method)
{
    return reinterpret_cast<const Managed::Method*>(method);
}

// The runtime hands out methods as const while the handle type is not const, so the const has to
// be cast away here. M puts it back, which keeps the wrappers from writing to a method record.
ScriptingMethodPtr S(const Managed::Method* method)
{
    return reinterpret_cast<ScriptingMethodPtr>(const_cast<Managed::Method*>(method));
}

const Managed::Field* F(ScriptingFieldPtr field)
{
    return reinterpret_cast<const Managed::Field*>(field);
}

// A type handle is the address of the byvalType embedded in the class record. It needs no
// allocation or freeing, and two requests for the same class give equal pointers. The null test
// matters because the member's address must not be formed from a null class.
ScriptingTypePtr T(Managed::Class* klass)
{
    return klass ? reinterpret_cast<ScriptingTypePtr>(&klass->byvalType) : nullptr;
}

const Managed::Type* T(ScriptingTypePtr type)
{
    return reinterpret_cast<const Managed::Type*>(type);
}

struct RuntimeSettings
{
    std::vector<std::string> arguments;
    std::string configFolder;
    std::string dataFolder;
    std::string domainName;
};

// A function-local static is built on first use, so the setters can run before the runtime starts
// and from another file's static initialisers.
RuntimeSettings& GetSettings()
{
    static RuntimeSettings settings;
    return settings;
}

// Stands for the root domain and the thread records, which our runtime keeps internally.
char g_Domain;
// As a thread_local its address differs between live threads, which makes it usable as the thread
// handle. Only the address is handed out, and the content is not read or written here.
thread_local char t_ThreadRecord;

// Matches by class pointer, so an attribute class derived from the requested one does not count.
// The class, field and method queries all use this after checking their own handle for null.
bool HasAttribute(const std::vector<Managed::Class*>& attributes, ScriptingClassPtr attribute)
{
    for (const Managed::Class* klass : attributes)
    {
        if (klass == C(attribute))
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Copies each argument, so argv need not outlive the call. A second call replaces the earlier
// list, and a null argv leaves it empty whatever argc says.
void SetScriptingCommandLine(int argc, const char* const* argv)
{
    RuntimeSettings& settings = GetSettings();
    settings.arguments.clear();
    for (int i = 0; argv != nullptr && i < argc; ++i)
    {
        // A null entry is kept as an empty string, so later arguments keep their index: {"a",
        // null, "b"} is stored as "a", "", "b".
        settings.arguments.emplace_back(argv[i] ? argv[i] : "");
    }
}

void SetScriptingDirectories(const char* configFolder, const char* dataFolder)
{
    GetSettings().configFolder = configFolder ? configFolder : "";
    GetSettings().dataFolder = dataFolder ? dataFolder : "";
}

// The version must match the text exactly, and both names must be non-null; otherwise nothing is
// stored or started. The domain name is recorded before the runtime is initialised. The result is
// read back from the runtime, so true means that it reports itself as running.
bool StartScriptingRuntime(const char* domainName, const char* frameworkVersion)
{
    if (domainName == nullptr || frameworkVersion == nullptr || strcmp(frameworkVersion, "v2.0.50727") != 0)
    {
        ErrorString("The managed runtime supports only the framework version v2.0.50727");
        return false;
    }
    GetSettings().domainName = domainName;
    Managed::InitializeRuntime();
    return Managed::IsRuntimeInitialized();
}

void StopScriptingRuntime()
{
    Managed::ShutdownRuntime();
}

bool IsScriptingRuntimeRunning()
{
    return Managed::IsRuntimeInitialized();
}

void RegisterInternalCall(const char* name, const void* function)
{
    // The const_cast comes first because reinterpret_cast may not remove const. Only then can the
    // data pointer become a function pointer.
    Managed::RegisterInternalCall(name, reinterpret_cast<Managed::InternalCallFunction>(const_cast<void*>(function)));
}

void ReserveInternalCalls(int count)
{
    // A negative count would turn into a huge value as size_t, so -1 and 0 both reserve nothing.
    Managed::ReserveInternalCalls(count > 0 ? size_t(count) : 0);
}

// The handle is the address of one static byte: the same non-null pointer on each call, even
// before the runtime starts. It serves for identity only and must not be read as a domain record.
ScriptingDomainPtr GetScriptingDomain()
{
    return reinterpret_cast<ScriptingDomainPtr>(&g_Domain);
}

// Returns the same pointer that GetCurrentScriptingThread later gives on this thread. A handle
// taken on one thread does not stand for another, since the record is thread-local.
ScriptingThreadPtr AttachScriptingThread()
{
    Managed::AttachCurrentThread();
    return reinterpret_cast<ScriptingThreadPtr>(&t_ThreadRecord);
}

// The record's address exists even on a thread that was never attached, so the runtime is asked
// first; null is how callers learn that this thread is not attached.
ScriptingThreadPtr GetCurrentScriptingThread()
{
    return Managed::IsCurrentThreadAttached() ? reinterpret_cast<ScriptingThreadPtr>(&t_ThreadRecord) : nullptr;
}

void DetachScriptingThread()
{
    Managed::DetachCurrentThread();
}

void FinalizeAllScriptingObjects()
{
    Managed::FinalizeAllObjects();
}

void CollectScriptingGarbage()
{
    Managed::CollectGarbage();
}

// Null and empty managed strings both give an empty engine string, so the caller cannot tell them
// apart from the result.
EngineString ScriptingStringToEngineString(ScriptingStringPtr string)
{
    if (string == nullptr)
    {
        return EngineString();
    }
    const Managed::String* managed = reinterpret_cast<const Managed::String*>(string);
    // The length counts UTF-16 code units, not characters or bytes; a character outside the basic
    // plane counts as two.
    const int32_t length = managed->m_Length;
    if (length <= 0)
    {
        return EngineString();
    }
    // Lenient: unpaired surrogates keep their three-byte form, so no text is refused.
    std::string utf8(static_cast<size_t>(length) * 4, '\0');
    // The buffer is sized for the worst case and cut to the reported count afterwards. One unit
    // needs at most three bytes and a surrogate pair four for its two units, so five units get 20
    // bytes and use 15 at most. Without the count the result would carry trailing zero bytes.
    int byteCount = 0;
    UTF16ToUTF8(managed->Chars(), length, utf8.data(), byteCount);
    return EngineString(utf8.data(), static_cast<size_t>(byteCount));
}

// Expects zero-terminated text. Null gives an empty managed string, not a null handle.
ScriptingStringPtr NewScriptingString(const char* utf8)
{
    return S(Managed::NewString(utf8 ? utf8 : ""));
}

// Takes a byte count, so the text needs no terminator and may be a slice of a larger buffer. The
// count is in UTF-8 bytes and must not end inside a character. A null pointer or a count of zero
// or less gives an empty string.
ScriptingStringPtr NewScriptingStringWithLength(const char* utf8, int32_t byteCount)
{
    if (utf8 == nullptr || byteCount <= 0)
    {
        return S(Managed::NewString(""));
    }
    return S(Managed::NewString(std::string_view(utf8, static_cast<size_t>(byteCount))));
}

// The unnamed second argument is ignored, and the runtime gets just the element class and the
// length in elements. The class is passed on unchecked, unlike in GetScriptingArrayClass.
ScriptingArrayPtr NewScriptingArray(ScriptingClassPtr elementClass, int32_t, int32_t length)
{
    return S(Managed::NewArray(C(elementClass), length));
}

ScriptingClassPtr GetScriptingArrayClass(ScriptingClassPtr elementClass, int32_t rank)
{
    return elementClass ? S(Managed::GetArrayClass(C(elementClass), rank)) : nullptr;
}

int32_t GetScriptingArrayElementSize(ScriptingClassPtr arrayClass)
{
    return arrayClass ? Managed::GetElementSize(C(arrayClass)) : 0;
}

// The pointer leads into the string held by the class record, so callers must not free it or keep
// it beyond the record. The namespace, image, field and method name getters work alike and give ""
// for a null handle, so their results can be compared without a null test.
const char* GetScriptingClassName(ScriptingClassPtr klass)
{
    return klass ? C(klass)->name.c_str() : "";
}

const char* GetScriptingClassNamespace(ScriptingClassPtr klass)
{
    return klass ? C(klass)->namespaze.c_str() : "";
}

const char* GetScriptingClassImageName(ScriptingClassPtr klass)
{
    return klass && C(klass)->image ? C(klass)->image->name.c_str() : "";
}

ScriptingClassPtr GetScriptingClassParent(ScriptingClassPtr klass)
{
    return klass ? S(C(klass)->parent) : nullptr;
}

bool IsScriptingSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return klass && other && Managed::IsSubclassOf(C(klass), C(other));
}

bool IsScriptingInstanceOf(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    return Managed::IsInstanceOf(O(object), C(klass));
}

ScriptingClassPtr GetScriptingClassFromName(ScriptingImagePtr image, const char* namespaze, const char* name)
{
    if (image == nullptr || namespaze == nullptr || name == nullptr)
    {
        return nullptr;
    }
    return S(Managed::FindClass(reinterpret_cast<const Managed::Image*>(image), namespaze, name));
}

// The assembly name is ignored and all images are searched. A caller that needs the class from one
// particular image has to use GetScriptingClassFromName.
ScriptingClassPtr GetScriptingClassByAssembly(const char*, const char* namespaze, const char* name)
{
    if (namespaze == nullptr || name == nullptr)
    {
        return nullptr;
    }
    return S(Managed::FindClassInAnyImage(namespaze, name));
}

ScriptingImagePtr GetScriptingCorlibImage()
{
    return reinterpret_cast<ScriptingImagePtr>(Managed::GetCorlibImage());
}

ScriptingImagePtr GetScriptingClassImage(ScriptingClassPtr klass)
{
    return klass ? reinterpret_cast<ScriptingImagePtr>(C(klass)->image) : nullptr;
}

ScriptingTypePtr GetScriptingClassType(ScriptingClassPtr klass)
{
    return T(C(klass));
}

ScriptingClassPtr GetScriptingClassFromType(ScriptingTypePtr type)
{
    return type ? S(T(type)->klass) : nullptr;
}

// For an array type this gives the class of its elements, and for other types the type's own
// class: int[] and int both lead to int. Use GetScriptingClassFromType when the array class itself
// is wanted.
ScriptingClassPtr GetScriptingElementClass(ScriptingTypePtr type)
{
    if (type == nullptr)
    {
        return nullptr;
    }
    const Managed::Type* t = T(type);
    if ((t->kind == Managed::kTypeSzArray || t->kind == Managed::kTypeArray) && t->klass)
    {
        return S(t->klass->elementClass);
    }
    return S(t->klass);
}

int32_t GetScriptingTypeKind(ScriptingTypePtr type)
{
    return type ? T(type)->kind : 0;
}

// Unlike the class name getters this returns a fresh copy, because the full name is built as a
// temporary string. The caller owns it and must pass it to FreeScriptingMemory.
char* GetScriptingTypeName(ScriptingTypePtr type)
{
    if (type == nullptr || T(type)->klass == nullptr)
    {
        return nullptr;
    }
    return strdup(Managed::GetClassFullName(T(type)->klass).c_str());
}

// Pairs with the strdup in GetScriptingTypeName, which allocates with malloc. Null is accepted,
// but a pointer from the other name getters must not come here, since it belongs to a record.
void FreeScriptingMemory(void* memory)
{
    free(memory);
}

ScriptingObjectPtr GetScriptingSystemType(ScriptingClassPtr klass)
{
    return klass ? S(Managed::GetSystemType(C(klass))) : nullptr;
}

ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    return systemType ? S(Managed::GetClassFromSystemType(O(systemType))) : nullptr;
}

uint32_t GetScriptingClassFlags(ScriptingClassPtr klass)
{
    return klass ? C(klass)->flags : 0;
}

bool IsScriptingClassValueType(ScriptingClassPtr klass)
{
    return klass && C(klass)->valueType;
}

bool IsScriptingClassEnum(ScriptingClassPtr klass)
{
    return klass && C(klass)->isEnum;
}

bool IsScriptingClassAbstract(ScriptingClassPtr klass)
{
    return klass && C(klass)->IsAbstract();
}

bool IsScriptingClassInterface(ScriptingClassPtr klass)
{
    return klass && C(klass)->IsInterface();
}

bool IsScriptingClassGeneric(ScriptingClassPtr klass)
{
    return klass && C(klass)->genericDefinition;
}

// An enum's class record keeps its underlying class in elementClass, the member that holds the
// item class for arrays. The isEnum test keeps an array's element class from being returned as a
// base type.
ScriptingTypePtr GetScriptingEnumBaseType(ScriptingClassPtr klass)
{
    return klass && C(klass)->isEnum ? T(C(klass)->elementClass) : nullptr;
}

int32_t GetScriptingClassInstanceSize(ScriptingClassPtr klass)
{
    return klass ? C(klass)->instanceSize : 0;
}

// Gives the bytes a value takes in a field or array slot, not the size of the object behind a
// reference. Null and kinds outside the switch give UINT32_MAX, so test for that before using the
// result in size arithmetic.
uint32_t GetScriptingValueSize(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        return UINT32_MAX;
    }
    const Managed::Class* c = C(klass);
    if (c->isEnum)
    {
        // An enum is as large as its underlying type: one based on a 32-bit integer comes back
        // here as kTypeI4 and gives 4.
        return GetScriptingValueSize(S(c->elementClass));
    }
    switch (c->byvalType.kind)
    {
        case Managed::kTypeBoolean:
        case Managed::kTypeI1:
        case Managed::kTypeU1:
            return 1;
        case Managed::kTypeChar:
        case Managed::kTypeI2:
        case Managed::kTypeU2:
            return 2;
        case Managed::kTypeI4:
        case Managed::kTypeU4:
        case Managed::kTypeR4:
            return 4;
        case Managed::kTypeI8:
        case Managed::kTypeU8:
        case Managed::kTypeR8:
        case Managed::kTypeIntPtr:
        case Managed::kTypeUIntPtr:
        case Managed::kTypeString:
        case Managed::kTypeClass:
        case Managed::kTypeObject:
        case Managed::kTypeSzArray:
        case Managed::kTypeArray:
            // References take one 8-byte slot however large the object is, the same as the native
            // integers.
            return 8;
        case Managed::kTypeValueType:
            // A struct's slot size is its instance size less 16, so an instanceSize of 28 gives
            // 12.
            return static_cast<uint32_t>(c->instanceSize - 16);
        case Managed::kTypeGenericInst:
            // Generic instances share one kind whether they are structs or classes, so the
            // valueType flag decides: a generic class such as List<int> takes a reference slot of
            // 8 bytes.
            return c->valueType ? static_cast<uint32_t>(c->instanceSize - 16) : 8;
        default:
            return UINT32_MAX;
    }
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute)
{
    return klass && HasAttribute(C(klass)->attributes, attribute);
}

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return field && HasAttribute(F(field)->attributes, attribute);
}

// Appends to texts without clearing it, and adds one entry per occurrence when the attribute is
// repeated. The pointers lead into the field record and must not be freed.
void GetScriptingFieldAttributeTexts(ScriptingFieldPtr field, ScriptingClassPtr attribute,
                                     std::vector<const char*>& texts)
{
    if (!field || !attribute)
    {
        return;
    }
    const Managed::Field* record = F(field);
    // The two vectors are parallel: text i belongs to attribute i. The loop ends with the shorter
    // one, so attributes {A, B, A} with texts {"x", "y"} give just "x" for A.
    for (size_t i = 0; i < record->attributes.size() && i < record->attributeTexts.size(); ++i)
    {
        if (record->attributes[i] == C(attribute))
        {
            texts.push_back(record->attributeTexts[i].c_str());
        }
    }
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute)
{
    return method && HasAttribute(M(method)->attributes, attribute);
}

bool IsScriptingGenericList(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        return false;
    }
    const Managed::Class* c = C(klass);
    // A constructed list such as List<int> points to its definition through genericClass, while
    // the definition has none and stands for itself, so both pass. Parents are not walked, so a
    // class that merely derives from a list is not followed up to it.
    const Managed::Class* definition = c->genericClass ? c->genericClass : c;
    // The one List`1 definition the class library registers; the component queries ask per call.
    return definition == Managed::GetCorlib().list;
}

ScriptingFieldPtr GetScriptingListItemsField(ScriptingClassPtr klass)
{
    if (!IsScriptingGenericList(klass) || C(klass)->fields.size() < 2)
    {
        return nullptr;
    }
    // Picks the field by position, so it depends on the order in which the class library registers
    // the list's fields. Changing that order changes what is returned here without a compile
    // error. The size test above keeps the index in range.
    return reinterpret_cast<ScriptingFieldPtr>(C(klass)->fields[1]);
}

// Appends just the fields in this class's own record; inherited ones need a walk through
// GetScriptingClassParent. The vector is not cleared first.
void GetScriptingClassFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields)
{
    if (klass == nullptr)
    {
        return;
    }
    for (Managed::Field* field : C(klass)->fields)
    {
        fields.push_back(reinterpret_cast<ScriptingFieldPtr>(field));
    }
}

// Searches the class first and then its parents, so a derived field hides an inherited one of the
// same name. A null class skips the loop and gives null. The name is checked up front because a
// std::string must not be compared with a null pointer.
ScriptingFieldPtr GetScriptingFieldFromName(ScriptingClassPtr klass, const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (Managed::Class* c = C(klass); c != nullptr; c = c->parent)
    {
        for (Managed::Field* field : c->fields)
        {
            if (field->name == name)
            {
                return reinterpret_cast<ScriptingFieldPtr>(field);
            }
        }
    }
    return nullptr;
}

const char* GetScriptingFieldName(ScriptingFieldPtr field)
{
    return field ? F(field)->name.c_str() : "";
}

uint32_t GetScriptingFieldFlags(ScriptingFieldPtr field)
{
    return field ? F(field)->flags : 0;
}

ScriptingClassPtr GetScriptingFieldParent(ScriptingFieldPtr field)
{
    return field ? S(F(field)->parent) : nullptr;
}

// Zero is also the answer for a null field, so check the handle first if the offset will be used
// to reach memory.
int32_t GetScriptingFieldOffset(ScriptingFieldPtr field)
{
    return field ? F(field)->offset : 0;
}

ScriptingTypePtr GetScriptingFieldType(ScriptingFieldPtr field)
{
    return field ? T(F(field)->GetClass()) : nullptr;
}

void GetScriptingClassMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods)
{
    if (klass == nullptr)
    {
        return;
    }
    for (const Managed::Method* method : C(klass)->methods)
    {
        methods.push_back(S(method));
    }
}

const char* GetScriptingMethodName(ScriptingMethodPtr method)
{
    return method ? M(method)->name.c_str() : "";
}

int32_t GetScriptingMethodParamCount(ScriptingMethodPtr method)
{
    return method ? M(method)->GetParamCount() : 0;
}

// Valid indices run from 0 to the parameter count less one: a method with two parameters answers 0
// and 1 and gives null for 2 or -1.
ScriptingTypePtr GetScriptingMethodParamType(ScriptingMethodPtr method, int32_t index)
{
    if (method == nullptr || index < 0 || index >= M(method)->GetParamCount())
    {
        return nullptr;
    }
    return T(M(method)->GetParamClass(index));
}

ScriptingTypePtr GetScriptingMethodReturnType(ScriptingMethodPtr method)
{
    return method ? T(M(method)->GetReturnClass()) : nullptr;
}

ScriptingClassPtr GetScriptingMethodClass(ScriptingMethodPtr method)
{
    return method ? S(M(method)->klass) : nullptr;
}

// A null method gives false too, so false alone does not prove that the method is static.
bool IsScriptingMethodInstance(ScriptingMethodPtr method)
{
    return method && (M(method)->flags & Managed::kMethodStatic) == 0;
}

bool IsScriptingMethodGenericDefinition(ScriptingMethodPtr method)
{
    return method && M(method)->genericDefinition;
}

// Finds the implementation that the object's class uses for the method. With no object there is
// nothing to dispatch on and the method comes back unchanged; a null method stays null.
ScriptingMethodPtr GetScriptingVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    if (object == nullptr || method == nullptr)
    {
        return method;
    }
    return S(Managed::GetVirtualMethod(O(object), M(method)));
}

ScriptingClassPtr GetScriptingObjectClass(ScriptingObjectPtr object)
{
    return object ? S(Managed::GetObjectClass(O(object))) : nullptr;
}

ScriptingObjectPtr NewScriptingObject(ScriptingClassPtr klass)
{
    return klass ? S(Managed::NewObject(C(klass))) : nullptr;
}

// Runs the constructor on an object that already exists. The exception slot is written in each
// case, with null when nothing was thrown, so callers need not clear it. A null object runs
// nothing and reports no exception.
void RunScriptingObjectConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    Managed::Object* thrown = nullptr;
    if (object != nullptr)
    {
        Managed::RunConstructor(O(object), &thrown);
    }
    if (exception != nullptr)
    {
        *exception = S(thrown);
    }
}

// Failures come back through the exception slot, which is overwritten on each call. A null result
// can mean a throw, a null return value or a method that returns nothing, so check the exception
// to tell them apart.
ScriptingObjectPtr InvokeScriptingMethod(ScriptingMethodPtr method, ScriptingObjectPtr target, void* const* args,
                                         int32_t count, ScriptingExceptionPtr* exception, uint32_t flags)
{
    Managed::Object* thrown = nullptr;
    Managed::Object* result = nullptr;
    if (method == nullptr)
    {
        // The exception object is created but not raised, so a null method reaches the caller by
        // the same route as an exception thrown inside the call.
        thrown = Managed::NewException(Managed::GetCorlib().nullReference, "Invoking a null method");
    }
    else
    {
        // Engine flags and runtime flags are separate sets, so the bit is translated, not passed
        // through. Other engine bits are dropped here; a new one needs its own mapping.
        uint32_t runtimeFlags =
            (flags & kScriptingInvokeConvertArguments) ? static_cast<uint32_t>(Managed::kInvokeConvertArguments) : 0u;
        // The runtime's inline invoke: the common call reaches the method's invoker with no call
        // in between.
        result = Managed::Internal::InvokeInline(M(method), target, args, count, &thrown, runtimeFlags);
    }
    if (exception != nullptr)
    {
        *exception = S(thrown);
    }
    // After a throw the result is withheld, so callers never see a value alongside an exception.
    return thrown ? nullptr : S(result);
}

// The handle is of the pinned kind. Zero means no handle and is what a null object gives; the
// target and free functions accept it. Each non-zero handle has to be given back through
// FreeScriptingGCHandle.
ScriptingGCHandle NewScriptingGCHandle(ScriptingObjectPtr object)
{
    return object ? Managed::NewHandle(O(object), Managed::HandleKind::kPinned) : 0;
}

ScriptingObjectPtr GetScriptingGCHandleTarget(ScriptingGCHandle handle)
{
    return handle ? S(Managed::GetHandleTarget(handle)) : nullptr;
}

void FreeScriptingGCHandle(ScriptingGCHandle handle)
{
    if (handle != 0)
    {
        Managed::FreeHandle(handle);
    }
}

// Opens a liveness pass. The state returned goes to the statics and root calls and finally to
// EndScriptingLiveness, after which it must not be used again.
ScriptingLivenessState* BeginScriptingLiveness(ScriptingClassPtr filter, int32_t maxCount,
                                               ScriptingLivenessCallback callback, void* userData)
{
    // The callback is cast from the engine's function type to the runtime's, so the compiler does
    // not compare their signatures. If one of the two types changes, the other has to change with
    // it.
    return reinterpret_cast<ScriptingLivenessState*>(
        Managed::BeginLiveness(C(filter), maxCount, reinterpret_cast<Managed::LivenessCallback>(callback), userData));
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    Managed::LivenessFromStatics(reinterpret_cast<Managed::LivenessState*>(state));
}

void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    Managed::LivenessFromRoot(O(root), reinterpret_cast<Managed::LivenessState*>(state));
}

void EndScriptingLiveness(ScriptingLivenessState* state)
{
    Managed::EndLiveness(reinterpret_cast<Managed::LivenessState*>(state));
}

void ThrowScriptingException(ScriptingClassPtr exceptionClass, const char* message)
{
    // A class the assemblies lack still raises: as System.Exception.
    Managed::Class* klass = exceptionClass ? C(exceptionClass) : Managed::GetCorlib().exception;
    // Raises at once, in contrast to InvokeScriptingMethod, which hands its exception back. A null
    // message becomes empty text.
    Managed::Raise(klass, message ? message : "");
}

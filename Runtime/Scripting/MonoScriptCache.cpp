/*
 * Resolves which methods of a managed class the engine may call, checks their signatures and keeps
 * the result in a reference-counted MonoScriptCache found by key. BuildMonoScriptCache answers
 * with a registered cache if there is one; otherwise it classifies the class and fills the slots,
 * fixed methods first and registered script messages after them. A method that fails its check
 * leaves its slot null. A new cache enters the registry on the caller's Retain, not during the
 * build, and Release takes it out when no user is left. One mutex guards the registry map, not the
 * contents of the caches.
 */
#include "Runtime/Scripting/MonoScriptCache.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kCacheReportFile = "Runtime/Mono/MonoScriptCache";
constexpr int32_t kCacheReportMode = 0x804;

Mutex g_RegistryMutex;

// Keyed by hash and key text together.
std::map<std::pair<uint32_t, EngineString>, MonoScriptCache*>& Registry()
{
    // Allocated once and never deleted, so the map stays usable for caches released while static
    // objects are being destroyed.
    static auto* registry = new std::map<std::pair<uint32_t, EngineString>, MonoScriptCache*>();
    return *registry;
}

// A plain pointer without a lock. It has to be set before the builds that should announce RPC
// methods, because a class whose cache is already registered is not scanned again.
RPCRegistrationCallback g_RPCCallback = nullptr;

// The requester supplies the instance id that ties the report to an object; without one the id is
// 0.
void ReportCacheProblem(const EngineString& message, int32_t line, Object* requester)
{
    ReportMessage(message.c_str(), 0, kCacheReportFile, line, kCacheReportMode,
                  requester ? requester->GetInstanceID() : 0);
}

const char* NameOrEmpty(ScriptingClassPtr klass)
{
    return klass ? GetScriptingClassName(klass) : "";
}

// The index must be below the method's parameter count. Null means the runtime gave no type for
// the parameter, which both signature checks treat as a misfit.
ScriptingClassPtr ParamClass(ScriptingMethodPtr method, int32_t index)
{
    ScriptingTypePtr type = GetScriptingMethodParamType(method, index);
    return type ? GetScriptingClassFromType(type) : nullptr;
}

// Searches the image that holds the engine's object class, under one fixed namespace. The result
// is null for a null or empty name or when the object class is unknown, so test it before
// comparing: two nulls would look like a match.
ScriptingClassPtr EngineClassNamed(const char* name)
{
    ScriptingClassPtr engineObject = GetScriptingManager().GetCommonClasses().engineObject;
    ScriptingImagePtr image = engineObject ? GetScriptingClassImage(engineObject) : nullptr;
    return image && name && *name ? GetScriptingClassFromName(image, "VorlaEngine", name) : nullptr;
}

ScriptingClassPtr CorlibClass(const char* namespaze, const char* name)
{
    return GetScriptingClassFromName(GetScriptingCorlibImage(), namespaze, name);
}

// A null on either side answers false, so a common class that could not be resolved fails the test
// without reaching the scripting API.
bool IsSubclass(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && IsScriptingSubclassOf(klass, base);
}

// How CheckFixedMethod judges a slot. The first three rules demand zero parameters and differ in
// how they treat a method returning IEnumerator: kPlain reports and rejects it, kCoroutineDropped
// rejects it silently, kCoroutineAllowed keeps it. The last two compare parameter types and do not
// look at the return type.
enum class MethodRule
{
    kPlain,
    kCoroutineDropped, // a coroutine version is left out quietly
    kCoroutineAllowed,
    kParameters,
    kStateMachine,
};

struct FixedMethod
{
    const char* name;
    MethodRule rule;
};

// A row's position is its slot number, so the rows must stay in the order of ScriptMethodIndex.
// Start and Main appear twice on purpose: row 4 is kMethodStart and row 10 is
// kMethodCoroutineStart, with different rules for the same name.
constexpr FixedMethod kFixedMethods[kScriptMethodCount] = {
    {"Update", MethodRule::kPlain},
    {"LateUpdate", MethodRule::kPlain},
    {"FixedUpdate", MethodRule::kPlain},
    {"Awake", MethodRule::kPlain},
    {"Start", MethodRule::kCoroutineDropped},
    {"Main", MethodRule::kCoroutineDropped},
    {"OnRenderObject", MethodRule::kPlain},
    {"OnEnable", MethodRule::kPlain},
    {"OnDisable", MethodRule::kPlain},
    {"OnDisableINTERNAL", MethodRule::kPlain},
    {"Start", MethodRule::kCoroutineAllowed},
    {"Main", MethodRule::kCoroutineAllowed},
    {"OnRenderImage", MethodRule::kParameters},
    {"OnDrawGizmos", MethodRule::kPlain},
    {"OnGUI", MethodRule::kPlain},
    {"OnValidate", MethodRule::kPlain},
    {"OnSerializeNetworkView", MethodRule::kParameters},
    {"OnNetworkInstantiate", MethodRule::kParameters},
    {"OnDestroy", MethodRule::kPlain},
    {"OnAudioFilterRead", MethodRule::kParameters},
    {"OnDidApplyAnimationProperties", MethodRule::kPlain},
    {"OnStateEnter", MethodRule::kStateMachine},
    {"OnStateExit", MethodRule::kStateMachine},
    {"OnStateUpdate", MethodRule::kStateMachine},
    {"OnStateMove", MethodRule::kStateMachine},
    {"OnStateIK", MethodRule::kStateMachine},
    {"OnStateMachineEnter", MethodRule::kStateMachine},
    {"OnStateMachineExit", MethodRule::kStateMachine},
};

// The expected parameter types of a checked slot.
std::vector<ScriptingClassPtr> ExpectedTypes(int32_t index, ScriptingMethodPtr method)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    ScriptingClassPtr int32Class = CorlibClass("System", "Int32");
    switch (index)
    {
        case kMethodRenderImage:
            return {common.renderTexture, common.renderTexture};
        case kMethodSerializeNetView:
            // Both the one- and the two-parameter form are accepted, so the list follows the
            // method's own count. A method with three parameters gets the two-entry list and then
            // fails the count check, which reports that exactly 2 are needed.
            if (GetScriptingMethodParamCount(method) == 1)
            {
                return {EngineClassNamed("BitStream")};
            }
            return {EngineClassNamed("BitStream"), EngineClassNamed("NetworkMessageInfo")};
        case kMethodNetworkInstantiate:
            return {EngineClassNamed("NetworkMessageInfo")};
        case kMethodAudioFilterRead:
            return {common.floatSingleArray, int32Class};
        case kMethodStateMachineEnter:
        case kMethodStateMachineExit:
            return {common.animator, int32Class};
        // Serves the five slots from kMethodStateEnter to kMethodStateIK. A new slot with a
        // checked rule needs its own case, or it is compared with these types.
        default:
            return {common.animator, common.animatorStateInfo, int32Class};
    }
}

// Instance methods of the class and its bases up to the engine's object class; the most derived
// declaration of a name wins.
std::map<std::string_view, ScriptingMethodPtr> CollectInstanceMethods(ScriptingClassPtr klass)
{
    std::map<std::string_view, ScriptingMethodPtr> byName;
    ScriptingClassPtr engineObject = GetScriptingManager().GetCommonClasses().engineObject;
    std::vector<ScriptingMethodPtr> methods;
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
    {
        methods.clear();
        GetScriptingClassMethods(current, methods);
        for (ScriptingMethodPtr method : methods)
        {
            if (IsScriptingMethodInstance(method))
            {
                // emplace keeps an existing entry, which is what lets the derived class win as the
                // walk goes upwards. Among overloads in one class, the first one listed is kept.
                // The key is a view of the name and not a copy, so the name text has to outlive
                // the map.
                byName.emplace(GetScriptingMethodName(method), method);
            }
        }
        // Tested after the methods are added, so the engine's object class still contributes its
        // own. If that class is unknown, the walk ends at the root of the hierarchy.
        if (current == engineObject)
        {
            break;
        }
    }
    return byName;
}

// The first matching test decides, so the order matters: an abstract class derived from
// MonoBehaviour gives kScriptTypeClassIsAbstract, not a usable type. A negative result makes
// BuildMonoScriptCache stop before it collects methods.
int32_t Classify(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    if (klass == nullptr)
    {
        return kScriptTypeScriptMissing;
    }
    if (IsScriptingClassAbstract(klass))
    {
        return kScriptTypeClassIsAbstract;
    }
    if (IsScriptingClassGeneric(klass))
    {
        return kScriptTypeClassIsGeneric;
    }
    if (IsSubclass(klass, common.monoBehaviour))
    {
        return kScriptTypeMonoBehaviour;
    }
    if (IsSubclass(klass, common.scriptableObject))
    {
        return kScriptTypeScriptableObject;
    }
    return kScriptTypeNotDerived;
}

// Returns the method to store in the slot, or null to leave the slot empty. The result can differ
// from the method passed in, because the state machine rule looks the name up again.
ScriptingMethodPtr CheckFixedMethod(int32_t index, ScriptingMethodPtr method, ScriptingClassPtr klass,
                                    Object* requester)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    const FixedMethod& row = kFixedMethods[index];
    switch (row.rule)
    {
        case MethodRule::kParameters:
        {
            std::vector<ScriptingClassPtr> expected = ExpectedTypes(index, method);
            return CheckMessageMethodParameters(method, klass, expected.data(), static_cast<int32_t>(expected.size()),
                                                requester)
                       ? method
                       : nullptr;
        }
        case MethodRule::kStateMachine:
        {
            // This walk stops before the state machine base class, so a callback declared there
            // and not overridden leaves the slot null without a report. The parameter check then
            // runs on the method found here, not on the one passed in.
            ScriptingMethodPtr found = FindMethodInClassHierarchy(row.name, klass, common.stateMachineBehaviour);
            if (found == nullptr)
            {
                return nullptr;
            }
            std::vector<ScriptingClassPtr> expected = ExpectedTypes(index, found);
            return CheckMessageMethodParameters(found, klass, expected.data(), static_cast<int32_t>(expected.size()),
                                                requester)
                       ? found
                       : nullptr;
        }
        default:
            break;
    }
    const char* className = GetScriptingClassName(klass);
    if (GetScriptingMethodParamCount(method) != 0)
    {
        ReportCacheProblem(FormatString("Script error (%s): %s() can not take parameters.", className, row.name), 389,
                           requester);
        return nullptr;
    }
    ScriptingTypePtr returnType = GetScriptingMethodReturnType(method);
    ScriptingClassPtr returnClass = returnType ? GetScriptingClassFromType(returnType) : nullptr;
    // Compares for the exact class: a method declared to return some other type that implements
    // IEnumerator counts as an ordinary method.
    if (returnClass != nullptr && returnClass == common.iEnumerator)
    {
        // Start shows the effect of the paired rows. A Start returning void passes both and fills
        // slots 4 and 10; one returning IEnumerator is dropped here for slot 4 and kept for slot
        // 10. An empty slot 4 beside a filled slot 10 therefore marks a coroutine.
        if (row.rule == MethodRule::kCoroutineDropped)
        {
            return nullptr;
        }
        if (row.rule == MethodRule::kPlain)
        {
            ReportCacheProblem(FormatString("Script error (%s): %s() can not be a coroutine.", className, row.name),
                               399, requester);
            return nullptr;
        }
    }
    return method;
}

bool MessageParameterFits(const MessageIdentifier& message, ScriptingClassPtr declared)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    const int32_t paramID = message.parameterClassID;
    if (declared == nullptr)
    {
        return false;
    }
    if (ScriptingClassPtr named = EngineClassNamed(message.scriptParameterName); named && named == declared)
    {
        return true;
    }
    if (declared == common.systemObject)
    {
        return true;
    }
    // The two collision ids are settled before the class record test, so they are not looked up as
    // engine classes.
    if (paramID == kMessageParamCollision2D)
    {
        return declared == common.collision2D;
    }
    if (paramID == kMessageParamCollision)
    {
        return declared == common.collision;
    }
    // The declared class may be the sent class or one of its bases, because the value passed is
    // then still a valid argument. Swapping the two ids in ClassDerivesFrom would accept
    // parameters narrower than what is sent.
    if (paramID >= 0 && FindClassRecord(paramID) != nullptr)
    {
        const int32_t declaredID = FindNearestEngineClassID(declared);
        return declaredID >= 0 && ClassDerivesFrom(paramID, declaredID);
    }
    switch (paramID)
    {
        case kMessageParamScriptObject:
            return true;
        case kMessageParamBool:
            return declared == common.boolean;
        case kMessageParamInt:
            return declared == CorlibClass("System", "Int32");
        case kMessageParamFloat:
            return declared == common.floatSingle;
        default:
            return false;
    }
}

// Tests the ids in the same order as MessageParameterFits, so that the report names the type the
// check wanted. The script name is the fallback, and a null one becomes an empty string because
// the caller appends the result to a message.
const char* MessageParameterTypeName(const MessageIdentifier& message)
{
    if (message.parameterClassID == kMessageParamCollision2D)
    {
        return "Collision2D";
    }
    if (message.parameterClassID == kMessageParamCollision)
    {
        return "Collision";
    }
    if (message.parameterClassID >= 0 && FindClassRecord(message.parameterClassID) != nullptr)
    {
        return ClassIDToName(message.parameterClassID);
    }
    return message.scriptParameterName ? message.scriptParameterName : "";
}

// Fills the slots behind the fixed ones. The methods array must already have its full size, since
// the slots are written by index. Each rejected method is reported and skipped, and the loop goes
// on with the next message.
void CheckMessageMethods(MonoScriptCache& cache, const std::map<std::string_view, ScriptingMethodPtr>& byName,
                         Object* requester)
{
    MessageHandlerTable& table = GetMessageHandlerTable();
    const int32_t count = table.GetMessageCount();
    for (int32_t id = 0; id < count; ++id)
    {
        const MessageIdentifier* message = table.GetMessageByID(id);
        if (message == nullptr || (message->options & MessageIdentifier::kSendToScripts) == 0)
        {
            continue;
        }
        auto it = byName.find(message->messageName);
        if (it == byName.end())
        {
            continue;
        }
        ScriptingMethodPtr method = it->second;
        EngineString prefix = FormatString("Script error: %s\n", message->messageName);
        const char* closing = "The message will be ignored.";
        const int32_t params = GetScriptingMethodParamCount(method);
        // A method without parameters is accepted for every message, even one that carries a
        // value. Just the forms with one parameter need the type check below.
        if (params >= 2)
        {
            ReportCacheProblem(prefix + "The message must have 0 or 1 parameters.\n" + closing, 164, requester);
            continue;
        }
        if (params == 1)
        {
            // A parameter class id of 0 marks a message that sends nothing, so a method asking for
            // a value cannot be served.
            if (message->parameterClassID == 0)
            {
                ReportCacheProblem(prefix + "The message may not have any parameters.\n" + closing, 177, requester);
                continue;
            }
            if (!MessageParameterFits(*message, ParamClass(method, 0)))
            {
                ReportCacheProblem(prefix + "This message parameter has to be of type: " +
                                       MessageParameterTypeName(*message) + "\n" + closing,
                                   247, requester);
                continue;
            }
        }
        // Message ids follow the fixed slots: with 28 of those, message 3 is stored at index 31.
        // Lookups elsewhere need the same offset.
        cache.methods[kScriptMethodCount + id] = method;
    }
}

// Announces the name of each instance method carrying the RPC attribute, from the class up to the
// engine's object class. Names are not made unique: a method marked in both a base and a derived
// class is announced twice, so the callback has to accept repeats.
void RegisterRPCMethods(ScriptingClassPtr klass)
{
    ScriptingClassPtr rpc = EngineClassNamed("RPC");
    if (g_RPCCallback == nullptr || rpc == nullptr)
    {
        return;
    }
    ScriptingClassPtr engineObject = GetScriptingManager().GetCommonClasses().engineObject;
    std::vector<ScriptingMethodPtr> methods;
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
    {
        methods.clear();
        GetScriptingClassMethods(current, methods);
        for (ScriptingMethodPtr method : methods)
        {
            if (IsScriptingMethodInstance(method) && ScriptingMethodHasAttribute(method, rpc))
            {
                g_RPCCallback(GetScriptingMethodName(method));
            }
        }
        if (current == engineObject)
        {
            break;
        }
    }
}
} // namespace

// A null class gets a fixed text, so all missing classes map to one key. Otherwise, class Player
// in namespace Game of image Scripts gives "Scripts:Game:Player"; the image part keeps equal names
// from different assemblies apart.
EngineString MakeScriptCacheKeyText(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        return EngineString("ClassNotFound");
    }
    return FormatString("%s:%s:%s", GetScriptingClassImageName(klass), GetScriptingClassNamespace(klass),
                        GetScriptingClassName(klass));
}

uint32_t HashScriptCacheKey(const EngineString& keyText)
{
    return MurmurHash2A(keyText.data(), keyText.size(), kScriptCacheKeySeed);
}

// The lock covers the look-up and not the use of the result. No reference is added, so the caller
// must call Retain before it keeps the pointer.
MonoScriptCache* FindScriptCache(const EngineString& keyText)
{
    ScopedMutexLock lock(g_RegistryMutex);
    auto it = Registry().find({HashScriptCacheKey(keyText), keyText});
    return it == Registry().end() ? nullptr : it->second;
}

void RegisterScriptCache(MonoScriptCache& cache)
{
    ScopedMutexLock lock(g_RegistryMutex);
    // Indexing inserts a null entry for a new key, which the test below then fills; a cache
    // already registered under the key stays. Look-ups hash the text again, so cache.key must
    // equal HashScriptCacheKey(cache.keyText) or the entry would not be found.
    MonoScriptCache*& slot = Registry()[{cache.key, cache.keyText}];
    if (slot == nullptr)
    {
        slot = &cache;
    }
}

void ReleaseScriptCache(const EngineString& keyText)
{
    MonoScriptCache* dropped = nullptr;
    {
        ScopedMutexLock lock(g_RegistryMutex);
        auto it = Registry().find({HashScriptCacheKey(keyText), keyText});
        // The registry's own share is the count of 1 a cache is created with. Two users raise it
        // to 3; the first Release leaves 2 and the entry stays, the second leaves 1 and the entry
        // is erased here.
        if (it != Registry().end() && it->second->refCount.load() <= 1)
        {
            dropped = it->second;
            Registry().erase(it);
        }
    }
    if (dropped != nullptr)
    {
        // Gives up the registry's share after the lock is left, so neither the table destroyer nor
        // the delete runs while the mutex is held.
        dropped->Release();
    }
}

size_t GetRegisteredScriptCacheCount()
{
    ScopedMutexLock lock(g_RegistryMutex);
    return Registry().size();
}

// The first call after a build takes the count from 1 to 2 and registers the cache. The original 1
// is thereby left to the registry; later calls find the key taken and just count.
void MonoScriptCache::Retain()
{
    refCount.fetch_add(1);
    RegisterScriptCache(*this);
}

namespace
{
ScriptCacheTableDestroyer g_TableDestroyer = nullptr;
} // namespace

void SetScriptCacheTableDestroyer(ScriptCacheTableDestroyer destroyer)
{
    g_TableDestroyer = destroyer;
}

// Ends in one of two ways: with shares remaining, it asks the registry to let go if its share is
// the last one; at zero, it frees the step lists and the cache. The first way can lead back here
// through ReleaseScriptCache, so members must not be touched after that call.
void MonoScriptCache::Release()
{
    if (refCount.fetch_sub(1) - 1 != 0)
    {
        // A local copy, because the call can delete this cache and keyText with it.
        EngineString text = keyText;
        ReleaseScriptCache(text);
        return;
    }
    SerializationCommandTable* table = commandTable.load(std::memory_order_acquire);
    if (table != nullptr && g_TableDestroyer != nullptr)
    {
        g_TableDestroyer(table);
    }
    delete this;
}

// Problems are reported during this first build alone, since a registered cache is returned before
// any check runs. The new cache is not registered here; that happens when the caller retains it.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* requester)
{
    EngineString keyText = MakeScriptCacheKeyText(klass);
    if (MonoScriptCache* registered = FindScriptCache(keyText))
    {
        return registered;
    }
    auto* cache = new MonoScriptCache();
    cache->klass = klass;
    cache->key = HashScriptCacheKey(keyText);
    cache->keyText = std::move(keyText);
    cache->scriptType = Classify(klass);
    // An unusable class still gets a cache, so its type code can be shared and turned into a
    // message. Its methods array stays empty, so check scriptType before indexing it.
    if (cache->scriptType < 0)
    {
        return cache;
    }
    // Sized for the fixed slots plus the messages known now, and filled with null so that an
    // absent or rejected method reads as null. This has to come before both filling steps.
    cache->methods.resize_initialized(kScriptMethodCount + GetMessageHandlerTable().GetMessageCount(), nullptr);
    const auto byName = CollectInstanceMethods(klass);
    for (int32_t index = 0; index < kScriptMethodCount; ++index)
    {
        auto it = byName.find(kFixedMethods[index].name);
        if (it != byName.end())
        {
            cache->methods[index] = CheckFixedMethod(index, it->second, klass, requester);
        }
    }
    CheckMessageMethods(*cache, byName, requester);
    RegisterRPCMethods(klass);
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    cache->isStateMachineBehaviour = IsSubclass(klass, common.stateMachineBehaviour);
    cache->isSharedBetweenAnimators = common.sharedBetweenAnimatorsAttribute != nullptr &&
                                      ScriptingClassHasAttribute(klass, common.sharedBetweenAnimatorsAttribute);
    return cache;
}

// The usable codes are the contiguous range 0 to 2, so -1 and 3 both answer false. A new usable
// type has to extend the upper bound.
bool IsValidScriptType(int32_t type)
{
    return type >= kScriptTypeMonoBehaviour && type <= kScriptTypeEditorScriptableObject;
}

// Usable and unknown codes give an empty string, which a caller can take as nothing to report. The
// missing-script text leaves out the name, as there is no class to name.
EngineString GetScriptTypeErrorMessage(int32_t type, const char* className)
{
    const char* name = className && *className ? className : "Unknown";
    switch (type)
    {
        case kScriptTypeNotInitialized:
            return FormatString("The class named '%s' is not yet initialized!", name);
        case kScriptTypeNotDerived:
            return FormatString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
        case kScriptTypeClassNotFound:
            return FormatString("The class named '%s' does not exist!", name);
        case kScriptTypeClassIsAbstract:
            return FormatString("The class named '%s' is abstract. The script class can't be abstract!", name);
        case kScriptTypeClassIsInterface:
            return FormatString("The class named '%s' is an interface. The script can't be an interface!", name);
        case kScriptTypeClassIsGeneric:
            return FormatString("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
        case kScriptTypeScriptMissing:
            return EngineString("The referenced script on this Behaviour is missing!");
        default:
            return EngineString();
    }
}

bool CheckMessageMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass,
                                  const ScriptingClassPtr* expectedTypes, int32_t count, Object* requester)
{
    const char* className = NameOrEmpty(scriptClass);
    const char* methodName = GetScriptingMethodName(method);
    // Checked first, because the loop below uses count as the bound for the method's own parameter
    // indices.
    if (GetScriptingMethodParamCount(method) != count)
    {
        EngineString head = FormatString("Script error (%s): %s.\n", className, methodName);
        ReportCacheProblem(FormatString("%sThe function must have exactly %i parameters.\n%s", head.c_str(), count,
                                        "The function will be ignored."),
                           85, requester);
        return false;
    }
    ScriptingClassPtr systemObject = GetScriptingManager().GetCommonClasses().systemObject;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingClassPtr declared = ParamClass(method, i);
        // The expected class must derive from the declared one, not the reverse: a method may ask
        // for a more general type than it receives. If an expected class is null, System.Object is
        // the one declaration that passes.
        if (declared != nullptr && (declared == systemObject || IsSubclass(expectedTypes[i], declared)))
        {
            continue;
        }
        EngineString message = FormatString("Script error(%s): %s.\n", className, methodName);
        message += "The function parameters have to be of type: ";
        // The first misfit ends the check, but the report lists the whole signature. Two expected
        // types A and B read "A and B.", with the full stop after the last.
        for (int32_t n = 0; n < count; ++n)
        {
            message += NameOrEmpty(expectedTypes[n]);
            message += n + 1 < count ? " and " : ".";
        }
        message += "\nThe function will be ignored.";
        ReportCacheProblem(message, 114, requester);
        return false;
    }
    return true;
}

// Unlike CollectInstanceMethods, this does not filter out static methods, and the stop class
// itself is left out. If the stop class is null or not among the bases, the walk goes up to the
// root.
ScriptingMethodPtr FindMethodInClassHierarchy(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    std::vector<ScriptingMethodPtr> methods;
    for (ScriptingClassPtr current = klass; current != nullptr && current != stopClass;
         current = GetScriptingClassParent(current))
    {
        methods.clear();
        GetScriptingClassMethods(current, methods);
        for (ScriptingMethodPtr method : methods)
        {
            if (std::string_view(GetScriptingMethodName(method)) == name)
            {
                return method;
            }
        }
    }
    return nullptr;
}

void SetRPCRegistrationCallback(RPCRegistrationCallback callback)
{
    g_RPCCallback = callback;
}

/*
 * Adds components to game objects by planning first and creating afterwards. PlanComponentAddition
 * checks the request and works out missing requirements recursively, together with
 * PlanScriptRequirements for scripts, without changing the game object. Two lists carry the plan:
 * `pending` holds what has been accepted so far, and `creation` holds the order of making,
 * requirements first. AddComponentWithRequirements then makes each entry in turn, watching for
 * scripts that destroy the object on the way. The entry points by name sit on top of this and turn
 * a class name into an engine class or a script class.
 */
#include "Runtime/GameCode/ComponentCreation.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GameCode/ComponentRequirements.h"
#include "Runtime/GameCode/ComponentScriptingHooks.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>

using Vorla::Component;
using Vorla::GameObject;

namespace
{
constexpr int32_t kTransformClassID = 4;
constexpr int32_t kRectTransformClassID = 224;
constexpr HideFlags kHideFlagGeneratedPrefab = 8;
// clang-format off
const char* const kGeneratedPrefab = "Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.";
const char* const kScriptNameMismatchText = "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
const char* const kEditorScriptText = "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.";
const char* const kInterfaceText = "Can't add script behaviour %s. The script can't be an interface!";
const char* const kAbstractScriptText = "Can't add script behaviour %s. The script class can't be abstract!";
const char* const kNotCompiledText = "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
const char* const kGenericText = "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
const char* const kNotMonoBehaviourText = "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
const char* const kAlreadyAddedText = "Can't add '%s' to %s because a '%s' is already added to the game object!";
const char* const kOnlyOneText = "Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component";
const char* const kAbstractClass = "Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.";
// clang-format on

bool Refuse(EngineString* error, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Returns false so that a check can refuse and leave in a single statement. The text replaces
// whatever `error` held and is cut to 1023 characters plus the terminator. With a null `error`
// nothing is formatted.
bool Refuse(EngineString* error, const char* format, ...)
{
    if (error != nullptr)
    {
        char buffer[1024];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(buffer, sizeof(buffer), format, arguments);
        va_end(arguments);
        error->assign(buffer);
    }
    return false;
}

bool PendingDerivesFrom(const PlannedComponentList& pending, int32_t classID)
{
    for (const PlannedComponent& entry : pending)
    {
        if (ClassDerivesFrom(entry.classID, classID))
        {
            return true;
        }
    }
    return false;
}

bool IsEngineComponentClass(int32_t classID)
{
    // The sign test comes first because a negative id stands for a name that matched no class, and
    // such an id should not reach the class look-up.
    return classID >= 0 && ClassDerivesFrom(classID, Component::kClassID);
}

// The names must end with a null `const char*`. A plain 0 would be passed as an int, which va_arg
// must not read as a pointer. A component that can't be added is logged and the loop goes on to
// the next name.
void AddComponentsByNameV(GameObject& gameObject, const char* firstName, va_list names)
{
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        EngineString error;
        if (AddComponentByName(gameObject, name, &error) == nullptr)
        {
            ErrorString(error.c_str());
        }
    }
}

// Hide flags are touched only when a pointer is given. Activation happens here, before the caller
// adds components, and CreateComponentOnGameObject looks at the active state to choose each
// component's load flags.
GameObject& MakeGameObject(const char* name, bool activate, const HideFlags* hideFlags)
{
    // Registered under a new run-time id.
    Object* made = CreateObjectByClassID(GameObject::kClassID, 0, kMemDefault);
    auto& gameObject = *static_cast<GameObject*>(made);
    if (hideFlags != nullptr)
    {
        gameObject.SetHideFlags(*hideFlags);
    }
    gameObject.Reset();
    gameObject.SetName(name);
    gameObject.AfterLoad(kAfterLoadCreatedFromCode);
    if (activate)
    {
        gameObject.Activate();
    }
    return gameObject;
}

// Engine components are planned with a null script class, so theirs is looked up from the class
// id. This lets a script's requirement be met by an engine component that is only planned so far.
ScriptingClass* ScriptClassOfEntry(const PlannedComponent& entry)
{
    if (entry.scriptClass != nullptr)
    {
        return entry.scriptClass;
    }
    return GetComponentScriptingHooks().GetScriptClassForClassID(entry.classID);
}

// The order decides which reason is reported when several apply: a name mismatch wins over an
// editor script, which wins over the rest, so an abstract editor script gets the editor text. Each
// text returned here takes exactly one %s, as the caller passes only the script's name; a text
// with more would read arguments that aren't there.
const char* ScriptStatusText(const ScriptAssetInfo& info)
{
    if (info.status == kScriptNameMismatch)
    {
        return kScriptNameMismatchText;
    }
    if (info.isEditorScript)
    {
        return kEditorScriptText;
    }
    switch (info.status)
    {
        case kScriptInterface:
            return kInterfaceText;
        case kScriptAbstract:
            return kAbstractScriptText;
        case kScriptNotCompiled:
            return kNotCompiledText;
        case kScriptGeneric:
            return kGenericText;
        default:
            return kNotMonoBehaviourText;
    }
}

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        // The casts matter because tolower is undefined for negative values, which a plain char
        // may hold.
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
        {
            return false;
        }
    }
    // True only when both strings ended together: "ab" against "abc" stops with the terminator
    // against 'c' and gives false.
    return *a == *b;
}

bool PlanScriptRequirements(GameObject& gameObject, ScriptingClass* scriptClass, PlannedComponentList& creation,
                            PlannedComponentList& pending, EngineString* error);
} // namespace

bool IsComponentOfScriptClass(Component& component, ScriptingClass* scriptClass)
{
    ComponentScriptingHooks& hooks = GetComponentScriptingHooks();
    ScriptingClass* own = hooks.GetScriptClassOfComponent(component);
    return own != nullptr && scriptClass != nullptr && hooks.IsSubclassOrSame(own, scriptClass);
}

namespace
{
// Called by PlanComponentAddition for a script behaviour, and calls it back for each requirement
// that is missing, so requirements of requirements are followed too. Requirements reach `creation`
// through those calls, ahead of the script that asked for them.
bool PlanScriptRequirements(GameObject& gameObject, ScriptingClass* scriptClass, PlannedComponentList& creation,
                            PlannedComponentList& pending, EngineString* error)
{
    ComponentScriptingHooks& hooks = GetComponentScriptingHooks();
    ScriptAssetInfo info;
    // A script class without asset information isn't refused here; the status test is simply
    // passed over.
    const bool hasAsset = scriptClass != nullptr && hooks.GetScriptAssetInfo(scriptClass, info);
    if (hasAsset && info.status != kScriptUsable)
    {
        return Refuse(error, ScriptStatusText(info), info.name);
    }

    // The ban may come from a parent type, so the search is for anything derived from that parent,
    // not just for the same script. Only components already on the game object are looked at, not
    // the planned ones.
    if (ScriptingClass* forbidding = hooks.GetParentTypeDisallowingMultipleInclusion(scriptClass))
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            if (component == nullptr || !component->ClassQueryB())
            {
                continue;
            }
            ScriptingClass* found = hooks.GetScriptClassOfComponent(*component);
            if (found == nullptr || !hooks.IsSubclassOrSame(found, forbidding))
            {
                continue;
            }
            const char* foundName = hooks.GetScriptClassName(found);
            // The wording depends on what was found. Say Base allows one instance and both A and B
            // derive from it. Adding B beside a Base gives the short text, while adding B beside
            // an A gives the longer one, which also names Base as the type that allows only one.
            if (found == forbidding)
            {
                return Refuse(error, kAlreadyAddedText, info.className, gameObject.GetName(), foundName);
            }
            return Refuse(error, kOnlyOneText, info.className, gameObject.GetName(), foundName,
                          hooks.GetScriptClassName(forbidding));
        }
    }

    dynamic_array<RequiredScriptType> required(kMemTempAlloc);
    hooks.GetRequiredComponents(scriptClass, required);
    for (const RequiredScriptType& type : required)
    {
        if (type.scriptClass == nullptr)
        {
            continue;
        }
        // A subclass satisfies the requirement as well as the type itself. Planned entries count
        // as present, and the script being planned is already among them, so two scripts that
        // require each other don't recurse forever.
        bool present = false;
        for (const PlannedComponent& entry : pending)
        {
            ScriptingClass* entryClass = ScriptClassOfEntry(entry);
            present = present || (entryClass != nullptr && hooks.IsSubclassOrSame(entryClass, type.scriptClass));
        }
        for (size_t i = 0; !present && i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            present = component != nullptr && IsComponentOfScriptClass(*component, type.scriptClass);
        }
        if (present)
        {
            continue;
        }
        int32_t classID = -1;
        ScriptingClass* addedScript = nullptr;
        const int32_t engineClass = NameToClassID(type.name);
        // Both tests are needed: a user script may share its name with an engine class, and only
        // the namespace tells them apart. Anything else is treated as a script.
        if (EqualsIgnoringCase(type.namespaceName, "VorlaEngine") && IsEngineComponentClass(engineClass))
        {
            classID = engineClass;
        }
        else
        {
            ScriptAssetInfo requiredInfo;
            // A required type that is neither an engine component nor backed by a script asset is
            // passed over without an error, and the addition continues.
            if (!hooks.GetScriptAssetInfo(type.scriptClass, requiredInfo))
            {
                continue;
            }
            classID = kMonoBehaviourClassID;
            addedScript = type.scriptClass;
        }
        // The concreteness check goes first so that an abstract requirement yields the message
        // listing usable classes, rather than the planner's general refusal of abstract types.
        if (!CheckRequiredClassConcrete(gameObject, classID, error) ||
            !PlanComponentAddition(gameObject, classID, addedScript, creation, pending, error))
        {
            return false;
        }
    }
    return true;
}
} // namespace

// An abstract requirement can't be chosen automatically, so the user is told what could fill it:
// with concrete classes A and B the list reads "'A' or 'B'". An unknown class id passes here and
// is left to PlanComponentAddition. The list is gathered only when the caller wants the text.
bool CheckRequiredClassConcrete(GameObject& gameObject, int32_t classID, EngineString* error)
{
    const ClassRecord* record = FindClassRecord(classID);
    if (record == nullptr || !record->isAbstract)
    {
        return true;
    }
    if (error != nullptr)
    {
        dynamic_array<int32_t> concrete(kMemTempAlloc);
        CollectDerivedClassIDs(classID, concrete, true);
        EngineString list;
        for (int32_t derived : concrete)
        {
            if (!list.empty())
            {
                list += " or ";
            }
            list += FormatString("'%s'", ClassIDToName(derived));
        }
        *error =
            FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.",
                         list.c_str(), gameObject.GetName());
    }
    return false;
}

// If X requires Y and Y requires Z, `pending` becomes X, Y, Z while `creation` becomes Z, Y, X. On
// false both lists may hold part of a plan, so the caller must drop them rather than create from
// them.
bool PlanComponentAddition(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                           PlannedComponentList& creation, PlannedComponentList& pending, EngineString* error)
{
    const char* className = ClassIDToName(classID);
    const char* objectName = gameObject.GetName();
    if (gameObject.IsBeingDestroyed())
    {
        return Refuse(error, "Can't add component to object that is being destroyed.");
    }
    if (!IsEngineComponentClass(classID))
    {
        return Refuse(error, "Can't add component because '%s' is not derived from Component.", className);
    }
    std::span<const int32_t> conflicts = GetConflictingClasses(classID);
    if (Component* existing = gameObject.FindComponentDerivedFromAny(conflicts))
    {
        return Refuse(error,
                      "Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                      className, objectName, existing->GetClassName());
    }
    // Conflicts are tested against planned entries too, because two requirements of one request
    // may exclude each other before either exists on the game object.
    for (const PlannedComponent& entry : pending)
    {
        for (int32_t conflict : conflicts)
        {
            if (ClassDerivesFrom(entry.classID, conflict))
            {
                return Refuse(error,
                              "Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                              className, objectName, ClassIDToName(conflict));
            }
        }
    }
    if (gameObject.CountComponentsDerivedFrom(classID) != 0 && !AllowsMultipleInstances(classID))
    {
        return Refuse(error,
                      "Can't add component '%s' to %s because such a component is already added to the game object!",
                      className, objectName);
    }
    // Both conditions must hold: the flag on an object that isn't persistent does not block the
    // addition.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagGeneratedPrefab) != 0)
    {
        return Refuse(error, kGeneratedPrefab, className, objectName);
    }
    const ClassRecord* record = FindClassRecord(classID);
    if (record != nullptr && record->isAbstract)
    {
        return Refuse(error, kAbstractClass, className, className);
    }
    // Entered before the requirements are looked at, so a requirement that leads back to this
    // class finds it here and the recursion ends.
    pending.push_back(PlannedComponent{classID, scriptClass});

    std::span<const int32_t> requiredView = GetRequiredClasses(classID);
    const auto missing = [&](int32_t requirement)
    {
        return gameObject.FindComponentDerivedFrom(requirement) == nullptr && !PendingDerivesFrom(pending, requirement);
    };
    // A first pass that avoids making the temporary copy when everything required is already
    // present or planned.
    if (std::any_of(requiredView.begin(), requiredView.end(), missing))
    {
        // Copied: planning a requirement may look up further classes.
        dynamic_array<int32_t> required(kMemTempAlloc);
        required.assign(requiredView.data(), requiredView.data() + requiredView.size());
        for (int32_t requirement : required)
        {
            // Tested again because planning an earlier requirement may have covered this one. If P
            // and Q are required and P itself requires Q, then Q is already pending when the loop
            // reaches it.
            if (!missing(requirement))
            {
                continue;
            }
            if (!CheckRequiredClassConcrete(gameObject, requirement, error) ||
                !PlanComponentAddition(gameObject, requirement, nullptr, creation, pending, error))
            {
                return false;
            }
        }
    }
    if (classID == kMonoBehaviourClassID && !PlanScriptRequirements(gameObject, scriptClass, creation, pending, error))
    {
        return false;
    }
    // Added only after all requirements were planned, so they are created first and this component
    // can find them when it loads. It also makes the requested component the last entry of the
    // list.
    creation.push_back(PlannedComponent{classID, scriptClass});
    return true;
}

// Makes a single component with no planning, so requirements and conflicts must be settled before
// the call. The order is reset, attach, bind the script, reset again, reconcile transforms, load,
// announce. Null can also mean that a script destroyed the component or its game object, in which
// case `error` gets no text.
Component* CreateComponentOnGameObject(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                                       EngineString* error)
{
    if (classID == kTransformClassID && gameObject.FindComponentOfExactClass(kTransformClassID) != nullptr)
    {
        Refuse(error, "Can't add a %s component because one is already added.", "Transform");
        return nullptr;
    }
    Object* made = CreateObjectByClassID(classID, 0, kMemDefault);
    if (made == nullptr || !made->IsDerivedFrom(Component::kClassID))
    {
        if (made != nullptr)
        {
            // An object of the wrong kind was created and registered all the same, so it has to be
            // deleted here or nobody would own it.
            DeleteObjectNow(made);
        }
        Refuse(error, "Can't add component because the component '%s' can't be produced.", ClassIDToName(classID));
        return nullptr;
    }
    auto& component = *static_cast<Component*>(made);
    component.Reset();
    // Loaded once, after both resets: a load before the second reset would log its set-up errors
    // twice and leave state of its own (kit objects) beside the emptied fields.
    gameObject.AttachComponentBeforeLoad(component);
    if (classID == kMonoBehaviourClassID)
    {
        // Binding the script may destroy the component, so its id is kept beforehand. The test
        // compares addresses only and doesn't touch the object, and the resets below run only if
        // it survived.
        const InstanceID id = component.GetInstanceID();
        GetComponentScriptingHooks().SetBehaviourScript(component, scriptClass);
        if (FindLoadedObject(id) != &component)
        {
            return nullptr;
        }
    }
    component.Reset();
    component.ResetWithContext();
    if (classID == kTransformClassID || classID == kRectTransformClassID)
    {
        // Done before the component loads, so its after-load step already sees the game object's
        // transforms settled.
        gameObject.ReconcileTransforms(classID == kTransformClassID, true);
    }
    const bool active = gameObject.IsActiveInHierarchy();
    // Both ids are read before the load, because afterwards neither object may be there to ask.
    const InstanceID componentID = component.GetInstanceID();
    const InstanceID gameObjectID = gameObject.GetInstanceID();
    component.AfterLoad(kAfterLoadCreatedFromCode | (active ? kAfterLoadActivated : kAfterLoadPlain));
    // A script's Awake may have destroyed the component or its game object; neither is touched then.
    if (FindLoadedObject(gameObjectID) != &gameObject || FindLoadedObject(componentID) != &component)
    {
        return nullptr;
    }
    gameObject.AnnounceAddedComponent(component);
    return &component;
}

// The whole plan is made before anything is created, so a refusal leaves the game object as it
// was. Errors from the creation steps are appended to `error`, one after another.
Component* AddComponentWithRequirements(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                                        EngineString& error)
{
    // A plan holds a component and its few requirements: both lists start in this frame and move
    // to the heap only past that.
    constexpr size_t kPlanStorage = 8;
    // The arrays are declared before the lists that borrow them, so they are destroyed after them.
    // Moving them below the lists would turn that round.
    PlannedComponent creationStorage[kPlanStorage];
    PlannedComponent pendingStorage[kPlanStorage];
    PlannedComponentList creation(kMemTempAlloc);
    PlannedComponentList pending(kMemTempAlloc);
    creation.assign_external(creationStorage, creationStorage + kPlanStorage);
    creation.clear_dont_free();
    pending.assign_external(pendingStorage, pendingStorage + kPlanStorage);
    pending.clear_dont_free();
    if (!PlanComponentAddition(gameObject, classID, scriptClass, creation, pending, &error))
    {
        return nullptr;
    }
    Component* last = nullptr;
    const InstanceID gameObjectID = gameObject.GetInstanceID();
    for (const PlannedComponent& entry : creation)
    {
        EngineString message;
        // The planner puts the requested component last, so `last` ends up as that component. A
        // requirement that can't be made doesn't stop the loop: its message is kept, and the
        // caller may receive both a component and a text.
        last = CreateComponentOnGameObject(gameObject, entry.classID, entry.scriptClass, &message);
        error += message;
        // Tested after every step, because the next one would use the game object. The reference
        // may be dead by now, so only its address is compared.
        if (FindLoadedObject(gameObjectID) != &gameObject)
        {
            // Destroyed by an Awake of what was just added: nothing is left to add to.
            return nullptr;
        }
    }
    return last;
}

// An engine component class wins over a script of the same name, since scripts are looked up only
// when the first test fails.
Component* AddComponentByName(GameObject& gameObject, const char* name, EngineString* error)
{
    const char kPrefix[] = "VorlaEngine.";
    // sizeof counts the terminator, so 1 is taken off: the prefix is 12 characters, and
    // "VorlaEngine.Light" becomes "Light". Both look-ups below use the shortened name.
    if (std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) == 0)
    {
        name += sizeof(kPrefix) - 1;
    }
    const int32_t classID = NameToClassID(name);
    if (classID >= 0 && IsEngineComponentClass(classID))
    {
        EngineString message;
        Component* added = AddComponentWithRequirements(gameObject, classID, nullptr, message);
        // Written on success as well, which clears old text in `error` or hands on messages from
        // requirements that failed. Callers should judge by the returned pointer, not by the text.
        if (error != nullptr)
        {
            *error = message;
        }
        return added;
    }
    if (ScriptingClass* scriptClass = GetComponentScriptingHooks().FindScriptClassByName(name))
    {
        EngineString message;
        Component* added = AddComponentWithRequirements(gameObject, kMonoBehaviourClassID, scriptClass, message);
        if (error != nullptr)
        {
            *error = message;
        }
        return added;
    }
    // Separates a name that matches no class from one that names a class which isn't a component.
    // Both are reached only after the script look-up has failed too.
    if (classID < 0)
    {
        Refuse(error, "Can't add component because class '%s' doesn't exist!", name);
    }
    else
    {
        Refuse(error, "Can't add component because '%s' is not derived from Component.", name);
    }
    return nullptr;
}

// The arguments must end with a null `const char*`; a null `firstName` adds nothing. Failures are
// logged, not returned.
void AddComponentsByName(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsByNameV(gameObject, firstName, names);
    va_end(names);
}

// The object is activated before its components are added. It is returned even when some of them
// could not be added.
GameObject& CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...)
{
    GameObject& gameObject = MakeGameObject(name, true, nullptr);
    va_list names;
    va_start(names, firstComponent);
    AddComponentsByNameV(gameObject, firstComponent, names);
    va_end(names);
    return gameObject;
}

// With `activate` false the object isn't activated here, so the caller can finish setting it up
// first. The hide flags are applied before the reset, the name and the load.
GameObject& NewGameObjectWithComponents(const char* name, bool activate, HideFlags hideFlags,
                                        const char* firstComponent, ...)
{
    GameObject& gameObject = MakeGameObject(name, activate, &hideFlags);
    va_list names;
    va_start(names, firstComponent);
    AddComponentsByNameV(gameObject, firstComponent, names);
    va_end(names);
    return gameObject;
}

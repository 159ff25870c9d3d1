/*
 * Puts the navigation classes into the engine's class table and ties the module to start-up and
 * scene loading. The static initialiser at the end runs at program load, registers the classes and
 * leaves two function pointers in the module's entry. Control then passes through two steps: the
 * hook installer queues the scene callback's installer, and that one, run from the initialise
 * list, registers the merge callback. On an additive load the callback hands the new scene's
 * navigation data to the active settings.
 */
#include "Runtime/Navigation/NavigationModule.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"

namespace
{
constexpr int32_t kAdditiveLoadMode = 1;
constexpr int32_t kAdditiveAsyncLoadMode = 5;

void DoNothing() {}

// For classes without static set-up: all three hook slots stay null, so T needs no
// InitializeClass.
template <class T>
void RegisterObjectClass()
{
    RegisterClassImplementation(T::kClassID,
                                ClassImplementation{&ProduceObject<T>, int32_t(sizeof(T)), nullptr, nullptr, nullptr});
}

template <class T>
void RegisterComponentClass()
{
    RegisterClassImplementation(
        T::kClassID, ClassImplementation{&ProduceObject<T>, int32_t(sizeof(T)), &T::InitializeClass, nullptr, nullptr});
}

// Adapts the callback list's untyped signature. The casts hold only if the list passes a C string
// and a LoadedObjectQueue, and the queue must not be null.
void MergeSceneCallback(void* scenePath, void* loadedObjects, int mode)
{
    MergeAdditiveNavMeshSettings(static_cast<const char*>(scenePath), *static_cast<LoadedObjectQueue*>(loadedObjects),
                                 mode);
}
} // namespace

void RegisterNavigationClasses()
{
    RegisterObjectClass<NavMeshAreas>();
    RegisterObjectClass<NavMeshData>();
    RegisterObjectClass<NavMeshObsolete>();
    RegisterComponentClass<NavMeshAgent>();
    // Written out because both helpers leave the last slot null, while this class needs its
    // clean-up there to destroy the manager its initialise hook made.
    RegisterClassImplementation(NavMeshSettings::kClassID,
                                ClassImplementation{&ProduceObject<NavMeshSettings>, int32_t(sizeof(NavMeshSettings)),
                                                    &NavMeshSettings::InitializeClass, nullptr,
                                                    &NavMeshSettings::CleanupClass});
    RegisterComponentClass<OffMeshLink>();
    RegisterComponentClass<NavMeshObstacle>();
}

void RegisterNavigationModule(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kPostInitialize, &DoNothing);
    hooks.Add(EngineLifecycleHooks::kInitialize, &InstallNavMeshSceneCallback);
    hooks.Add(EngineLifecycleHooks::kShutdown, &DoNothing);
}

void InstallNavMeshSceneCallback()
{
    GetGlobalCallbacks().beforeIntegrateAfterLoad.Register(&MergeSceneCallback);
}

NavMeshSettings* FindLoadedNavMeshSettings(const LoadedObjectQueue& loadedObjects)
{
    for (const LoadedObjectQueue::Entry& entry : loadedObjects.GetBucket(0))
    {
        Object* object = DereferenceInstanceID(entry.instanceID);
        // Ids that no longer resolve are skipped. The class check is what makes the static_cast
        // below valid.
        if (object != nullptr && ClassDerivesFrom(object->ClassIDOfInstance(), NavMeshSettings::kClassID))
        {
            return static_cast<NavMeshSettings*>(object);
        }
    }
    return nullptr;
}

void MergeAdditiveNavMeshSettings(const char* scenePath, LoadedObjectQueue& loadedObjects, int32_t mode)
{
    if (mode != kAdditiveLoadMode && mode != kAdditiveAsyncLoadMode)
    {
        return;
    }
    NavMeshSettings* found = FindLoadedNavMeshSettings(loadedObjects);
    if (found == nullptr)
    {
        return;
    }
    if (NavMeshSettings* active = GetNavMeshSettings(); active != nullptr && active != found)
    {
        active->AdoptSceneNavMeshData(scenePath, *found);
    }
    // Has to come last, since the adoption above still uses the object. It also runs when nothing
    // was adopted.
    DestroyObjectChecked(found, false);
}

namespace
{
// The variable exists only for its initialiser's side effects. They run during static
// initialisation, so the functions called here cannot count on globals of other source files being
// constructed yet.
const bool g_NavigationProvided = []
{
    RegisterNavigationClasses();
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleNavigation);
    entry.registerClasses = &RegisterNavigationClasses;
    entry.installHooks = &RegisterNavigationModule;
    return true;
}();
} // namespace

/*
 * Clears the current scene ahead of a replacing load. It lists the unspared game objects by id,
 * destroys hierarchy roots, sweeps up the remaining ids, then destroys the level managers and runs
 * the unload callbacks. Ids are carried between the steps instead of pointers, since destroying
 * one object can take others on the list with it.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/MachTimebase.h"

#include <vector>

void DestroyLevelObjects()
{
    const uint64_t start = MachAbsoluteTime();
    // Runs while the scene's objects still exist; its time counts towards the reported unload
    // time.
    if (LevelLoaderHooks& hooks = GetLevelLoaderHooks(); hooks.giResetAllClients != nullptr)
    {
        hooks.giResetAllClients();
    }

    std::vector<Object*> gameObjects;
    FindObjectsOfClass(Vorla::GameObject::kClassID, &gameObjects, false);
    std::vector<InstanceID> ids;
    ids.reserve(gameObjects.size());
    for (Object* object : gameObjects)
    {
        if (!object->IsPersistent() && (object->GetHideFlags() & kSurviveLevelChangeFlag) == 0)
        {
            ids.push_back(object->GetInstanceID());
        }
    }

    // Roots first: each takes its whole hierarchy with it.
    Vorla::GameObjectHooks& hierarchy = Vorla::GetGameObjectHooks();
    for (InstanceID id : ids)
    {
        // An earlier pass of this loop may have destroyed this object along with its root, so the
        // id is looked up afresh.
        auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(id));
        if (gameObject == nullptr)
        {
            continue;
        }
        Vorla::Component* transform = gameObject->GetTransform();
        if (transform == nullptr || hierarchy.GetParentTransform(*transform) == nullptr)
        {
            DestroyObjectChecked(gameObject, false);
        }
    }
    // Then whatever is left: children whose root was spared.
    for (InstanceID id : ids)
    {
        DestroyObjectChecked(FindLoadedObject(id), false);
    }

    // Collected once the game objects are gone, so the managers outlive them.
    std::vector<InstanceID> managers;
    CollectLevelManagerIDs(managers);
    for (InstanceID id : managers)
    {
        DestroyObjectChecked(FindLoadedObject(id), false);
    }

    GetGlobalCallbacks().didUnloadScene.Invoke();
    LogToConsole("UnloadTime: %f ms\n", TicksToReportMilliseconds(MachAbsoluteTime() - start));
}

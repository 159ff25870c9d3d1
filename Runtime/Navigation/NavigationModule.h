#pragma once

#include <cstdint>

class LoadedObjectQueue;
class NavMeshSettings;
struct EngineLifecycleHooks;

// The class hooks of the module's seven classes: navigation areas, mesh data, the obsolete mesh,
// agent, settings, off-mesh link and obstacle, in that order. Only the settings are a class of
// their own so far; the others keep the class table's stand-in and get their hooks here.
void RegisterNavigationClasses();

// The module entry's hook installer: an empty hook into the post-initialise list, the scene
// callback's installer into the initialisation list and an empty hook into the shutdown list.
void RegisterNavigationModule(EngineLifecycleHooks& hooks);

// Adds MergeAdditiveNavMeshSettings to the scene-loaded list; it is never taken out again.
void InstallNavMeshSceneCallback();

// The scene-loaded callback. For a scene added to the loaded ones (modes 1 and 5 only), the first of
// its managers that is a NavMeshSettings hands its navigation mesh data to the active settings under
// the scene's path and is destroyed at once, so the later after-load pass no longer finds it.
void MergeAdditiveNavMeshSettings(const char* scenePath, LoadedObjectQueue& loadedObjects, int32_t mode);

// The first object of the managers' bucket, in the loader's order, that still resolves by its
// instance id and is a NavMeshSettings or derives from it; none otherwise.
NavMeshSettings* FindLoadedNavMeshSettings(const LoadedObjectQueue& loadedObjects);

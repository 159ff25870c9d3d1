#pragma once

#include <cstdint>

class Object;

// The module-wide holder of the loaded navigation meshes. Navigation mesh loading is not part of
// this build yet, so the engine's own manager loads nothing; a build with navigation meshes (and a
// test) installs one that sets up the mesh from the first data and accepts further data only when
// it was baked with the same settings, reporting the error below otherwise.
inline constexpr const char* kNavMeshBakeSettingsMismatchError =
    "Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.";

class NavigationManager
{
public:
    virtual ~NavigationManager() = default;

    // Loads one NavMeshData object; a non-zero handle on success, 0 when nothing was loaded.
    virtual int32_t LoadNavMeshData(Object& data);
};

// The installed manager, or none before the settings class's initialise hook ran.
NavigationManager* GetNavigationManager();
// Installs `manager` (owned by the caller) and returns the one it replaces.
NavigationManager* SetNavigationManager(NavigationManager* manager);

// The NavMeshSettings class's initialise and clean-up hooks: the engine's own manager is made and
// installed together with the module's two player-loop hooks, and destroyed again.
void CreateNavigationManager();
void DestroyNavigationManager();

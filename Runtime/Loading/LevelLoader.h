#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

class LoadLevelOperation;
class LoadedObjectQueue;
class Object;

// The loaded level: its build index (-1 for a bundle level), its name, the objects kept across
// loads and the bundle level names.
struct LevelState
{
    int32_t levelIndex = -1;
    EngineString levelName;
    dynamic_array<InstanceID> keptObjects;
    bool loadedFromBundle = false;
    EngineString bundleLevelName;
    EngineString pendingBundleLevelName;
};

LevelState& GetLevelState();
// Clears the kept objects, both names and the bundle flag; sets the index.
void ResetLevelState(int32_t levelIndex);

// The services of other modules that a level change calls; an empty entry is a module that is
// not there. The keyboard, bundle registry, render-texture and particle modules install theirs, the
// renderers the current lightmap count and the renderers' indices, and the lighting module the count
// and the append of a loaded lightmap settings object.
struct LevelLoaderHooks
{
    void (*hideOnScreenKeyboard)() = nullptr;
    // The asset-bundle registry's scene table: true with the bundle's path of a scene name.
    bool (*findBundleScene)(const char* name, EngineString& scenePath) = nullptr;
    void (*releaseTemporaryRenderTextures)() = nullptr;
    void (*prepareParticleRenderers)() = nullptr;
    // Lightmaps: the current count, the count a loaded settings object holds, appending its
    // lightmaps to the current settings, and a renderer's packed indices (static in the low 16
    // bits, real-time in the high 16). The setter takes each index whole, so that one past 65535
    // reaches the renderer, which refuses it.
    int (*currentLightmapCount)() = nullptr;
    int (*lightmapCountOf)(Object& settings) = nullptr;
    void (*appendLightmaps)(Object& settings) = nullptr;
    bool (*getRendererLightmapIndices)(Object& renderer, uint32_t& packed) = nullptr;
    void (*setRendererLightmapIndices)(Object& renderer, int32_t staticIndex, int32_t realtimeIndex) = nullptr;
    // The terrains' lightmap indices of an added scene moved by `offset`; empty until a terrain
    // module fills it.
    void (*offsetAddedTerrainLightmapIndices)(LoadedObjectQueue& loadedObjects, int offset) = nullptr;
    // The GI scene manager, while it exists: a level was loaded (called after the level-loaded
    // message, and with "mainData" after the first scene at start-up), and a scene's objects are
    // about to be unloaded.
    void (*giSceneLoaded)(const char* scenePath) = nullptr;
    void (*giResetAllClients)() = nullptr;
};

LevelLoaderHooks& GetLevelLoaderHooks();

struct ResolvedLevel
{
    EngineString scenePath;
    EngineString sharedAssetsPath;
    int32_t levelIndex = -1;
};

// A level by name (index -1) or by build index. False, with an error naming the level, when the
// build settings do not list it or its file is missing.
bool ResolveLevel(const char* name, int32_t index, ResolvedLevel& out);

// Resolves and queues a level load; none (after the error) for an unknown level. The caller holds
// the first reference.
LoadLevelOperation* LoadLevelAsync(const char* name, int32_t index, bool additive, bool mustCompleteNextFrame);

bool IsLoadingLevel();
// Keeps the object across the next replacing loads; no duplicate check.
void DontDestroyOnLoad(Object& object);
EngineString GetLoadedLevelName();

// Start-up: the scene stored in "mainData", waited for until every operation is done.
void PlayerLoadFirstScene();
void LoadFirstSceneEntry();

// The main-thread halves of the three load modes.
void PlayerLoadLevel(int32_t levelIndex, const EngineString& levelName, LoadedObjectQueue& loadedObjects);
void PlayerLoadLevelAdditive(const EngineString& levelName, LoadedObjectQueue& loadedObjects, int32_t mode);
void PlayerLoadMainDataScene(LoadedObjectQueue& loadedObjects);

// The header bit (hide flag value 4) that spares an object from DestroyLevelObjects.
constexpr HideFlags kSurviveLevelChangeFlag = 4;

// Destroys the scene's game objects that are neither persistent nor marked to survive, and the
// level managers; runs the scene-unloaded callbacks and reports the time taken.
void DestroyLevelObjects();

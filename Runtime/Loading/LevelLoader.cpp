/*
 * Turns a level name or index into files, queues the load, and later does the main-thread part
 * that brings the loaded objects to life. A replacing load protects the kept objects, destroys the
 * old scene, then registers and awakens the new objects and announces the level. An additive load
 * leaves the current scene in place and merges lightmaps, while the start-up load empties the
 * level manager slots first. All of them work on a LoadedObjectQueue, and the current level is
 * recorded in one shared LevelState. Calls to other modules go through hooks that may be empty.
 */
#include "Runtime/Loading/LevelLoader.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/IAudio.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Time/TimeManager.h"

#include <vector>

namespace
{

// The game object of a game object or component; none for other objects.
Vorla::GameObject* GameObjectOf(Object& object)
{
    if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(&object))
    {
        return gameObject;
    }
    if (auto* component = dynamic_cast<Vorla::Component*>(&object))
    {
        return component->GetGameObjectPtr();
    }
    return nullptr;
}

// The game object, its components and the same for every child, depth first.
void CollectHierarchy(Vorla::GameObject& gameObject, std::vector<Object*>& out)
{
    out.push_back(&gameObject);
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // An empty component entry is skipped, so the list never holds null and callers can use
        // each pointer directly.
        if (Vorla::Component* component = gameObject.GetComponentAtIndex(i))
        {
            out.push_back(component);
        }
    }
    Vorla::Component* transform = gameObject.GetTransform();
    if (transform == nullptr)
    {
        return;
    }
    Vorla::GameObjectHooks& hooks = Vorla::GetGameObjectHooks();
    const size_t children = hooks.GetChildCount(*transform);
    for (size_t i = 0; i < children; ++i)
    {
        Vorla::Component* child = hooks.GetChildTransform(*transform, i);
        // Recursion follows transforms but collects game objects, so a child transform without an
        // owner ends that branch.
        if (child != nullptr && child->GetGameObjectPtr() != nullptr)
        {
            CollectHierarchy(*child->GetGameObjectPtr(), out);
        }
    }
}

// Only this object's header: a game object's own SetHideFlags would rewrite its components too.
void SetSurviveMarker(Object& object, bool set)
{
    const HideFlags flags = object.GetHideFlags();
    // The other flag bits are kept: flags of 1 become 5 when set and 1 again when cleared. The
    // qualified call bypasses the virtual override.
    object.Object::SetHideFlags(set ? (flags | kSurviveLevelChangeFlag) : (flags & ~kSurviveLevelChangeFlag));
}

void RegisterSceneManagers(LoadedObjectQueue& loadedObjects)
{
    ManagerTable& table = GetManagerTable();
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
    {
        for (const LoadedObjectQueue::Entry& entry : loadedObjects.GetBucket(bucket))
        {
            auto* manager = dynamic_cast<GameManager*>(entry.object);
            if (manager == nullptr || !manager->IsDerivedFrom(LevelGameManager::kClassID))
            {
                continue;
            }
            // Global managers sit in the lower slots and are left alone; the search covers just
            // the level slots.
            for (int32_t slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
            {
                if (table.classIDs[slot] != manager->ClassIDOfInstance())
                {
                    continue;
                }
                // The first manager of a class keeps the slot and a different second one is
                // reported and not stored. Meeting the same manager again simply writes the same
                // pointer.
                if (table.managers[slot] != nullptr && table.managers[slot] != manager)
                {
                    ErrorString(
                        FormatString("Multiple managers are loaded of type: %s", manager->GetClassName()).c_str());
                }
                else
                {
                    table.managers[slot] = manager;
                }
            }
        }
    }
}

void AfterLoadRegistration(LoadedObjectQueue& loadedObjects)
{
    // Objects are registered before any manager slot points at one of them.
    loadedObjects.RegisterAll();
    RegisterSceneManagers(loadedObjects);
}

void AwakeLoadedObjects(const char* scenePath, LoadedObjectQueue& loadedObjects, int32_t mode)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // Subscribers get the queue both before and after the objects awaken. The cast is needed
    // because the callback list takes a non-const path; the text belongs to the caller.
    callbacks.beforeIntegrateAfterLoad.Invoke(const_cast<char*>(scenePath), &loadedObjects, mode);
    loadedObjects.AfterLoadAll();
    callbacks.afterIntegrateAfterLoad.Invoke(const_cast<char*>(scenePath), &loadedObjects, mode);
}

void CallHook(void (*hook)())
{
    if (hook != nullptr)
    {
        hook();
    }
}

void RunDelayedCallsAfterLoading()
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
    {
        delayed->Update(kAfterLoadingCompleted);
    }
}

void PostLoad(const char* scenePath, LoadedObjectQueue& loadedObjects, int32_t mode)
{
    AfterLoadRegistration(loadedObjects);
    AwakeLoadedObjects(scenePath, loadedObjects, mode);
    // The steps below belong to a replacing load. They come after awakening, so the scene-loaded
    // callbacks and the delayed calls meet objects that are ready.
    if (mode != kLoadLevelReplace)
    {
        return;
    }
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    GetGlobalCallbacks().didLoadScene.Invoke();
    CallHook(hooks.releaseTemporaryRenderTextures);
    CallHook(hooks.prepareParticleRenderers);
    RunDelayedCallsAfterLoading();
}

// The scene-loaded callbacks may have destroyed queued objects, so each is taken only while its id
// still finds it.
// Moves the added scene's renderer indices past the current lightmaps. 0xFFFE and 0xFFFF mean "no
// lightmap" and stay; an index moved past 0xFFFF goes to the renderer as it is, which refuses it
// and keeps none, rather than wrapping onto a lightmap of the current scene.
void OffsetAddedRendererLightmapIndices(LoadedObjectQueue& loadedObjects, int offset)
{
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    // With no current lightmaps the added indices are already right. Both hooks are required,
    // since an index has to be read before it can be moved.
    if (offset <= 0 || hooks.getRendererLightmapIndices == nullptr || hooks.setRendererLightmapIndices == nullptr)
    {
        return;
    }
    const auto moved = [offset](uint32_t index)
    {
        // With an offset of 3, index 2 becomes 5 and 0xFFFF stays 0xFFFF. Index 0xFFFD becomes
        // 0x10000, which the wide return type carries without wrapping.
        return int32_t(index < 0xFFFE ? index + uint32_t(offset) : index);
    };
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
    {
        for (const LoadedObjectQueue::Entry& entry : loadedObjects.GetBucket(bucket))
        {
            uint32_t packed = 0;
            Object* object = FindLoadedObjectAt(entry.instanceID, entry.object);
            if (object != nullptr && hooks.getRendererLightmapIndices(*object, packed))
            {
                // One packed value holds two indices, moved separately: 0xFFFF0002 with an offset
                // of 3 gives static 5 and real-time 0xFFFF.
                hooks.setRendererLightmapIndices(*object, moved(packed & 0xFFFF), moved(packed >> 16));
            }
        }
    }
}

// The added scene's lightmap settings: its renderers and terrains renumbered past the current
// lightmaps, its lightmaps appended, and the object itself destroyed, with lightmaps or without.
void MergeLightmaps(LoadedObjectQueue& loadedObjects)
{
    Object* settings = nullptr;
    // The break below leaves just the inner loop; the null test in this condition stops the search
    // through the remaining buckets.
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount && settings == nullptr; ++bucket)
    {
        for (const LoadedObjectQueue::Entry& entry : loadedObjects.GetBucket(bucket))
        {
            Object* object = FindLoadedObjectAt(entry.instanceID, entry.object);
            if (object != nullptr && object->ClassIDOfInstance() == kLightmapSettingsClassID)
            {
                settings = object;
                break;
            }
        }
    }
    if (settings == nullptr)
    {
        return;
    }
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    if (hooks.lightmapCountOf != nullptr && hooks.lightmapCountOf(*settings) > 0)
    {
        // Must be read before the append, which changes the count. With two lightmaps loaded, the
        // added scene's index 0 becomes 2, the place its first lightmap takes once appended.
        const int offset = hooks.currentLightmapCount != nullptr ? hooks.currentLightmapCount() : 0;
        OffsetAddedRendererLightmapIndices(loadedObjects, offset);
        if (hooks.offsetAddedTerrainLightmapIndices != nullptr)
        {
            hooks.offsetAddedTerrainLightmapIndices(loadedObjects, offset);
        }
        if (hooks.appendLightmaps != nullptr)
        {
            hooks.appendLightmaps(*settings);
        }
    }
    DestroyObjectChecked(settings, false);
}
} // namespace

// One instance for the whole program, created on first use. The reference stays valid, so callers
// hold it across calls and see each other's changes.
LevelState& GetLevelState()
{
    static LevelState state;
    return state;
}

void ResetLevelState(int32_t levelIndex)
{
    LevelState& state = GetLevelState();
    // Forgets the list of kept objects without destroying them. The pending bundle name is left as
    // it is.
    state.keptObjects.clear();
    state.levelIndex = levelIndex;
    state.levelName.clear();
    state.bundleLevelName.clear();
    state.loadedFromBundle = false;
}

LevelLoaderHooks& GetLevelLoaderHooks()
{
    static LevelLoaderHooks hooks;
    return hooks;
}

bool ResolveLevel(const char* name, int32_t index, ResolvedLevel& out)
{
    out = ResolvedLevel();
    // A null name is treated as empty, so the lookups and the error text always have a string to
    // work with.
    const char* levelName = name != nullptr ? name : "";
    BuildSettings* buildSettings = GetBuildSettings();
    if (index == -1)
    {
        LevelLoaderHooks& hooks = GetLevelLoaderHooks();
        EngineString bundlePath;
        // Bundles are asked before the build settings, so a bundle scene wins over a built-in
        // level of the same name. Its levelIndex stays -1, which PlayerLoadLevel later takes as
        // the sign of a bundle level.
        if (hooks.findBundleScene != nullptr && hooks.findBundleScene(levelName, bundlePath))
        {
            out.scenePath = bundlePath;
            out.sharedAssetsPath = bundlePath + ".sharedAssets";
            // Parked here because the load finishes later: PlayerLoadLevel moves it into
            // bundleLevelName once the old scene is gone.
            GetLevelState().pendingBundleLevelName = levelName;
            return true;
        }
        index = buildSettings != nullptr ? buildSettings->GetLevelIndex(levelName) : -1;
    }

    // Without build settings the file name is empty, which leads to the same error as an unlisted
    // level or a missing file.
    const EngineString fileName = buildSettings != nullptr ? buildSettings->GetLevelPathName(index) : EngineString();
    if (!fileName.empty() && GetLoadingBackend().IsFileCreated(fileName.c_str()))
    {
        out.scenePath = fileName;
        out.levelIndex = index;
        // Derived from the build index alone: level 3 uses "sharedassets3.assets".
        out.sharedAssetsPath = FormatString("sharedassets%d.assets", index);
        return true;
    }
    // clang-format off
    ErrorString(FormatString("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build settings use the menu File->Build Settings...", levelName, index).c_str());
    // clang-format on
    return false;
}

LoadLevelOperation* LoadLevelAsync(const char* name, int32_t index, bool additive, bool mustCompleteNextFrame)
{
    ResolvedLevel level;
    if (!ResolveLevel(name, index, level))
    {
        return nullptr;
    }
    // Everything after this works from the resolved path and index, not from the name the caller
    // gave.
    return CreateLoadLevelOperation(level.scenePath, level.sharedAssetsPath, level.levelIndex,
                                    additive ? kLoadLevelAdditive : kLoadLevelReplace, mustCompleteNextFrame);
}

bool IsLoadingLevel()
{
    PreloadManager* manager = GetPreloadManagerPtr();
    // Asks about the manager's pending operations as a whole, not about level loads in particular.
    // Before a manager exists the answer is false.
    return manager != nullptr && manager->HasPendingOperations();
}

void DontDestroyOnLoad(Object& object)
{
    // Stores the id and not the pointer, so an object destroyed in the meantime is noticed and
    // dropped at the next replacing load.
    GetLevelState().keptObjects.push_back(object.GetInstanceID());
}

EngineString GetLoadedLevelName()
{
    const LevelState& state = GetLevelState();
    // A built-in level's name is looked up by index and not taken from levelName. A negative index
    // gives the bundle level's name, or an empty string when no bundle level is loaded.
    if (state.levelIndex >= 0)
    {
        BuildSettings* buildSettings = GetBuildSettings();
        return buildSettings != nullptr ? buildSettings->GetLevelName(state.levelIndex) : EngineString();
    }
    return state.loadedFromBundle ? state.bundleLevelName : EngineString();
}

void PlayerLoadFirstScene()
{
    // Level 0 is recorded before the load starts, so code that runs during it already sees the
    // right index.
    ResetLevelState(0);
    if (TimeManager* time = GetTimeManager())
    {
        time->ResetTime(true);
    }
    LoadLevelOperation* operation =
        CreateLoadLevelOperation("mainData", "sharedassets0.assets", 0, kLoadMainDataScene, true);
    // Blocks until the queue is finished. The creator's reference is given up afterwards, so the
    // operation cannot be deleted by its own release during the wait.
    GetPreloadManager().WaitForAllOperations();
    operation->Release();
    if (LevelLoaderHooks& hooks = GetLevelLoaderHooks(); hooks.giSceneLoaded != nullptr)
    {
        // Sent from here because PlayerLoadMainDataScene, which handles this load mode, does not
        // call this hook.
        hooks.giSceneLoaded("mainData");
    }
}

void LoadFirstSceneEntry()
{
    PlayerLoadFirstScene();
}

void PlayerLoadLevel(int32_t levelIndex, const EngineString& levelName, LoadedObjectQueue& loadedObjects)
{
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    CallHook(hooks.hideOnScreenKeyboard);

    LevelState& state = GetLevelState();
    std::vector<Object*> kept;
    // Drops dead ids by moving the last entry into the gap, so the index does not advance in that
    // case. For A, dead, C, entry 1 becomes C and is examined next. The order of the list is not
    // kept.
    for (size_t i = 0; i < state.keptObjects.size();)
    {
        Object* object = FindLoadedObject(state.keptObjects[i]);
        if (object == nullptr)
        {
            state.keptObjects[i] = state.keptObjects.back();
            state.keptObjects.pop_back();
            continue;
        }
        // Keeping a component keeps its whole game object and everything beneath it. Ancestors are
        // not collected, so a kept child can outlive its root.
        if (Vorla::GameObject* gameObject = GameObjectOf(*object))
        {
            CollectHierarchy(*gameObject, kept);
        }
        else
        {
            kept.push_back(object);
        }
        ++i;
    }

    std::vector<InstanceID> markedNow;
    for (Object* object : kept)
    {
        // Objects that already carry the flag are not recorded, so the clearing step further down
        // leaves their flag in place. It also means an object collected twice, say through a kept
        // parent and a kept child, is recorded once.
        if ((object->GetHideFlags() & kSurviveLevelChangeFlag) == 0)
        {
            SetSurviveMarker(*object, true);
            markedNow.push_back(object->GetInstanceID());
        }
    }

    if (IAudio* audio = GetIAudio())
    {
        // Done while the old scene's objects still exist.
        audio->PauseVideoTextures();
    }
    DestroyLevelObjects();

    // The marks served just the destruction above. They are taken off through ids, because a
    // recorded object may be gone by now.
    for (InstanceID id : markedNow)
    {
        if (Object* object = FindLoadedObject(id))
        {
            SetSurviveMarker(*object, false);
        }
    }

    // Set after the old scene is destroyed and before the new objects awaken, so unload callbacks
    // still see the old level while awakening code sees the new one.
    state.levelIndex = levelIndex;
    state.levelName = levelName;
    state.loadedFromBundle = false;
    if (levelIndex < 0)
    {
        state.loadedFromBundle = true;
        // Takes over the name ResolveLevel parked and clears it, so it is used for one load.
        state.bundleLevelName = state.pendingBundleLevelName;
        state.pendingBundleLevelName.clear();
    }

    PostLoad(levelName.c_str(), loadedObjects, kLoadLevelReplace);

    MessageData data;
    data.SetInt(levelIndex);
    // Sent after PostLoad, so the new objects are registered and awake when the message arrives.
    // Kept objects that are active get it too. A bundle level sends -1.
    SendMessageToAllActiveGameObjects(kLevelWasLoaded, data);
    if (hooks.giSceneLoaded != nullptr)
    {
        hooks.giSceneLoaded(levelName.c_str());
    }
    GetGlobalCallbacks().didIntegrateScene.Invoke();
    if (TimeManager* time = GetTimeManager())
    {
        // Comes last, after the message and the callbacks have run.
        time->DidLoadLevel();
    }
}

void PlayerLoadLevelAdditive(const EngineString& levelName, LoadedObjectQueue& loadedObjects, int32_t mode)
{
    // The scene managers an added scene brings (its lightmap and navigation settings) are merged into
    // the active ones and destroyed, so they never take a manager slot.
    loadedObjects.RegisterAll();
    // The mode is passed through to the callbacks so they can tell this from a replacing load.
    // PostLoad is not used, so the scene-loaded callbacks and the level message are not sent.
    AwakeLoadedObjects(levelName.c_str(), loadedObjects, mode);
    // Runs after awakening, when the renderers are ready to have their indices read and changed.
    MergeLightmaps(loadedObjects);
}

void PlayerLoadMainDataScene(LoadedObjectQueue& loadedObjects)
{
    for (int32_t slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
    {
        // Emptied first so that RegisterSceneManagers finds free slots; a manager left in one
        // would be kept and the new scene's manager reported as a duplicate.
        SetManagerBySlot(slot, nullptr);
    }
    AfterLoadRegistration(loadedObjects);
    AwakeLoadedObjects("mainData", loadedObjects, kLoadMainDataScene);
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    // Waits until the objects are awake, as in PostLoad, but here the delayed calls run before the
    // particle renderers are prepared.
    RunDelayedCallsAfterLoading();
    CallHook(hooks.prepareParticleRenderers);
}

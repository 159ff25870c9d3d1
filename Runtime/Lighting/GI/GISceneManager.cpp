/*
 * Runs the GI clients from engine hooks and tells them what changed in the scene. The constructor
 * installs static hooks that forward to the one manager, and the destructor removes them. Each
 * frame Update takes the active clients through the steps in a fixed order, comparing the lights
 * and environment with what each client last kept. That kept state lives in the client, so a
 * change is reported again until the client stores it. Most entry points re-read the lightmap GI
 * mode and do nothing when it is off.
 */
#include "Runtime/Lighting/GI/GISceneManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Lighting/GI/GIHashes.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Modules/PlayerLoopHooks.h"

#include <algorithm>
#include <new>

namespace
{
// Null while no manager exists. The hooks test it because they are plain functions that carry no
// object.
GISceneManager* g_GISceneManager = nullptr;

// The lightmap GI mode in which no GI runtime runs.
constexpr int32_t kLightmapGIModeOff = 2;

// Without lightmap settings the mode counts as 1, so the clients still run.
int32_t CurrentLightmapGIMode()
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    return settings != nullptr ? settings->GetLightmapsWorkflow() : 1;
}

// The changes from `current` to `next`; false when the content hashes say there are none.
bool CompareLightSets(HashedSortedArray<GILightRecord>& current, HashedSortedArray<GILightRecord>& next,
                      GILightChanges& changes)
{
    DiffResult<GILightRecord, GILightRecord> diff;
    // Records are matched by hash, so a light whose hash changed shows up twice with one instance
    // id: the old hash as removed and the new one as added. When nothing differs, the changes are
    // left untouched.
    if (DiffSortedArrays(current, next, diff) == 0)
    {
        return false;
    }
    changes.added = diff.additions;
    changes.removed = diff.removals;
    return true;
}
} // namespace

// An override must still bring the light set up to date, for example by calling this; otherwise
// the next Update finds the same differences and reports them again.
void GISceneManagerClient::UpdateLights(const GILightChanges& changes)
{
    for (const GILightRecord& record : changes.removed)
    {
        m_Lights.Erase(record.hash);
    }
    for (const GILightRecord& record : changes.added)
    {
        m_Lights.Add(record);
    }
}

// This is where the stored hash advances, so an override that does not call it is notified of the
// same environment every frame.
void GISceneManagerClient::UpdateEnvironment(const Hash128& hash)
{
    m_EnvironmentHash = hash;
}

// After this the next Update sees an empty set, so it reports each of the client's lights as
// added. The environment is reported too, unless its current hash is also zero.
void GISceneManagerClient::ResetGI()
{
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
}

Hash128 GISceneManagerClient::GetEnvironmentHash() const
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? ComputeEnvironmentHash(*settings) : Hash128();
}

void GISceneManager::Create()
{
    // A second call keeps the existing manager and its clients.
    if (g_GISceneManager != nullptr)
    {
        return;
    }
    void* memory = VORLA_MALLOC(kMemGI, sizeof(GISceneManager));
    g_GISceneManager = new (memory) GISceneManager();
}

void GISceneManager::Destroy()
{
    if (g_GISceneManager == nullptr)
    {
        return;
    }
    GISceneManager* manager = g_GISceneManager;
    // The pointer is cleared before the destructor runs, so a hook that fires meanwhile finds no
    // manager. The explicit destructor call and the free pair with the placement new and the
    // kMemGI allocation in Create.
    g_GISceneManager = nullptr;
    manager->~GISceneManager();
    VORLA_FREE(kMemGI, manager);
}

bool GISceneManager::Exists()
{
    return g_GISceneManager != nullptr;
}

GISceneManager& GISceneManager::Get()
{
    return *g_GISceneManager;
}

GISceneManager::GISceneManager()
    : m_Clients(kMemGI)
{
    // A lost device loses the rendered albedo, which the clients render again.
    GetGlobalCallbacks().graphicsDeviceReset.Register(&GlobalNotificationHook);
    GetGlobalCallbacks().exitPlayMode.Register(&ExitPlayModeHook);
    GetPlayerLoopHooks().globalIlluminationUpdate = &UpdateHook;
    LevelLoaderHooks& loader = GetLevelLoaderHooks();
    loader.giSceneLoaded = &SceneLoadedHook;
    loader.giResetAllClients = &ResetAllClientsHook;
}

GISceneManager::~GISceneManager()
{
    GetGlobalCallbacks().graphicsDeviceReset.Unregister(&GlobalNotificationHook);
    GetGlobalCallbacks().exitPlayMode.Unregister(&ExitPlayModeHook);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // These slots hold a single function each, so they are cleared only if they still hold ours; a
    // hook installed later by someone else survives.
    if (hooks.globalIlluminationUpdate == &UpdateHook)
    {
        hooks.globalIlluminationUpdate = nullptr;
    }
    LevelLoaderHooks& loader = GetLevelLoaderHooks();
    if (loader.giSceneLoaded == &SceneLoadedHook)
    {
        loader.giSceneLoaded = nullptr;
    }
    if (loader.giResetAllClients == &ResetAllClientsHook)
    {
        loader.giResetAllClients = nullptr;
    }
}

// The sort is stable, so clients of equal order run in the order they were added: adding orders
// 10, 20, 10 gives first, third, second. GetUpdateOrder is read only here, so a client whose order
// changes later stays in place until the next add.
void GISceneManager::AddClient(GISceneManagerClient* client)
{
    m_Clients.push_back(client);
    std::stable_sort(m_Clients.begin(), m_Clients.end(),
                     [](const GISceneManagerClient* a, const GISceneManagerClient* b)
                     {
                         // Null entries sort behind all clients, and two nulls compare as equal,
                         // which keeps the ordering valid for the sort.
                         if (a == nullptr || b == nullptr)
                         {
                             return a != nullptr;
                         }
                         return a->GetUpdateOrder() < b->GetUpdateOrder();
                     });
}

void GISceneManager::RemoveClient(GISceneManagerClient* client)
{
    auto found = std::find(m_Clients.begin(), m_Clients.end(), client);
    if (found != m_Clients.end())
    {
        m_Clients.erase(found);
    }
}

void GISceneManager::ResetAllClients()
{
    // Walks the list itself, so a client must not add or remove clients from within ResetGI. The
    // scene-load and notification loops have the same rule.
    for (GISceneManagerClient* client : m_Clients)
    {
        client->ResetGI();
    }
}

bool GISceneManager::ReadModeIsOff()
{
    // Read afresh at each call, so a changed setting takes effect at the next hook or frame.
    m_LightmapGIMode = CurrentLightmapGIMode();
    return m_LightmapGIMode == kLightmapGIModeOff;
}

void GISceneManager::NotifySceneLoaded(const char* scenePath)
{
    if (ReadModeIsOff())
    {
        return;
    }
    for (GISceneManagerClient* client : m_Clients)
    {
        client->LoadSceneData(scenePath);
    }
}

void GISceneManager::CollectLights(int32_t mask, bool all, std::vector<Light*>& lights)
{
    lights.clear();
    const LightManager* manager = GetLightManager();
    if (manager == nullptr)
    {
        return;
    }
    const LightListNode& head = manager->GetHead();
    // The list is a ring whose head holds no light, so the walk starts after the head and stops on
    // reaching it again, before the cast to ListedLight could be applied to it.
    for (const LightListNode* node = head.next; node != nullptr && node != &head; node = node->next)
    {
        Light* light = static_cast<const ListedLight*>(node)->light.light;
        if (light == nullptr || light->IsPersistent() || !light->GetEnabled())
        {
            continue;
        }
        Vorla::GameObject* gameObject = light->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        {
            continue;
        }
        // With mask 3, values 1, 2 and 3 pass while 4 and 6 fail because of bit 4. A value of 0
        // passes under every mask.
        if (all || (light->GetLightmappingForGI() & ~mask) == 0)
        {
            lights.push_back(light);
        }
    }
}

void GISceneManager::Update()
{
    if (ReadModeIsOff())
    {
        return;
    }
    // The active clients are picked once per frame, so one that turns active or inactive during a
    // step is treated as before until the next frame. The copied pointers also mean that a client
    // must not be destroyed before Update ends.
    std::vector<GISceneManagerClient*> active;
    for (GISceneManagerClient* client : m_Clients)
    {
        if (client != nullptr && client->IsActive())
        {
            active.push_back(client);
        }
    }
    if (active.empty())
    {
        return;
    }
    std::vector<Light*> lights;
    // The steps are the outer loop, so every client has finished one step before any starts the
    // next. The order is the one written here, not that of the bit values 32, 8, 16, 64.
    for (const uint32_t bit : {kGIBeginUpdate, kGIUpdateLights, kGIUpdateEnvironment, kGIUpdateGI})
    {
        for (GISceneManagerClient* client : active)
        {
            if ((client->GetUpdateMask() & bit) == 0)
            {
                continue;
            }
            switch (bit)
            {
                case kGIBeginUpdate:
                    client->BeginUpdate();
                    break;
                case kGIUpdateLights:
                {
                    // Collected per client because each has its own bake mask; the vector is
                    // cleared inside and only its storage is reused.
                    CollectLights(client->GetLightBakeMask(), false, lights);
                    HashedSortedArray<GILightRecord> next;
                    for (Light* light : lights)
                    {
                        next.Add({LightHash(*light), light->GetInstanceID()});
                    }
                    GILightChanges changes;
                    if (CompareLightSets(client->GetLightSet(), next, changes))
                    {
                        client->UpdateLights(changes);
                    }
                    break;
                }
                case kGIUpdateEnvironment:
                {
                    const Hash128 hash = client->GetEnvironmentHash();
                    // Clients are told only when the hash differs from the one they stored, so an
                    // unchanged environment costs one hash per frame.
                    if (!(hash == client->GetLastEnvironmentHash()))
                    {
                        client->UpdateEnvironment(hash);
                    }
                    break;
                }
                default:
                    client->UpdateGI();
                    break;
            }
        }
    }
}

void GISceneManager::GlobalNotificationHook()
{
    // The null test comes first, since reading the mode needs a manager.
    if (g_GISceneManager == nullptr || g_GISceneManager->ReadModeIsOff())
    {
        return;
    }
    for (GISceneManagerClient* client : g_GISceneManager->m_Clients)
    {
        client->OnGlobalNotification();
    }
}

void GISceneManager::ExitPlayModeHook()
{
    if (g_GISceneManager == nullptr || g_GISceneManager->ReadModeIsOff())
    {
        return;
    }
    for (GISceneManagerClient* client : g_GISceneManager->m_Clients)
    {
        client->OnExitPlayMode();
    }
}

void GISceneManager::UpdateHook()
{
    if (g_GISceneManager != nullptr)
    {
        g_GISceneManager->Update();
    }
}

void GISceneManager::SceneLoadedHook(const char* scenePath)
{
    if (g_GISceneManager != nullptr)
    {
        g_GISceneManager->NotifySceneLoaded(scenePath);
    }
}

void GISceneManager::ResetAllClientsHook()
{
    if (g_GISceneManager != nullptr)
    {
        g_GISceneManager->ResetAllClients();
    }
}

Light* GetLoadedLight(int32_t instanceID)
{
    Object* object = FindLoadedObject(instanceID);
    // The exact class comparison is what makes the static cast valid; objects of other classes
    // give null.
    return object != nullptr && object->ClassIDOfInstance() == Light::kClassID ? static_cast<Light*>(object) : nullptr;
}

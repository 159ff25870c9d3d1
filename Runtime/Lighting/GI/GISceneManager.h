#pragma once

// The GI scene manager connects the scene to the GI runtimes, its clients: it forwards scene loads,
// the unloading of a scene's objects and two engine notifications, and once a frame tells each
// client which GI-relevant lights appeared, went or changed (by comparing hashed light sets) and
// whether the ambient environment changed (by its hash). One per process; main thread only.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Lighting/GI/HashedSortedArray.h"

#include <cstdint>
#include <vector>

class Light;

// One light of a light set: its hash (the key) and its instance id.
struct GILightRecord
{
    Hash128 hash;
    int32_t instanceID = 0;
};

struct GILightChanges
{
    GILightChanges()
        : added(kMemGI)
        , removed(kMemGI)
    {
    }

    // In the new set only, and in the old set only, each in key order.
    dynamic_array<GILightRecord> added;
    dynamic_array<GILightRecord> removed;
};

// The bits of GetUpdateMask: which per-frame steps a client takes.
enum GIUpdateMaskBits : uint32_t
{
    kGIUpdateLights = 8,
    kGIUpdateEnvironment = 16,
    kGIBeginUpdate = 32,
    kGIUpdateGI = 64,
};

class GISceneManagerClient
{
public:
    GISceneManagerClient() = default;
    virtual ~GISceneManagerClient() = default;
    GISceneManagerClient(const GISceneManagerClient&) = delete;
    GISceneManagerClient& operator=(const GISceneManagerClient&) = delete;

    // Clients run in ascending order.
    virtual int32_t GetUpdateOrder() const { return INT32_MAX; }

    virtual uint32_t GetUpdateMask() const { return 0; }

    virtual void OnGlobalNotification() {}

    virtual void OnExitPlayMode() {}

    virtual void LoadSceneData(const char* /*scenePath*/) {}

    virtual bool HasRealtimeRuntime() const = 0;
    virtual void OnRuntimeEvent(int32_t event) = 0;

    virtual bool NeedsBakedInput() const { return true; }

    virtual void BeginUpdate() {}

    // Takes the removed records out of the light set, then adds the added ones.
    virtual void UpdateLights(const GILightChanges& changes);
    // Keeps the hash as the last environment hash.
    virtual void UpdateEnvironment(const Hash128& hash);

    // The lights whose GI lightmapping value has no bit outside the mask are the client's.
    virtual int32_t GetLightBakeMask() const { return 3; }

    virtual void UpdateGI() {}

    // Empties the light set and forgets the environment hash.
    virtual void ResetGI();

    virtual int32_t GetClientKind() const { return -1; }

    virtual void ReleaseInputBuffers() {}

    // The scene's environment hash now (zero without render settings).
    virtual Hash128 GetEnvironmentHash() const;

    virtual bool IsActive() const { return true; }

    HashedSortedArray<GILightRecord>& GetLightSet() { return m_Lights; }

    const Hash128& GetLastEnvironmentHash() const { return m_EnvironmentHash; }

private:
    HashedSortedArray<GILightRecord> m_Lights;
    Hash128 m_EnvironmentHash;
};

class GISceneManager
{
public:
    static void Create();
    static void Destroy();
    static bool Exists();
    // Only while it exists.
    static GISceneManager& Get();

    GISceneManager(const GISceneManager&) = delete;
    GISceneManager& operator=(const GISceneManager&) = delete;

    // Not owned; a client removes itself before it goes.
    void AddClient(GISceneManagerClient* client);
    void RemoveClient(GISceneManagerClient* client);

    // ResetGI on every client, whatever the lightmap GI mode.
    void ResetAllClients();
    // LoadSceneData on every client in order, unless the lightmap GI mode is 2.
    void NotifySceneLoaded(const char* scenePath);
    // The per-frame update: for the active clients, BeginUpdate, then the light changes, then the
    // environment change, then UpdateGI, each step on the clients whose mask asks for it.
    void Update();

    const dynamic_array<GISceneManagerClient*>& GetClients() const { return m_Clients; }

    // The listed lights that are enabled, on an active game object and not stored as assets, whose
    // GI lightmapping value has no bit outside `mask` (any value with `all`), in list order.
    static void CollectLights(int32_t mask, bool all, std::vector<Light*>& lights);

private:
    GISceneManager();
    ~GISceneManager();

    // Re-reads the lightmap GI mode; true when the GI runtime is off (mode 2).
    bool ReadModeIsOff();

    static void GlobalNotificationHook();
    static void ExitPlayModeHook();
    static void UpdateHook();
    static void SceneLoadedHook(const char* scenePath);
    static void ResetAllClientsHook();

    dynamic_array<GISceneManagerClient*> m_Clients;
    int32_t m_LightmapGIMode = 1;
};

// The loaded object with that instance id when it is exactly a light, else null; nothing is read
// from a file.
Light* GetLoadedLight(int32_t instanceID);

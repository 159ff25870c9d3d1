// The GI scene manager against recording clients: the frame's steps in their order, the light sets
// it hands over, the environment hash, the lightmap GI mode that switches it off, and its hooks.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Lighting/GI/GIHashes.h"
#include "Runtime/Lighting/GI/GISceneManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Every call a client gets, as text, in one log shared by the clients of a test.
class RecordingClient final : public GISceneManagerClient
{
public:
    // The default bake mask 3 takes realtime-only and area lights but leaves out kLightmappingAuto
    // ones, which need bit 4, as the collection test further down shows. The log is held by
    // reference, so it has to outlive the client; the fixture deletes its clients in its
    // destructor body, before its own members go.
    RecordingClient(std::string name, std::vector<std::string>& log, int32_t order, uint32_t mask, int32_t bakeMask = 3)
        : m_Name(std::move(name))
        , m_Log(log)
        , m_Order(order)
        , m_Mask(mask)
        , m_BakeMask(bakeMask)
    {
    }

    int32_t GetUpdateOrder() const override { return m_Order; }

    uint32_t GetUpdateMask() const override { return m_Mask; }

    void OnGlobalNotification() override { Log("global"); }

    void OnExitPlayMode() override { Log("exit"); }

    void LoadSceneData(const char* scenePath) override { Log(std::string("load ") + scenePath); }

    bool HasRealtimeRuntime() const override { return true; }

    void OnRuntimeEvent(int32_t) override {}

    void BeginUpdate() override { Log("begin"); }

    // The lists are copied because the tests look at them after Update() has returned. The base
    // version still has to run, since the tests also read GetLightSet() and expect it to follow
    // these changes.
    void UpdateLights(const GILightChanges& changes) override
    {
        Log("lights");
        lastChanges.added = changes.added;
        lastChanges.removed = changes.removed;
        GISceneManagerClient::UpdateLights(changes);
    }

    // Forwarded to the base for the same reason as the lights: GetLastEnvironmentHash() is
    // compared with the expected hash afterwards.
    void UpdateEnvironment(const Hash128& hash) override
    {
        Log("environment");
        GISceneManagerClient::UpdateEnvironment(hash);
    }

    int32_t GetLightBakeMask() const override { return m_BakeMask; }

    void UpdateGI() override { Log("gi"); }

    void ResetGI() override
    {
        Log("reset");
        GISceneManagerClient::ResetGI();
    }

    bool IsActive() const override { return active; }

    // Holds the lists of the latest UpdateLights call and is not cleared between frames. A frame
    // that makes no call leaves the old lists here, so a test has to look at the log to tell
    // whether the client was called.
    GILightChanges lastChanges;
    // Set to false by a test to keep the client registered while its steps are skipped.
    bool active = true;

private:
    // Joins the client's name and the call with one space, so "early" and "begin" give "early
    // begin". The expected lists in the tests rely on this exact form.
    void Log(const std::string& what) { m_Log.push_back(m_Name + " " + what); }

    std::string m_Name;
    std::vector<std::string>& m_Log;
    int32_t m_Order;
    uint32_t m_Mask;
    int32_t m_BakeMask;
};

// Gives each test a manager, lightmap settings in their manager slot and one shared log. Clients
// and lights made through the helpers belong to the fixture and are destroyed with it, so a test
// must not delete them itself.
class GISceneManagerTest : public testing::Test
{
protected:
    GISceneManagerTest()
    {
        GISceneManager::Create();
        m_Settings =
            static_cast<LightmapSettings*>(CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kLightmapSettingsSlot, m_Settings);
        // The ID is kept beside the pointer because a test may unload the scene, and the settings
        // with it. The destructor can then ask whether the object still exists without touching a
        // stale pointer.
        m_SettingsID = m_Settings->GetInstanceID();
    }

    // The order matters: clients leave the manager before they are deleted, and the manager goes
    // before the lights it collects from. The removal goes through GISceneManager::Get(), so a
    // test that destroys the manager has to create it again before it ends.
    ~GISceneManagerTest() override
    {
        for (RecordingClient* client : m_Clients)
        {
            GISceneManager::Get().RemoveClient(client);
            delete client;
        }
        GISceneManager::Destroy();
        // Objects go in the reverse order of their creation. The list holds plain pointers, so
        // what MakeLight created has to stay alive until here.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            DestroyObjectChecked(*it, false);
        }
        // Unloading a scene's objects takes the scene's managers with them.
        if (Object* settings = FindLoadedObject(m_SettingsID))
        {
            // The slot is emptied first so that it never points at a deleted object.
            SetManagerBySlot(kLightmapSettingsSlot, nullptr);
            DeleteObjectNow(settings);
        }
    }

    // The client is registered at once and takes part from the next Update(). The reference stays
    // valid for the whole test because the vector holds pointers, which may move without moving
    // the clients.
    RecordingClient& AddClient(const char* name, int32_t order, uint32_t mask, int32_t bakeMask = 3)
    {
        m_Clients.push_back(new RecordingClient(name, log, order, mask, bakeMask));
        GISceneManager::Get().AddClient(m_Clients.back());
        return *m_Clients.back();
    }

    Light& MakeLight(int32_t type, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
        m_Objects.push_back(&object);
        GetTransformOf(object)->SetPosition(position);
        Light& light = *static_cast<Light*>(object.FindComponentOfExactClass(Light::kClassID));
        light.SetType(type);
        // Realtime-only lights match the clients' default bake mask of 3. Tests that need another
        // mode change it after this call.
        light.SetLightmapping(Light::kLightmappingRealtimeOnly);
        return light;
    }

    static Transform& TransformOfLight(Light& light) { return *GetTransformOf(*light.GetGameObjectPtr()); }

    std::vector<std::string> log;
    LightmapSettings* m_Settings = nullptr;
    InstanceID m_SettingsID = 0;

private:
    std::vector<RecordingClient*> m_Clients;
    std::vector<Vorla::GameObject*> m_Objects;
};

// Reduces records to their instance IDs in list order, so that a test can compare which lights
// were reported apart from their hashes.
std::vector<int32_t> Ids(const dynamic_array<GILightRecord>& records)
{
    std::vector<int32_t> ids;
    for (const GILightRecord& record : records)
    {
        ids.push_back(record.instanceID);
    }
    return ids;
}
} // namespace

// The clients are added in the order 7, 2, 5, so the expected result can only come from sorting by
// update order, not from the order of registration.
TEST_F(GISceneManagerTest, ClientsRunInOrderAndEachStepRunsOnEveryClientBeforeTheNext)
{
    AddClient("late", 7, kGIUpdateGI | kGIBeginUpdate);
    AddClient("early", 2, kGIBeginUpdate | kGIUpdateGI | kGIUpdateEnvironment);
    RecordingClient& idle = AddClient("idle", 5, kGIBeginUpdate);
    // An inactive client still counts among the three registered ones, yet its begin step must not
    // show up in the log although its mask asks for it.
    idle.active = false;
    ASSERT_EQ(GISceneManager::Get().GetClients().size(), 3u);
    EXPECT_EQ(GISceneManager::Get().GetClients()[0]->GetUpdateOrder(), 2);

    // The default ambient lights the scene, so the environment step reports once; no light is
    // listed, so the light step reports nothing.
    RenderSettings* render =
        static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
    render->m_AmbientMode = RenderSettings::kAmbientFlat;
    SetManagerBySlot(kRenderSettingsSlot, render);
    // The first frame runs through the player loop hook, which shows that the hook leads to the
    // manager's update. Both begin entries come before any later step, and "late" has no
    // environment entry because its mask lacks kGIUpdateEnvironment.
    GetPlayerLoopHooks().globalIlluminationUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"early begin", "late begin", "early environment", "early gi", "late gi"}));
    log.clear();
    // The environment is the same as in the frame before, so its hash is unchanged and the
    // environment step stays silent. The begin and GI steps run in every frame.
    GISceneManager::Get().Update();
    EXPECT_EQ(log, (std::vector<std::string>{"early begin", "late begin", "early gi", "late gi"}));
    SetManagerBySlot(kRenderSettingsSlot, nullptr);
    DeleteObjectNow(render);
}

// Runs the same notifications under workflow 2 and then under workflow 1, so that the silence in
// the first half is known to come from the mode and not from hooks that lead nowhere.
TEST_F(GISceneManagerTest, TheGIModeTwoStopsTheFrameAndTheNotificationsButNotTheReset)
{
    AddClient("client", 1, kGIBeginUpdate | kGIUpdateGI);
    LevelLoaderHooks& loader = GetLevelLoaderHooks();
    // These have to be ASSERTs, because the test calls giSceneLoaded through the pointer below and
    // a null one would crash the run.
    ASSERT_NE(loader.giSceneLoaded, nullptr);
    ASSERT_NE(loader.giResetAllClients, nullptr);

    m_Settings->SetLightmapsWorkflow(2);
    GISceneManager::Get().Update();
    GetGlobalCallbacks().graphicsDeviceReset.Invoke();
    GetGlobalCallbacks().exitPlayMode.Invoke();
    loader.giSceneLoaded("Assets/Level.scene");
    EXPECT_TRUE(log.empty());
    // Called with the mode still at 2: a reset has to reach the clients even while the frame and
    // the notifications are switched off.
    GISceneManager::Get().ResetAllClients();
    EXPECT_EQ(log, (std::vector<std::string>{"client reset"}));

    log.clear();
    m_Settings->SetLightmapsWorkflow(1);
    GetGlobalCallbacks().graphicsDeviceReset.Invoke();
    GetGlobalCallbacks().exitPlayMode.Invoke();
    loader.giSceneLoaded("Assets/Level.scene");
    // Unloading a scene's objects resets the clients before anything goes.
    DestroyLevelObjects();
    // The device reset arrives as "global", the play mode exit as "exit" and the loaded scene as
    // "load" with its path. The closing "reset" comes from DestroyLevelObjects().
    EXPECT_EQ(log, (std::vector<std::string>{"client global", "client exit", "client load Assets/Level.scene",
                                             "client reset"}));
}

TEST_F(GISceneManagerTest, DestroyingTheManagerTakesBackEveryHook)
{
    // Other modules have their own entries in both lists.
    const int deviceResets = GetGlobalCallbacks().graphicsDeviceReset.CountRegistered();
    // Both counts are taken while the fixture's manager is registered and so include its entries.
    // That is why one less is expected after Destroy() and the same number again after Create().
    const int exits = GetGlobalCallbacks().exitPlayMode.CountRegistered();
    GISceneManager::Destroy();
    EXPECT_FALSE(GISceneManager::Exists());
    EXPECT_EQ(GetLevelLoaderHooks().giSceneLoaded, nullptr);
    EXPECT_EQ(GetLevelLoaderHooks().giResetAllClients, nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().globalIlluminationUpdate, nullptr);
    EXPECT_EQ(GetGlobalCallbacks().graphicsDeviceReset.CountRegistered(), deviceResets - 1);
    EXPECT_EQ(GetGlobalCallbacks().exitPlayMode.CountRegistered(), exits - 1);
    // Creating the manager again shows that registration can be repeated without doubling an
    // entry, and it leaves the fixture's destructor a manager to destroy.
    GISceneManager::Create();
    EXPECT_EQ(GetGlobalCallbacks().graphicsDeviceReset.CountRegistered(), deviceResets);
}

// Goes through the life of two lights frame by frame: first seen, unchanged, recoloured, switched
// off and switched on again. The last part compares LightHash() directly and needs no frame.
TEST_F(GISceneManagerTest, LightChangesReachTheClientAsRemovalsAndAdditions)
{
    RecordingClient& client = AddClient("client", 1, kGIUpdateLights);
    Light& point = MakeLight(Light::kTypePoint, Vector3f(1, 2, 3));
    Light& sun = MakeLight(Light::kTypeDirectional, Vector3f(0, 5, 0));
    GISceneManager::Get().Update();
    // Both lights arrive in a single call, so there is one log entry for two additions.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(client.lastChanges.added.size(), 2u);
    EXPECT_TRUE(client.lastChanges.removed.empty());
    EXPECT_EQ(client.GetLightSet().size(), 2u);

    // Nothing changed: no call.
    log.clear();
    GISceneManager::Get().Update();
    EXPECT_TRUE(log.empty());

    // A new colour is a new light for GI.
    const Hash128 before = LightHash(point);
    point.SetColor(ColorRGBAf(1.0f, 0.5f, 0.5f, 1.0f));
    GISceneManager::Get().Update();
    ASSERT_EQ(log.size(), 1u);
    // A changed light appears in both lists under the same instance ID, and only the hash tells
    // the old record from the new one. A client therefore has to match removals by hash as well as
    // by ID.
    EXPECT_EQ(Ids(client.lastChanges.added), std::vector<int32_t>{point.GetInstanceID()});
    EXPECT_EQ(Ids(client.lastChanges.removed), std::vector<int32_t>{point.GetInstanceID()});
    EXPECT_FALSE(client.lastChanges.removed[0].hash == client.lastChanges.added[0].hash);
    EXPECT_EQ(client.lastChanges.removed[0].hash, before);

    // Off for one frame and back with the same hash.
    const Hash128 sunHash = LightHash(sun);
    sun.SetEnabled(false);
    GISceneManager::Get().Update();
    EXPECT_EQ(Ids(client.lastChanges.removed), std::vector<int32_t>{sun.GetInstanceID()});
    // A disabled light is a plain removal; unlike a changed one it has no matching addition.
    EXPECT_TRUE(client.lastChanges.added.empty());
    sun.SetEnabled(true);
    GISceneManager::Get().Update();
    ASSERT_EQ(client.lastChanges.added.size(), 1u);
    EXPECT_EQ(client.lastChanges.added[0].hash, sunHash);
    EXPECT_EQ(client.GetLightSet().size(), 2u);

    // Moving a directional light changes nothing GI sees; moving a point light does.
    TransformOfLight(sun).SetPosition(Vector3f(9, 9, 9));
    EXPECT_EQ(LightHash(sun), sunHash);
    const Hash128 pointHash = LightHash(point);
    TransformOfLight(point).SetPosition(Vector3f(1, 2, 4));
    EXPECT_FALSE(LightHash(point) == pointHash);
    // Rotation is what counts for a directional light: the move to (9, 9, 9) kept the hash, while
    // 30 degrees about x changes it.
    TransformOfLight(sun).SetLocalEulerAngles(Vector3f(30, 0, 0));
    EXPECT_FALSE(LightHash(sun) == sunHash);
}

// Three of the five lights can be collected. The other two fail for reasons no mask can lift: one
// has an inactive game object, the other is marked persistent.
TEST_F(GISceneManagerTest, OnlyEnabledActiveSceneLightsWithinTheMaskAreCollected)
{
    Light& realtime = MakeLight(Light::kTypePoint);
    Light& automatic = MakeLight(Light::kTypePoint);
    automatic.SetLightmapping(Light::kLightmappingAuto);
    Light& area = MakeLight(Light::kTypeArea);
    area.SetLightmapping(Light::kLightmappingAuto);
    Light& hidden = MakeLight(Light::kTypePoint);
    hidden.GetGameObjectPtr()->SetActive(false);
    Light& asset = MakeLight(Light::kTypePoint);
    asset.SetPersistentBit(true);

    // The expected lists compare pointers in order, so the lights have to come out in the order
    // they were created.
    const auto collected = [](int32_t mask)
    {
        std::vector<Light*> lights;
        GISceneManager::CollectLights(mask, false, lights);
        return lights;
    };
    // An area light counts as baked only (2), whatever its own value says.
    EXPECT_EQ(collected(3), (std::vector<Light*>{&realtime, &area}));
    // Bit 4 adds the automatic light. The area light was set to kLightmappingAuto too, yet the
    // mask 4 alone does not find it, because its type decides and not its setting.
    EXPECT_EQ(collected(7), (std::vector<Light*>{&realtime, &automatic, &area}));
    EXPECT_EQ(collected(4), (std::vector<Light*>{&automatic}));
    std::vector<Light*> all;
    // With the second argument true the mask is ignored: 0 would match nothing, but all three
    // eligible lights are returned. The hidden and the persistent light are still left out.
    GISceneManager::CollectLights(0, true, all);
    EXPECT_EQ(all.size(), 3u);
    // The light becomes an ordinary scene object again before the fixture destroys it.
    asset.SetPersistentBit(false);
}

TEST(GIHashes, QuantisingClampsToTheInt32RangeAndCountsNaNAsZero)
{
    struct Case
    {
        float value;
        int32_t expected;
    };

    // The rows fit a scale of 1000, an added half and a cut towards zero. So 1.2345 becomes about
    // 1235.0 and gives 1235, -1.0 becomes -999.5 and gives -999, and -0.0004 becomes 0.1 and gives
    // 0. The value 3e6 would be 3e9, above INT32_MAX at 2147483647, and is clamped.
    const Case cases[] = {
        {1.2345f, 1235},
        {-1.0f, -999},
        {-0.0004f, 0},
        {3e6f, INT32_MAX},
        {-3e6f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
    {
        // Adds the input value to a failure message, since all rows share one EXPECT line.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(QuantizeForGIHash(c.value), c.expected);
    }
}

TEST_F(GISceneManagerTest, APointLightFarAwayHashesAsIfItsTranslationWereTheLargestInt32)
{
    // The world-to-light translation of a light at x = -3e6 is +3e6, past the range once scaled.
    Light& far = MakeLight(Light::kTypePoint, Vector3f(-3e6f, 0, 0));
    // Scaled by 1000 the translations are 3e9, 2.5e9 and 2e9. The first two pass 2147483647 and
    // clamp to the same number, so those hashes agree; the third still fits and stays distinct.
    Light& farther = MakeLight(Light::kTypePoint, Vector3f(-2.5e6f, 0, 0));
    Light& near = MakeLight(Light::kTypePoint, Vector3f(-2e6f, 0, 0));
    EXPECT_EQ(LightHash(far), LightHash(farther));
    EXPECT_FALSE(LightHash(far) == LightHash(near));
    Matrix4x4f placement = far.GetWorldToLightMatrix();
    // Element (0, 3) is the x translation of the world-to-light matrix, which ties the equal
    // hashes above to the clamp.
    EXPECT_EQ(QuantizeForGIHash(placement.Get(0, 3)), INT32_MAX);
}

// The settings are first passed straight to ComputeEnvironmentHash(), one ambient mode after
// another, and each check changes one input against a known hash. Only the last part puts them
// into the manager slot and runs frames.
TEST_F(GISceneManagerTest, TheEnvironmentHashFollowsWhatLightsTheSceneFromAround)
{
    auto* settings = static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
    auto* sky = static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemBaseObject));
    sky->GetWritableSavedProperties().m_Floats[FastPropertyName("_Exposure")] = 1.0f;
    sky->GetWritableSavedProperties().m_TexEnvs[FastPropertyName("_Tex")].m_Texture = PPtr<Texture>(1234);

    // Flat: zero without intensity or with a black sky.
    settings->m_AmbientMode = RenderSettings::kAmbientFlat;
    settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    const Hash128 flat = ComputeEnvironmentHash(*settings);
    EXPECT_TRUE(flat.IsValid());
    settings->m_AmbientIntensity = 0.0f;
    EXPECT_EQ(ComputeEnvironmentHash(*settings), Hash128());
    // The intensity is restored before the sky turns black, so the second zero hash has the colour
    // as its only cause.
    settings->m_AmbientIntensity = 1.0f;
    settings->m_AmbientSkyColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(ComputeEnvironmentHash(*settings), Hash128());

    // Trilight: each colour counts, and no intensity is still zero.
    settings->m_AmbientMode = RenderSettings::kAmbientTrilight;
    const Hash128 trilight = ComputeEnvironmentHash(*settings);
    EXPECT_TRUE(trilight.IsValid());
    // Each colour is replaced and put back in turn, so every comparison differs from the trilight
    // hash in one colour only. The check after the loop confirms that the restored colours give
    // the first hash again.
    for (ColorRGBAf* color :
         {&settings->m_AmbientSkyColor, &settings->m_AmbientEquatorColor, &settings->m_AmbientGroundColor})
    {
        const ColorRGBAf kept = *color;
        *color = ColorRGBAf(0.9f, 0.1f, 0.2f, 1.0f);
        EXPECT_FALSE(ComputeEnvironmentHash(*settings) == trilight);
        *color = kept;
    }
    EXPECT_EQ(ComputeEnvironmentHash(*settings), trilight);
    settings->m_AmbientIntensity = 0.0f;
    EXPECT_EQ(ComputeEnvironmentHash(*settings), Hash128());
    settings->m_AmbientIntensity = 1.0f;

    // Skybox: the sun's direction and the material's values count, the texture reference does not.
    settings->m_AmbientMode = RenderSettings::kAmbientSkybox;
    settings->SetSkyboxMaterial(sky->GetInstanceID());
    Light& sun = MakeLight(Light::kTypeDirectional);
    const Hash128 skybox = ComputeEnvironmentHash(*settings);
    EXPECT_TRUE(skybox.IsValid());
    // Only the referenced ID changes here, from 1234 to 5678, and the hash must stay the same.
    sky->GetWritableSavedProperties().m_TexEnvs[FastPropertyName("_Tex")].m_Texture = PPtr<Texture>(5678);
    EXPECT_EQ(ComputeEnvironmentHash(*settings), skybox);
    sky->GetWritableSavedProperties().m_Floats[FastPropertyName("_Exposure")] = 2.0f;
    const Hash128 brighter = ComputeEnvironmentHash(*settings);
    EXPECT_FALSE(brighter == skybox);
    TransformOfLight(sun).SetLocalEulerAngles(Vector3f(45, 10, 0));
    EXPECT_FALSE(ComputeEnvironmentHash(*settings) == brighter);
    // The sun is moved and its rotation set back to zero. Getting the earlier hash again shows
    // that the direction counts and the position does not.
    TransformOfLight(sun).SetPosition(Vector3f(4, 4, 4));
    TransformOfLight(sun).SetLocalEulerAngles(Vector3f(0, 0, 0));
    EXPECT_EQ(ComputeEnvironmentHash(*settings), brighter);

    // The first frame after a reset hands the client the hash, unless it is zero.
    RecordingClient& client = AddClient("client", 1, kGIUpdateEnvironment);
    SetManagerBySlot(kRenderSettingsSlot, settings);
    GISceneManager::Get().Update();
    EXPECT_EQ(log, std::vector<std::string>{"client environment"});
    EXPECT_EQ(client.GetLastEnvironmentHash(), brighter);
    // The reset forgets the hash the client was last given. It also logs "client reset", which is
    // why the log is cleared before the next frame.
    GISceneManager::Get().ResetAllClients();
    settings->m_AmbientIntensity = 0.0f;
    log.clear();
    GISceneManager::Get().Update();
    EXPECT_TRUE(log.empty());

    // The slot is cleared before the settings are deleted, so that nothing can reach them through
    // it afterwards.
    SetManagerBySlot(kRenderSettingsSlot, nullptr);
    DeleteObjectNow(sky);
    DeleteObjectNow(settings);
}

TEST_F(GISceneManagerTest, TheLoadedLightIsOnlyAnAlreadyLoadedLight)
{
    Light& light = MakeLight(Light::kTypeSpot);
    EXPECT_EQ(GetLoadedLight(light.GetInstanceID()), &light);
    // This ID belongs to a loaded object that is not a light, so the lookup has to check the type
    // as well as the ID.
    EXPECT_EQ(GetLoadedLight(light.GetGameObjectPtr()->GetInstanceID()), nullptr);
    EXPECT_EQ(GetLoadedLight(0), nullptr);
    EXPECT_EQ(GetLoadedLight(987654), nullptr);
}

/*
 * Checks the solver against answers that can be worked out by hand, from one lit patch to two
 * facing patches, a shadowed patch and a probe over a floor. Most tests precompute a tiny scene,
 * add its systems to a manager, queue lights, update and then read clusters or recorded output
 * memory. Commands take effect in Update, so reads come after it. The light falloff test calls
 * LightArrival directly without a manager. The last test runs one busy scene with one worker and
 * with four and asks for identical bytes.
 */
#include "Platform/GIKit/GIEncoding.h"
#include "Platform/GIKit/PayloadLayout.h"
#include "Platform/GIKit/tests/GIKitTestSupport.h"

#include <cmath>
#include <cstring>

namespace VorlaGI
{
namespace
{
// Holds at most one manager, made on first use. The call log and the texture allocator it points
// to are members, so they outlive its release in TearDown.
class SolverTest : public GIKitTest
{
protected:
    void TearDown() override
    {
        // Tests that make their own manager never call Manager() and leave this null. The release
        // comes before the base class's TearDown, so the kit's objects are gone by then.
        if (m_Manager != nullptr)
        {
            m_Manager->Release();
        }
        GIKitTest::TearDown();
    }

    // The group counts only on the call that creates the manager; later calls return the same
    // manager and ignore the argument.
    UpdateManager& Manager(IThreadGroup* group = nullptr)
    {
        if (m_Manager == nullptr)
        {
            UpdateManagerProperties properties;
            properties.threadGroup = group != nullptr ? group : SerialThreadGroup::Create(1);
            properties.textureAllocator = &m_Textures;
            m_Manager = RecordingManager::Create(properties, &m_Calls);
        }
        return *m_Manager;
    }

    static Vector3f Radiosity(const CpuSystem& system, int32_t cluster)
    {
        // Starting from zero gives a refused read a defined value to return, next to the failure
        // it records.
        float rgb[3] = {};
        EXPECT_TRUE(system.GetClusterRadiosity(cluster, rgb));
        return Vector3f(rgb[0], rgb[1], rgb[2]);
    }

    static Vector3f Irradiance(const CpuSystem& system, int32_t cluster)
    {
        float rgb[3] = {};
        EXPECT_TRUE(system.GetClusterIrradiance(cluster, rgb));
        return Vector3f(rgb[0], rgb[1], rgb[2]);
    }

    SystemCalls m_Calls;
    TestTextureAllocator m_Textures;
    RecordingManager* m_Manager = nullptr;
};

// One system with one floor quad and no emission, so all its light comes from what a test adds.
PrecomputeScene SinglePatch(float albedo)
{
    PrecomputeScene scene;
    PrecomputeSystem system;
    system.guid = TestGuid(1);
    system.quads.push_back(FloorQuad(albedo));
    scene.systems.push_back(system);
    return scene;
}

TEST_F(SolverTest, PatchUnderADirectionalLightHasTheAnalyticRadiosityAndItsTexelDecodesToItsIrradiance)
{
    const PrecomputeOutput output = PrecomputeOrFail(SinglePatch(0.5f));
    UpdateManager& manager = Manager();
    const std::vector<CpuSystem*> systems = AddSystems(manager, output);
    manager.EnqueueUpdateLight(TestGuid(900), DirectionalLight(Vector3f(0, -1, 0)));
    // One update is enough: a flat patch alone receives no bounced light from itself, so its
    // radiosity is albedo times irradiance, 0.5 * 1.
    manager.Update();

    const Vector3f b = Radiosity(*systems[0], 0);
    EXPECT_NEAR(b.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.z, 0.5f, 1e-4f);
    // The cast holds because Manager() makes a RecordingManager, and the systems were allocated
    // through it.
    const auto& recording = static_cast<const RecordingSystem&>(*systems[0]);
    ASSERT_NE(recording.Memory(0), nullptr);
    uint32_t texel = 0;
    std::memcpy(&texel, recording.Memory(0), 4);
    // Channel 3 is the multiplier shared by the three colours, so one of the 255 steps of a colour
    // is worth this much. That is the rounding error allowed below.
    const float step = TexelChannel(texel, 3) * kOutputRgbmRange / 255.0f;
    for (int channel = 0; channel < 3; ++channel)
    {
        // The texel holds irradiance, not radiosity, so the albedo is divided out: 0.5 / 0.5 = 1.
        // The light is grey, which lets red stand for all channels.
        EXPECT_NEAR(DecodeRGBM(texel, channel, kOutputRgbmRange), b.x / 0.5f, step);
    }
    // The directional output points at the light.
    uint32_t direction = 0;
    std::memcpy(&direction, recording.Memory(1), 4);
    // The light travels along -Y, so the direction towards it has y = 1, found at the top of
    // channel 1's range.
    EXPECT_NEAR(TexelChannel(direction, 1), 1.0f, 1.0f / 255.0f);
    EXPECT_NEAR(TexelChannel(direction, 3), 1.0f, 1.0f / 255.0f);
}

TEST_F(SolverTest, TwoFacingPatchesReachTheClosedFormSolution)
{
    PrecomputeScene scene;
    PrecomputeSystem system;
    system.guid = TestGuid(1);
    PrecomputeQuad lower = FloorQuad(0.5f);
    lower.emission = Vector3f(1, 1, 1);
    // The order of the edges sets the facing: U x V is (1,0,0) x (0,0,1) = (0,-1,0), so this quad
    // looks down at the lower one. Swapped edges would turn it away and leave nothing to exchange.
    PrecomputeQuad upper = MakeQuad(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), 0.5f);
    system.quads = {lower, upper};
    scene.systems.push_back(system);
    PrecomputeSettings settings;
    settings.pointsPerClusterSide = 8;
    const PrecomputeOutput output = PrecomputeOrFail(scene, settings);
    SystemCoreView core;
    ASSERT_TRUE(ValidateRadSystemCore(output.systems[0].core, core));
    // One transfer in each direction. The assertion also guards the two reads below.
    ASSERT_EQ(core.header.transferCount, 2);
    const float f01 = core.transfers[0].factor;
    const float f10 = core.transfers[1].factor;
    // Two parallel unit squares one apart exchange 0.1998 of their light.
    EXPECT_NEAR(f01, 0.19982f, 2e-3f);
    EXPECT_NEAR(f10, 0.19982f, 2e-3f);

    UpdateManager& manager = Manager();
    const std::vector<CpuSystem*> systems = AddSystems(manager, output);
    // A bounce from one patch to the other keeps about 0.5 * 0.2 = 0.1 of the light, so 20 updates
    // leave nothing measurable to come.
    for (int i = 0; i < 20; ++i)
    {
        manager.Update();
    }
    // Solves b0 = 1 + 0.5 * f01 * b1 with b1 = 0.5 * f10 * b0. For factors near 0.2 that gives b0
    // of about 1.0101 and b1 of about 0.101. The precomputed factors are used, not the ideal
    // 0.19982, so their sampling error does not count against the solver.
    const float b0 = 1.0f / (1.0f - 0.25f * f01 * f10);
    const float b1 = 0.5f * f10 * b0;
    EXPECT_NEAR(Radiosity(*systems[0], 0).x, b0, 1e-4f);
    EXPECT_NEAR(Radiosity(*systems[0], 1).x, b1, 1e-4f);
}

TEST_F(SolverTest, AnOccluderBetweenLightAndPatchLeavesNoDirectLight)
{
    struct Case
    {
        const char* what;
        bool occluder;
        uint32_t flags;
        float expected;
    };

    const Case cases[] = {
        {"open sky", false, 0, 1.0f},
        {"occluder above", true, 0, 0.0f},
        {"occluder, light without shadows", true, kInputLightNoShadows, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PrecomputeScene scene = SinglePatch(0.5f);
        if (c.occluder)
        {
            // The roof runs from -1 to 2 in x and z, past the patch on all sides, so the whole
            // patch is in shadow. Its albedo of 0 keeps it from bouncing light.
            PrecomputeSystem roof;
            roof.guid = TestGuid(2);
            roof.quads.push_back(MakeQuad(Vector3f(-1, 0.5f, -1), Vector3f(3, 0, 0), Vector3f(0, 0, 3), 0.0f));
            scene.systems.push_back(roof);
        }
        const PrecomputeOutput output = PrecomputeOrFail(scene);
        UpdateManagerProperties properties;
        UpdateManager* manager = CreateUpdateManager(properties);
        // Only the patch is added, never the roof. The shadow must therefore come from the patch's
        // own visibility data, made while the roof was in the scene.
        CpuSystem* patch = manager->AllocateSystem(output.systems[0].core, output.systems[0].workspace,
                                                   output.systems[0].visibility, 0);
        ASSERT_TRUE(manager->EnqueueAddSystem(patch));
        InputLight light = DirectionalLight(Vector3f(0, -1, 0));
        light.flags = c.flags;
        manager->EnqueueUpdateLight(TestGuid(900), light);
        manager->Update();
        // Irradiance is read and not radiosity, so the albedo of 0.5 plays no part in the expected
        // values.
        EXPECT_NEAR(Irradiance(*patch, 0).y, c.expected, 1e-5f);
        manager->Release();
    }
}

TEST_F(SolverTest, ProbeAboveALitFloorSeesLightFromBelow)
{
    PrecomputeScene scene = SinglePatch(0.8f);
    // A floor of 5 by 5 from -2 to 3, centred under the probe at 0.5. The edges are ordered so
    // that U x V points up.
    scene.systems[0].quads[0] = MakeQuad(Vector3f(-2, 0, -2), Vector3f(0, 0, 5), Vector3f(5, 0, 0), 0.8f, 2);
    PrecomputeProbeSet probes;
    probes.guid = TestGuid(60);
    probes.positions = {Vector3f(0.5f, 0.5f, 0.5f)};
    scene.probeSets.push_back(probes);
    const PrecomputeOutput output = PrecomputeOrFail(scene);
    UpdateManager& manager = Manager();
    AddSystems(manager, output);
    // The probe set writes its result here: four terms for each of three channels, the constant
    // one first and the y term at index 2.
    float coefficients[12] = {};
    ProbeSet* probeSet = manager.AllocateProbeSet(output.probeSets[0].core, 0, nullptr, 4, coefficients);
    ASSERT_TRUE(manager.EnqueueAddProbeSet(probeSet));
    manager.EnqueueUpdateLight(TestGuid(900), DirectionalLight(Vector3f(0, -1, 0)));
    manager.Update();
    for (int channel = 0; channel < 3; ++channel)
    {
        SCOPED_TRACE(channel);
        const float* terms = coefficients + channel * 4;
        EXPECT_GT(terms[0], 0.0f);
        EXPECT_LT(terms[2], -0.5f * terms[0]) << "the y term points down";
        // The floor is symmetric about the probe, so the two sideways terms nearly cancel.
        EXPECT_LT(std::fabs(terms[1]), 0.2f * std::fabs(terms[2]));
        EXPECT_LT(std::fabs(terms[3]), 0.2f * std::fabs(terms[2]));
        // A surface facing the floor gets about the floor's radiosity; one facing away nothing.
        EXPECT_NEAR(terms[0] - terms[2], 0.8f, 0.15f);
        // The value for a normal n is the constant plus n times the direction terms. With about
        // 0.4 and -0.4 in y, facing down gives 0.8 and facing up gives 0. The wide tolerance
        // leaves room for a floor of finite size and for only four terms.
        EXPECT_NEAR(terms[0] + terms[2], 0.0f, 0.15f);
    }
    // Reading the flag also clears it, so the second call returns false with no update in between.
    EXPECT_TRUE(probeSet->ExchangeOutputChanged());
    EXPECT_FALSE(probeSet->ExchangeOutputChanged());
    manager.Update();
    EXPECT_FALSE(probeSet->ExchangeOutputChanged()) << "an update that changed nothing";
}

TEST(GIKitLights, PointAndSpotLightsFollowTheirFalloffAndCone)
{
    const Vector3f below(0, 0, 0);
    const Vector3f up(0, 1, 0);
    InputLight point;
    point.type = kInputLightPoint;
    point.position = Vector4f(0, 2, 0, 1);
    point.colour = Vector4f(1, 1, 1, 1);
    point.range = 4.0f;
    // The spot light shares position, colour and range with the point light, so on its axis both
    // must give the same value.
    InputLight spot = point;
    spot.type = kInputLightSpot;
    spot.direction = Vector4f(0, -1, 0, 0);
    spot.outerAngle = 60.0f / 180.0f * 3.14159265f;
    spot.innerAngle = 30.0f / 180.0f * 3.14159265f;
    const FalloffTable& curve = DefaultFalloffTable();
    // At a quarter of the range squared distance over the range is 1/16, a sample of the table.
    const float atQuarter = 1.0f / (1.0f + 25.0f / 16.0f);

    struct Case
    {
        const char* what;
        InputLight light;
        Vector3f point;
        Vector3f normal;
        float expected;
    };

    // The lit point is 2 away, beyond this range of 1.5.
    InputLight pastRange = point;
    pastRange.range = 1.5f;
    // At distance 2 with range 4 the falloff input is 4/16 = 0.25, giving 1 / 7.25 or about 0.138.
    // The point at x = 2 lies 45 degrees off the spot's axis, outside the outer cone's 30 degrees
    // to a side.
    const Case cases[] = {
        {"point light straight above", point, below, up, 1.0f / (1.0f + 25.0f * 0.25f)},
        {"point light seen from the back", point, below, Vector3f(0, -1, 0), 0.0f},
        {"point light past its range", pastRange, below, up, 0.0f},
        {"point light at a sample distance", point, Vector3f(0, 1, 0), up, atQuarter},
        {"spot light on its axis", spot, below, up, 1.0f / (1.0f + 25.0f * 0.25f)},
        {"spot light outside its outer cone", spot, Vector3f(2, 0, 0), up, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vector3f irradiance(0, 0, 0);
        Vector3f toLight;
        float distance = 0.0f;
        // Returns whether any light arrives; the test reads the irradiance only when it is true.
        const bool lit = LightArrival(c.light, curve, c.point, c.normal, &irradiance, &toLight, &distance);
        EXPECT_EQ(lit, c.expected > 0.0f);
        EXPECT_NEAR(lit ? irradiance.x : 0.0f, c.expected, 0.02f);
    }
    // Between the inner and outer cone the light fades with the cosine of the angle.
    Vector3f inside;
    Vector3f between;
    Vector3f toLight;
    float distance = 0.0f;
    ASSERT_TRUE(LightArrival(spot, curve, Vector3f(0.2f, 0, 0), up, &inside, &toLight, &distance));
    // With the light 2 above, x = 0.2 is about 6 degrees off the axis, inside the inner cone's 15,
    // while x = 0.9 is about 24 degrees, between 15 and 30.
    ASSERT_TRUE(LightArrival(spot, curve, Vector3f(0.9f, 0, 0), up, &between, &toLight, &distance));
    const float cosine = 2.0f / std::sqrt(0.81f + 4.0f);
    // The angles are full cone angles, hence the halves. Here the cosine is about 0.912 between
    // 0.866 and 0.966, so the cone passes about 0.46 of the light.
    const float cone = (cosine - std::cos(0.5f * spot.outerAngle)) /
                       (std::cos(0.5f * spot.innerAngle) - std::cos(0.5f * spot.outerAngle));
    // The table is looked up by squared distance over squared range, about 0.30 here, which avoids
    // a square root.
    const float q = (0.81f + 4.0f) / 16.0f;
    // The cosine appears once more by itself because the surface looks straight up and is tilted
    // from the light by the same angle.
    EXPECT_NEAR(between.x, cosine * cone * EvaluateFalloff(curve, q), 1e-5f);
    EXPECT_GT(inside.x, between.x);
}

// Every byte the kit wrote over ten updates of a lit, bouncing box with an environment.
std::vector<uint8_t> RunBox(IThreadGroup* group)
{
    const PrecomputeOutput output = PrecomputeOrFail(BoxRoomScene(0.7f, 0.3f, 3));
    TestTextureAllocator textures;
    SystemCalls calls;
    UpdateManagerProperties properties;
    properties.threadGroup = group;
    properties.textureAllocator = &textures;
    RecordingManager* manager = RecordingManager::Create(properties, &calls);
    std::vector<CpuSystem*> systems = AddSystems(*manager, output);
    std::vector<float> probes(12 * 2, 0.0f);
    ProbeSet* probeSet = manager->AllocateProbeSet(output.probeSets[0].core, 0, nullptr, 4, probes.data());
    manager->EnqueueAddProbeSet(probeSet);
    const RadSystemCore* cores[] = {output.systems[0].core, output.systems[1].core};
    RadCubeMapCore* cubeCore = CreateRadCubeMapCore(TestGuid(70), 4, Vector3f(0.5f, 0.5f, 0.5f), cores, 2, 8);
    manager->EnqueueAddCubeMap(manager->AllocateCubeMap(cubeCore, nullptr, 1, Matrix4x4f().SetIdentity()));
    InputLight point;
    point.type = kInputLightPoint;
    point.position = Vector4f(0.5f, 0.8f, 0.5f, 1.0f);
    point.colour = Vector4f(2, 1.5f, 1, 1);
    point.range = 3.0f;
    manager->EnqueueUpdateLight(TestGuid(900), point);
    const std::vector<float> sky = UniformEnvironment(0.25f);
    manager->EnqueueUpdateEnvironment(TestGuid(800), 8, sky.data());
    // An environment lights a system only once that system names it, so queuing the sky alone
    // would not be enough.
    for (const CpuSystem* system : systems)
    {
        SetSystemEnvironment(*manager, system->GetGuid(), TestGuid(800));
    }
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 10; ++i)
    {
        // Bytes are gathered after every update, so a difference in an early one is caught even if
        // later ones agree again.
        manager->Update();
        for (CpuSystem* system : systems)
        {
            const auto& recording = static_cast<const RecordingSystem&>(*system);
            for (int32_t index = 0; index < 2; ++index)
            {
                // Takes the whole buffer, including the bytes past each row, so stray writes there
                // count as differences too.
                bytes.insert(bytes.end(), recording.Memory(index),
                             recording.Memory(index) + recording.MemoryBytes(index));
            }
        }
        // Compares the floats by their bits, so even a last-digit rounding difference between runs
        // shows.
        const auto* raw = reinterpret_cast<const uint8_t*>(probes.data());
        bytes.insert(bytes.end(), raw, raw + probes.size() * sizeof(float));
        for (const auto& face : textures.textures[0]->faces)
        {
            bytes.insert(bytes.end(), face.begin(), face.end());
        }
    }
    // The cube map in the manager uses the core, which belongs to the caller, so the manager goes
    // first.
    manager->Release();
    ReleaseRadCubeMapCore(cubeCore);
    return bytes;
}

// Float sums depend on their order, so equal bytes mean that the split of work among threads does
// not reach the results.
TEST_F(SolverTest, FourWorkersAndOneWriteTheSameBytes)
{
    const std::vector<uint8_t> serial = RunBox(SerialThreadGroup::Create(1));
    const std::vector<uint8_t> threaded = RunBox(CreateThreadedTestGroup(4));
    ASSERT_FALSE(serial.empty());
    EXPECT_TRUE(serial == threaded);
}
} // namespace
} // namespace VorlaGI

/*
 * Checks the command queue of the update manager and what its objects write, on two small floors
 * that exchange no light. The fixture keeps one precomputed output for the whole test; tests
 * allocate objects from it, queue commands, and call Update or Flush before looking at the result.
 * Recording systems and test textures stand at the receiving end, so tests can see which memory
 * was requested, written and uploaded. Refused input, commands for absent objects and ownership
 * after removal are covered as well.
 */
#include "Platform/GIKit/GIEncoding.h"
#include "Platform/GIKit/tests/GIKitTestSupport.h"

#include <cstring>

namespace VorlaGI
{
namespace
{
// A manager over two separate floors (systems 1 and 2), lit by nothing until a test says so.
class UpdateManagerTest : public GIKitTest
{
protected:
    // Builds the scene afresh for each test and creates the manager, but adds no system to it;
    // tests do that themselves.
    void SetUp() override
    {
        GIKitTest::SetUp();
        PrecomputeScene scene;
        for (uint64_t id = 1; id <= 2; ++id)
        {
            PrecomputeSystem system;
            system.guid = TestGuid(id);
            PrecomputeQuad floor = FloorQuad(0.5f, 1, 4);
            // Puts the floors at x = 3 and x = 6 in the same plane. They cannot see each other, so
            // neither adds bounced light to the other's result.
            floor.origin = Vector3f(float(id) * 3.0f, 0, 0);
            // Materials 101 and 102; the albedo test names the first of them.
            floor.material = TestGuid(100 + id);
            system.quads.push_back(floor);
            scene.systems.push_back(system);
        }
        PrecomputeProbeSet probes;
        probes.guid = TestGuid(50);
        // Over the middle of the first floor.
        probes.positions = {Vector3f(3.5f, 0.5f, 0.5f)};
        scene.probeSets.push_back(probes);
        m_Output = PrecomputeOrFail(scene);
        UpdateManagerProperties properties;
        properties.threadGroup = SerialThreadGroup::Create(2);
        properties.textureAllocator = &m_Textures;
        m_Manager = RecordingManager::Create(properties, &m_Calls);
        ASSERT_NE(m_Manager, nullptr);
    }

    void TearDown() override
    {
        // The manager's systems were allocated from the blobs in m_Output, so it must be released
        // before they are dropped.
        m_Manager->Release();
        m_Output = PrecomputeOutput();
        GIKitTest::TearDown();
    }

    // Makes a system but does not queue it. It stays with the test until EnqueueAddSystem accepts
    // it.
    CpuSystem* Allocate(size_t index)
    {
        const PrecomputedSystem& made = m_Output.systems[index];
        return m_Manager->AllocateSystem(made.core, made.workspace, made.visibility, 1);
    }

    // The Guid must belong to a system that an update or flush has already added, because the
    // result is dereferenced.
    RecordingSystem& Recording(const Guid& guid)
    {
        CpuSystem* system = m_Manager->FindSystem(guid);
        EXPECT_NE(system, nullptr);
        return static_cast<RecordingSystem&>(*system);
    }

    // Output 0 of a system, without the bytes between rows.
    std::vector<uint8_t> Output(const Guid& guid)
    {
        const RecordingSystem& system = Recording(guid);
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_TRUE(system.GetOutputSize(&width, &height));
        std::vector<uint8_t> texels;
        // Before the first output is requested there is no memory, and the result is empty. It
        // then differs from any written output.
        for (int32_t row = 0; row < height && system.Memory(0) != nullptr; ++row)
        {
            // Steps by the pitch, which is larger than the row, but copies only the four bytes of
            // each texel.
            const uint8_t* start = system.Memory(0) + size_t(row) * size_t(system.GetOutputPitch(0));
            texels.insert(texels.end(), start, start + width * 4);
        }
        return texels;
    }

    // The Guid is always the same, so a second call changes the existing light and does not add
    // another.
    void Light(float intensity)
    {
        m_Manager->EnqueueUpdateLight(TestGuid(900), DirectionalLight(Vector3f(0, -1, 0), intensity));
    }

    PrecomputeOutput m_Output;
    SystemCalls m_Calls;
    TestTextureAllocator m_Textures;
    RecordingManager* m_Manager = nullptr;
};

TEST_F(UpdateManagerTest, CommandsAreCarriedOutInCallOrder)
{
    const Guid a = TestGuid(1);
    const Guid b = TestGuid(2);
    ASSERT_TRUE(m_Manager->EnqueueAddSystem(Allocate(0)));
    EXPECT_FALSE(m_Manager->HasSystem(a)) << "nothing is carried out before the update";
    // Queued after the add of the same system and carried out in the same update. If removals ran
    // ahead of adds, system 1 would still be there below.
    m_Manager->EnqueueRemoveSystem(a, false);
    ASSERT_TRUE(m_Manager->EnqueueAddSystem(Allocate(1)));
    m_Manager->Update();
    EXPECT_FALSE(m_Manager->HasSystem(a));
    EXPECT_TRUE(m_Manager->HasSystem(b));

    // A removal and a flush free the system before the flush returns.
    const int64_t withSystem = Live();
    m_Manager->EnqueueRemoveSystem(b, false);
    m_Manager->Flush();
    EXPECT_FALSE(m_Manager->HasSystem(b));
    EXPECT_LT(Live(), withSystem);

    // A kept system comes back to the caller, who may add it again.
    CpuSystem* kept = Allocate(0);
    ASSERT_TRUE(m_Manager->EnqueueAddSystem(kept));
    // A system that has been handed over cannot be queued a second time, which would give it two
    // owners in the queue. Null is refused as well.
    EXPECT_FALSE(m_Manager->EnqueueAddSystem(kept)) << "already handed over";
    EXPECT_FALSE(m_Manager->EnqueueAddSystem(nullptr));
    // The flag asks for the system to be kept and not freed. The caller has it back only once the
    // flush has carried out the removal.
    m_Manager->EnqueueRemoveSystem(a, true);
    m_Manager->Flush();
    EXPECT_TRUE(m_Manager->EnqueueAddSystem(kept));
    // Hands the system to the manager for good, so the release in TearDown frees it.
    m_Manager->Flush();
    EXPECT_TRUE(m_Manager->HasSystem(a));
}

TEST_F(UpdateManagerTest, LightsAndEnvironmentSetBetweenUpdatesAreBothUsedByTheNext)
{
    AddSystems(*m_Manager, m_Output);
    const Guid sky = TestGuid(800);
    // Names an environment that does not exist yet. That is allowed and gives no light, as the
    // exact zero below shows.
    SetSystemEnvironment(*m_Manager, TestGuid(1), sky);
    m_Manager->Update();
    float before[3] = {};
    ASSERT_TRUE(m_Manager->FindSystem(TestGuid(1))->GetClusterIrradiance(0, before));
    EXPECT_EQ(before[0], 0.0f);

    // Light and sky are queued together, so one update has to take in both: 1 + 1.571 = 2.571.
    Light(1.0f);
    const std::vector<float> environment = UniformEnvironment(0.5f);
    m_Manager->EnqueueUpdateEnvironment(sky, 8, environment.data());
    m_Manager->Update();
    float both[3] = {};
    ASSERT_TRUE(m_Manager->FindSystem(TestGuid(1))->GetClusterIrradiance(0, both));
    // The light gives 1; a uniform sky of radiance 0.5 over an open hemisphere gives 0.5 pi.
    EXPECT_NEAR(both[0], 1.0f + 0.5f * 3.14159265f, 0.05f);
    // System 2 names no environment and sees only the light.
    ASSERT_TRUE(m_Manager->FindSystem(TestGuid(2))->GetClusterIrradiance(0, both));
    EXPECT_NEAR(both[0], 1.0f, 1e-5f);

    // System 1 still names the sky when it is removed. The result must drop to exactly zero, with
    // no remainder of the earlier light.
    m_Manager->EnqueueRemoveEnvironment(sky);
    m_Manager->EnqueueRemoveLight(TestGuid(900));
    m_Manager->Update();
    ASSERT_TRUE(m_Manager->FindSystem(TestGuid(1))->GetClusterIrradiance(0, both));
    EXPECT_EQ(both[0], 0.0f);
}

TEST_F(UpdateManagerTest, RemainingUpdatesDecideWhichUpdatesChangeTheOutput)
{
    AddSystems(*m_Manager, m_Output);
    const Guid a = TestGuid(1);
    float intensity = 1.0f;
    // Raises the light before each update, so an object that is updated must change its output. An
    // unchanged output therefore means that the update skipped it. The intensity is captured by
    // reference and keeps growing from call to call.
    const auto changedAfterUpdate = [&]()
    {
        const std::vector<uint8_t> before = Output(a);
        intensity += 0.25f;
        Light(intensity);
        m_Manager->Update();
        return Output(a) != before;
    };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(changedAfterUpdate()) << "a new object keeps updating, update " << i;
    }
    // A count of 1 pays for one update, after which the object holds its output though the light
    // goes on changing.
    m_Manager->EnqueueSetAllRemainingUpdates(1);
    EXPECT_TRUE(changedAfterUpdate());
    EXPECT_FALSE(changedAfterUpdate()) << "held after its one update";
    EXPECT_FALSE(changedAfterUpdate());
    // Marking gives back the count set above, here one update, so the object is held again after
    // the next one.
    m_Manager->EnqueueMarkAllForUpdate();
    EXPECT_TRUE(changedAfterUpdate()) << "marking restarts a held object";
    EXPECT_FALSE(changedAfterUpdate());
    // A negative count sets no limit.
    m_Manager->EnqueueSetAllRemainingUpdates(-1);
    EXPECT_TRUE(changedAfterUpdate());
    EXPECT_TRUE(changedAfterUpdate());
}

TEST_F(UpdateManagerTest, OutputsAreRequestedOnceMarkedThenCommittedAndKeepThePitch)
{
    ASSERT_TRUE(m_Manager->EnqueueAddSystem(Allocate(0)));
    Light(1.0f);
    m_Manager->Update();
    // The second update is there to show that memory is requested once: its entries in the log
    // begin with the write of output 0, without a request.
    m_Manager->Update();
    // Both outputs are written before the single commit of each update.
    const std::vector<std::string> expected = {"request 0", "updated 0 1", "request 1",   "updated 1 1",
                                               "commit",    "updated 0 1", "updated 1 1", "commit"};
    EXPECT_EQ(m_Calls.calls, expected);

    // Rows are written at the system's pitch; the bytes past each row stay as they were.
    const RecordingSystem& system = Recording(TestGuid(1));
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(system.GetOutputSize(&width, &height));
    for (int32_t index = 0; index < 2; ++index)
    {
        const uint8_t* memory = system.Memory(index);
        ASSERT_EQ(system.GetOutputPitch(index), width * 4 + RecordingSystem::kExtraPitch);
        for (int32_t row = 0; row < height; ++row)
        {
            // Start of the bytes between the end of this row's texels and the next row.
            const uint8_t* gap = memory + size_t(row) * size_t(system.GetOutputPitch(index)) + size_t(width) * 4;
            for (int32_t i = 0; i < RecordingSystem::kExtraPitch; ++i)
            {
                EXPECT_EQ(gap[i], RecordingSystem::kMarker) << "output " << index << " row " << row;
            }
            // The first byte of the row must have lost the marker. Without this check, a system
            // that wrote nothing at all would pass the test of the gap.
            EXPECT_NE(memory[size_t(row) * size_t(system.GetOutputPitch(index))], RecordingSystem::kMarker);
        }
    }
}

TEST_F(UpdateManagerTest, SystemTexturesFromTheAllocatorReceiveTheOutputsInsteadOfCpuMemory)
{
    // These flags make the allocator give out textures for systems but none for cube maps.
    TestTextureAllocator textures(false, true);
    UpdateManagerProperties properties;
    properties.textureAllocator = &textures;
    SystemCalls calls;
    RecordingManager* manager = RecordingManager::Create(properties, &calls);
    const PrecomputedSystem& made = m_Output.systems[0];
    ASSERT_TRUE(manager->EnqueueAddSystem(manager->AllocateSystem(made.core, made.workspace, made.visibility, 1)));
    manager->EnqueueUpdateLight(TestGuid(900), DirectionalLight(Vector3f(0, -1, 0)));
    manager->Update();
    // An empty log means that no CPU memory was requested, written or committed once the allocator
    // supplied textures.
    EXPECT_TRUE(calls.calls.empty());
    // One texture for each of the system's two outputs; the first holds the irradiance.
    ASSERT_EQ(textures.textures.size(), 2u);
    EXPECT_EQ(textures.textures[0]->uploads, 1);
    uint32_t texel = 0;
    std::memcpy(&texel, textures.textures[0]->faces[0].data(), 4);
    // The floor receives 1 from the light. The tolerance is the largest step the encoding can
    // have, that of a full multiplier.
    EXPECT_NEAR(DecodeRGBM(texel, 0, kOutputRgbmRange), 1.0f, kOutputRgbmRange / 255.0f);
    manager->Release();
    // The test allocator keeps its record of the texture after the kit has let go of it, so the
    // flag can still be read.
    EXPECT_TRUE(textures.textures[0]->released);
}

TEST_F(UpdateManagerTest, CubeMapsWriteTheirFacesAndUploadOncePerChange)
{
    AddSystems(*m_Manager, m_Output);
    // Only the first floor's core is listed, so it is the one floor this cube map can see.
    const RadSystemCore* cores[] = {m_Output.systems[0].core};
    RadCubeMapCore* core = CreateRadCubeMapCore(TestGuid(70), 4, Vector3f(3.5f, 0.5f, 0.5f), cores, 1, 8);
    ASSERT_NE(core, nullptr);
    Matrix4x4f identity;
    identity.SetIdentity();

    TestTextureAllocator none(false);
    // An allocator passed here is used in place of the manager's own. Passing null, as below,
    // falls back to the one from the manager's properties.
    EXPECT_EQ(m_Manager->AllocateCubeMap(core, &none, 1, identity), nullptr) << "no texture, no cube map";

    CubeMap* cubeMap = m_Manager->AllocateCubeMap(core, nullptr, 1, identity);
    ASSERT_NE(cubeMap, nullptr);
    ASSERT_NE(cubeMap->GetTextureUpdater(), nullptr);
    ASSERT_TRUE(m_Manager->EnqueueAddCubeMap(cubeMap));
    Light(1.0f);
    const std::vector<float> sky = UniformEnvironment(0.25f);
    m_Manager->EnqueueUpdateEnvironment(TestGuid(800), 8, sky.data());
    SetCubeMapEnvironment(*m_Manager, TestGuid(70), TestGuid(800));
    m_Manager->Update();
    const TestTextureAllocator::Texture& texture = *m_Textures.textures[0];
    EXPECT_EQ(texture.uploads, 1);
    // The -Y face looks at the lit floor (radiosity 0.5, radiance 0.5 / pi); +Y sees the sky.
    for (int face = 0; face < 6; ++face)
    {
        uint32_t texel = 0;
        // Row 2, column 2 of a face of 4 by 4 texels, byte 40, next to the face's centre. On the
        // side faces such a texel looks down at most a quarter unit per unit. The floor plane is
        // 0.5 below, so that ray meets it 2 units out, far past the floor's edge, and sees the
        // sky.
        std::memcpy(&texel, texture.faces[size_t(face)].data() + (2 * 4 + 2) * 4, 4);
        // Faces run +X, -X, +Y, -Y, +Z, -Z, so 3 looks down. The floor's radiance is 0.5 / pi,
        // about 0.159, against 0.25 for the sky.
        const float expected = face == 3 ? 0.5f / 3.14159265f : 0.25f;
        EXPECT_NEAR(DecodeRGBM(texel, 0, kOutputRgbmRange), expected, kOutputRgbmRange / 255.0f) << "face " << face;
    }
    m_Manager->Update();
    EXPECT_EQ(texture.uploads, 1) << "nothing changed";
    // A changed light must cause one more upload, which shows that the skipped one before was not
    // the cube map having stopped.
    Light(2.0f);
    m_Manager->Update();
    EXPECT_EQ(texture.uploads, 2);
    m_Manager->EnqueueRemoveCubeMap(TestGuid(70), false);
    m_Manager->Flush();
    EXPECT_TRUE(texture.released);
    // The core belongs to the test and may go only after the flush has removed the cube map made
    // from it.
    ReleaseRadCubeMapCore(core);
}

TEST_F(UpdateManagerTest, CommandsNamingAbsentObjectsDoNothingAndAreCounted)
{
    AddSystems(*m_Manager, m_Output);
    const Guid absent = TestGuid(404);
    // The test looks at the growth of the counter, so what setup has already added does not
    // matter.
    const int64_t before = m_Manager->GetStatistics().commandsForMissingObjects;
    // The sevens and the -1 are marks: they show whether the copy touched the buffer and whether
    // it reported a count.
    float buffer[4] = {7, 7, 7, 7};
    int32_t written = -1;
    m_Manager->EnqueueRemoveSystem(absent, false);
    m_Manager->EnqueueRemoveProbeSet(absent, false);
    m_Manager->EnqueueRemoveLight(absent);
    SetSystemEnvironment(*m_Manager, absent, TestGuid(800));
    m_Manager->EnqueueSetParameter(absent, &CpuSystem::ApplyAlbedoData, SystemAlbedoData{});
    m_Manager->EnqueueCopyInputLighting({absent, buffer, 1, &written});
    m_Manager->Update();
    // One for each command: three removals, the environment, the albedo and the copy.
    EXPECT_EQ(m_Manager->GetStatistics().commandsForMissingObjects - before, 6);
    // Even without its system the copy reports a count of 0, so a host waiting for the result
    // learns that nothing came.
    EXPECT_EQ(written, 0);
    EXPECT_EQ(buffer[0], 7.0f);
    EXPECT_TRUE(m_Manager->HasSystem(TestGuid(1)));
}

TEST_F(UpdateManagerTest, InputLightingIsCopiedForTheDebugPoints)
{
    AddSystems(*m_Manager, m_Output);
    Light(2.0f);
    m_Manager->Update();
    const InputWorkspace* workspace = m_Output.systems[0].workspace;
    const int32_t points = GetNumberOfPointsInInputWorkspace(workspace);
    ASSERT_GT(points, 0);
    // Four floats for each point. The block comes from the kit's allocator and must go back
    // through KitFree.
    float* lighting = static_cast<float*>(KitAlloc(size_t(points) * 4 * sizeof(float)));
    int32_t written = 0;
    m_Manager->EnqueueCopyInputLighting({TestGuid(1), lighting, points, &written});
    // The lighting was computed in the update before, so a flush is enough to carry out the copy.
    m_Manager->Flush();
    EXPECT_EQ(written, points);
    for (int32_t p = 0; p < points; ++p)
    {
        InputWorkspaceLitDebugPoint point;
        ASSERT_TRUE(GetInputWorkspaceLitDebugPoint(workspace, lighting, p, &point));
        EXPECT_FLOAT_EQ(point.lighting.r, 2.0f);
        EXPECT_FLOAT_EQ(point.lighting.a, 1.0f);
        EXPECT_FLOAT_EQ(point.normal.y, 1.0f);
    }
    InputWorkspaceLitDebugPoint past;
    // The point count itself is the first index out of range and must be refused.
    EXPECT_FALSE(GetInputWorkspaceLitDebugPoint(workspace, lighting, points, &past));
    KitFree(lighting);
}

TEST_F(UpdateManagerTest, AlbedoDataFromTheHostReplacesTheRecordedAlbedo)
{
    AddSystems(*m_Manager, m_Output);
    Light(1.0f);
    m_Manager->Update();
    float radiosity[3] = {};
    m_Manager->FindSystem(TestGuid(1))->GetClusterRadiosity(0, radiosity);
    EXPECT_NEAR(radiosity[0], 0.5f, 1e-5f) << "the recorded albedo until the host sends one";

    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetTextureAlbedoSize(m_Output.systems[0].core, &width, &height));
    // The arrays follow the albedo size of the core, which is asked for separately and need not be
    // the output's size.
    std::vector<uint32_t> albedo(size_t(width) * size_t(height), PackRGBA8(1.0f, 0.2f, 0.0f, 1.0f));
    std::vector<uint32_t> emission(albedo.size(), 0);
    const TextureAlbedoWorkspaceMaterialData* data = m_Output.systems[0].albedo;
    // Scratch memory for the call below, in the size the kit asks for with this material data.
    std::vector<uint8_t> lookup(size_t(CalcMaterialGuidsLookupWorkspaceSize(data)));
    const Vector4f scale(97, 97, 97, 97);
    const ColorRGBAf none(0, 0, 0, 0);
    // Null in place of the albedo array leaves albedo alone; only the emission of material 101,
    // the first floor's, is filled in, with blue 3.
    ASSERT_TRUE(UpdateMaterialInAlbedoTextures(data, nullptr, emission.data(), width, height, TestGuid(101), {}, {},
                                               scale, none, ColorRGBAf(0, 0, 3, 1), none, scale, lookup.data()));
    SystemAlbedoData record;
    record.albedo = albedo.data();
    record.emission = emission.data();
    // Must match the scale the emission was packed with. The texels hold fractions of it, and 3 is
    // about 0.031 of 97, so another scale would change the brightness.
    record.emissionScale = 97.0f;
    // The record holds pointers, and the command runs in the next update, so the arrays are kept
    // alive past it.
    m_Manager->EnqueueSetParameter(TestGuid(1), &CpuSystem::ApplyAlbedoData, record);
    m_Manager->Update();
    m_Manager->FindSystem(TestGuid(1))->GetClusterRadiosity(0, radiosity);
    // Radiosity is irradiance 1 times the new albedo plus emission: 1, 0.2 and 0 + 3. Since 0.2 is
    // exactly 51/255, green needs no room for rounding, while the blue is given one step of the
    // emission scale.
    EXPECT_NEAR(radiosity[0], 1.0f, 1e-5f);
    EXPECT_NEAR(radiosity[1], 0.2f, 1e-5f);
    EXPECT_NEAR(radiosity[2], 3.0f, 97.0f / 255.0f);
}

TEST_F(UpdateManagerTest, WorkerPropertiesOutOfRangeAreRefused)
{
    struct Case
    {
        const char* what;
        void (*change)(UpdateManagerWorkerProperties&);
        bool accepted;
    };

    // The order matters: "half bounce" is the last accepted case, and the check at the end looks
    // for its value.
    const Case cases[] = {
        {"defaults", [](UpdateManagerWorkerProperties&) {}, true},
        {"half bounce", [](UpdateManagerWorkerProperties& p) { p.bounceScale = 0.5f; }, true},
        {"unknown solver mode", [](UpdateManagerWorkerProperties& p) { p.solverMode = 2; }, false},
        {"bounce above 1", [](UpdateManagerWorkerProperties& p) { p.bounceScale = 1.5f; }, false},
        {"NaN output scale", [](UpdateManagerWorkerProperties& p) { p.indirectOutputScale = std::nanf(""); }, false},
        {"negative threshold", [](UpdateManagerWorkerProperties& p) { p.temporalCoherenceThreshold = -1; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts from the defaults each time, so a refused case has one bad field and carries
        // nothing over from the case before.
        UpdateManagerWorkerProperties properties;
        c.change(properties);
        EXPECT_EQ(m_Manager->SetWorkerProperties(properties), c.accepted);
    }
    m_Manager->Flush();
    // The four refused calls after "half bounce" must have left its value in place; had the bounce
    // scale of 1.5 been stored, it would show here.
    EXPECT_EQ(m_Manager->GetWorkerProperties().bounceScale, 0.5f);
}
} // namespace
} // namespace VorlaGI

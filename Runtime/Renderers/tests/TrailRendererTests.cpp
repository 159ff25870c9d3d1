#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
double g_TrailTestNow = 0.0;

double TrailTestClock()
{
    return g_TrailTestNow;
}
} // namespace

// A delayed-call manager and the test clock for one test. Declared before the test's objects, so
// it goes after them: its clean-up would run the scheduled destructions.
class TrailTestServices
{
public:
    TrailTestServices()
    {
        g_TrailTestNow = 0.0;
        TrailRenderer::SetClock(&TrailTestClock);
        calls = static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemDefault));
        SetDelayedCallManager(calls);
    }

    ~TrailTestServices()
    {
        TrailRenderer::SetClock(nullptr);
        SetDelayedCallManager(nullptr);
        DeleteObjectNow(calls);
    }

    TrailTestServices(const TrailTestServices&) = delete;
    TrailTestServices& operator=(const TrailTestServices&) = delete;

    DelayedCallManager* calls = nullptr;
};

class TrailRendererTest : public MeshDeviceTest
{
public:
    TrailRenderer& MakeTrail()
    {
        return static_cast<TrailRenderer&>(objects.Add(objects.Make(true), TrailRenderer::kClassID));
    }

    // Moves the trail's object (the transform message sets the moved flag) and runs one update.
    static void MoveAndUpdate(TrailRenderer& trail, const Vector3f& position, double now)
    {
        RendererTestObjects::TransformOf(trail).SetLocalPosition(position);
        Update(trail, now);
    }

    static void Update(TrailRenderer& trail, double now)
    {
        g_TrailTestNow = now;
        trail.UpdateSceneRegistration();
    }

    size_t PendingDestructions() const { return services.calls->GetPendingCount(); }

    TrailTestServices services;
    RendererTestScene scene;
    RendererTestObjects objects;
};

TEST_F(TrailRendererTest, PositionsExpireAfterTheirLifetimeAndCloseOnesAreNotRecorded)
{
    TrailRenderer& trail = MakeTrail();
    EXPECT_EQ(trail.GetTime(), 5.0f);
    Update(trail, 10.0); // moved since the reset: records the start
    ASSERT_EQ(trail.GetPoints().size(), 1u);
    EXPECT_EQ(trail.GetPoints().front().time, 10.0f);

    // Closer than the minimum distance to the newest point: kept as it is.
    MoveAndUpdate(trail, Vector3f(0.05f, 0, 0), 11.0);
    EXPECT_EQ(trail.GetPoints().size(), 1u);
    MoveAndUpdate(trail, Vector3f(0.15f, 0, 0), 12.0);
    EXPECT_EQ(trail.GetPoints().size(), 2u);

    Update(trail, 15.0);
    EXPECT_EQ(trail.GetPoints().size(), 2u);
    Update(trail, 15.001);
    ASSERT_EQ(trail.GetPoints().size(), 1u);
    EXPECT_EQ(trail.GetPoints().front().time, 12.0f);
    EXPECT_TRUE(trail.IsPending());
}

TEST_F(TrailRendererTest, WidthsWidenTheBoundsAndTheBandStartsAtTheObject)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetWidths(2.0f, 0.0f);
    Update(trail, 1.0);
    EXPECT_EQ(trail.GetBounds().m_Min, Vector3f(-1, -1, -1));
    EXPECT_EQ(trail.GetBounds().m_Max, Vector3f(1, 1, 1));

    const size_t before = device->GetDrawnChunks().size();
    trail.Render(0, ShaderChannelBindings());
    EXPECT_EQ(device->GetDrawnChunks().size(), before); // one position: nothing drawn

    MoveAndUpdate(trail, Vector3f(4, 0, 0), 2.0);
    // The object has moved on since; the band starts where it is now.
    RendererTestObjects::TransformOf(trail).SetLocalPosition(Vector3f(6, 0, 0));
    trail.Render(0, ShaderChannelBindings());
    ASSERT_EQ(device->GetDrawnChunks().size(), before + 1);
    EXPECT_EQ(device->GetDrawnChunks().back().vertexCount, 4u);
    // The drawn band's box: from the oldest point at 0 to the object at 6, widened by 1.
    EXPECT_EQ(trail.GetBounds().m_Min, Vector3f(-1, -1, -1));
    EXPECT_EQ(trail.GetBounds().m_Max, Vector3f(7, 1, 1));
    EXPECT_FLOAT_EQ(trail.GetWorldAABB().m_Center.x, 3.0f);

    // A refused chunk leaves the bounds as they were.
    RendererTestObjects::TransformOf(trail).SetLocalPosition(Vector3f(20, 0, 0));
    device->SetDynamicChunksFail(true);
    trail.Render(0, ShaderChannelBindings());
    device->SetDynamicChunksFail(false);
    EXPECT_EQ(trail.GetBounds().m_Max, Vector3f(7, 1, 1));
}

TEST_F(TrailRendererTest, AutodestructFiresOnceAfterTheTrailHeldTwoPoints)
{
    TrailRenderer& never = MakeTrail();
    never.SetAutodestruct(true);
    Update(never, 1.0);
    Update(never, 10.0);
    EXPECT_EQ(PendingDestructions(), 0u);

    TrailRenderer& trail = MakeTrail();
    trail.SetAutodestruct(true);
    Update(trail, 1.0);
    MoveAndUpdate(trail, Vector3f(1, 0, 0), 2.0);
    EXPECT_TRUE(trail.HadPoints());
    Update(trail, 6.5); // the first point expires
    EXPECT_EQ(PendingDestructions(), 1u);
    Update(trail, 7.5);
    Update(trail, 8.5);
    EXPECT_EQ(PendingDestructions(), 1u);
}

TEST_F(TrailRendererTest, RecordKeepsEveryFieldAndAReadWithoutAutodestructDisarmsIt)
{
    TrailRenderer& source = MakeTrail();
    source.SetTime(3.0f);
    source.SetWidths(0.25f, 4.0f);
    source.SetMinVertexDistance(0.5f);
    source.SetAutodestruct(true);
    for (int key = 0; key < TrailRenderer::kColorKeyCount; ++key)
    {
        source.SetColor(key, ColorRGBA32(uint8_t(key), uint8_t(10 + key), uint8_t(20 + key), uint8_t(30 + key)));
    }
    ExpectEveryReadKeeps(source, "TrailRenderer", objects,
                         [&](TrailRenderer& read)
                         {
                             EXPECT_EQ(read.GetTime(), 3.0f);
                             EXPECT_EQ(read.GetMinVertexDistance(), 0.5f);
                             EXPECT_TRUE(read.GetAutodestruct());
                             EXPECT_EQ(read.GetColor(4), ColorRGBA32(4, 14, 24, 34));
                         });
    TypeTree tree;
    GenerateTypeTree(source, "TrailRenderer", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    EXPECT_NE(dump.find("m_Colors Gradient"), std::string::npos) << dump;
    EXPECT_NE(dump.find("m_Color[4] ColorRGBA"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("GradientNEW"), std::string::npos);

    // An armed trail read from a record with the autodestruct off is disarmed.
    Update(source, 1.0);
    MoveAndUpdate(source, Vector3f(1, 0, 0), 2.0);
    ASSERT_TRUE(source.HadPoints());
    source.SetAutodestruct(false);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source.Transfer_BinaryWrite(t); });
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { source.Transfer_BinaryRead(t); });
    EXPECT_FALSE(source.HadPoints());
}

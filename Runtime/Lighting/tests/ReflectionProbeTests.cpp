// Reflection probes: the stored record and its repairs, what a probe shows, how render requests are
// queued, sliced over frames and finished through the capture, the pooled render jobs, and the
// choice and blend of probes for a renderer.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GameCode/TimeManagerClock.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
// The non-finite values serve twice: as bad input for the consistency test, and infinity also as
// the box extents that mark the default reflection in a selection result.
constexpr float kProbeNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kProbeInfinity = std::numeric_limits<float>::infinity();

// Every time stays at zero and only the frame count moves, so what a test sees can depend on the
// number of frames run and not on elapsed time.
class FrameClock final : public TimeManagerClock
{
public:
    double GetFixedTime() const override { return 0.0; }

    double GetFrameTime() const override { return 0.0; }

    double GetCurrentTime() const override { return 0.0; }

    int32_t GetFrameCount() const override { return frame; }

    // Public so that a test can jump to a frame of its choice; Frame() adds one before each
    // manager update.
    int32_t frame = 0;
};

// Counts like the default and also notes the frame of every face render.
class FrameCapture final : public IReflectionProbeCapture
{
public:
    // Keeps a reference, so the clock must outlive the capture. The fixture declares its clock
    // first, which constructs it earlier and destroys it later.
    explicit FrameCapture(const FrameClock& clock)
        : m_Clock(clock)
    {
    }

    // Notes the frame and the job, then passes the same arguments to the base, whose recorded
    // calls the tests count with CountCalls and GetCalls. Without that last step those counts
    // would miss every face render.
    void RenderFaces(ReflectionProbe& probe, Camera& camera, ProbeRenderJob& job, int32_t faceMask,
                     bool occlusion) override
    {
        renderFrames[&probe].push_back(m_Clock.frame);
        jobs.push_back(&job);
        IReflectionProbeCapture::RenderFaces(probe, camera, job, faceMask, occlusion);
    }

    // Frames in call order for each probe. Looking up a probe that was not rendered yields an
    // empty list, which is why the tests check the size before they compare gaps.
    std::map<const ReflectionProbe*, std::vector<int32_t>> renderFrames;
    // One entry per face render over all probes, in call order; equal pointers show that two
    // renders used the same pooled job. ClearCalls belongs to the base and leaves this list and
    // the frame lists as they are.
    std::vector<const ProbeRenderJob*> jobs;

private:
    const FrameClock& m_Clock;
};

// Gives the whole stored state of a probe as bytes, so that two probes, or one probe before and
// after a read, can be compared without going through each getter.
std::vector<uint8_t> WriteProbe(ReflectionProbe& probe)
{
    return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { probe.Transfer_BinaryWrite(t); });
}

// A fresh manager, probes on their own game objects, quality settings with realtime probes on, a
// frame clock and a frame-noting capture; everything is put back with the fixture.
class ReflectionProbeTest : public testing::Test
{
protected:
    // Recreating the manager drops probes, requests and jobs left by earlier tests, so the
    // absolute counts that tests expect start at zero. The clock, the capture and the quality
    // settings are globals that the manager's update depends on, so they are installed before any
    // probe exists.
    ReflectionProbeTest()
        : capture(clock)
    {
        InitBuiltinTextures();
        ReflectionProbesManager::CleanupClass();
        ReflectionProbesManager::InitializeClass();
        quality = static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
        quality->GetCurrentForEditing().realtimeReflectionProbes = true;
        SetManagerBySlot(kQualitySettingsSlot, quality);
        SetTimeManagerClock(&clock);
        SetReflectionProbeCapture(&capture);
        // The capability is global and must be saved before it is overwritten. Forcing it on makes
        // the convolution steps run on whatever device the tests use; one test turns it off again
        // for itself.
        m_SavedMips = GetGraphicsCaps().hasRenderTextureMips;
        GetGraphicsCaps().hasRenderTextureMips = 1;
    }

    // Takes things down in dependency order: probes while the manager, clock and capture are still
    // installed, then the cubemaps they refer to, then what the manager's pool holds, and the
    // manager last. The members, the test device among them, are destroyed after this body, so a
    // device is still current for the texture deletions.
    ~ReflectionProbeTest() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            DestroyGameObject(**it);
        }
        for (Object* asset : m_Assets)
        {
            DeleteObjectNow(asset);
        }
        // The manager leaves its jobs' textures and its camera to the object system.
        for (size_t i = 0; i < Manager().GetRenderJobCount(); ++i)
        {
            DeleteObjectNow(Manager().GetRenderJobAt(i).faceTexture);
            DeleteObjectNow(Manager().GetRenderJobAt(i).workTexture);
        }
        // Asks for a camera that is already there instead of calling GetProbeCamera, which would
        // create one just to destroy it. The camera goes together with its game object.
        if (Camera* camera = Manager().GetExistingProbeCamera())
        {
            DestroyGameObject(*camera->GetGameObjectPtr());
        }
        DestroyBuiltinTexturesForTests();
        GetGraphicsCaps().hasRenderTextureMips = m_SavedMips;
        // The globals must stop pointing at the fixture's capture, clock and quality settings
        // before those go away; the slot is emptied ahead of deleting the quality object for the
        // same reason.
        SetReflectionProbeCapture(nullptr);
        SetTimeManagerClock(nullptr);
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
        DeleteObjectNow(quality);
        ReflectionProbesManager::CleanupClass();
        // Leaves an empty manager behind, so tests outside this fixture still find one.
        ReflectionProbesManager::InitializeClass();
    }

    ReflectionProbesManager& Manager() { return *GetReflectionProbesManager(); }

    // The game object is noted for the destructor, so a test may disable a probe but must not
    // destroy its object itself. A new probe is in baked mode and therefore queues no renders
    // until a test changes the mode.
    ReflectionProbe& MakeProbe(const Vector3f& position = Vector3f(0, 0, 0),
                               const Vector3f& boxSize = Vector3f(10, 10, 10))
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
        m_Objects.push_back(&object);
        GetTransformOf(object)->SetPosition(position);
        auto& probe = *static_cast<ReflectionProbe*>(object.FindComponentOfExactClass(ReflectionProbe::kClassID));
        probe.SetBoxSize(boxSize);
        return probe;
    }

    // Refreshing via scripting is the default so that nothing renders until the test asks for it,
    // which keeps the request counts exact. All of these probes get resolution 16, which lets them
    // share render jobs.
    ReflectionProbe& MakeRealtimeProbe(int32_t timeSlicing, int32_t refresh = ReflectionProbe::kRefreshViaScripting)
    {
        ReflectionProbe& probe = MakeProbe();
        probe.SetMode(ReflectionProbe::kModeRealtime);
        probe.SetTimeSlicingMode(timeSlicing);
        probe.SetRefreshMode(refresh);
        probe.SetResolution(16);
        return probe;
    }

    // A small cube texture with six faces, owned by the fixture. The check is an EXPECT because a
    // function that returns a value cannot use the ASSERT macros.
    Cubemap& MakeCubemap()
    {
        auto* cube = static_cast<Cubemap*>(CreateObjectByClassID(Cubemap::kClassID, 0, kMemTexture));
        EXPECT_TRUE(cube->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 6, 0));
        m_Assets.push_back(cube);
        return *cube;
    }

    // The object has a transform and no probe, so as an anchor it can only supply a position.
    Transform& MakeAnchor(const Vector3f& position)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Anchor", "Transform", nullptr);
        m_Objects.push_back(&object);
        Transform& transform = *GetTransformOf(object);
        transform.SetPosition(position);
        return transform;
    }

    // Runs one frame of the manager. The count goes up first, so the first frame of a test is
    // frame 1 and a request made before the call carries a lower number than the frame that serves
    // it.
    void Frame()
    {
        ++clock.frame;
        Manager().Update();
    }

    // Declared first, so the device is current before the constructor body makes textures and is
    // the last of these members to go.
    ScopedCurrentTestDevice device;
    FrameClock clock;
    FrameCapture capture;
    QualitySettings* quality = nullptr;

private:
    std::vector<Vorla::GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    uint8_t m_SavedMips = 0;
};

// The map a realtime probe shows until its first render has finished.
int32_t BlackCubeID()
{
    return GetBuiltinBlackCubeTexture()->GetInstanceID();
}

} // namespace

// Checks the record from two sides: the type tree must list the fields in the expected order, and
// the written bytes must come back the same through the plain, the byte-swapped and the
// tree-driven read. Cut records then must leave the reading probe untouched.
TEST_F(ReflectionProbeTest, RecordKeepsEveryFieldThroughEveryReadAndRefusesACutRecord)
{
    ReflectionProbe& probe = MakeProbe();
    TypeTree tree;
    GenerateTypeTree(probe, "ReflectionProbe", tree, 0);
    EXPECT_EQ(TypeNodeCursor(&tree, 0).GetNode().version, 2);
    const std::string dump = TransferTest::DumpTree(tree);
    // The order of this list is the order of the stored fields. Entries with a leading space are
    // children of the entry before them, and a few children are enough because the search skips
    // the lines in between.
    const char* const kExpected[] = {
        "m_Type int 4 0x0",
        "m_Mode int 4 0x0",
        "m_RefreshMode int 4 0x0",
        "m_TimeSlicingMode int 4 0x0",
        "m_Resolution int 4 0x0",
        "m_UpdateFrequency int 4 0x0",
        "m_Importance int 4 0x0",
        "m_BoxSize Vector3f 12 0x0",
        " x float 4 0x0",
        "m_BoxOffset Vector3f 12 0x0",
        "m_NearClip float 4 0x0",
        "m_FarClip float 4 0x0",
        "m_ShadowDistance float 4 0x0",
        "m_ClearFlags unsigned int 4 0x0",
        "m_BackGroundColor ColorRGBA 16 0x0",
        "m_CullingMask BitField 4 0x0",
        " m_Bits unsigned int 4 0x400001",
        "m_IntensityMultiplier float 4 0x0",
        "m_HDR bool 1 0x0",
        "m_BoxProjection bool 1 0x0",
        "m_RenderDynamicObjects bool 1 0x0",
        "m_UseOcclusionCulling bool 1 0x4000",
        "m_CustomBakedTexture PPtr<Texture> 12 0x0",
        "m_BakedTexture PPtr<Texture> 12 0x0",
    };
    // The search starts at the first field of the probe itself, past what the base classes store.
    size_t from = dump.find("m_Type");
    ASSERT_NE(from, std::string::npos) << dump;
    for (const char* line : kExpected)
    {
        // Each search begins where the last match was found, so a field that moved ahead of its
        // predecessor is reported as missing. A line that is not found leaves the position alone,
        // and one error does not spoil the checks after it.
        const size_t at = dump.find(line, from);
        EXPECT_NE(at, std::string::npos) << line << "\n" << dump;
        from = at != std::string::npos ? at : from;
    }

    // The reading probes start from defaults, so the values are set away from them; HDR, for one,
    // is on in a new probe and is stored here as off. A field that a read skipped would then show
    // up in the byte comparison.
    probe.SetType(ReflectionProbe::kTypeCard);
    probe.SetMode(ReflectionProbe::kModeCustom);
    probe.SetResolution(64);
    probe.SetImportance(7);
    probe.SetBoxSize(Vector3f(1, 2, 3));
    probe.SetBoxOffset(Vector3f(-1, 0.5f, 4));
    probe.SetFarClip(250.0f);
    probe.SetIntensityMultiplier(1.5f);
    probe.SetHDR(false);
    probe.SetBoxProjection(true);
    probe.SetCustomBakedTexture(MakeCubemap().GetInstanceID());
    const std::vector<uint8_t> bytes = WriteProbe(probe);
    // Walking the bytes by the tree must end exactly at the end of the record, which proves that
    // the tree and the binary writer agree on sizes and alignment.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    // The tree says how wide each value is, so the same record can be turned into one of the other
    // byte order and given to the swapping reader.
    std::vector<uint8_t> swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    ReflectionProbe& binary = MakeProbe();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    ReflectionProbe& swapped = MakeProbe();
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    ReflectionProbe& checked = MakeProbe();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    for (ReflectionProbe* read : {&binary, &swapped, &checked})
    {
        // The game object reference is the reader's own; everything after it matches.
        const std::vector<uint8_t> again = WriteProbe(*read);
        // This must be fatal: the comparison below walks to the end of the first buffer and would
        // run past a shorter second one.
        ASSERT_EQ(again.size(), bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin() + 12, bytes.end(), again.begin() + 12));
        EXPECT_EQ(read->GetBoxOffset(), Vector3f(-1, 0.5f, 4));
        EXPECT_EQ(read->GetImportance(), 7);
        EXPECT_FALSE(read->GetHDR());
    }

    ReflectionProbe& other = MakeProbe();
    const std::vector<uint8_t> otherBefore = WriteProbe(other);
    // The first cut falls inside the 12-byte game object reference, the last one four bytes before
    // the end, and the others among the fields between. A read that assigned fields as it went
    // would leave the early ones changed.
    for (size_t length : {size_t(8), size_t(40), size_t(90), bytes.size() - 4})
    {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
        CaptureReports(
            [&] { TransferTest::SafeRead(tree, cut, 0, [&](SafeReadTransfer& t) { other.Transfer_SafeRead(t); }); });
        // The same probe is used for every length, so a value that slipped through one cut would
        // also fail the comparisons that follow.
        EXPECT_EQ(WriteProbe(other), otherBefore);
    }
}

// Loading a version 1 record converts the intensity from linear to gamma, while version 2 is taken
// as stored. The conversion has pieces: 0.002 is multiplied by 12.92, 0.5 follows the sRGB curve,
// 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354, 2.0 lies above one and becomes 2^(1/2.2) = 1.3703, and a
// negative value becomes 0.
TEST_F(ReflectionProbeTest, AVersionOneRecordStoredItsIntensityInLinearTerms)
{
    struct Case
    {
        int16_t version;
        float stored;
        float loaded;
    };

    const Case cases[] = {
        {1, 0.5f, 0.7354f}, {1, 2.0f, 1.3703f}, {1, 0.002f, 0.002f * 12.92f}, {1, -1.0f, 0.0f}, {2, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " intensity " << c.stored);
        ReflectionProbe& probe = MakeProbe();
        probe.SetIntensityMultiplier(c.stored);
        TypeTree tree;
        GenerateTypeTree(probe, "ReflectionProbe", tree, 0);
        // Only the version in the tree changes; the bytes are those of the current writer. The
        // tree-driven read decides on the conversion by this number, so no old record is needed to
        // test it.
        tree.GetNode(0).version = c.version;
        const std::vector<uint8_t> bytes = WriteProbe(probe);
        ReflectionProbe& read = MakeProbe();
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read.Transfer_SafeRead(t); });
        // The expected values are rounded to four decimals, which sets the tolerance.
        EXPECT_NEAR(read.GetIntensityMultiplier(), c.loaded, 0.0001f);
    }
}

// Two kinds of repair are told apart here. A finite value out of range is clamped to the nearest
// allowed one, while NaN or an infinity is replaced by the default: a near clip of -1 becomes
// 0.01, but one of minus infinity becomes 0.3.
TEST_F(ReflectionProbeTest, CheckConsistencyClampsAndRepairsNonFiniteValues)
{
    struct Case
    {
        const char* what;
        int32_t resolution;
        float nearClip;
        float farClip;
        float intensity;
        Vector3f boxSize;
        int32_t expectedResolution;
        float expectedNear;
        float expectedFar;
        float expectedIntensity;
        Vector3f expectedBoxSize;
    };

    // Each row holds five inputs and then the five results. In the third row the near clip is
    // raised to 0.01 first and the far clip is then kept 0.00001 beyond it, so the far value
    // depends on the repaired near value. In the NaN row the box is repaired by component: (NaN,
    // 2, infinity) becomes (10, 2, 10), and the good 2 survives.
    const Case cases[] = {
        {"resolution 0", 0, 0.3f, 1000.0f, 1.0f, Vector3f(1, 1, 1), 2, 0.3f, 1000.0f, 1.0f, Vector3f(1, 1, 1)},
        {"resolution 1", 1, 0.3f, 1000.0f, 1.0f, Vector3f(1, 1, 1), 2, 0.3f, 1000.0f, 1.0f, Vector3f(1, 1, 1)},
        {"negative near, far below it", 128, -1.0f, -5.0f, 1.0f, Vector3f(1, 1, 1), 128, 0.01f, 0.01f + 0.00001f, 1.0f,
         Vector3f(1, 1, 1)},
        {"negative intensity", 128, 0.3f, 1000.0f, -2.0f, Vector3f(1, 1, 1), 128, 0.3f, 1000.0f, 0.0f,
         Vector3f(1, 1, 1)},
        {"NaN everywhere", 128, kProbeNaN, kProbeNaN, kProbeNaN, Vector3f(kProbeNaN, 2, kProbeInfinity), 128, 0.3f,
         1000.0f, 1.0f, Vector3f(10, 2, 10)},
        {"infinite clips", 128, -kProbeInfinity, kProbeInfinity, kProbeInfinity, Vector3f(1, 1, 1), 128, 0.3f, 1000.0f,
         1.0f, Vector3f(1, 1, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReflectionProbe& probe = MakeProbe();
        probe.SetResolution(c.resolution);
        probe.SetNearClip(c.nearClip);
        probe.SetFarClip(c.farClip);
        probe.SetIntensityMultiplier(c.intensity);
        probe.SetBoxSize(c.boxSize);
        // The offset and the shadow distance are bad in every row, so their repair is checked
        // alongside each of the others. Only the NaN component of the offset turns to 0; the
        // shadow distance falls back to 100.
        probe.SetBoxOffset(Vector3f(kProbeNaN, 1, 1));
        probe.SetShadowDistance(-kProbeInfinity);
        probe.CheckConsistency();
        EXPECT_EQ(probe.GetResolution(), c.expectedResolution);
        EXPECT_FLOAT_EQ(probe.GetNearClip(), c.expectedNear);
        EXPECT_FLOAT_EQ(probe.GetFarClip(), c.expectedFar);
        EXPECT_EQ(probe.GetIntensityMultiplier(), c.expectedIntensity);
        EXPECT_EQ(probe.GetBoxSize(), c.expectedBoxSize);
        EXPECT_EQ(probe.GetBoxOffset(), Vector3f(0, 1, 1));
        EXPECT_EQ(probe.GetShadowDistance(), 100.0f);
    }
}

// Both textures are assigned from the start and only the mode changes, so each answer comes from
// the mode and not from which texture happens to be set.
TEST_F(ReflectionProbeTest, TheShownTextureFollowsTheMode)
{
    ReflectionProbe& probe = MakeProbe();
    const Cubemap& baked = MakeCubemap();
    const Cubemap& custom = MakeCubemap();
    probe.SetBakedTexture(baked.GetInstanceID());
    probe.SetCustomBakedTexture(custom.GetInstanceID());
    EXPECT_EQ(probe.GetTexture(), baked.GetInstanceID());
    probe.SetMode(ReflectionProbe::kModeCustom);
    EXPECT_EQ(probe.GetTexture(), custom.GetInstanceID());
    probe.SetMode(ReflectionProbe::kModeRealtime);
    EXPECT_EQ(probe.GetTexture(), BlackCubeID()) << "never rendered";
    // A mode outside the known ones must give no texture and a report, not one of the assigned
    // maps.
    probe.SetMode(3);
    // Starts at a value that is not expected, so that the 0 checked below must come from the call.
    int32_t shown = -1;
    const std::string reports = CaptureReports([&] { shown = probe.GetTexture(); });
    EXPECT_EQ(shown, 0);
    EXPECT_NE(reports.find("Unknown probe mode: 3"), std::string::npos) << reports;

    // The centre is the position plus the offset, (10, 0, 0) + (1, 2, 3) = (11, 2, 3). The extents
    // are half the absolute size, so the -4 along x gives 2 and a negative size cannot turn the
    // box inside out.
    probe.SetBoxOffset(Vector3f(1, 2, 3));
    probe.SetBoxSize(Vector3f(-4, 6, 8));
    GetTransformOf(*probe.GetGameObjectPtr())->SetPosition(Vector3f(10, 0, 0));
    EXPECT_EQ(probe.GetBoxCenter(), Vector3f(11, 2, 3));
    EXPECT_EQ(probe.GetBoxExtents(), Vector3f(2, 3, 4));
}

// Runs the same load step twice on one probe, first with the HDR format supported and then
// without, so the change can only come from the device capability.
TEST_F(ReflectionProbeTest, AwakeTurnsOffHDRTheDeviceCannotRender)
{
    GfxDeviceCaps& caps = GetGraphicsCaps();
    // The support table is indexed by format, and the one that counts is the device's own default
    // HDR format.
    const int32_t hdrFormat = GetGfxDevice().GetDefaultHDRRTFormat();
    const uint8_t supported = caps.supportsRenderTextureFormat[hdrFormat];
    ReflectionProbe& probe = MakeRealtimeProbe(ReflectionProbe::kTimeSliceNone);

    caps.supportsRenderTextureFormat[hdrFormat] = 1;
    std::string reports = CaptureReports([&] { probe.AfterLoad(kAfterLoadCreatedFromCode); });
    EXPECT_TRUE(probe.GetHDR());
    caps.supportsRenderTextureFormat[hdrFormat] = 0;
    reports = CaptureReports([&] { probe.AfterLoad(kAfterLoadCreatedFromCode); });
    // The table is global, so it is restored before the results are checked.
    caps.supportsRenderTextureFormat[hdrFormat] = supported;
    EXPECT_FALSE(probe.GetHDR());
    EXPECT_NE(reports.find("HDR Render Texture not supported, disabling HDR on reflection probe."), std::string::npos)
        << reports;
}

// A render of individual faces takes eight requests, six faces and two convolution steps; all
// faces at once takes three, one render and the same two steps; without slicing it is a single
// whole update in the other queue. No frame is run here, so the queues only grow.
TEST_F(ReflectionProbeTest, RenderProbeQueuesOneSetOfRequestsPerTimeSlicingMode)
{
    struct Case
    {
        int32_t timeSlicing;
        size_t timeSliced;
        size_t immediate;
    };

    const Case cases[] = {{ReflectionProbe::kTimeSliceIndividualFaces, 8, 0},
                          {ReflectionProbe::kTimeSliceAllFacesAtOnce, 3, 0},
                          {ReflectionProbe::kTimeSliceNone, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timeSlicing);
        ReflectionProbe& probe = MakeRealtimeProbe(c.timeSlicing);
        // Gives each case its own frame number, because the id of a render is the frame in which
        // it was requested.
        clock.frame = 40 + c.timeSlicing;
        // Requests of the earlier cases are still queued, so the checks look at the growth since
        // this point.
        const size_t slicedBefore = Manager().GetTimeSlicedRequestCount();
        const size_t immediateBefore = Manager().GetImmediateRequestCount();
        const int32_t id = probe.RenderProbe(c.timeSlicing, 0, false);
        EXPECT_EQ(id, clock.frame);
        EXPECT_TRUE(probe.IsRenderPending());
        EXPECT_EQ(Manager().GetTimeSlicedRequestCount() - slicedBefore, c.timeSliced);
        EXPECT_EQ(Manager().GetImmediateRequestCount() - immediateBefore, c.immediate);

        // A pending render answers with its id and queues nothing more; forcing queues again.
        ++clock.frame;
        EXPECT_EQ(probe.RenderProbe(c.timeSlicing, 0, false), id);
        EXPECT_EQ(Manager().GetTimeSlicedRequestCount() - slicedBefore, c.timeSliced);
        // Forcing returns a new id, the current frame, and adds a second full set to the sliced
        // queue: 16 requests for individual faces, 6 for all faces at once.
        EXPECT_EQ(probe.RenderProbe(c.timeSlicing, 0, true), clock.frame);
        EXPECT_EQ(Manager().GetTimeSlicedRequestCount() - slicedBefore, 2 * c.timeSliced);
        // A second whole update for the same probe is not queued.
        EXPECT_EQ(Manager().GetImmediateRequestCount() - immediateBefore, c.immediate);
    }

    // Only a realtime probe listed in the manager queues anything.
    ReflectionProbe& baked = MakeProbe();
    const size_t sliced = Manager().GetTimeSlicedRequestCount();
    const size_t immediate = Manager().GetImmediateRequestCount();
    baked.ScheduleRender();
    ReflectionProbe& unlisted = MakeRealtimeProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce);
    // Disabling takes the probe off the manager's list while it stays realtime, which separates
    // this reason from the one above.
    unlisted.SetEnabled(false);
    unlisted.RenderProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce, 0, false);
    unlisted.ScheduleRender();
    EXPECT_EQ(Manager().GetTimeSlicedRequestCount(), sliced);
    EXPECT_EQ(Manager().GetImmediateRequestCount(), immediate);
}

// Each update serves a single sliced request, so the first probe's eight requests take frames 1 to
// 8 and the second probe waits until frame 16. The faces render in frames 1 to 6 and the two
// convolution steps follow, the second of them together with the final blend.
TEST_F(ReflectionProbeTest, TimeSlicedRendersRunOneRequestAFrameInQueueOrder)
{
    ReflectionProbe& first = MakeRealtimeProbe(ReflectionProbe::kTimeSliceIndividualFaces);
    ReflectionProbe& second = MakeRealtimeProbe(ReflectionProbe::kTimeSliceIndividualFaces);
    first.RenderProbe(first.GetTimeSlicingMode(), 0, false);
    second.RenderProbe(second.GetTimeSlicingMode(), 0, false);
    int32_t firstDone = 0;
    int32_t secondDone = 0;
    for (int32_t frame = 1; frame <= 16; ++frame)
    {
        Frame();
        // Keeps the first frame in which the texture is valid; zero means not yet, which works
        // because the loop starts at frame 1. A texture that became valid before its last step
        // would show up as a number below 8.
        firstDone = firstDone == 0 && first.IsRealtimeTextureValid() ? frame : firstDone;
        secondDone = secondDone == 0 && second.IsRealtimeTextureValid() ? frame : secondDone;
    }
    EXPECT_EQ(firstDone, 8);
    EXPECT_EQ(secondDone, 16);
    EXPECT_FALSE(first.IsRenderPending());
    EXPECT_EQ(capture.renderFrames[&first], (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    std::vector<int32_t> masks;
    for (const IReflectionProbeCapture::Call& call : capture.GetCalls())
    {
        if (call.kind == IReflectionProbeCapture::Call::kRenderFaces && call.probe == &first)
        {
            masks.push_back(call.faceMask);
        }
    }
    // One bit per face, in face order, shows that no face is rendered twice or left out.
    EXPECT_EQ(masks, (std::vector<int32_t>{1, 2, 4, 8, 16, 32}));
    // Two convolution steps per probe: level 1, then the rest with the finish.
    EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kConvolve), 4);
    EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kBlend), 2);
    // The finished probe now shows its own map.
    ASSERT_NE(first.GetRealtimeTexture(), nullptr);
    EXPECT_EQ(first.GetTexture(), first.GetRealtimeTexture()->GetInstanceID());
    // Selection reads these entries, so the finished map must have reached the manager's own data
    // and not just the probe. The test asks for no rebuild itself.
    EXPECT_EQ(Manager().GetCubeData()[size_t(first.GetManagerIndex())].source, first.GetRealtimeTexture());
}

// The test requests nothing, so the renders come from the manager queuing these probes by itself.
// With three sliced requests per probe and one served per frame, three probes need nine frames for
// a full round, and that is the expected gap between two renders of the same probe.
TEST_F(ReflectionProbeTest, EveryFrameProbesEachRefreshOnceEveryThreeFramesPerProbe)
{
    constexpr int32_t kProbes = 3;
    std::vector<ReflectionProbe*> probes;
    for (int32_t i = 0; i < kProbes; ++i)
    {
        probes.push_back(
            &MakeRealtimeProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce, ReflectionProbe::kRefreshEveryFrame));
    }
    // 36 frames are four full rounds, which leaves room for the start.
    for (int32_t frame = 0; frame < 4 * 3 * kProbes; ++frame)
    {
        Frame();
    }
    for (const ReflectionProbe* probe : probes)
    {
        const std::vector<int32_t>& frames = capture.renderFrames[probe];
        // Three renders give at least two gaps; with fewer the loop below could pass without
        // checking enough.
        ASSERT_GE(frames.size(), 3u);
        for (size_t i = 1; i < frames.size(); ++i)
        {
            EXPECT_EQ(frames[i] - frames[i - 1], 3 * kProbes);
        }
    }
}

// Unlike sliced requests, a whole update does everything within one frame. For each bounce it
// renders the faces once, convolves twice and blends once, so three bounces give 3 renders, 6
// convolutions and 3 blends.
TEST_F(ReflectionProbeTest, WholeUpdatesRunOnceAFrameForEachBounce)
{
    struct Case
    {
        int32_t bounces;
        int32_t renders;
    };

    RenderSettings* settings = GetRenderSettings();
    const int32_t savedBounces = settings != nullptr ? settings->m_ReflectionBounces : 1;
    for (const Case& c : {Case{1, 1}, Case{3, 3}})
    {
        // Without render settings the bounce count cannot be set, so only the case of a single
        // bounce is run.
        if (settings == nullptr && c.bounces != 1)
        {
            continue;
        }
        SCOPED_TRACE(c.bounces);
        if (settings != nullptr)
        {
            settings->m_ReflectionBounces = c.bounces;
        }
        // The capture lives as long as the test, so the calls of the previous case must go before
        // they are counted again.
        capture.ClearCalls();
        ReflectionProbe& probe = MakeRealtimeProbe(ReflectionProbe::kTimeSliceNone);
        probe.ScheduleRender();
        // The second request for the same probe is absorbed by the one already queued.
        probe.ScheduleRender();
        EXPECT_EQ(Manager().GetImmediateRequestCount(), 1u);
        Frame();
        EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kRenderFaces), c.renders);
        EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kConvolve), 2 * c.renders);
        EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kBlend), c.renders);
        EXPECT_TRUE(probe.IsRealtimeTextureValid());
        EXPECT_EQ(Manager().GetImmediateRequestCount(), 0u);
    }
    if (settings != nullptr)
    {
        // The settings outlive the fixture. The checks above are not fatal, so this line is
        // reached even when one of them fails.
        settings->m_ReflectionBounces = savedBounces;
    }
}

TEST_F(ReflectionProbeTest, AJobWithoutMipMapsSkipsTheConvolutionAndStillFinishes)
{
    // Must come before the first render, since the job's textures are made then; the fixture's
    // destructor puts the saved capability back.
    GetGraphicsCaps().hasRenderTextureMips = 0;
    ReflectionProbe& probe = MakeRealtimeProbe(ReflectionProbe::kTimeSliceNone);
    probe.ScheduleRender();
    Frame();
    EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kRenderFaces), 1);
    EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kConvolve), 0);
    EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kBlend), 1);
    EXPECT_TRUE(probe.IsRealtimeTextureValid());
}

// Turning realtime probes off holds the queues and does not empty them: after two idle frames the
// three sliced requests and the whole update are still there, and they run once the setting is
// back.
TEST_F(ReflectionProbeTest, RequestsWaitWhileRealtimeProbesAreOff)
{
    quality->GetCurrentForEditing().realtimeReflectionProbes = false;
    ReflectionProbe& probe = MakeRealtimeProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce);
    probe.RenderProbe(probe.GetTimeSlicingMode(), 0, false);
    probe.ScheduleRender();
    Frame();
    Frame();
    EXPECT_EQ(Manager().GetRealtimeProbesEnabled(), 0);
    EXPECT_TRUE(capture.GetCalls().empty());
    EXPECT_EQ(Manager().GetTimeSlicedRequestCount(), 3u);
    EXPECT_EQ(Manager().GetImmediateRequestCount(), 1u);
    quality->GetCurrentForEditing().realtimeReflectionProbes = true;
    Frame();
    EXPECT_EQ(Manager().GetRealtimeProbesEnabled(), 1);
    // The two queues are served side by side, so a single frame renders the faces for the whole
    // update and for the first sliced request.
    EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kRenderFaces), 2) << "the whole update and one slice";
}

// One finished render gives the probe a map of its own, then both kinds of request are queued.
// Disabling it must take out its three sliced requests and its whole update, while the three of
// the other probe stay.
TEST_F(ReflectionProbeTest, RemovalDropsQueuedRequestsAndTheRuntimeMap)
{
    ReflectionProbe& kept = MakeRealtimeProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce);
    ReflectionProbe& removed = MakeRealtimeProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce);
    removed.ScheduleRender();
    Frame();
    ASSERT_TRUE(removed.IsRealtimeTextureValid());
    // The id is taken while the map exists, because the probe gives up its pointer on removal.
    // Looking the id up afterwards shows whether the texture object itself is gone.
    const int32_t mapID = removed.GetRealtimeTexture()->GetInstanceID();
    kept.RenderProbe(kept.GetTimeSlicingMode(), 0, false);
    removed.RenderProbe(removed.GetTimeSlicingMode(), 0, false);
    removed.ScheduleRender();
    removed.SetEnabled(false);
    EXPECT_EQ(Manager().GetTimeSlicedRequestCount(), 3u);
    EXPECT_EQ(Manager().GetImmediateRequestCount(), 0u);
    EXPECT_EQ(removed.GetManagerIndex(), -1);
    EXPECT_EQ(removed.GetRealtimeTexture(), nullptr);
    EXPECT_EQ(DereferenceInstanceID(mapID), nullptr);
    EXPECT_EQ(Manager().GetProbes(), (std::vector<ReflectionProbe*>{&kept}));
}

// Follows the size of the pool: a finished render returns its job for reuse, a render under way
// keeps it, and a removed probe gives it back. Each stage builds on the jobs made by the one
// before, so their order matters.
TEST_F(ReflectionProbeTest, JobsAreSharedByMatchingProbesWhoseRendersDoNotOverlap)
{
    ReflectionProbe& first = MakeRealtimeProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce);
    ReflectionProbe& second = MakeRealtimeProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce);
    first.ScheduleRender();
    Frame();
    second.ScheduleRender();
    Frame();
    // The first whole update had finished before the second began, so one job served both.
    EXPECT_EQ(Manager().GetRenderJobCount(), 1u);
    ASSERT_EQ(capture.jobs.size(), 2u);
    EXPECT_EQ(capture.jobs[0], capture.jobs[1]);
    const ProbeRenderJob& job = *capture.jobs[0];
    ASSERT_NE(job.faceTexture, nullptr);
    EXPECT_EQ(job.faceTexture->GetWidth(), 16);
    EXPECT_EQ(job.faceTexture->GetDimension(), 4);
    EXPECT_TRUE(job.faceTexture->GetMipMap());

    // While the first holds its job (a sliced render under way), the second takes a new one.
    first.RenderProbe(first.GetTimeSlicingMode(), 0, true);
    // One of three sliced requests has run, so the first probe still needs its job for the
    // convolution steps when the second probe asks for one.
    Frame();
    second.ScheduleRender();
    Frame();
    EXPECT_EQ(Manager().GetRenderJobCount(), 2u);
    // A probe removed in the middle of a render gives its job back: with two jobs in the pool, a
    // sliced render and a whole update under way together still need no third.
    for (int i = 0; i < 4; ++i)
    {
        // The first probe has at most one sliced request left, so four frames are more than enough
        // to free both jobs.
        Frame();
    }
    const size_t pool = Manager().GetRenderJobCount();
    ReflectionProbe& removed = MakeRealtimeProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce);
    removed.RenderProbe(removed.GetTimeSlicingMode(), 0, false);
    Frame();
    // Confirms that the probe really holds a job before it is disabled; otherwise the check on the
    // pool would prove nothing.
    ASSERT_NE(removed.GetRenderJob(), nullptr);
    removed.SetEnabled(false);
    first.RenderProbe(first.GetTimeSlicingMode(), 0, true);
    // The first probe now holds one of the two jobs. Had the removed probe kept the other, the
    // whole update below would have had to create a third.
    Frame();
    second.ScheduleRender();
    Frame();
    EXPECT_EQ(Manager().GetRenderJobCount(), pool);

    // A probe of another resolution never shares.
    ReflectionProbe& larger = MakeRealtimeProbe(ReflectionProbe::kTimeSliceNone);
    // A job's textures have the size of the probe, so 32 does not match the jobs of size 16, even
    // though they are idle.
    larger.SetResolution(32);
    const size_t before = Manager().GetRenderJobCount();
    larger.ScheduleRender();
    Frame();
    EXPECT_EQ(Manager().GetRenderJobCount(), before + 1);
}

// Three frames run all three requests through to the blend, so the render did finish. It still
// must not count as the probe's own: the probe has no runtime map and goes on showing the black
// cube.
TEST_F(ReflectionProbeTest, RendersToATargetTextureLeaveTheProbesOwnMapAlone)
{
    ReflectionProbe& probe = MakeRealtimeProbe(ReflectionProbe::kTimeSliceAllFacesAtOnce);
    Cubemap& target = MakeCubemap();
    probe.RenderProbe(probe.GetTimeSlicingMode(), target.GetInstanceID(), false);
    for (int i = 0; i < 3; ++i)
    {
        Frame();
    }
    EXPECT_EQ(capture.CountCalls(IReflectionProbeCapture::Call::kBlend), 1);
    EXPECT_EQ(probe.GetRealtimeTexture(), nullptr);
    EXPECT_FALSE(probe.IsRealtimeTextureValid());
    EXPECT_EQ(probe.GetTexture(), BlackCubeID());
}

// The first call creates the camera and the second must return the same one. Being disabled keeps
// it out of ordinary camera rendering, and the hide flags apply to its whole game object.
TEST_F(ReflectionProbeTest, TheProbeCameraIsHiddenAndDisabled)
{
    Camera* camera = Manager().GetProbeCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Manager().GetProbeCamera(), camera);
    const Vorla::GameObject* object = camera->GetGameObjectPtr();
    EXPECT_STREQ(object->GetName(), "Reflection Probes Camera");
    EXPECT_EQ(object->GetHideFlags(), 61u);
    EXPECT_FALSE(camera->GetEnabled());
}

// Selection reads the arrays a rebuild fills; each case places its probes and one renderer box.
TEST_F(ReflectionProbeTest, RenderersGetTheDefaultWithoutProbes)
{
    const Cubemap& sky = MakeCubemap();
    // The value 0 stands for no texture set, in which case the black cube takes its place; the
    // second pass uses a real cubemap.
    for (int32_t defaultTexture : {0, sky.GetInstanceID()})
    {
        SCOPED_TRACE(defaultTexture);
        Manager().SetDefaultReflection(defaultTexture, 2.0f);
        const ReflectionProbeSetup stored = Manager().GetDefaultSetup();
        // The stored default has blend 0, while a search that finds no probe returns 1. With the
        // default in both slots the weight makes no difference to the picture, but the two paths
        // must not be mixed up here.
        EXPECT_EQ(stored.blend, 0.0f);
        // Renderers that use no probes get the stored default through the render loops' interface.
        ASSERT_EQ(GetReflectionProbes(), &Manager());
        ReflectionProbeBlendInfo unused;
        ASSERT_TRUE(GetReflectionProbes()->GetDefaultProbes(unused));
        EXPECT_EQ(unused.probes[1].texture, stored.probes[1].texture);
        EXPECT_EQ(unused.blend, 0.0f);
        ReflectionProbeSetup out;
        Manager().FindProbesForRenderer(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), nullptr, 1, out);
        EXPECT_EQ(out.blend, 1.0f);
        const Texture* expected =
            defaultTexture != 0 ? static_cast<const Texture*>(&sky) : GetBuiltinBlackCubeTexture();
        for (const ReflectionProbeData& slot : out.probes)
        {
            EXPECT_EQ(slot.source, expected);
            // Going through the unsigned 32-bit type keeps the upper half of the 64-bit handle
            // zero, where a negative id would otherwise be sign-extended.
            EXPECT_EQ(slot.texture, uint64_t(uint32_t(expected->GetTextureID())));
            // Infinite extents are what the selection tests below use to recognise a slot that
            // holds the default.
            EXPECT_EQ(slot.boxExtents, Vector3f(kProbeInfinity, kProbeInfinity, kProbeInfinity));
            EXPECT_EQ(slot.boxProjection, 0.0f);
        }
    }
}

// Each case is a small scene with the expected probe for both slots and the weight of the first.
// The strip has a volume of 10 and the boxes cover its full cross-section, so coverage can be read
// off along x.
TEST_F(ReflectionProbeTest, SelectionOrdersAndWeighsTheOverlappingProbes)
{
    struct ProbeSpec
    {
        Vector3f position;
        Vector3f size;
        int32_t importance;
    };

    struct Case
    {
        const char* what;
        std::vector<ProbeSpec> probes;
        AABB renderer;
        int32_t usage;
        int32_t first;  // index into probes, -1 for the default
        int32_t second; // likewise
        float weight;
    };

    // A 10 x 1 x 1 renderer along x from 0 to 10.
    const AABB strip(Vector3f(5, 0.5f, 0.5f), Vector3f(5, 0.5f, 0.5f));
    const AABB unit(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    // In the first case the boxes cover x from 0 to 3 and from 9 to 10, so the weight is 0.3 /
    // (0.3 + 0.1) = 0.75. With unequal importance the first probe instead gets its plain coverage,
    // 0.1. A lone box covering half gives 1 under usage 1, but 0.5 under usage 2, where the
    // default fills the rest. Under usage 3 the first probe gets weight 1 although the second slot
    // is still filled.
    const Case cases[] = {
        {"covering 30 % and 10 %",
         {{Vector3f(-1, 0, 0), Vector3f(8, 4, 4), 1}, {Vector3f(12, 0, 0), Vector3f(6, 4, 4), 1}},
         strip,
         1,
         0,
         1,
         0.75f},
        {"the other order gives the same choice",
         {{Vector3f(12, 0, 0), Vector3f(6, 4, 4), 1}, {Vector3f(-1, 0, 0), Vector3f(8, 4, 4), 1}},
         strip,
         1,
         1,
         0,
         0.75f},
        {"nested: the nearer centre first takes it all",
         {{Vector3f(3, 0, 0), Vector3f(20, 20, 20), 1}, {Vector3f(0.5f, 0, 0), Vector3f(4, 4, 4), 1}},
         unit,
         1,
         1,
         0,
         1.0f},
        {"higher importance first with its own coverage",
         {{Vector3f(-1, 0, 0), Vector3f(8, 4, 4), 1}, {Vector3f(12, 0, 0), Vector3f(6, 4, 4), 2}},
         strip,
         1,
         1,
         0,
         0.1f},
        {"half inside one box, blending probes", {{Vector3f(-5, 0, 0), Vector3f(20, 4, 4), 1}}, strip, 1, 0, -1, 1.0f},
        {"half inside one box, with the default", {{Vector3f(-5, 0, 0), Vector3f(20, 4, 4), 1}}, strip, 2, 0, -1, 0.5f},
        {"single probe without blending",
         {{Vector3f(-1, 0, 0), Vector3f(8, 4, 4), 1}, {Vector3f(12, 0, 0), Vector3f(6, 4, 4), 1}},
         strip,
         3,
         0,
         1,
         1.0f},
        {"outside every box", {{Vector3f(50, 0, 0), Vector3f(4, 4, 4), 1}}, strip, 1, -1, -1, 1.0f},
        {"a box touching the renderer's face",
         {{Vector3f(12, 0.5f, 0.5f), Vector3f(4, 4, 4), 1}},
         strip,
         1,
         0,
         -1,
         1.0f},
    };
    Manager().SetDefaultReflection(0, 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<ReflectionProbe*> probes;
        for (const ProbeSpec& spec : c.probes)
        {
            ReflectionProbe& probe = MakeProbe(spec.position, spec.size);
            probe.SetImportance(spec.importance);
            probes.push_back(&probe);
        }
        // Must follow the placing of the probes, since the search looks at the rebuilt arrays and
        // not at the probes themselves.
        Manager().RebuildProbeData();
        ReflectionProbeSetup out;
        Manager().FindProbesForRenderer(c.renderer, nullptr, c.usage, out);
        const int32_t expected[2] = {c.first, c.second};
        for (int k = 0; k < 2; ++k)
        {
            SCOPED_TRACE(k);
            if (expected[k] < 0)
            {
                EXPECT_EQ(out.probes[k].boxExtents, Vector3f(kProbeInfinity, kProbeInfinity, kProbeInfinity));
            }
            else
            {
                // The centre identifies the probe, which works because the probes within a case
                // have different centres and none uses box projection, which would shift the
                // centre in the result.
                EXPECT_EQ(out.probes[k].boxCenter, probes[size_t(expected[k])]->GetBoxCenter());
            }
        }
        EXPECT_NEAR(out.blend, c.weight, 1e-5f);
        for (ReflectionProbe* probe : probes)
        {
            // The objects live until the fixture ends, so each case takes its probes off the list
            // to keep them out of the next.
            probe->SetEnabled(false);
        }
    }
}

// The card has the highest importance and a box around the renderer, so it would win every search
// near the origin if cards were considered. The far probe does not reach the renderer, so when it
// is chosen the anchor must be the cause.
TEST_F(ReflectionProbeTest, AnchorsPinAProbeMoveTheSampleOrLeaveCardsOut)
{
    ReflectionProbe& near = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    ReflectionProbe& far = MakeProbe(Vector3f(100, 0, 0), Vector3f(4, 4, 4));
    far.SetImportance(0);
    ReflectionProbe& card = MakeProbe(Vector3f(0, 0, 0), Vector3f(50, 50, 50));
    card.SetType(ReflectionProbe::kTypeCard);
    card.SetImportance(9);
    Manager().SetDefaultReflection(0, 1.0f);
    Manager().RebuildProbeData();
    EXPECT_EQ(Manager().GetCubeBounds().size(), 2u);
    EXPECT_EQ(Manager().GetCardData().size(), 1u);
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));

    ReflectionProbeSetup out;
    Manager().FindProbesForRenderer(renderer, nullptr, 1, out);
    EXPECT_EQ(out.probes[0].boxCenter, near.GetBoxCenter()) << "cards never take part";
    EXPECT_EQ(out.probes[1].boxExtents, Vector3f(kProbeInfinity, kProbeInfinity, kProbeInfinity));

    // A probe on the anchor is used alone, even far outside its box.
    const Transform* farTransform = GetTransformOf(*far.GetGameObjectPtr());
    // Usage 2 would mix in the default for a box that covers the renderer only in part; the weight
    // of 1 shows that the pinned probe is used without regard to coverage.
    Manager().FindProbesForRenderer(renderer, farTransform, 2, out);
    EXPECT_EQ(out.probes[0].boxCenter, far.GetBoxCenter());
    EXPECT_EQ(out.probes[1].boxExtents, Vector3f(kProbeInfinity, kProbeInfinity, kProbeInfinity));
    EXPECT_EQ(out.blend, 1.0f);

    // Any other anchor moves the sample point.
    Manager().FindProbesForRenderer(renderer, &MakeAnchor(Vector3f(100, 0, 0)), 1, out);
    EXPECT_EQ(out.probes[0].boxCenter, far.GetBoxCenter());
    // A card probe's anchor is not a pin: its position is the sample point.
    Manager().FindProbesForRenderer(AABB(Vector3f(100, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),
                                    GetTransformOf(*card.GetGameObjectPtr()), 1, out);
    EXPECT_EQ(out.probes[0].boxCenter, near.GetBoxCenter());
}

// The box of a projected probe is enlarged to enclose the renderer. Along x, -2 to 2 joined with 1
// to 5 gives -2 to 5, so the centre is 1.5 and the extent 3.5; along y and z the renderer already
// fits and the extent stays 2.
TEST_F(ReflectionProbeTest, BoxProjectedProbesGrowToTheRenderer)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    probe.SetBoxProjection(true);
    Manager().SetDefaultReflection(0, 1.0f);
    Manager().RebuildProbeData();
    const AABB renderer(Vector3f(3, 0, 0), Vector3f(2, 0.5f, 0.5f)); // x from 1 to 5
    ReflectionProbeSetup out;
    Manager().FindProbesForRenderer(renderer, nullptr, 1, out);
    EXPECT_EQ(out.probes[0].boxProjection, 1.0f);
    EXPECT_EQ(out.probes[0].boxCenter, Vector3f(1.5f, 0, 0));
    EXPECT_EQ(out.probes[0].boxExtents, Vector3f(3.5f, 2, 2));
    EXPECT_EQ(out.probes[1].boxExtents, Vector3f(kProbeInfinity, kProbeInfinity, kProbeInfinity));
    EXPECT_EQ(out.probes[1].boxCenter, Vector3f(0, 0, 0));
    // The stored box is unchanged.
    EXPECT_EQ(Manager().GetCubeBounds()[0].extents, Vector3f(2, 2, 2));
}

// Checks the two functions with volumes given by hand, without a manager or probes. The overlap
// distinguishes three outcomes: a real volume, a tiny positive one for touching faces, so that
// they still count as overlapping, and -1 for a gap.
TEST(ReflectionProbeSelection, OverlapVolumeAndBlendWeight)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The boxes share 0 to 1 along x and the full 2 along y and z, hence 1 * 2 * 2 = 4.
    EXPECT_FLOAT_EQ(OverlapVolume(a, AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1))), 4.0f);
    EXPECT_FLOAT_EQ(OverlapVolume(a, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))), 0.00001f) << "touching faces";
    EXPECT_EQ(OverlapVolume(a, AABB(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1))), -1.0f);

    const AABB sample(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB inner(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB outer(Vector3f(0, 0, 0), Vector3f(5, 5, 5));
    // At equal importance the inner of two nested boxes takes all the weight, so as the second
    // probe it leaves 0 to the first.
    EXPECT_FLOAT_EQ(BlendWeight(1, outer, 1, inner, sample, 1, 1.0f, 1.0f), 0.0f) << "the inner probe second";
    // The second probe is the more important one here, so it gets its coverage of 0.25 and the
    // first gets the remaining 0.75; the sample box has volume 1.
    EXPECT_FLOAT_EQ(BlendWeight(1, inner, 2, outer, sample, 1, 0.5f, 0.25f), 0.75f);
    // With an overlap of 3 in a sample volume of 1 the ratio would be 3, and the weight must not
    // exceed 1.
    EXPECT_FLOAT_EQ(BlendWeight(1, inner, -1, inner, sample, 2, 3.0f, 0.0f), 1.0f) << "clamped";
    // A flat sample box divides by the smallest volume instead of zero.
    EXPECT_FLOAT_EQ(BlendWeight(1, inner, -1, inner, AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 1)), 2, 0.00001f, 0.0f),
                    1.0f);
}

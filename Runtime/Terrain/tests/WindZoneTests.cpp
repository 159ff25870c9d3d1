// Wind zones: their records and defaults, the list they join and leave, the forces and directions
// they give boxes, and the engine's wind-zone records filled from the list.
#include "Platform/Physics/VorlaPhysTestSetup.h"
#include "Platform/Wind/VorlaWindTestSetup.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/WindZones.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The checked read's converters, which the persistent manager would register.
struct Conversions
{
    Conversions() { RegisterAllConversions(); }
};
} // namespace

// The kits first: the tree wind manager and the physics manager take the kits they find at start-up.
VORLA_TEST_SETUP(VorlaWind::KitSetup, VorlaPhys::KitSetup, TestSetup::StartupCallbacks, TestSetup::EngineClasses,
                 TestSetup::ManagerTable, Conversions);

namespace
{
// Single precision, so the product in PulseAt stays in float throughout; a double here would
// promote the phase before it is rounded back.
constexpr float kPi = 3.1415927f;

// The seconds VirtualSeconds reports. Nothing sets it back to zero, so code using it should rely
// on differences between readings and not on the absolute value.
double g_VirtualSeconds = 0.0;

// Clock callback for TimeManager::SetClock. The pointer is the user data given there, which is
// null here and ignored.
double VirtualSeconds(void*)
{
    return g_VirtualSeconds;
}

// Expected pulse factor for a box centred at x, z; its height plays no part. Time and position add
// up in one phase, and three cosines of it, at rates 1, 0.375 and 0.05, are averaged with 0.333.
// With time 0, x 3 and z 4 the phase is 0.7, and a magnitude of 0.5 gives about 1.4545.
float PulseAt(float time, float frequency, float magnitude, float x, float z)
{
    const float phase = time * kPi * frequency + 0.1f * x + 0.1f * z;
    return 1.0f + magnitude * ((std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f);
}

// Copies the manager's list into a vector so that order and membership can be compared in one
// step. Needs a live manager, since Get() is dereferenced unchecked.
std::vector<const WindZone*> ListedZones()
{
    std::vector<const WindZone*> zones;
    const ListNode& head = WindZoneManager::Get()->GetZones();
    // The list is circular and its head carries no zone, so the walk ends on coming back to the
    // head; an empty list gives no rounds at all.
    for (const ListNode* node = head.next; node != &head; node = node->next)
    {
        zones.push_back(static_cast<const WindZone*>(node->owner));
    }
    return zones;
}

// An older record: the mode stored as a 16-bit value, the radius, and nothing else.
struct OldZoneRecord
{
    int16_t mode = 1;
    float radius = 9.0f;

    // The same function drives both the type tree and the written bytes, so the two cannot
    // disagree about the layout.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(mode, "m_Mode");
        // Pads the two-byte mode to four bytes, so the radius starts on a word boundary in the
        // tree and in the data alike.
        transfer.Align();
        transfer.Transfer(radius, "m_Radius");
    }
};

class WindZoneTest : public testing::Test
{
protected:
    // Runs after each test and needs a manager to exist, so a test that destroys the manager has
    // to create one again before it ends.
    void TearDown() override
    {
        for (Vorla::GameObject* object : m_Objects)
        {
            // Destroying the game object takes its zone along, so zones from MakeZone are not
            // deleted separately.
            DestroyObjectChecked(object, true);
        }
        for (WindZone* zone : m_Loose)
        {
            DeleteObjectNow(zone);
        }
        // Holds only if destroyed zones unlink themselves; a node left behind here would point to
        // freed memory for the next test.
        EXPECT_TRUE(WindZoneManager::Get()->GetZones().IsEmptySentinel());
    }

    // Returns a zone that has already joined the list. The rotation is left alone, so a
    // directional zone from here blows along +z, and strength, turbulence and pulse keep their
    // defaults until a test sets them.
    WindZone& MakeZone(int32_t mode, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Zone", "Transform", "WindZone", nullptr);
        m_Objects.push_back(&object);
        GetTransformOf(object)->SetPosition(position);
        auto* zone = static_cast<WindZone*>(object.FindComponentOfExactClass(WindZone::kClassID));
        zone->SetMode(mode);
        return *zone;
    }

    // A zone on no game object, deleted after the test.
    WindZone& MakeLooseZone()
    {
        auto* zone = static_cast<WindZone*>(CreateObjectByClassID(WindZone::kClassID, 0, kMemBaseObject));
        m_Loose.push_back(zone);
        return *zone;
    }

    // Game objects in creation order. A test that destroys one itself must also take it out of
    // here, or TearDown would destroy it a second time.
    std::vector<Vorla::GameObject*> m_Objects;
    std::vector<WindZone*> m_Loose;
};
} // namespace

TEST_F(WindZoneTest, ANewZoneHasTheDefaultsAndItsRecordTheSixFieldsInOrder)
{
    WindZone& zone = MakeLooseZone();
    EXPECT_TRUE(zone.GetEnabled());
    // Being enabled is not enough to be listed: this zone hangs on no game object, so it never
    // joined.
    EXPECT_FALSE(zone.GetListNode().IsInList());
    EXPECT_EQ(zone.ClassIDOfInstance(), 182);
    EXPECT_STREQ(zone.GetClassName(), "WindZone");
    EXPECT_EQ(zone.GetMode(), kWindZoneDirectional);
    EXPECT_EQ(zone.GetRadius(), 20.0f);
    EXPECT_EQ(zone.GetWindMain(), 1.0f);
    EXPECT_EQ(zone.GetWindTurbulence(), 1.0f);
    EXPECT_EQ(zone.GetWindPulseMagnitude(), 0.5f);
    EXPECT_EQ(zone.GetWindPulseFrequency(), 0.01f);

    TypeTree tree;
    GenerateTypeTree(zone, "WindZone", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    // Searched as one unbroken string, so a missing, reordered or inserted field among the six
    // fails the test, while fields ahead of m_Mode are free to vary.
    EXPECT_NE(dump.find(" m_Mode int 4 0x0\n m_Radius float 4 0x0\n m_WindMain float 4 0x0\n"
                        " m_WindTurbulence float 4 0x0\n m_WindPulseMagnitude float 4 0x0\n"
                        " m_WindPulseFrequency float 4 0x0\n"),
              std::string::npos)
        << dump;

    // Written, then read back into fresh zones straight, byte-swapped and through the checked read.
    zone.SetMode(7);
    // The values differ from the defaults and from one another, so a field that is skipped or
    // swapped on reading shows up in the comparison below.
    zone.SetRadius(3.5f);
    zone.SetWindMain(-2.0f);
    zone.SetWindTurbulence(0.125f);
    zone.SetWindPulseMagnitude(4.0f);
    zone.SetWindPulseFrequency(2.0f);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { zone.Transfer_BinaryWrite(t); });
    // The tree must account for every byte, because both the byte swap and the checked read find
    // their way through the data by it.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    // The swap works in place, so it gets a copy; the original bytes are still read from and
    // compared against afterwards.
    std::vector<uint8_t> swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));
    WindZone* reads[3] = {&MakeLooseZone(), &MakeLooseZone(), &MakeLooseZone()};
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { reads[0]->Transfer_BinaryRead(t); });
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { reads[1]->Transfer_SwappedRead(t); });
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { reads[2]->Transfer_SafeRead(t); });
    for (WindZone* read : reads)
    {
        // Writing each zone again and comparing bytes checks the whole record at once, with no
        // list of fields to keep up to date.
        EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { read->Transfer_BinaryWrite(t); }), bytes);
    }

    // A file whose tree lacks a field leaves it at its value; one of another type is converted.
    TypeTree old;
    OldZoneRecord record;
    GenerateTypeTree(record, "WindZone", old, 0);
    const std::vector<uint8_t> oldBytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
    WindZone& fromOld = MakeLooseZone();
    // Set to something other than the default of 1, so that a field left alone can be told from
    // one reset to its default.
    fromOld.SetWindMain(6.0f);
    TransferTest::SafeRead(old, oldBytes, 0, [&](SafeReadTransfer& t) { fromOld.Transfer_SafeRead(t); });
    // The stored 16-bit value has to be widened to the zone's 32-bit mode, which is the work of
    // the converters registered in the setup.
    EXPECT_EQ(fromOld.GetMode(), 1);
    EXPECT_EQ(fromOld.GetRadius(), 9.0f);
    EXPECT_EQ(fromOld.GetWindMain(), 6.0f);
}

TEST_F(WindZoneTest, TheListKeepsJoiningOrderOnceEachAndLosesZonesThatStopBeingActive)
{
    WindZone& a = MakeZone(kWindZoneDirectional);
    WindZone& b = MakeZone(kWindZoneSpherical);
    WindZone& c = MakeZone(kWindZoneDirectional);
    EXPECT_EQ(ListedZones(), (std::vector<const WindZone*>{&a, &b, &c}));

    a.AddToUpdateLists(); // joining again moves it to the end
    EXPECT_EQ(ListedZones(), (std::vector<const WindZone*>{&b, &c, &a}));

    // Disabling unlinks the zone at once, not at some later update.
    b.SetEnabled(false);
    EXPECT_EQ(ListedZones(), (std::vector<const WindZone*>{&c, &a}));
    EXPECT_FALSE(b.GetListNode().IsInList());
    b.RemoveFromUpdateLists(); // not listed: nothing changes
    EXPECT_EQ(ListedZones(), (std::vector<const WindZone*>{&c, &a}));

    // The zone stays enabled while its object is inactive, so activating the object is enough to
    // list it again.
    c.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(ListedZones(), (std::vector<const WindZone*>{&a}));
    c.GetGameObjectPtr()->SetActive(true);
    b.SetEnabled(true);
    // Zones that return join at the end and do not get their old place back: c came back before b,
    // so both now follow a.
    EXPECT_EQ(ListedZones(), (std::vector<const WindZone*>{&a, &c, &b}));
}

TEST_F(WindZoneTest, ShutDownUnlinksEveryZoneSoOnesDestroyedLaterAreAlreadyOut)
{
    WindZone& a = MakeZone(kWindZoneDirectional);
    WindZone& b = MakeZone(kWindZoneDirectional);
    // Both zones are still alive and linked here, so shutting down has to detach them itself.
    WindZoneManager::Destroy();
    EXPECT_EQ(WindZoneManager::Get(), nullptr);
    EXPECT_FALSE(a.GetListNode().IsInList());
    EXPECT_FALSE(b.GetListNode().IsInList());
    // The links are cleared and not just marked, so a zone destroyed later cannot write into the
    // freed list head.
    EXPECT_EQ(a.GetListNode().previous, nullptr);
    // Runs while there is no manager at all, so a zone's own removal must cope without one.
    DestroyObjectChecked(a.GetGameObjectPtr(), true);
    // The first entry is the object of a, destroyed just above.
    m_Objects.erase(m_Objects.begin());
    WindZoneManager::Create();
    EXPECT_TRUE(WindZoneManager::Get()->GetZones().IsEmptySentinel());
    // A new manager starts empty and does not look for zones that already exist, so b has to join
    // by hand.
    b.AddToUpdateLists();
    EXPECT_EQ(ListedZones(), (std::vector<const WindZone*>{&b}));
}

TEST_F(WindZoneTest, NoZoneGivesZeroAndTheSumRunsOnTheTimeSinceLevelLoad)
{
    const AABB box(Vector3f(3, 0, 4), Vector3f(1, 1, 1));
    const Vector4f none = WindZoneManager::Get()->ComputeWindForce(box);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 0.0f);

    WindZone& a = MakeZone(kWindZoneDirectional);
    WindZone& b = MakeZone(kWindZoneDirectional);
    b.SetWindMain(2.0f);
    // The sum is taken at an explicit time, so it can be compared with each zone asked for the
    // same moment.
    const Vector4f sum = WindZoneManager::Get()->ComputeWindForce(box, 12.0f);
    const Vector4f fa = a.ComputeWindForce(box, 12.0f);
    const Vector4f fb = b.ComputeWindForce(box, 12.0f);
    // Unrotated zones blow along +z, so z carries the whole push and w the turbulence.
    EXPECT_FLOAT_EQ(sum.z, fa.z + fb.z);
    EXPECT_FLOAT_EQ(sum.w, fa.w + fb.w);
    // Without a time manager the time is 0 (another test may have left one installed).
    GameManager* previousTime = GetManagerBySlot(kTimeManagerSlot);
    SetManagerBySlot(kTimeManagerSlot, nullptr);
    const Vector4f atZero = WindZoneManager::Get()->ComputeWindForce(box);
    // The main winds 1 and 2 add up to 3, and both zones share the default pulse. The box centre
    // gives a phase of 0.7, so the result is about 3 * 1.4545 = 4.364.
    EXPECT_FLOAT_EQ(atZero.z, 3.0f * PulseAt(0.0f, 0.01f, 0.5f, 3.0f, 4.0f));

    // With one, the time since the level was loaded, not the current time.
    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kTimeManagerSlot, time);
    time->SetClock(&VirtualSeconds, nullptr);
    time->ResetTime(true);
    for (int frame = 0; frame < 20; ++frame)
    {
        // Loading a level halfway drives the two times apart: about ten steps of 0.02, or 0.2
        // seconds, pass before the load.
        if (frame == 10)
        {
            time->DidLoadLevel();
        }
        g_VirtualSeconds += 0.02;
        time->UpdateTime();
    }
    // At the default frequency of 0.01, 0.2 seconds move the phase by only about 0.006, too little
    // to tell the two times apart. At 40 they move it by about 25.
    a.SetWindPulseFrequency(40.0f);
    b.SetWindPulseFrequency(40.0f);
    const float sinceLoad = float(time->GetTimeSinceLevelLoad());
    // Guards the comparison below, which would prove nothing if the two times were nearly equal.
    ASSERT_GT(float(time->GetCurTime()) - sinceLoad, 0.1f);
    const Vector4f timed = WindZoneManager::Get()->ComputeWindForce(box);
    EXPECT_FLOAT_EQ(timed.z, 3.0f * PulseAt(sinceLoad, 40.0f, 0.5f, 3.0f, 4.0f));
    EXPECT_NE(timed.z, 3.0f * PulseAt(float(time->GetCurTime()), 40.0f, 0.5f, 3.0f, 4.0f));
    // The slot is restored before the manager is deleted, so it never holds a dangling pointer.
    SetManagerBySlot(kTimeManagerSlot, previousTime);
    DeleteObjectNow(time);
}

TEST_F(WindZoneTest, DirectionalZonesPushAlongTheirForwardAxisWithThePulse)
{
    WindZone& zone = MakeZone(kWindZoneDirectional, Vector3f(50, 50, 50));
    // A quarter turn about y: forward becomes +x.
    GetTransformOf(*zone.GetGameObjectPtr())->SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    zone.SetWindMain(2.0f);
    zone.SetWindTurbulence(0.25f);

    // No pulse: the main wind times the direction at every time.
    zone.SetWindPulseMagnitude(0.0f);
    for (float t : {0.0f, 1.0f, 77.7f})
    {
        const Vector4f f = zone.ComputeWindForce(AABB(Vector3f(9, 1, -4), Vector3f(1, 1, 1)), t);
        EXPECT_NEAR(f.x, 2.0f, 1e-5f);
        EXPECT_NEAR(f.y, 0.0f, 1e-5f);
        EXPECT_NEAR(f.z, 0.0f, 1e-5f);
        // The fourth component is the turbulence, which the main wind of 2 does not scale.
        EXPECT_FLOAT_EQ(f.w, 0.25f);
    }

    // Boxes one unit apart in x are 0.1 apart in phase; a full pulse peaks at 0.999 times the magnitude.
    zone.SetWindPulseMagnitude(1.0f);
    zone.SetWindPulseFrequency(0.5f);
    const float t = 3.0f;
    const Vector4f near = zone.ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), t);
    const Vector4f far = zone.ComputeWindForce(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), t);
    EXPECT_FLOAT_EQ(near.w, 0.25f * PulseAt(t, 0.5f, 1.0f, 0.0f, 0.0f));
    // Moving the box by 0.1 in phase equals asking 0.1 / (pi * 0.5), or about 0.064 seconds, later
    // at the origin.
    EXPECT_FLOAT_EQ(far.w, 0.25f * PulseAt(t + 0.1f / (kPi * 0.5f), 0.5f, 1.0f, 0.0f, 0.0f));
    EXPECT_NE(near.w, far.w);
    const Vector4f peak = zone.ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0.0f);
    // At time 0 and the origin all three cosines are 1, so the factor is 1 + 3 * 0.333 = 1.999.
    EXPECT_FLOAT_EQ(peak.w, 0.25f * 1.999f);

    Vector4f out(9, 9, 9, 9);
    // A directional zone has no reach to check: a box a thousand units away still gets its
    // direction.
    ASSERT_TRUE(zone.GetDirectionAndStrength(AABB(Vector3f(-1000, 0, 0), Vector3f(1, 1, 1)), out));
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    EXPECT_EQ(out.w, 2.0f) << "the plain strength, no pulse";
}

TEST_F(WindZoneTest, SphericalZonesReachWithinTheirRadiusAndFallOffInSquaredDistance)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        float radius;
        AABB box;
        // Reach is 1 - d² / r², with d measured from the zone to the nearest point of the box, not
        // to its centre. In the second case the lower face is sqrt(50) away, so 1 - 50 / 100 =
        // 0.5; in the third the near face is at 10, which gives 0.
        float a; // expected reach, 0 for none
    };

    // The zone sits at the origin; the box's reference point is a quarter of its height above its centre.
    const Case cases[] = {
        {"inside the box: full strength", kWindZoneSpherical, 10.0f, AABB(Vector3f(0, -2, 0), Vector3f(2, 3, 2)), 1.0f},
        {"half the squared radius away", kWindZoneSpherical, 10.0f,
         AABB(Vector3f(0, std::sqrt(50.0f) + 1, 0), Vector3f(1, 1, 1)), 0.5f},
        {"exactly the radius away", kWindZoneSpherical, 10.0f, AABB(Vector3f(11, 0, 0), Vector3f(1, 1, 1)), 0.0f},
        {"beyond the radius", kWindZoneSpherical, 10.0f, AABB(Vector3f(30, 0, 0), Vector3f(1, 1, 1)), 0.0f},
        {"radius 0, box holding the zone", kWindZoneSpherical, 0.0f, AABB(Vector3f(0, -1, 0), Vector3f(2, 2, 2)), 0.0f},
        {"another mode acts as spherical", 5, 10.0f, AABB(Vector3f(11, 0, 0), Vector3f(1, 1, 1)), 0.0f},
        {"another mode inside the box", -3, 10.0f, AABB(Vector3f(0, -2, 0), Vector3f(2, 3, 2)), 1.0f},
    };
    WindZone& zone = MakeZone(kWindZoneSpherical);
    zone.SetWindMain(3.0f);
    zone.SetWindTurbulence(2.0f);
    zone.SetWindPulseMagnitude(0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One zone serves all cases, so mode and radius are both set anew each round.
        zone.SetMode(c.mode);
        zone.SetRadius(c.radius);
        const Vector4f f = zone.ComputeWindForce(c.box, 5.0f);
        Vector4f out(9, 9, 9, 9);
        const bool reached = zone.GetDirectionAndStrength(c.box, out);
        EXPECT_EQ(reached, c.a > 0.0f);
        EXPECT_NEAR(f.w, 2.0f * c.a, 1e-5f);
        // Out of reach the two calls behave differently: the force comes back as zeros, while the
        // direction call returns false and does not touch its output.
        if (c.a == 0.0f)
        {
            EXPECT_EQ(f.x, 0.0f);
            EXPECT_EQ(f.y, 0.0f);
            EXPECT_EQ(f.z, 0.0f);
            EXPECT_EQ(out.w, 9.0f) << "left alone";
            continue;
        }
        const Vector3f& centre = c.box.m_Center;
        // The extent is half the height, so half of it is the quarter named above. For the first
        // box this gives y = -2 + 1.5 = -0.5, so the push points straight down.
        const Vector3f reference(centre.x, centre.y + c.box.m_Extent.y * 0.5f, centre.z);
        const Vector3f direction = reference / Magnitude(reference);
        EXPECT_NEAR(f.x, 3.0f * c.a * direction.x, 1e-5f);
        EXPECT_NEAR(f.y, 3.0f * c.a * direction.y, 1e-5f);
        EXPECT_NEAR(f.z, 3.0f * c.a * direction.z, 1e-5f);
        EXPECT_NEAR(out.y, direction.y, 1e-6f);
        EXPECT_EQ(out.w, 3.0f) << "full main strength wherever it reaches";
    }
}

TEST_F(WindZoneTest, ABoxWhoseReferencePointIsTheZoneGetsOnlyTurbulenceAndNoDirection)
{
    WindZone& zone = MakeZone(kWindZoneSpherical, Vector3f(2, 3, 4));
    zone.SetWindPulseMagnitude(0.0f);
    const AABB box(Vector3f(2, 2, 4), Vector3f(1, 2, 1)); // reference point (2, 3, 4)
    const Vector4f f = zone.ComputeWindForce(box, 0.0f);
    EXPECT_EQ(f.x, 0.0f);
    EXPECT_EQ(f.y, 0.0f);
    EXPECT_EQ(f.z, 0.0f);
    // The zone lies inside the box, so reach is full and the default turbulence of 1 arrives
    // undiminished. Only the direction has zero length, and it comes out as zeros instead of a
    // division by zero.
    EXPECT_FLOAT_EQ(f.w, 1.0f);
    Vector4f out(9, 9, 9, 9);
    // False therefore does not always mean out of reach; it can also mean that there is no
    // direction to give.
    EXPECT_FALSE(zone.GetDirectionAndStrength(box, out));
    EXPECT_EQ(out.x, 9.0f);
}

TEST_F(WindZoneTest, TheEngineRecordsComeFromTheListInOrderWhileTheSourceIsInstalled)
{
    WindZone& a = MakeZone(kWindZoneSpherical, Vector3f(1, 2, 3));
    WindZone& b = MakeZone(kWindZoneDirectional, Vector3f(-5, 0, 0));
    a.SetRadius(7.0f);
    a.SetWindMain(4.0f);
    b.SetWindPulseMagnitude(0.25f);
    b.SetWindPulseFrequency(0.75f);
    GetTransformOf(*b.GetGameObjectPtr())->SetLocalScale(Vector3f(2, 2, 2));

    // Each call refills the same vector from the zone list, so this reference shows the latest
    // fill and not a snapshot.
    const std::vector<WindZoneRecord>& records = GetWindZoneList();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].position, Vector3f(1, 2, 3));
    EXPECT_EQ(records[0].mode, kWindZoneSpherical);
    EXPECT_EQ(records[0].radius, 7.0f);
    EXPECT_EQ(records[0].windMain, 4.0f);
    EXPECT_EQ(records[1].position, Vector3f(-5, 0, 0));
    // Users of the record cannot count on a unit vector: a scale of 2 doubles its length.
    EXPECT_EQ(records[1].direction, Vector3f(0, 0, 2)) << "the matrix column, scale included";
    EXPECT_EQ(records[1].windPulseMagnitude, 0.25f);
    EXPECT_EQ(records[1].windPulseFrequency, 0.75f);

    a.SetEnabled(false);
    ASSERT_EQ(GetWindZoneList().size(), 1u);
    EXPECT_EQ(GetWindZoneList()[0].mode, kWindZoneDirectional);

    // Without the source the list keeps what its caller put there.
    SetWindZoneSource(nullptr);
    GetWindZoneList().push_back(WindZoneRecord());
    // With no source the call refills nothing: the record of b from the last fill is still there,
    // and the pushed one makes two.
    EXPECT_EQ(GetWindZoneList().size(), 2u);
    GetWindZoneList().clear();
    // Making the manager anew also puts the source back, as the last check shows. Only b is listed
    // again, since a is still disabled.
    WindZoneManager::Destroy();
    WindZoneManager::Create();
    b.AddToUpdateLists();
    EXPECT_EQ(GetWindZoneList().size(), 1u);
}

// The animation clip: its stored layout through every transfer kind, the plain and compressed
// rotation branches, the conversions of older layouts, the time range, event firing over played
// intervals, the human-motion test and the notices to its users and legacy states.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/WellKnownIds.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

namespace
{
using Bytes = std::vector<uint8_t>;

// Controllers hear the clip's notices through their dependency lists.
constexpr int32_t kUserClass = 91;
// The receivers of the modify notice in the order they were told. It is global because the message
// handler captures nothing, and SetUp empties it for each test.
std::vector<Object*> g_Notified;

const bool g_UserRegistered = []
{
    // The factory and size are left empty; what is supplied is a callback that installs the
    // message handler for this class. Neither lambda captures anything, so both can be passed as
    // plain functions.
    RegisterClassImplementation(kUserClass, ClassImplementation{nullptr, 0,
                                                                []
                                                                {
                                                                    RegisterMessageHandler(
                                                                        kUserClass, kDidModifyMotion,
                                                                        [](Object* receiver, int32_t, MessageData&)
                                                                        { g_Notified.push_back(receiver); });
                                                                },
                                                                nullptr, nullptr});
    return true;
}();

// The three ways to read a clip: in the native byte order, in the opposite one, and checked
// against a stored type tree that may describe another layout.
enum Kind
{
    kBinary,
    kSwapped,
    kChecked,
};

const char* KindName(Kind kind)
{
    return kind == kBinary ? "binary" : kind == kSwapped ? "swapped" : "checked";
}

uint32_t Crc(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Copies the four bytes out, as the offset need not suit a 32-bit read. There is no range check:
// the caller must know that at + 4 lies within the bytes.
uint32_t WordAt(const Bytes& bytes, size_t at)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// A unit quaternion for a turn about the y axis, with the angle in radians. Turn(0) is (0, 0, 0,
// 1).
Quaternionf Turn(float angle)
{
    return Quaternionf(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
}

// The angle of each key equals its time, so a test can work out what a key should hold: the key at
// 0.5 is Turn(0.5).
QuaternionCurve RotationCurve(const char* path, std::vector<float> times)
{
    QuaternionCurve curve;
    curve.path = path;
    for (float time : times)
    {
        curve.curve.InsertKey(KeyframeTpl<Quaternionf>(time, Turn(time)));
    }
    return curve;
}

// A single key is enough, as the tests that use this look at the attribute and the class. Class 95
// is the default because the renames and the human-motion test act on curves of that class.
FloatCurve AnimatorCurve(const char* attribute, int32_t classID = 95)
{
    FloatCurve curve;
    curve.attribute = attribute;
    curve.classID = classID;
    curve.curve.InsertKey(Keyframe(0.0f, 1.0f));
    return curve;
}

AnimationEvent EventAt(float time, const char* name = "Step")
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    return event;
}

// A described element for the old record's compressed list.
struct OldCompressedCurve : CompressedAnimationCurve
{
    OldCompressedCurve() {}
};

// An older stored clip: the fields it names, under the names and version given.
struct OldClip
{
    // The defaults describe a current record, so each test changes just what makes its record old.
    int32_t version = 6;
    EngineString m_Name = "old";
    bool legacy = false;
    bool compressed = false;
    // A name and not a fixed string, so that a test can store the flag under the older
    // "m_UseCompression".
    const char* compressedName = "m_Compressed";
    // When false the field is left out of both the bytes and the tree, which differs from storing
    // a 0. hasCompressedCurves works in the same way.
    bool hasAnimationType = false;
    int32_t animationType = 0;
    bool hasCompressedCurves = true;
    std::vector<OldCompressedCurve> compressedCurves;
    std::vector<FloatCurve> floatCurves;

    // The same function writes the bytes and generates the tree, so the two agree as long as the
    // members are not changed in between.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(version);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(legacy, "m_Legacy");
        transfer.Transfer(compressed, compressedName);
        // The two flags take two bytes, and the lists that follow start with a count on a word
        // boundary.
        transfer.Align();
        if (hasCompressedCurves)
        {
            transfer.Transfer(compressedCurves, "m_CompressedRotationCurves");
        }
        transfer.Transfer(floatCurves, "m_FloatCurves");
        if (hasAnimationType)
        {
            transfer.Transfer(animationType, "m_AnimationType");
        }
    }
};

class AnimationClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Notified.clear();
        // The tree comes from a fresh clip, which is not compressed. It fits bytes written by such
        // clips; records with another layout need a tree of their own.
        AnimationClip* described = NewClip();
        GenerateTypeTree(*described, "AnimationClip", clipTree, 0);
    }

    void TearDown() override
    {
        // Reset before anything is deleted, because deleting a clip calls the hook and the hook
        // belongs to a test that has ended.
        AnimationClip::SetDidModifyClipCallback(nullptr);
        for (InstanceID id : objects)
        {
            // Some tests destroy clips or game objects themselves. Their ids no longer find
            // anything and are passed over.
            if (Object* object = FindLoadedObject(id))
            {
                // A game object is taken down together with its components, so it needs its own
                // call; clips and controllers are deleted directly.
                if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(object))
                {
                    DestroyGameObject(*gameObject);
                }
                else
                {
                    DeleteObjectNow(object);
                }
            }
        }
    }

    AnimationClip* NewClip()
    {
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        EXPECT_NE(clip, nullptr);
        objects.push_back(clip->GetInstanceID());
        return clip;
    }

    // Despite the name this is the Transform of a new object. Firing events asks for no more than
    // a component on a game object.
    Vorla::Component& NewAnimator()
    {
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents("animated", "Transform", nullptr);
        objects.push_back(gameObject.GetInstanceID());
        return *gameObject.GetTransform();
    }

    // The flags go to the transfer itself, so a test can write the same clip with parts left out.
    static Bytes Write(AnimationClip& clip, uint32_t flags = 0)
    {
        return TransferTest::Write(flags, [&](BinaryWriteTransfer& t) { clip.Transfer_BinaryWrite(t); });
    }

    template <class Record>
    static Bytes WriteRecord(Record& record)
    {
        return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
    }

    // Native-order `bytes`; the swapped read gets them byte-swapped along `tree`.
    void Read(Kind kind, const Bytes& bytes, AnimationClip& clip, const TypeTree* tree = nullptr, uint32_t flags = 0)
    {
        // Without a tree the bytes are taken to have the layout of a fresh clip. The binary read
        // ignores the tree altogether, so it suits bytes that match the current layout.
        const TypeTree& stored = tree != nullptr ? *tree : clipTree;
        if (kind == kBinary)
        {
            TransferTest::Read<BinaryReadTransfer>(bytes, flags,
                                                   [&](BinaryReadTransfer& t) { clip.Transfer_BinaryRead(t); });
        }
        else if (kind == kSwapped)
        {
            // Works on a copy, so the caller can pass the same bytes to the next kind of read. The
            // swap needs the tree because the bytes alone do not show how wide each field is.
            Bytes swapped = bytes;
            ASSERT_TRUE(SwapSerializedObjectBytes(stored, swapped));
            TransferTest::Read<SwappedReadTransfer>(swapped, flags | kSwapEndianess,
                                                    [&](SwappedReadTransfer& t) { clip.Transfer_SwappedRead(t); });
        }
        else
        {
            TransferTest::SafeRead(stored, bytes, flags, [&](SafeReadTransfer& t) { clip.Transfer_SafeRead(t); });
        }
    }

    // A clip with every kind of content: curves of each list, bindings, references and events
    // stored out of time order.
    AnimationClip& FullClip()
    {
        // The clip belongs to the fixture, like those of NewClip, so the reference is valid until
        // TearDown.
        AnimationClip& clip = *NewClip();
        clip.SetName("walk");
        clip.SetSampleRate(30.0f);
        clip.SetWrapMode(2);
        clip.SetLegacy(true);
        clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        clip.GetRotationCurves().push_back(RotationCurve("Hips", {0.0f, 1.0f}));
        Vector3Curve position;
        position.path = "Hips";
        position.curve.InsertKey(KeyframeTpl<Vector3f>(0.5f, Vector3f(1, 2, 3)));
        clip.GetPositionCurves().push_back(position);
        // The same curve serves as position and as scale; the lists are separate, so sharing the
        // content does no harm.
        clip.GetScaleCurves().push_back(position);
        clip.GetFloatCurves().push_back(AnimatorCurve("Speed"));
        PPtrCurve sprites;
        sprites.path = "Body";
        sprites.attribute = "m_Sprite";
        sprites.classID = 212;
        sprites.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>(0)});
        clip.GetPPtrCurves().push_back(sprites);
        GenericBinding binding;
        binding.path = Crc("Hips");
        binding.attribute = 2;
        binding.classID = 4;
        clip.GetBindingConstant().genericBindings.push_back(binding);
        // The record just pushed was copied, so it can be reused. The second binding keeps the
        // path of the first and changes the rest, which gives the list one plain and one custom
        // reference binding.
        binding.attribute = 77;
        binding.classID = 212;
        binding.customType = 23;
        binding.isPPtrCurve = 1;
        clip.GetBindingConstant().genericBindings.push_back(binding);
        // Two events share the time 1.5 so that the read has to keep their order as well as sort:
        // "Late" must stay ahead of "AlsoLate".
        clip.GetEvents() = {EventAt(1.5f, "Late"), EventAt(0.25f, "Early"), EventAt(1.5f, "AlsoLate")};
        return clip;
    }

    std::vector<InstanceID> objects;
    TypeTree clipTree;
};

// Copies the names into std::string, so that a whole list can be compared with literals in one
// check.
std::vector<std::string> EventNames(const AnimationClip& clip)
{
    std::vector<std::string> names;
    for (const AnimationEvent& event : clip.GetEvents())
    {
        names.push_back(event.functionName.c_str());
    }
    return names;
}
} // namespace

TEST_F(AnimationClipTest, ANewClipWritesTheDefaultLayoutAndKeepsTheDefaultConstant)
{
    AnimationClip* clip = NewClip();
    // A new clip has no constant yet. The write further down makes one, so these checks have to
    // come first.
    EXPECT_EQ(clip->GetMuscleClipConstant(), nullptr);
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 0.0f)) << "never loaded";
    EXPECT_EQ(clip->GetSampleRate(), 60.0f);
    EXPECT_TRUE(clip->GetUseHighQualityCurve());

    const Bytes bytes = Write(*clip);
    // Starts with a length word for the name, three flag bytes and one of padding, then six list
    // counts from 8 to 31. The rate at 32, the wrap mode at 36 and the 24 bytes of bounds from 40
    // bring the muscle clip size to 64.
    ASSERT_EQ(bytes.size(), 1752u);
    EXPECT_EQ(WordAt(bytes, 0), 0u) << "empty name";
    EXPECT_EQ(bytes[4], 0) << "legacy";
    EXPECT_EQ(bytes[5], 0) << "compressed";
    EXPECT_EQ(bytes[6], 1) << "high-quality curve";
    EXPECT_EQ(bytes[7], 0) << "padding";
    // Six words: the plain and compressed rotations, positions, scales, floats and object
    // references, all empty here.
    for (size_t at = 8; at < 32; at += 4)
    {
        EXPECT_EQ(WordAt(bytes, at), 0u) << "curve count at " << at;
    }
    float rate;
    std::memcpy(&rate, bytes.data() + 32, 4);
    EXPECT_EQ(rate, 60.0f);
    EXPECT_EQ(WordAt(bytes, 64), 0u) << "muscle clip size";
    // The last three words are the counts of the bindings, the reference list and the events.
    EXPECT_EQ(WordAt(bytes, 1740), 0u);
    EXPECT_EQ(WordAt(bytes, 1744), 0u);
    EXPECT_EQ(WordAt(bytes, 1748), 0u);
    ASSERT_NE(clip->GetMuscleClipConstant(), nullptr) << "the write keeps the constant it made";
    EXPECT_EQ(clip->GetMuscleClip(), nullptr) << "its stored size is 0";
    EXPECT_EQ(clip->GetMuscleClipConstant()->m_StopTime, 1.0f);
    // The constant lies in the clip's own blob memory, so its lifetime follows the clip and it
    // must not be freed separately.
    EXPECT_TRUE(clip->GetBlobAllocator().Contains(clip->GetMuscleClipConstant(), sizeof(ClipMuscleConstant)));
    // The stop time of 1 minus a start time of 0.
    EXPECT_EQ(clip->GetAverageDuration(), 1.0f);
    // The first write changed the clip by creating the constant. A second write must not show that
    // in the bytes.
    EXPECT_EQ(Write(*clip), bytes);
}

TEST_F(AnimationClipTest, EveryReadGivesBackWhatWasWrittenWithEventsInTimeOrder)
{
    AnimationClip& source = FullClip();
    const Bytes bytes = Write(source);
    for (Kind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        // Created before the read, since it counts what is reported while it exists.
        ReportCapture reports;
        AnimationClip* clip = NewClip();
        Read(kind, bytes, *clip);
        EXPECT_EQ(reports.Count(), 0u);
        EXPECT_STREQ(clip->GetName(), "walk");
        EXPECT_TRUE(clip->IsLegacy());
        EXPECT_EQ(clip->GetSampleRate(), 30.0f);
        EXPECT_EQ(clip->GetWrapMode(), 2);
        EXPECT_EQ(clip->GetBounds().m_Extent, Vector3f(4, 5, 6));
        ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
        EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKeyCount(), 2);
        // Compared exactly. The clip is not compressed, so the key goes through as plain floats.
        EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(1).value, Turn(1.0f));
        ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
        EXPECT_EQ(clip->GetPositionCurves()[0].curve.GetKey(0).value, Vector3f(1, 2, 3));
        ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
        EXPECT_STREQ(clip->GetFloatCurves()[0].attribute.c_str(), "Speed");
        ASSERT_EQ(clip->GetPPtrCurves().size(), 1u);
        EXPECT_EQ(clip->GetPPtrCurves()[0].classID, 212);
        const auto& bindings = clip->GetBindingConstant().genericBindings;
        ASSERT_EQ(bindings.size(), 2u) << "stored bindings are not doubled from the value array";
        EXPECT_EQ(bindings[0], source.GetBindingConstant().genericBindings[0]);
        EXPECT_EQ(bindings[1], source.GetBindingConstant().genericBindings[1]);
        // Stored out of order, read in time order with equal times kept in their order.
        EXPECT_EQ(EventNames(*clip), (std::vector<std::string>{"Early", "Late", "AlsoLate"}));
        ASSERT_NE(clip->GetMuscleClipConstant(), nullptr);
        // The sizes are compared and not the bytes, because the events now come out in another
        // order than in the source.
        EXPECT_EQ(Write(*clip).size(), bytes.size());
    }
}

TEST_F(AnimationClipTest, TheTypeTreeHoldsTheFieldsAtVersionSixWithTheirFlags)
{
    const std::string dump = TransferTest::DumpTree(clipTree);
    EXPECT_EQ(clipTree.GetNode(0).version, 6);
    // Each line gives the name, type, byte size and flags, with -1 for a size that varies, and the
    // leading spaces show the depth. The lines are looked up as substrings of the dump, so their
    // order in the tree is not checked.
    const char* expected[] = {
        "Base AnimationClip -1 0x8000",
        " m_Name string -1 0x8001",
        " m_Legacy bool 1 0x0",
        " m_Compressed bool 1 0x10",
        " m_UseHighQualityCurve bool 1 0x4010",
        " m_RotationCurves vector -1 0x8001",
        " m_CompressedRotationCurves vector -1 0x8001",
        " m_SampleRate float 4 0x0",
        " m_WrapMode int 4 0x0",
        " m_Bounds AABB 24 0x0",
        "  m_Center Vector3f 12 0x200000",
        " m_MuscleClipSize unsigned int 4 0x0",
        " m_MuscleClip ClipMuscleConstant -1 0x8000",
        " m_ClipBindingConstant AnimationClipBindingConstant -1 0x0",
        "  genericBindings vector -1 0x0",
        "   Array Array -1 0x0 array",
        "     path unsigned int 4 0x0",
        "     script PPtr<Object> 12 0x0",
        "     classID UInt16 2 0x0",
        "     customType UInt8 1 0x0",
        " m_Events vector -1 0x8001",
    };
    for (const char* line : expected)
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    }
}

TEST_F(AnimationClipTest, ACompressedClipStoresQuantisedRotationsUnlessTheTransferLeavesThemOut)
{
    AnimationClip& source = *NewClip();
    source.SetName("turn");
    source.SetCompressed(true);
    // Three curves with three keys each: enough to see that paths, key counts and order survive
    // and not just a first element.
    for (const char* path : {"A", "B", "C"})
    {
        source.GetRotationCurves().push_back(RotationCurve(path, {0.0f, 0.5f, 1.0f}));
    }
    const Bytes bytes = Write(source);
    // The name "turn" takes its length word and four characters, and the flags with their padding
    // take four more bytes. The rotation count is therefore at 12 and the compressed count at 16.
    EXPECT_EQ(WordAt(bytes, 8 + 4), 0u) << "the plain rotation list is stored empty";
    EXPECT_EQ(WordAt(bytes, 8 + 4 + 4), 3u) << "three compressed curves";

    AnimationClip* clone = static_cast<AnimationClip*>(CloneObject(source));
    ASSERT_NE(clone, nullptr);
    // The clone was not made by NewClip, so it is added to the list by hand to be deleted in
    // TearDown.
    objects.push_back(clone->GetInstanceID());
    EXPECT_TRUE(clone->IsCompressed());
    ASSERT_EQ(clone->GetRotationCurves().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const QuaternionCurve& curve = clone->GetRotationCurves()[i];
        EXPECT_STREQ(curve.path.c_str(), source.GetRotationCurves()[i].path.c_str());
        ASSERT_EQ(curve.curve.GetKeyCount(), 3);
        const Quaternionf value = curve.curve.GetKey(1).value;
        // The values went through the compressed form on the way to the clone, so they are close
        // to the source but not equal to it. The key time below gets the same tolerance.
        EXPECT_NEAR(value.y, Turn(0.5f).y, 0.01f) << "quantised, not exact";
        EXPECT_NEAR(curve.curve.GetKey(2).time, 1.0f, 0.01f);
    }

    // Under the bit nothing is stored for the compressed list, nor described, and a read under
    // it leaves the rotations as they were.
    const Bytes skipped = Write(source, AnimationClip::kSkipCompressedRotationCurves);
    // The sum comes down to the size of a new clip's bytes. The name "turn" adds four bytes to
    // that, and the left-out count of the compressed list takes four away.
    EXPECT_EQ(skipped.size(), bytes.size() - 4 - (bytes.size() - Write(*NewClip()).size() - 4));
    TypeTree skippedTree;
    AnimationClip* compressedDescribed = NewClip();
    // The flag is part of what gets described, so the tree is made from a compressed clip and
    // under the same transfer flag as the bytes. Otherwise it would not match them.
    compressedDescribed->SetCompressed(true);
    GenerateTypeTree(*compressedDescribed, "AnimationClip", skippedTree, AnimationClip::kSkipCompressedRotationCurves);
    EXPECT_EQ(TransferTest::DumpTree(skippedTree).find("m_CompressedRotationCurves"), std::string::npos);
    for (Kind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        AnimationClip* clip = NewClip();
        // The reader must get the flag too. Without it the binary read would take the next word in
        // the stream for a count of compressed curves.
        Read(kind, skipped, *clip, &skippedTree, AnimationClip::kSkipCompressedRotationCurves);
        EXPECT_TRUE(clip->IsCompressed());
        EXPECT_TRUE(clip->GetRotationCurves().empty());
        EXPECT_STREQ(clip->GetName(), "turn");
    }
}

TEST_F(AnimationClipTest, ANonCompressedClipStoresAnEmptyCompressedListAndDropsAStoredOne)
{
    AnimationClip& source = *NewClip();
    source.GetRotationCurves().push_back(RotationCurve("A", {0.0f, 1.0f}));
    const Bytes bytes = Write(source);
    // The clip has no name, so the rotation count directly follows the length word and the flags,
    // at 8.
    EXPECT_EQ(WordAt(bytes, 8), 1u);

    // The record holds a compressed curve while its compressed flag is off. It has no plain
    // rotation list, so whatever the clip had before should stay.
    OldClip stored;
    stored.compressedCurves.resize(1);
    CompressQuaternionCurve(RotationCurve("dropped", {0.0f}), stored.compressedCurves[0]);
    TypeTree tree;
    GenerateTypeTree(stored, "AnimationClip", tree, 0);
    AnimationClip* clip = NewClip();
    clip->GetRotationCurves().push_back(RotationCurve("kept", {0.0f}));
    Read(kChecked, WriteRecord(stored), *clip, &tree);
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    // The stored curve "dropped" is neither added to the list nor put in its place.
    EXPECT_STREQ(clip->GetRotationCurves()[0].path.c_str(), "kept");
}

TEST_F(AnimationClipTest, TheCheckedReadTakesTheOldCompressionNameAndKeepsCurvesWithoutAStoredList)
{
    struct Case
    {
        const char* what;
        const char* compressedName;
        bool hasCompressedCurves;
        const char* expectedPath;
    };

    // In the first case the stored list replaces the clip's rotations. In the second the flag is
    // set but no list is stored, and the clip keeps the rotations it had instead of losing them.
    const Case cases[] = {
        {"old name with curves", "m_UseCompression", true, "stored"},
        {"no compressed list", "m_Compressed", false, "previous"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OldClip stored;
        stored.compressed = true;
        stored.compressedName = c.compressedName;
        stored.hasCompressedCurves = c.hasCompressedCurves;
        // Filled in both cases. In the second, hasCompressedCurves keeps it out of the bytes and
        // the tree.
        stored.compressedCurves.resize(1);
        CompressQuaternionCurve(RotationCurve("stored", {0.0f, 1.0f}), stored.compressedCurves[0]);
        // Generated after the record is fully set up, since the tree depends on the names and on
        // which fields are switched on.
        TypeTree tree;
        GenerateTypeTree(stored, "AnimationClip", tree, 0);
        AnimationClip* clip = NewClip();
        clip->GetRotationCurves().push_back(RotationCurve("previous", {0.0f}));
        Read(kChecked, WriteRecord(stored), *clip, &tree);
        EXPECT_TRUE(clip->IsCompressed());
        ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
        EXPECT_STREQ(clip->GetRotationCurves()[0].path.c_str(), c.expectedPath);
    }
}

TEST_F(AnimationClipTest, ACompressedCurveThatCannotBeRebuiltBecomesEmptyWithOneReport)
{
    CompressedAnimationCurve broken;
    CompressQuaternionCurve(RotationCurve("Arm", {0.0f, 1.0f, 2.0f}), broken);
    // The curve has three keys, but its value data now claims seven items, so the two no longer
    // fit together.
    broken.m_Values.m_NumItems = 7;
    AnimationClip* clip = NewClip();
    clip->SetName("broken");
    ReportCapture reports;
    clip->DecompressRotationCurves({broken});
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    // The curve stays in the list without keys instead of being removed, so the number and
    // positions of the curves still match the compressed list.
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKeyCount(), 0);
    // One report for one broken curve, and it names both the clip and the curve's path so that the
    // asset can be found.
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_NE(reports.Entries()[0].message.find("\"broken\""), std::string::npos);
    EXPECT_NE(reports.Entries()[0].message.find("\"Arm\""), std::string::npos);
}

TEST_F(AnimationClipTest, OlderLayoutsRenameRootCurvesAndTakeTheLegacyFlagFromTheAnimationType)
{
    struct Case
    {
        const char* what;
        int32_t version;
        std::vector<FloatCurve> curves;
        bool hasAnimationType;
        int32_t animationType;
        bool storedLegacy;
        const char* expectedFirst;
        bool expectedLegacy;
    };

    // At version 4, "MotionQ.w" on class 95 becomes "RootQ.w", unless the clip also has a humanoid
    // curve such as "Spine Front-Back". Below version 6 the animation type decides the legacy
    // flag: type 2 clears it even where true was stored, while type 1 or no type at all sets it.
    // Version 6 takes both the name and the flag as stored.
    const Case cases[] = {
        {"version 4 renames", 4, {AnimatorCurve("MotionQ.w")}, true, 2, true, "RootQ.w", false},
        {"version 4 with a humanoid curve",
         4,
         {AnimatorCurve("MotionQ.w"), AnimatorCurve("Spine Front-Back")},
         true,
         2,
         false,
         "MotionQ.w",
         false},
        {"version 4 other class", 4, {AnimatorCurve("MotionQ.w", 114)}, true, 2, false, "MotionQ.w", false},
        {"version 5 without a type is legacy", 5, {AnimatorCurve("MotionQ.w")}, false, 0, false, "MotionQ.w", true},
        {"version 5 type 1", 5, {}, true, 1, false, nullptr, true},
        {"version 6 keeps both", 6, {AnimatorCurve("MotionQ.w")}, true, 2, true, "MotionQ.w", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OldClip stored;
        stored.version = c.version;
        stored.floatCurves = c.curves;
        stored.hasAnimationType = c.hasAnimationType;
        stored.animationType = c.animationType;
        stored.legacy = c.storedLegacy;
        TypeTree tree;
        GenerateTypeTree(stored, "AnimationClip", tree, 0);
        AnimationClip* clip = NewClip();
        Read(kChecked, WriteRecord(stored), *clip, &tree);
        EXPECT_EQ(clip->IsLegacy(), c.expectedLegacy);
        // The case without curves has no first attribute to look at, so the list is not indexed.
        if (c.expectedFirst != nullptr)
        {
            ASSERT_EQ(clip->GetFloatCurves().size(), c.curves.size());
            EXPECT_STREQ(clip->GetFloatCurves()[0].attribute.c_str(), c.expectedFirst);
        }
    }
}

TEST_F(AnimationClipTest, AClipStoredWithoutBindingsTakesThemFromItsValueArray)
{
    const uint32_t positionX = kinovo::GetValueTypeId(kinovo::kPositionXId);
    const uint32_t quaternionX = kinovo::GetValueTypeId(kinovo::kQuaternionXId);
    const uint32_t other = 12345;

    struct Case
    {
        const char* what;
        std::vector<uint32_t> typeIds;
        std::vector<GenericBinding> expected;
    };

    GenericBinding position{11, 1, 0, 4, 0, 0};
    GenericBinding rotation{14, 2, 0, 4, 0, 0};
    GenericBinding parameter{0, 18, 0, 95, 0, 0};
    // The entries get the ids 11 to 18. The position at index 0 takes three entries and gives path
    // 11 with attribute 1. The rotation at index 3 takes four and gives path 14 with attribute 2.
    // The last entry is of neither type and becomes a parameter of class 95 with its id, 18, as
    // the attribute. In the second case the rotation would need the entries 3 to 6, but the array
    // ends at 4, so no binding is made for it.
    const Case cases[] = {
        {"the eight entries", {positionX, 1, 2, quaternionX, 4, 5, 6, other}, {position, rotation, parameter}},
        {"ending inside a rotation group", {positionX, 1, 2, quaternionX, 4}, {position}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationClip& source = *NewClip();
        // The constant, the clip and the value array are all made from this one allocator, which
        // belongs to the source clip, so they live as long as it does.
        kinovo::memory::ChainedAllocator& blob = source.GetBlobAllocator();
        ClipMuscleConstant* constant = CreateClipMuscleConstant(blob);
        Clip* clip = CreateBlobRecord<Clip>(blob);
        ValueArrayConstant* values = CreateBlobRecord<ValueArrayConstant>(blob);
        ASSERT_TRUE(constant != nullptr && clip != nullptr && values != nullptr);
        // The array has to have its final size before the loop fills it by index.
        ASSERT_TRUE(OffsetPtrArray::Resize(blob, values->m_ValueArray, uint32_t(c.typeIds.size())));
        for (uint32_t i = 0; i < c.typeIds.size(); ++i)
        {
            values->m_ValueArray[i].m_ID = 11 + i;
            values->m_ValueArray[i].m_TypeID = c.typeIds[i];
        }
        // The records are joined from the inside out: values into the clip, the clip into the
        // constant, and the constant into the animation clip.
        clip->m_Binding.Set(values);
        constant->m_Clip.Set(clip);
        // The size must not be 0, because a clip with a stored size of 0 gives no muscle clip, and
        // the last checks of this test read it.
        source.SetMuscleClip(constant, 4096);
        const Bytes bytes = Write(source);

        AnimationClip* read = NewClip();
        // The source has no bindings of its own, so those found after this read come from the
        // value array.
        Read(kChecked, bytes, *read);
        const auto& bindings = read->GetBindingConstant().genericBindings;
        ASSERT_EQ(bindings.size(), c.expected.size());
        for (size_t i = 0; i < bindings.size(); ++i)
        {
            EXPECT_EQ(bindings[i], c.expected[i]) << i;
        }
        AnimationClip* binary = NewClip();
        Read(kBinary, bytes, *binary);
        EXPECT_TRUE(binary->GetBindingConstant().genericBindings.empty()) << "only the checked read converts";
        ASSERT_NE(binary->GetMuscleClip(), nullptr);
        // The binary read leaves the value array itself intact; it is just not turned into
        // bindings.
        EXPECT_EQ(binary->GetMuscleClip()->m_Clip->m_Binding->m_ValueArray.size, c.typeIds.size());
    }
}

TEST_F(AnimationClipTest, AStatedMuscleClipSizeIsCappedAtTheObjectsBytes)
{
    AnimationClip& source = *NewClip();
    const Bytes bytes = [&]
    {
        Bytes written = Write(source);
        const uint32_t huge = 0x7FFFFFF0u;
        // Offset 64 holds the muscle clip size when the name is empty. The rest of the bytes stay
        // as they were, so the statement is far larger than the object.
        std::memcpy(written.data() + 64, &huge, 4);
        return written;
    }();
    for (Kind kind : {kBinary, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        AnimationClip* clip = NewClip();
        Read(kind, bytes, *clip);
        EXPECT_LE(clip->GetMuscleClipSize(), bytes.size());
        // The stated size also guides how much blob memory is set aside. One block of slack is
        // allowed on top of the object's bytes, while the stated two gigabytes must not be
        // reserved.
        EXPECT_LE(clip->GetBlobAllocator().GetBlockCapacity(0), bytes.size() + AnimationClip::kBlobBlockSize);
    }
}

TEST_F(AnimationClipTest, TheRangeCoversCurvesReferencesAndEventsAndIsCached)
{
    struct Case
    {
        const char* what;
        float rate;
        std::vector<float> referenceKeys;
        std::vector<float> events;
        std::pair<float, float> expected;
    };

    // An object reference is shown for a whole frame, so its range ends one frame after the last
    // key: 2 + 1/60 at rate 60. At rate 0 a frame has no finite length and nothing is added, and
    // at an infinite rate the length is 0. Events add no frame, and a range made of events alone
    // starts at the first of them, here 0.5. With no content at all the range is 0 to 1.
    const Case cases[] = {
        {"object-reference keys", 60.0f, {0.0f, 2.0f}, {}, {0.0f, 2.0f + 1.0f / 60.0f}},
        {"rate 0 leaves the last frame out", 0.0f, {0.0f, 2.0f}, {}, {0.0f, 2.0f}},
        {"infinite rate", INFINITY, {0.0f, 2.0f}, {}, {0.0f, 2.0f}},
        {"events", 60.0f, {}, {0.5f, 1.5f}, {0.5f, 1.5f}},
        {"nothing", 60.0f, {}, {}, {0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationClip* clip = NewClip();
        clip->SetSampleRate(c.rate);
        if (!c.referenceKeys.empty())
        {
            PPtrCurve curve;
            for (float time : c.referenceKeys)
            {
                curve.curve.push_back(PPtrKeyframe{time, PPtr<Object>()});
            }
            clip->GetPPtrCurves().push_back(curve);
        }
        for (float time : c.events)
        {
            clip->GetEvents().push_back(EventAt(time));
        }
        // Loading drops the cached range, so the next call works it out from the lists filled
        // above.
        clip->AfterLoad(0);
        EXPECT_EQ(clip->GetRange(), c.expected);
        // The second call answers the cache: later changes show only after the next load.
        clip->GetEvents().push_back(EventAt(9.0f));
        EXPECT_EQ(clip->GetRange(), c.expected);
        clip->AfterLoad(0);
        // The event at 9 lies past the end of each case, so once the cache is dropped it sets the
        // end of the range.
        EXPECT_EQ(clip->GetRange().second, 9.0f);
    }
}

TEST_F(AnimationClipTest, PlayedIntervalsFireTheirEventsInPlayOrder)
{
    struct Case
    {
        const char* what;
        std::vector<float> events;
        bool inclusive;
        bool backwards;
        float from;
        float to;
        std::vector<float> fired;
    };

    // Playing forward from 0.5 to 1 leaves out the start and fires the end; inclusive adds the
    // start. Backwards works the same way from the other side: from 1 down to 0.5 fires 0.75 and
    // 0.5. A forward step whose end is smaller than its start, or a backward one whose end is
    // larger, has wrapped round. It then fires the far part first and neither of the two limits:
    // from 0.9 to 0.1 gives 0.95 and 0.05. Equal times fire nothing, even when inclusive.
    const Case cases[] = {
        {"forward", {0.5f, 0.75f, 1.0f, 1.5f}, false, false, 0.5f, 1.0f, {0.75f, 1.0f}},
        {"forward inclusive", {0.5f, 0.75f, 1.0f, 1.5f}, true, false, 0.5f, 1.0f, {0.5f, 0.75f, 1.0f}},
        {"forward wrapped", {0.05f, 0.1f, 0.5f, 0.9f, 0.95f}, false, false, 0.9f, 0.1f, {0.95f, 0.05f}},
        {"wrapped ignores inclusive", {0.05f, 0.9f, 0.95f}, true, false, 0.9f, 0.1f, {0.95f, 0.05f}},
        {"backwards", {0.25f, 0.5f, 0.75f, 1.0f}, false, true, 1.0f, 0.5f, {0.75f, 0.5f}},
        {"backwards inclusive", {0.25f, 0.5f, 0.75f, 1.0f}, true, true, 1.0f, 0.5f, {1.0f, 0.75f, 0.5f}},
        {"backwards wrapped", {0.05f, 0.1f, 0.5f, 0.9f, 0.95f}, false, true, 0.1f, 0.9f, {0.05f, 0.95f}},
        {"equal times", {0.5f}, true, false, 0.5f, 0.5f, {}},
        {"stored out of order", {1.0f, 0.75f}, false, false, 0.5f, 1.0f, {0.75f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationClip& source = *NewClip();
        for (float time : c.events)
        {
            source.GetEvents().push_back(EventAt(time));
        }
        // Through a write and read, which puts the events in order.
        AnimationClip* clip = NewClip();
        Read(kBinary, Write(source), *clip);
        std::vector<float> fired;
        const AnimatorStateInfo state{};
        // The weight of 0.5 is there to be recognised in the receiver, which shows that the info
        // is passed on to it.
        const AnimatorClipInfo info{clip->GetInstanceID(), 0.5f};
        // The receiver captures nothing, so the list of fired times travels through the user
        // pointer.
        clip->FireAnimationEventsWith(
            [](const AnimationEvent& event, Vorla::Component&, const AnimatorStateInfo* s, const AnimatorClipInfo* i,
               void* user)
            {
                EXPECT_NE(s, nullptr);
                EXPECT_EQ(i->m_Weight, 0.5f);
                static_cast<std::vector<float>*>(user)->push_back(event.time);
                return true;
            },
            &fired, NewAnimator(), &state, &info, c.inclusive, c.backwards, c.from, c.to);
        EXPECT_EQ(fired, c.fired);
    }
}

TEST_F(AnimationClipTest, AReceiverThatDestroysTheClipOrTheAnimatorEndsTheScan)
{
    // Lives on the test's stack and not in the clip or the animator, so the count can still be
    // read after either has been destroyed.
    struct Seen
    {
        AnimationClipTest* test;
        AnimationClip* clip;
        Vorla::Component* animator;
        bool destroyClip;
        int calls = 0;
    };

    for (bool destroyClip : {true, false})
    {
        SCOPED_TRACE(destroyClip ? "clip" : "animator");
        AnimationClip* clip = NewClip();
        // All three events lie between 0 and 1, so a scan that carried on after the first call
        // would count up to 3.
        clip->GetEvents() = {EventAt(0.25f), EventAt(0.5f), EventAt(0.75f)};
        Vorla::Component& animator = NewAnimator();
        Seen seen{this, clip, &animator, destroyClip};
        clip->FireAnimationEventsWith(
            [](const AnimationEvent&, Vorla::Component&, const AnimatorStateInfo*, const AnimatorClipInfo*, void* user)
            {
                Seen& s = *static_cast<Seen*>(user);
                ++s.calls;
                if (s.destroyClip)
                {
                    // From here on the clip pointer is dead, and the scan that made this call has
                    // to return without touching the clip or its events again.
                    DeleteObjectNow(s.clip);
                }
                else
                {
                    // Destroying the game object takes the component with it, so the animator
                    // handed to the receiver is gone as well.
                    DestroyGameObject(*s.animator->GetGameObjectPtr());
                }
                return true;
            },
            &seen, animator, nullptr, nullptr, false, false, 0.0f, 1.0f);
        // TearDown looks objects up by id, so the one destroyed here is not deleted twice.
        EXPECT_EQ(seen.calls, 1);
    }
}

TEST_F(AnimationClipTest, NegativeFirstKeysAreReportedOncePerRunWhenCompressing)
{
    struct Case
    {
        std::vector<float> firstKeys;
        size_t expected;
    };

    // A run is a row of curves whose first key is negative. Two in a row give one report, and a
    // curve starting at 0.5 ends the run, so a negative one after it is reported anew. A curve
    // without keys does not end it. A first key of -0.000001 is close enough to 0 not to be
    // reported.
    const Case cases[] = {
        {{-1.0f, -1.0f, 0.5f}, 1},
        {{-1.0f, 0.5f, -1.0f}, 2},
        {{-1.0f, NAN, -1.0f}, 1},
        {{-0.000001f, 0.0f}, 0},
    };
    // The text contains the clip's name, so it has to match the name set in the loop.
    const std::string message = "Animation Clip hop contains negative time keys. This may cause your animation to look "
                                "wrong, as negative time keys are not supported in compressed animation clips!";
    for (const Case& c : cases)
    {
        AnimationClip* clip = NewClip();
        clip->SetName("hop");
        for (float first : c.firstKeys)
        {
            // A curve without keys stands for NaN: it leaves the run as it was.
            clip->GetRotationCurves().push_back(std::isnan(first) ? QuaternionCurve()
                                                                  : RotationCurve("x", {first, 1.0f}));
        }
        std::vector<CompressedAnimationCurve> compressed;
        const std::string text = CaptureReports([&] { clip->CompressRotationCurves(compressed); });
        // A negative first key leads to a report but not to a lost curve: the output has one entry
        // for each input curve, those without keys included.
        EXPECT_EQ(compressed.size(), c.firstKeys.size());
        EXPECT_EQ(CountOccurrences(text, message), c.expected) << text;
    }
}

TEST_F(AnimationClipTest, AnimatorMuscleCurvesMakeAHumanMotionButRootCurvesDoNot)
{
    struct Case
    {
        const char* attribute;
        int32_t classID;
        bool human;
    };

    // Root and motion curves of class 95 do not count, while a muscle or a foot goal does. The
    // same muscle name on class 114 does not, so both the name and the class have to match.
    // "Speed" has the right class but is an ordinary parameter.
    const Case cases[] = {
        {"RootT.x", 95, false},    {"MotionQ.w", 95, false},         {"Spine Front-Back", 95, true},
        {"LeftFootT.x", 95, true}, {"Spine Front-Back", 114, false}, {"Speed", 95, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        AnimationClip* clip = NewClip();
        clip->GetFloatCurves().push_back(AnimatorCurve(c.attribute, c.classID));
        EXPECT_EQ(clip->IsHumanMotion(), c.human);
    }
}

TEST_F(AnimationClipTest, MuscleClipQueriesReadTheConstant)
{
    AnimationClip* clip = NewClip();
    // With no constant set, the queries answer 0 and false instead of reading through a null
    // pointer.
    EXPECT_EQ(clip->GetApparentSpeed(), 0.0f);
    EXPECT_FALSE(clip->IsLooping());
    // Made from the clip's own allocator, so the clip can hold it without anyone having to free
    // it.
    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip->GetBlobAllocator());
    constant->m_AverageSpeed = float4(3, 0, 4, 0);
    constant->m_AverageAngularSpeed = 2.0f;
    constant->m_StartTime = 0.5f;
    constant->m_StopTime = 2.0f;
    constant->m_LoopTime = true;
    // The size is not 0, so GetMuscleClip returns the constant further down and not null.
    clip->SetMuscleClip(constant, 2048);
    // The stop time less the start time: 2 - 0.5.
    EXPECT_EQ(clip->GetAverageDuration(), 1.5f);
    EXPECT_EQ(clip->GetAverageSpeed(), Vector3f(3, 0, 4));
    // The 5 is the length of the average speed (3, 0, 4).
    EXPECT_EQ(clip->GetApparentSpeed(), 10.0f) << "5 * (1^2 + 1)";
    EXPECT_TRUE(clip->IsLooping());
    EXPECT_EQ(clip->GetMuscleClip(), constant);
    // A clip counts as a motion with one clip, which is itself.
    const std::vector<PPtr<AnimationClip>> clips = clip->GetAnimationClips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].GetInstanceID(), clip->GetInstanceID());
}

TEST_F(AnimationClipTest, UsersHearOfLoadsRenamesAndDeletionAndStatesLeaveTheList)
{
    AnimationClip* clip = NewClip();
    Object* controller = CreateObjectByClassID(kUserClass, 0, kMemBaseObject);
    ASSERT_NE(controller, nullptr);
    objects.push_back(controller->GetInstanceID());
    ObjectUserList dependencies(controller);
    // Ties the clip to the controller's list, through which the notices are sent. The link works
    // both ways: deleting the clip empties the list again, as the last check shows.
    clip->AddObjectUser(dependencies);
    EXPECT_EQ(dependencies.size(), 1u);

    // Static so that the hook, which captures nothing, can reach it. It outlives the test for the
    // same reason, and so is cleared before use.
    static std::vector<AnimationClip*> hooked;
    hooked.clear();
    AnimationClip::SetDidModifyClipCallback(
        [](AnimationClip* c, AnimationClip::StateLink& states)
        {
            hooked.push_back(c);
            // A null clip is how the hook hears of a deletion. It takes just the first state out
            // of the list, so that the second is left for the clip to unlink.
            if (c == nullptr && states.IsLinked())
            {
                states.next->Unlink();
            }
        });
    // One load tells both sides, once each: the controller by message and the hook by a call with
    // the clip.
    clip->AfterLoad(0);
    EXPECT_EQ(g_Notified, std::vector<Object*>{controller});
    EXPECT_EQ(hooked, std::vector<AnimationClip*>{clip});

    g_Notified.clear();
    // A new clip already has the empty name, so this changes nothing and sends nothing.
    clip->SetName("");
    EXPECT_TRUE(g_Notified.empty()) << "the same name";
    clip->SetName("run");
    EXPECT_EQ(g_Notified.size(), 1u);

    AnimationClip::StateLink first;
    AnimationClip::StateLink second;
    // Inserting before the list head appends, so the order is first, then second, and the state
    // after the head, which the hook unlinks, is the first one.
    first.InsertBefore(clip->GetStateList());
    second.InsertBefore(clip->GetStateList());
    g_Notified.clear();
    hooked.clear();
    // The clip pointer is dead after this. The checks below look at the links, the lists and the
    // controller, none of which belong to the clip.
    DeleteObjectNow(clip);
    EXPECT_EQ(hooked, std::vector<AnimationClip*>{nullptr});
    EXPECT_EQ(g_Notified.size(), 1u);
    EXPECT_FALSE(first.IsLinked()) << "unlinked by the hook";
    EXPECT_FALSE(second.IsLinked()) << "unlinked by the clip";
    EXPECT_EQ(dependencies.size(), 0u);
}

TEST_F(AnimationClipTest, BindingsInAPendingResourceImageAreCopiedInTheirMemoryForm)
{
    // Not 0, so a read that ignored the stored offset and started at the front of the image would
    // get the wrong bytes.
    constexpr uint32_t kOffset = 8;
    const GenericBinding stored[2] = {{11, 2, 0, 4, 0, 0}, {12, 77, 5, 212, 23, 1}};
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "binary");
        // Each binding takes 16 bytes: three words, a two-byte class id and two single bytes. The
        // image is 8 + 32 = 40 bytes long.
        ResourceImage image("clip.resS", kOffset + sizeof(stored));
        std::memcpy(image.GetData() + kOffset, stored, sizeof(stored));
        // For data kept in an image the stream holds the count and the offset, here 2 and 8, in
        // place of the elements.
        uint32_t words[3] = {2, kOffset, 0}; // the bindings' placeholder, then an empty reference list
        if (swapped)
        {
            // The other byte order's memory form: words and the class id swapped, bytes as they are.
            for (size_t i = 0; i < 2; ++i)
            {
                uint8_t* at = image.GetData() + kOffset + i * sizeof(GenericBinding);
                for (size_t w = 0; w < 12; w += 4)
                {
                    // Turns round the path, the attribute and the script id, one word at a time.
                    // The class id follows at bytes 12 and 13, and bytes 14 and 15 stay as they
                    // are.
                    std::reverse(at + w, at + w + 4);
                }
                std::reverse(at + 12, at + 14);
            }
            // The words of the stream are in the other byte order as well, or the swapped read
            // would see a wrong count and offset.
            for (uint32_t& word : words)
            {
                word = __builtin_bswap32(word);
            }
        }
        const Bytes stream(reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + 12);
        AnimationClipBindingConstant read;
        // Generic over the transfer, so both byte orders go through the same steps. The image has
        // to be set and made active before the transfer starts, because the first words read
        // already refer to it.
        const auto fill = [&](auto& t)
        {
            t.GetCachedReader().SetResourceImage(kResourceImageStreamed, &image);
            t.GetCachedReader().SetActiveResourceImage(kResourceImageStreamed);
            read.Transfer(t);
        };
        if (swapped)
        {
            TransferTest::Read<SwappedReadTransfer>(stream, kSwapEndianess, fill);
        }
        else
        {
            TransferTest::Read<BinaryReadTransfer>(stream, 0, fill);
        }
        ASSERT_EQ(read.genericBindings.size(), 2u);
        // Compared with the native records in both passes, so after a swapped read the fields must
        // be back in native order.
        EXPECT_EQ(read.genericBindings[0], stored[0]);
        EXPECT_EQ(read.genericBindings[1], stored[1]);
        EXPECT_TRUE(read.pptrCurveMapping.empty());
    }
}

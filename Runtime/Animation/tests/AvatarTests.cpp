// The avatar asset: a constant made on the first transfer with its defaults, the stored layout
// through every read, the conversions of version 1 and 2 data, the index repair, the notices to
// its users, and what a read does with indices and skeletons that cannot be walked.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Checks how an avatar's bytes turn into its in-memory constant and back. The fixture builds a
// small rig by hand in its own blob allocator, writes it out, and feeds the bytes to fresh avatars
// through the plain binary, byte-swapped and type-tree-checked reads. Tests alter the rig before
// the write, or one word of the bytes after it, and then examine the constant the avatar ends up
// with. Older layouts come from templates that write the former fields together with a matching
// type tree. User notices are recorded in file-level globals, which the fixture clears before each
// test.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

namespace
{
using kinovo::Human;
using kinovo::Skeleton;
using kinovo::SkeletonPose;
using kinovo::memory::ChainedAllocator;

// The users are stand-in objects of the animator controller class, which hears the avatar's notice
// here; one of them may unlink itself when it hears it.
constexpr int32_t kUserClass = 91;
// Receivers in the order the notice reached them. It is a global because the handler is a plain
// function with no context argument of its own.
std::vector<Object*> g_Notified;
// Maps a receiver to the list node it clears on hearing the notice. The nodes belong to the test
// that enters them, so an entry is only good while that test's links live.
std::map<Object*, ObjectUserListNode*> g_UnlinkOnNotice;

void HearAvatarNotice(Object* receiver, int32_t, MessageData&)
{
    // Recorded before the lookup, so a user that unlinks itself still counts as having heard this
    // notice.
    g_Notified.push_back(receiver);
    const auto found = g_UnlinkOnNotice.find(receiver);
    if (found != g_UnlinkOnNotice.end())
    {
        // Takes the receiver out of the avatar's user list while the avatar is still sending to
        // that list.
        found->second->Clear();
    }
}

// The value carries nothing; its initialiser is run for the side effect. Registration happens
// during static initialisation, so the class is known before the test setup starts up the engine
// classes.
const bool g_UserRegistered = []
{
    RegisterClassImplementation(
        kUserClass,
        ClassImplementation{nullptr, 0, [] { RegisterMessageHandler(kUserClass, kDidModifyAvatar, &HearAvatarNotice); },
                            nullptr, nullptr});
    return true;
}();

// Stored sizes of the records.
constexpr size_t kXform = 48;
// Two 32-bit indices, the parent and the axes.
constexpr size_t kNode = 8;
constexpr size_t kAxes = 88;
constexpr size_t kHandle = 56;
constexpr size_t kCollider = 80;
// A count word and fifteen 32-bit bone indices: 4 + 15 * 4 = 64.
constexpr size_t kHand = 64;
// A fixed array of 24 four-byte entries is stored with its count in front, so it takes 100 bytes
// and not 96.
constexpr size_t kFixed24 = 4 + 24 * 4;

// The count word is there even for an empty array, which therefore takes 4 bytes. Six nodes take 4
// + 6 * 8 = 52.
size_t ArrayBytes(size_t count, size_t element)
{
    return 4 + count * element;
}

// Nodes and ids are stored as two arrays, each with its own count, though in memory they share
// one. Six nodes with two axes take 52 + 28 + 180 = 260 bytes; an empty skeleton takes 12.
size_t SkeletonBytes(size_t nodes, size_t axes)
{
    return ArrayBytes(nodes, kNode) + ArrayBytes(nodes, 4) + ArrayBytes(axes, kAxes);
}

size_t PoseBytes(size_t nodes)
{
    return ArrayBytes(nodes, kXform);
}

// Copies the word out because a byte offset need not be aligned for a direct load. The result is
// in native order, and the caller must keep at + 4 within the vector.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t at)
{
    float value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Copies into a vector so that a whole array can be compared, and printed on failure, in one
// expectation.
template <class T>
std::vector<T> Values(const BlobArray<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

// The id array is a bare pointer in memory and takes its length from m_Count, the same count the
// nodes use.
std::vector<uint32_t> Ids(const Skeleton& skeleton)
{
    return std::vector<uint32_t>(skeleton.m_ID.Get(), skeleton.m_ID.Get() + skeleton.m_Count);
}

std::vector<int32_t> Parents(const Skeleton& skeleton)
{
    std::vector<int32_t> parents;
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        parents.push_back(skeleton.m_Node[i].m_ParentId);
    }
    return parents;
}

// An avatar stored before the root-motion skeleton (version 1) or the reverse index array
// (version 2) existed, under the old field names.
template <int Version>
struct OldAvatarConstant
{
    // This field and the next carry the old names; the current layout calls them m_AvatarSkeleton
    // and m_AvatarSkeletonPose. A checked read has to match the old names to find the data.
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    BlobArray<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    BlobArray<int32_t> m_HumanSkeletonIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    // The three root-motion skeleton fields exist for both versions, so one piece of code can fill
    // either, but Transfer passes them on for version 2 alone.
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    BlobArray<int32_t> m_RootMotionSkeletonIndexArray;

    // The same type name as the current constant, so the stored tree differs from it by version
    // and fields and not by type.
    static const char* GetTypeString() { return "AvatarConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // Puts the version into the generated type tree, from which the checked read learns that a
        // conversion is due.
        transfer.DeclareVersion(Version);
        OffsetPtrField::Transfer(transfer, m_Skeleton, "m_Skeleton");
        OffsetPtrField::Transfer(transfer, m_SkeletonPose, "m_SkeletonPose");
        OffsetPtrField::Transfer(transfer, m_DefaultPose, "m_DefaultPose");
        OffsetPtrArray::Transfer(transfer, m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
        OffsetPtrField::Transfer(transfer, m_Human, "m_Human");
        OffsetPtrArray::Transfer(transfer, m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        // Decided at compile time, so a version 1 tree does not mention these fields at all, as
        // opposed to holding them empty.
        if constexpr (Version >= 2)
        {
            OffsetPtrField::Transfer(transfer, m_RootMotionSkeleton, "m_RootMotionSkeleton");
            OffsetPtrField::Transfer(transfer, m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
            OffsetPtrArray::Transfer(transfer, m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray");
        }
        transfer.Align();
    }
};

template <int Version>
struct OldAvatar
{
    // Name, size, constant and paths follow the order of the current avatar, so the differences
    // lie inside the constant.
    EngineString m_Name{"old"};
    uint32_t m_AvatarSize = 0;
    OldAvatarConstant<Version> m_Avatar;
    TOSMap m_TOS;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        transfer.Transfer(m_Avatar, "m_Avatar");
        transfer.Transfer(m_TOS, "m_TOS");
    }
};

// Selects the read path: native-order bytes, byte-swapped bytes, or native-order bytes matched
// field by field against a stored type tree.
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

class AvatarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The globals outlive a test, and what the last one left in them would point at deleted
        // objects and links.
        g_Notified.clear();
        g_UnlinkOnNotice.clear();
        // A fresh avatar describes the current layout. The tree made from it serves each read that
        // is not given another one.
        Avatar* described = NewAvatar();
        GenerateTypeTree(*described, "Avatar", avatarTree, 0);
    }

    void TearDown() override
    {
        // Deletes whatever is still listed. A test that deletes an avatar itself must take it off
        // the list first, or it would be deleted twice.
        for (Object* object : objects)
        {
            DeleteObjectNow(object);
        }
    }

    Avatar* NewAvatar()
    {
        auto* avatar = static_cast<Avatar*>(CreateObjectByClassID(Avatar::kClassID, 0, kMemBaseObject));
        EXPECT_NE(avatar, nullptr);
        objects.push_back(avatar);
        return avatar;
    }

    // The two vectors run in parallel, so parents needs at least as many entries as ids. Axes
    // indices are left as created and are set by the caller. The record lives in the rig allocator
    // and is gone after its Reset.
    Skeleton& MakeSkeleton(const std::vector<uint32_t>& ids, const std::vector<int32_t>& parents, uint32_t axes)
    {
        Skeleton* skeleton = kinovo::CreateSkeleton(uint32_t(ids.size()), axes, rig);
        // A non-fatal check, because the fatal form returns without a value and so cannot be used
        // in a function that returns one.
        EXPECT_NE(skeleton, nullptr);
        for (uint32_t i = 0; i < ids.size(); ++i)
        {
            skeleton->m_ID[i] = ids[i];
            skeleton->m_Node[i].m_ParentId = parents[i];
        }
        return *skeleton;
    }

    // Marks each translation with the pose in x and the node in y, so a mixed-up pose or node
    // shows up in a comparison. Node 5 of the pose made with lane 2 gets (2, 5, 0, 0).
    SkeletonPose& MakePose(const Skeleton& skeleton, float lane)
    {
        SkeletonPose* pose = kinovo::CreateSkeletonPose(skeleton, rig);
        EXPECT_NE(pose, nullptr);
        for (uint32_t i = 0; i < pose->m_Count; ++i)
        {
            pose->m_X[i].t = float4(lane, float(i), 0, 0);
        }
        return *pose;
    }

    template <class T>
    void SetArray(BlobArray<T>& array, const std::vector<T>& values)
    {
        // A failure here leaves this helper alone; the calling test goes on with the array not
        // filled.
        ASSERT_TRUE(OffsetPtrArray::Resize(rig, array, uint32_t(values.size())));
        std::copy(values.begin(), values.end(), array.begin());
    }

    // Six avatar nodes (ids 100 to 105, two with axes) and a three-node human mapped to avatar
    // nodes 4, -1 and 0, with hands, a handle and a collider; root motion on node 1.
    AvatarConstant& BuildRig()
    {
        // Everything below is allocated from the rig allocator, so the returned reference holds
        // until the allocator is reset. Another call builds a separate rig beside the first.
        AvatarConstant* constant = CreateAvatarConstant(rig);
        EXPECT_NE(constant, nullptr);
        Skeleton& avatar = MakeSkeleton({100, 101, 102, 103, 104, 105}, {-1, 0, 1, 2, 1, 4}, 2);
        // Nodes 1 and 3 get the two axes entries. The second entry is given values of its own so
        // that later checks can tell it from a default one.
        avatar.m_Node[1].m_AxesId = 0;
        avatar.m_Node[3].m_AxesId = 1;
        avatar.m_AxesArray[1].m_Length = 0.5f;
        avatar.m_AxesArray[1].m_Limit.m_Max = float4(0.25f, 0.5f, 0.75f, 0);
        constant->m_AvatarSkeleton.Set(&avatar);
        constant->m_AvatarSkeletonPose.Set(&MakePose(avatar, 1.0f));
        constant->m_DefaultPose.Set(&MakePose(avatar, 2.0f));
        SetArray<uint32_t>(constant->m_SkeletonNameIDArray, {1000, 1001, 1002, 1003, 1004, 1005});

        Human* human = CreateBlobRecord<Human>(rig);
        EXPECT_NE(human, nullptr);
        // These ids produce the index array set further down: 104 is avatar node 4, 999 is no
        // avatar node and gives -1, and 100 is avatar node 0.
        Skeleton& humanSkeleton = MakeSkeleton({104, 999, 100}, {-1, 0, 1}, 1);
        humanSkeleton.m_Node[0].m_AxesId = 0;
        human->m_Skeleton.Set(&humanSkeleton);
        human->m_SkeletonPose.Set(&MakePose(humanSkeleton, 3.0f));
        human->m_RootX.t = float4(0, 0.9f, 0, 0);
        kinovo::Hand* left = CreateBlobRecord<kinovo::Hand>(rig);
        // Names the last of the three human nodes, so it is in range here and must be cleared if
        // the human skeleton is refused.
        left->m_HandBoneIndex[0] = 2;
        human->m_LeftHand.Set(left);
        human->m_RightHand.Set(CreateBlobRecord<kinovo::Hand>(rig));
        kinovo::Handle handle;
        handle.m_ID = 5;
        handle.m_ParentHumanIndex = 1;
        SetArray<kinovo::Handle>(human->m_Handles, {handle});
        kinovo::HumanCollider collider;
        collider.m_Type = 2;
        collider.m_MaxLimitZ = 0.125f;
        SetArray<kinovo::HumanCollider>(human->m_ColliderArray, {collider});
        human->m_HumanBoneIndex[0] = 0;
        human->m_HumanBoneIndex[7] = 1;
        human->m_ColliderIndex[0] = 0;
        human->m_Scale = 1.5f;
        human->m_HasLeftHand = true;
        constant->m_Human.Set(human);
        SetArray<int32_t>(constant->m_HumanSkeletonIndexArray, {4, -1, 0});
        // The index array turned round, with one entry for each avatar node: avatar node 0 is
        // human node 2, avatar node 4 is human node 0, and the other four have no human node.
        SetArray<int32_t>(constant->m_HumanSkeletonReverseIndexArray, {2, -1, -1, -1, 0, -1});

        constant->m_RootMotionBoneIndex = 1;
        constant->m_RootMotionBoneX.t = float4(0, 1, 0, 0);
        // Ids 101 and 102 are avatar nodes 1 and 2, hence the index array {1, 2} set below.
        Skeleton& rootMotion = MakeSkeleton({101, 102}, {-1, 0}, 0);
        constant->m_RootMotionSkeleton.Set(&rootMotion);
        constant->m_RootMotionSkeletonPose.Set(&MakePose(rootMotion, 4.0f));
        SetArray<int32_t>(constant->m_RootMotionSkeletonIndexArray, {1, 2});
        return *constant;
    }

    // Gives the write the rig allocator for the length of the callback, since the constant is
    // transferred here without an avatar to supply its own.
    template <class Fn>
    std::vector<uint8_t> WriteWith(Fn&& write)
    {
        return TransferTest::Write(0,
                                   [&](BinaryWriteTransfer& t)
                                   {
                                       TransferAllocatorScope scope(t, &rig);
                                       write(t);
                                   });
    }

    // The avatar's stored form, written field by field as the avatar writes it.
    std::vector<uint8_t> WriteAvatar(AvatarConstant& constant, uint32_t avatarSize = 2048)
    {
        // The stated size is written as given and has no tie to the real size of the data, which
        // lets a test store an absurd one.
        return WriteWith(
            [&](BinaryWriteTransfer& t)
            {
                EngineString name("rig");
                TOSMap paths;
                paths.InsertUnique(100, "root");
                paths.InsertUnique(104, "root/hips");
                t.Transfer(name, "m_Name");
                t.Transfer(avatarSize, "m_AvatarSize");
                t.Transfer(constant, "m_Avatar");
                t.Transfer(paths, "m_TOS");
            });
    }

    // Goes through the avatar's own writer. Comparing its bytes with those of the overload above
    // shows that the hand-written field order is the avatar's.
    std::vector<uint8_t> WriteAvatar(Avatar& avatar)
    {
        return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { avatar.Transfer_BinaryWrite(t); });
    }

    // Native-order `bytes` (the swapped read gets them byte-swapped), with the 32-bit word at
    // `patchAt` replaced afterwards when it is not 0.
    void Read(Kind kind, const std::vector<uint8_t>& bytes, Avatar& avatar, const TypeTree* tree = nullptr,
              size_t patchAt = 0, uint32_t patchWord = 0)
    {
        // Without a tree of its own, the data is taken to be in the current layout. The tree
        // matters to the swap and to the checked read; the plain binary read does not get it.
        const TypeTree& stored = tree != nullptr ? *tree : avatarTree;
        std::vector<uint8_t> data = bytes;
        if (kind == kSwapped)
        {
            // Swapping comes before the patch because it needs sound array counts to find its way
            // through the data. The patch word is swapped as well, so that it lands in the byte
            // order of what surrounds it.
            ASSERT_TRUE(SwapSerializedObjectBytes(stored, data));
            patchWord = SwapSerializedBytes(patchWord);
        }
        // Offset 0 stands for no patch, so the first word of the data, the length of the name,
        // cannot be patched.
        if (patchAt != 0)
        {
            std::memcpy(data.data() + patchAt, &patchWord, 4);
        }
        if (kind == kBinary)
        {
            TransferTest::Read<BinaryReadTransfer>(data, 0,
                                                   [&](BinaryReadTransfer& t) { avatar.Transfer_BinaryRead(t); });
        }
        else if (kind == kSwapped)
        {
            TransferTest::Read<SwappedReadTransfer>(data, kSwapEndianess,
                                                    [&](SwappedReadTransfer& t) { avatar.Transfer_SwappedRead(t); });
        }
        else
        {
            TransferTest::SafeRead(stored, data, 0, [&](SafeReadTransfer& t) { avatar.Transfer_SafeRead(t); });
        }
    }

    // Avatars the fixture will delete. Objects created in another way are left to the test that
    // made them.
    std::vector<Object*> objects;
    TypeTree avatarTree;
    // Backs the hand-built rigs. Avatars that have been read use an allocator of their own, so
    // resetting this one leaves them intact.
    ChainedAllocator rig{4096};
};

// Every walk up the parents of every skeleton ends inside its arrays, and every index names a node
// of what it indexes.
void ExpectWalkable(const AvatarConstant& constant)
{
    const Human* human = constant.m_Human.Get();
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    // The casts give the three pointers one type, which the braced list needs.
    for (const Skeleton* skeleton : {static_cast<const Skeleton*>(constant.m_AvatarSkeleton.Get()),
                                     static_cast<const Skeleton*>(constant.m_RootMotionSkeleton.Get()), humanSkeleton})
    {
        if (skeleton == nullptr)
        {
            continue;
        }
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        {
            int32_t at = int32_t(i);
            uint32_t steps = 0;
            // A walk without a loop reaches -1 within m_Count steps. One further step is allowed,
            // so a loop runs out of steps with a node still in hand: in six nodes, 1 and 2 naming
            // each other stop after seven steps.
            while (at != -1 && steps <= skeleton->m_Count)
            {
                // Fatal checks, because the index is used to reach into the node array just below.
                ASSERT_GE(at, 0);
                ASSERT_LT(uint32_t(at), skeleton->m_Count);
                const int32_t axes = skeleton->m_Node[uint32_t(at)].m_AxesId;
                ASSERT_TRUE(axes == -1 || (axes >= 0 && uint32_t(axes) < skeleton->m_AxesCount));
                at = skeleton->m_Node[uint32_t(at)].m_ParentId;
                ++steps;
            }
            ASSERT_EQ(at, -1) << "the walk from node " << i << " does not end";
        }
    }
    const auto inside = [](const BlobArray<int32_t>& array, uint32_t limit)
    {
        for (int32_t index : array)
        {
            // The limit is widened to a signed type; against an unsigned one, -1 would turn into a
            // huge number and fail. With a limit of 0, -1 is the one value that passes.
            EXPECT_TRUE(index >= -1 && index < int64_t(limit)) << index;
        }
    };
    // A missing skeleton counts as one without nodes, so whatever indexes it must be -1
    // throughout.
    const uint32_t avatarNodes = constant.m_AvatarSkeleton.IsNull() ? 0 : constant.m_AvatarSkeleton->m_Count;
    const uint32_t humanNodes = humanSkeleton != nullptr ? humanSkeleton->m_Count : 0;
    inside(constant.m_HumanSkeletonIndexArray, avatarNodes);
    inside(constant.m_HumanSkeletonReverseIndexArray, humanNodes);
    inside(constant.m_RootMotionSkeletonIndexArray, avatarNodes);
    EXPECT_TRUE(constant.m_RootMotionBoneIndex >= -1 && constant.m_RootMotionBoneIndex < int64_t(avatarNodes));
}

size_t CountContaining(const ReportCapture& reports, const std::string& text)
{
    size_t count = 0;
    for (const ReportCapture::Entry& entry : reports.Entries())
    {
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}
} // namespace

TEST_F(AvatarTest, AnAvatarNeverReadHasNoConstantAndItsWriteKeepsACompleteDefaultOne)
{
    Avatar* avatar = NewAvatar();
    EXPECT_EQ(avatar->GetAsset(), nullptr);
    EXPECT_FALSE(avatar->IsHuman());
    // Called while there is still no constant, so it has to accept a null one.
    avatar->CheckConsistency();

    const std::vector<uint8_t> bytes = WriteAvatar(*avatar);
    const AvatarConstant* constant = avatar->GetAsset();
    ASSERT_NE(constant, nullptr) << "the write keeps the constant it made";
    ASSERT_FALSE(constant->m_Human.IsNull());
    EXPECT_FALSE(constant->m_Human->m_LeftHand.IsNull() || constant->m_Human->m_RightHand.IsNull());
    EXPECT_EQ(constant->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(constant->m_RootMotionBoneX, xform());
    // Having a human record is not enough to be human; its skeleton must have nodes too.
    EXPECT_FALSE(avatar->IsHuman()) << "its human skeleton has no nodes";

    // Name and size, then three empty skeleton records, the name ids, then the human.
    const size_t human = 4 + 4 + 12 + 4 + 4 + 4;
    // The human starts at 32. Its root transform (48), empty skeleton (12) and empty pose (4) put
    // the left hand at 96.
    const size_t leftHand = human + kXform + 12 + 4;
    // Past both hands, two empty arrays and one fixed array of 24: 96 + 128 + 4 + 4 + 100 = 332.
    const size_t masses = leftHand + 2 * kHand + 4 + 4 + kFixed24;
    ASSERT_GT(bytes.size(), masses + kFixed24);
    for (size_t hand : {leftHand, leftHand + kHand})
    {
        EXPECT_EQ(WordAt(bytes, hand), 15u);
        for (size_t i = 0; i < 15; ++i)
        {
            // Read as signed, since an unset bone index is stored as -1.
            EXPECT_EQ(int32_t(WordAt(bytes, hand + 4 + 4 * i)), -1);
        }
    }
    EXPECT_EQ(WordAt(bytes, masses), 24u);
    float sum = 0.0f;
    for (size_t i = 0; i < 24; ++i)
    {
        const float mass = FloatAt(bytes, masses + 4 + 4 * i);
        // Exact equality holds only if the constant was filled by the same single-precision
        // division.
        EXPECT_EQ(mass, kinovo::GetHumanBoneDefaultMass(uint32_t(i)) / 82.49999f) << kinovo::GetHumanBoneName(i);
        sum += mass;
    }
    // Adding up 24 rounded values drifts a little, so the total gets a tolerance.
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_EQ(FloatAt(bytes, masses + 4 + 4 * 23), 0.0f);

    // Writing again keeps that constant and writes the same bytes.
    EXPECT_EQ(WriteAvatar(*avatar), bytes);
    // The same pointer, so the second write did not replace the constant made by the first.
    EXPECT_EQ(avatar->GetAsset(), constant);
}

TEST_F(AvatarTest, TheRigRoundTripsThroughEveryReadInTheStoredRecordSizes)
{
    AvatarConstant& constant = BuildRig();
    const std::vector<uint8_t> bytes = WriteAvatar(constant);
    // Adds up to 940 bytes for a human with three nodes, one axes entry, one handle and one
    // collider.
    const size_t humanBytes = kXform + SkeletonBytes(3, 1) + PoseBytes(3) + 2 * kHand + ArrayBytes(1, kHandle) +
                              ArrayBytes(1, kCollider) + 3 * kFixed24 + 8 * 4 + 4;
    // Adds up to 2056 bytes, the human included.
    const size_t constantBytes = SkeletonBytes(6, 2) + 2 * PoseBytes(6) + ArrayBytes(6, 4) + humanBytes +
                                 ArrayBytes(3, 4) + ArrayBytes(6, 4) + 4 + kXform + SkeletonBytes(2, 0) + PoseBytes(2) +
                                 ArrayBytes(2, 4);
    // The map's count, then for each entry its key, the length of the string, and the characters
    // padded to a multiple of four. "root" needs no padding, while "root/hips" has nine characters
    // and takes three more, so the map comes to 36 bytes.
    const size_t pathBytes = 4 + (4 + 4 + 4) + (4 + 4 + 9 + 3);
    // The name takes 8 bytes (length, three characters, one of padding) and the stated size 4, so
    // the total is 12 + 2056 + 36 = 2104.
    EXPECT_EQ(bytes.size(), 8 + 4 + constantBytes + pathBytes);

    for (Kind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        ReportCapture reports;
        Avatar* avatar = NewAvatar();
        Read(kind, bytes, *avatar);
        // A sound rig must load without a single report; the refusal test relies on reports
        // appearing for bad data.
        EXPECT_EQ(reports.Count(), 0u);
        EXPECT_STREQ(avatar->GetName(), "rig");
        EXPECT_EQ(avatar->GetAvatarSize(), 2048u);
        EXPECT_EQ(avatar->GetBlobAllocator().GetBlockCapacity(0), 2048u) << "the stated size is the first block";
        ASSERT_TRUE(avatar->IsHuman());
        const AvatarConstant& read = *avatar->GetAsset();
        EXPECT_EQ(Ids(*read.m_AvatarSkeleton), (std::vector<uint32_t>{100, 101, 102, 103, 104, 105}));
        EXPECT_EQ(Parents(*read.m_AvatarSkeleton), (std::vector<int32_t>{-1, 0, 1, 2, 1, 4}));
        EXPECT_EQ(read.m_AvatarSkeleton->m_Node[3].m_AxesId, 1);
        EXPECT_EQ(read.m_AvatarSkeleton->m_AxesArray[1].m_Limit.m_Max, float4(0.25f, 0.5f, 0.75f, 0));
        EXPECT_EQ(read.m_AvatarSkeletonPose->m_X[5].t, float4(1, 5, 0, 0));
        EXPECT_EQ(read.m_DefaultPose->m_X[5].t, float4(2, 5, 0, 0));
        EXPECT_EQ(Values(read.m_HumanSkeletonIndexArray), (std::vector<int32_t>{4, -1, 0}));
        EXPECT_EQ(Values(read.m_HumanSkeletonReverseIndexArray), (std::vector<int32_t>{2, -1, -1, -1, 0, -1}));
        const Human& human = *read.m_Human;
        EXPECT_EQ(human.m_LeftHand->m_HandBoneIndex[0], 2);
        EXPECT_EQ(human.m_Handles[0].m_ID, 5u);
        EXPECT_EQ(human.m_ColliderArray[0].m_MaxLimitZ, 0.125f);
        EXPECT_EQ(human.m_HumanBoneIndex[7], 1);
        EXPECT_TRUE(human.m_HasLeftHand);
        EXPECT_FALSE(human.m_HasRightHand);
        EXPECT_EQ(Values(read.m_RootMotionSkeletonIndexArray), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(read.m_RootMotionBoneX.t, float4(0, 1, 0, 0));
        ASSERT_NE(avatar->GetTOS().Find(104), nullptr);
        EXPECT_EQ(*avatar->GetTOS().Find(104), "root/hips");
        // Writing the avatar back covers the fields not looked at one by one above.
        EXPECT_EQ(WriteAvatar(*avatar), bytes);
    }
}

TEST_F(AvatarTest, TheTypeTreeHoldsTheConstantAtVersionThree)
{
    // The added newline lets the root line match the same pattern as the others, which begins with
    // a line break.
    const std::string dump = "\n" + TransferTest::DumpTree(avatarTree);
    // (level, name, type and byte size), in tree order.
    const std::vector<std::pair<int, std::string>> lines = {
        {0, "Base Avatar"},
        {1, "m_Name string"},
        {1, "m_AvatarSize unsigned int 4"},
        {1, "m_Avatar AvatarConstant"},
        {2, "m_AvatarSkeleton OffsetPtr"},
        {3, "data Skeleton"},
        {4, "m_Node vector"},
        {6, "data Node"},
        {7, "m_ParentId int 4"},
        {7, "m_AxesId int 4"},
        {4, "m_ID vector"},
        {4, "m_AxesArray vector"},
        {6, "data Axes"},
        {7, "m_Limit Limit"},
        {8, "m_Min float4"},
        {7, "m_Type unsigned int 4"},
        {2, "m_AvatarSkeletonPose OffsetPtr"},
        {3, "data SkeletonPose"},
        {4, "m_X vector"},
        {6, "data xform"},
        {2, "m_SkeletonNameIDArray vector"},
        {2, "m_Human OffsetPtr"},
        {3, "data Human"},
        {4, "m_RootX xform"},
        {4, "m_LeftHand OffsetPtr"},
        {5, "data Hand"},
        {6, "m_HandBoneIndex staticvector"},
        {6, "data Handle"},
        {7, "m_ParentHumanIndex unsigned int 4"},
        {6, "data Collider"},
        {7, "m_MaxLimitZ float 4"},
        {4, "m_HumanBoneMass staticvector"},
        {4, "m_FeetSpacing float 4"},
        {4, "m_HasRightHand bool 1"},
        {2, "m_HumanSkeletonReverseIndexArray vector"},
        {2, "m_RootMotionBoneIndex int 4"},
        {2, "m_RootMotionBoneX xform"},
        {2, "m_RootMotionSkeletonIndexArray vector"},
        {1, "m_TOS map"},
        {3, "data pair"},
        {4, "first unsigned int 4"},
    };
    // The search moves forward only, so the lines must appear in the listed order, though other
    // lines may stand between them. Names that occur more than once, such as "data", are thereby
    // tied to their place.
    size_t from = 0;
    for (const auto& [level, text] : lines)
    {
        // The level becomes the exact number of leading spaces, and the closing space makes the
        // text match whole, so that "data Hand" is not found in "data Handle".
        const std::string line = "\n" + std::string(size_t(level), ' ') + text + " ";
        const size_t at = dump.find(line, from);
        ASSERT_NE(at, std::string::npos) << text << dump;
        // Steps past the newline that was matched but not past the line's end, so the very next
        // line can still be found.
        from = at + 1;
    }
    for (uint32_t i = 0; i < avatarTree.GetNodeCount(); ++i)
    {
        const TypeNodeCursor node(&avatarTree, i);
        const bool constant = std::strcmp(node.FieldName(), "m_Avatar") == 0;
        EXPECT_EQ(node.GetNode().version, constant ? 3 : 1) << node.FieldName();
    }
}

TEST_F(AvatarTest, OlderConstantsGainTheRootMotionSkeletonAndTheReverseArray)
{
    // Within this test the name rig means the constant and hides the fixture's allocator, which
    // WriteWith still uses.
    AvatarConstant& rig = BuildRig();
    // Takes the old avatar by value and with a deduced type, so either version can be passed in.
    // Tree and bytes come from the same object and therefore agree on names and version.
    const auto store = [&](auto old, int32_t rootMotionBone, TypeTree& tree)
    {
        old.m_Avatar.m_Skeleton = rig.m_AvatarSkeleton;
        old.m_Avatar.m_SkeletonPose = rig.m_AvatarSkeletonPose;
        old.m_Avatar.m_DefaultPose = rig.m_DefaultPose;
        old.m_Avatar.m_SkeletonNameIDArray = rig.m_SkeletonNameIDArray;
        old.m_Avatar.m_Human = rig.m_Human;
        old.m_Avatar.m_HumanSkeletonIndexArray = rig.m_HumanSkeletonIndexArray;
        old.m_Avatar.m_RootMotionBoneIndex = rootMotionBone;
        // Filled for version 1 too, where the transfer leaves it out; the read must then make the
        // skeleton itself.
        old.m_Avatar.m_RootMotionSkeleton = rig.m_RootMotionSkeleton;
        old.m_Avatar.m_RootMotionSkeletonPose = rig.m_RootMotionSkeletonPose;
        old.m_Avatar.m_RootMotionSkeletonIndexArray = rig.m_RootMotionSkeletonIndexArray;
        GenerateTypeTree(old, "Avatar", tree, 0);
        return WriteWith([&](BinaryWriteTransfer& t) { old.Transfer(t); });
    };
    // Follows from the stored index array {4, -1, 0}: human node 0 goes to slot 4, human node 2 to
    // slot 0, and human node 1 has no avatar node.
    const std::vector<int32_t> reverse = {2, -1, -1, -1, 0, -1};

    {
        SCOPED_TRACE("version 1 with a root-motion bone");
        TypeTree tree;
        const std::vector<uint8_t> bytes = store(OldAvatar<1>(), 1, tree);
        Avatar* avatar = NewAvatar();
        // The old layouts go through the checked read, the path that is handed the stored tree.
        Read(kChecked, bytes, *avatar, &tree);
        const AvatarConstant& read = *avatar->GetAsset();
        ASSERT_FALSE(read.m_RootMotionSkeleton.IsNull() || read.m_RootMotionSkeletonPose.IsNull());
        const Skeleton& avatarSkeleton = *read.m_AvatarSkeleton;
        const Skeleton& rootMotion = *read.m_RootMotionSkeleton;
        // The conversion makes a skeleton of its own and does not point at the avatar's.
        EXPECT_NE(&rootMotion, &avatarSkeleton);
        EXPECT_EQ(Ids(rootMotion), Ids(avatarSkeleton));
        EXPECT_EQ(Parents(rootMotion), Parents(avatarSkeleton));
        ASSERT_EQ(rootMotion.m_AxesCount, 2u);
        EXPECT_EQ(rootMotion.m_AxesArray[1].m_Length, 0.5f);
        EXPECT_EQ(rootMotion.m_Node[3].m_AxesId, 1);
        ASSERT_EQ(read.m_RootMotionSkeletonPose->m_Count, 6u);
        for (uint32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(read.m_RootMotionSkeletonPose->m_X[i], read.m_AvatarSkeletonPose->m_X[i]) << i;
        }
        // The new skeleton has the avatar's nodes in the same order, so each node maps to itself.
        EXPECT_EQ(Values(read.m_RootMotionSkeletonIndexArray), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(Values(read.m_HumanSkeletonReverseIndexArray), reverse);
        EXPECT_EQ(Ids(*read.m_AvatarSkeleton), (std::vector<uint32_t>{100, 101, 102, 103, 104, 105}))
            << "read under its old name";
    }
    {
        SCOPED_TRACE("version 1 without a root-motion bone");
        TypeTree tree;
        const std::vector<uint8_t> bytes = store(OldAvatar<1>(), -1, tree);
        Avatar* avatar = NewAvatar();
        Read(kChecked, bytes, *avatar, &tree);
        const AvatarConstant& read = *avatar->GetAsset();
        // A root-motion bone of -1 means there is nothing to build from, yet the reverse array
        // below is still made.
        EXPECT_TRUE(read.m_RootMotionSkeleton.IsNull());
        EXPECT_TRUE(read.m_RootMotionSkeletonPose.IsNull());
        EXPECT_TRUE(read.m_RootMotionSkeletonIndexArray.empty());
        EXPECT_EQ(Values(read.m_HumanSkeletonReverseIndexArray), reverse);
    }
    {
        SCOPED_TRACE("version 2");
        TypeTree tree;
        const std::vector<uint8_t> bytes = store(OldAvatar<2>(), 1, tree);
        Avatar* avatar = NewAvatar();
        Read(kChecked, bytes, *avatar, &tree);
        const AvatarConstant& read = *avatar->GetAsset();
        EXPECT_EQ(Values(read.m_HumanSkeletonReverseIndexArray), reverse);
        // Already stored in version 2, so the conversion must not replace it with the one-to-one
        // mapping that version 1 data gets.
        EXPECT_EQ(Values(read.m_RootMotionSkeletonIndexArray), (std::vector<int32_t>{1, 2})) << "as stored";
    }
    {
        SCOPED_TRACE("version 3 with an empty reverse array");
        // Changes the rig the other blocks draw on, so this block has to come last. The result
        // shows that the version decides on the conversion: an empty array in version 3 data stays
        // empty.
        rig.m_HumanSkeletonReverseIndexArray = BlobArray<int32_t>();
        const std::vector<uint8_t> bytes = WriteAvatar(rig);
        Avatar* avatar = NewAvatar();
        Read(kChecked, bytes, *avatar);
        EXPECT_TRUE(avatar->GetAsset()->m_HumanSkeletonReverseIndexArray.empty());
    }
}

TEST_F(AvatarTest, CheckConsistencyMapsAHumanIndexArrayOfAnotherCountByNodeId)
{
    AvatarConstant& constant = BuildRig();
    Human& human = *constant.m_Human;
    // Five human nodes against an index array that still has three entries.
    human.m_Skeleton.Set(&MakeSkeleton({105, 100, 7, 103, 101}, {-1, 0, 1, 2, 3}, 0));
    human.m_SkeletonPose.Set(&MakePose(*human.m_Skeleton, 0.0f));
    constant.m_HumanSkeletonReverseIndexArray = BlobArray<int32_t>();

    Avatar* shorter = NewAvatar();
    Read(kBinary, WriteAvatar(constant), *shorter);
    // The read keeps the short array; it is CheckConsistency that repairs it.
    ASSERT_EQ(shorter->GetAsset()->m_HumanSkeletonIndexArray.size, 3u);
    shorter->CheckConsistency();
    // Found by id: 105 is avatar node 5, 100 is node 0, 7 is in no avatar node, 103 is node 3 and
    // 101 is node 1.
    EXPECT_EQ(Values(shorter->GetAsset()->m_HumanSkeletonIndexArray), (std::vector<int32_t>{5, 0, -1, 3, 1}));

    // The count is now right and the contents are wrong by id. The array is kept, so a differing
    // count sets off the repair and differing contents do not.
    SetArray<int32_t>(constant.m_HumanSkeletonIndexArray, {0, 0, 0, 0, 0});
    Avatar* stale = NewAvatar();
    Read(kBinary, WriteAvatar(constant), *stale);
    stale->CheckConsistency();
    EXPECT_EQ(Values(stale->GetAsset()->m_HumanSkeletonIndexArray), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

TEST_F(AvatarTest, UsersHearOfReloadsAndDeletionEvenWhenOneUnlinksDuringTheNotice)
{
    Avatar* avatar = NewAvatar();
    std::vector<Object*> users;
    std::vector<std::unique_ptr<ObjectUserListNode>> links;
    for (int i = 0; i < 3; ++i)
    {
        users.push_back(CreateObjectByClassID(kUserClass, 0, kMemBaseObject));
        ASSERT_NE(users.back(), nullptr);
        links.push_back(std::make_unique<ObjectUserListNode>(users.back()));
        avatar->GetUserList().AddUser(*links.back());
    }
    // The middle user unlinks, so the list changes with one user served and another still waiting.
    g_UnlinkOnNotice[users[1]] = links[1].get();

    Read(kBinary, WriteAvatar(BuildRig()), *avatar);
    avatar->AfterLoad(0);
    // The latest user added hears first, and the one after the unlinked user is not skipped. Read
    // and AfterLoad together send one round.
    EXPECT_EQ(g_Notified, (std::vector<Object*>{users[2], users[1], users[0]}));
    EXPECT_FALSE(links[1]->IsConnected());
    EXPECT_EQ(avatar->GetUserList().size(), 2u);

    g_Notified.clear();
    // Taken off the fixture's list because the test deletes the avatar itself on the next line.
    objects.erase(std::find(objects.begin(), objects.end(), avatar));
    DeleteObjectNow(avatar);
    // Deletion sends the notice as well, to the two users still linked.
    EXPECT_EQ(g_Notified, (std::vector<Object*>{users[2], users[0]}));
    EXPECT_FALSE(links[0]->IsConnected() || links[2]->IsConnected());
    // The users were not made through NewAvatar, so the fixture does not know of them.
    for (Object* user : users)
    {
        DeleteObjectNow(user);
    }
}

TEST_F(AvatarTest, ReadsRefuseSkeletonsThatCannotBeWalkedAndIndicesOutsideTheirSkeletons)
{
    // A case breaks the rig before it is written or, where the in-memory form cannot hold the
    // fault, one word of the bytes afterwards. Its expectation runs on the constant as read,
    // before CheckConsistency.
    struct Case
    {
        const char* what;
        std::function<void(AvatarConstant&)> spoil;
        // Patches the written bytes instead (the word at the offset).
        size_t patchAt;
        uint32_t patchWord;
        std::function<void(const AvatarConstant&)> expect;
    };

    // A refused skeleton stays as a record with no nodes; its pointer does not become null.
    const auto avatarEmpty = [](const AvatarConstant& c)
    {
        EXPECT_EQ(c.m_AvatarSkeleton->m_Count, 0u);
    };
    // Name, size, then the avatar skeleton's node array of six; its id count follows.
    const size_t idCount = 8 + 4 + ArrayBytes(6, kNode);
    // The last case patches offset 8 + 4 + 52 = 64, turning the id count from 6 to 5. Nodes and
    // ids share one count in memory, so spoiling the rig could not produce this.
    const Case cases[] = {
        {"nodes 1 and 2 naming each other as parents",
         [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[1].m_ParentId = 2; }, 0, 0,
         [&](const AvatarConstant& c)
         {
             avatarEmpty(c);
             // With no avatar nodes left, no index into them can hold. The entries become -1 while
             // the array keeps its three places.
             EXPECT_EQ(Values(c.m_HumanSkeletonIndexArray), (std::vector<int32_t>{-1, -1, -1}));
             EXPECT_EQ(c.m_RootMotionBoneIndex, -1);
         }},
        {"a parent index 9 in six nodes", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[3].m_ParentId = 9; }, 0, 0,
         avatarEmpty},
        {"an axes index past the axes", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[5].m_AxesId = 2; }, 0, 0,
         avatarEmpty},
        {"a human node naming itself", [](AvatarConstant& c) { c.m_Human->m_Skeleton->m_Node[0].m_ParentId = 0; }, 0, 0,
         [](const AvatarConstant& c)
         {
             EXPECT_EQ(c.m_Human->m_Skeleton->m_Count, 0u);
             EXPECT_EQ(c.m_AvatarSkeleton->m_Count, 6u);
             // The reverse array is indexed by avatar node but names human nodes, so it keeps six
             // entries and loses their values.
             EXPECT_EQ(Values(c.m_HumanSkeletonReverseIndexArray), (std::vector<int32_t>(6, -1)));
             EXPECT_EQ(c.m_Human->m_LeftHand->m_HandBoneIndex[0], -1);
             EXPECT_EQ(c.m_Human->m_HumanBoneIndex[7], -1);
         }},
        {"a human index 40", [](AvatarConstant& c) { c.m_HumanSkeletonIndexArray[1] = 40; }, 0, 0,
         [](const AvatarConstant& c)
         {
             // The entry holding 40 becomes -1, which is what that place held before it was
             // spoiled; its neighbours and the skeleton are untouched.
             EXPECT_EQ(Values(c.m_HumanSkeletonIndexArray), (std::vector<int32_t>{4, -1, 0}));
             EXPECT_EQ(c.m_AvatarSkeleton->m_Count, 6u);
         }},
        {"a root-motion bone 7", [](AvatarConstant& c) { c.m_RootMotionBoneIndex = 7; }, 0, 0,
         [](const AvatarConstant& c)
         {
             EXPECT_EQ(c.m_RootMotionBoneIndex, -1);
         }},
        {"node and id arrays of different counts", nullptr, idCount, 5, avatarEmpty},
    };
    for (const Case& c : cases)
    {
        for (Kind kind : {kBinary, kSwapped, kChecked})
        {
            SCOPED_TRACE(std::string(c.what) + ", " + KindName(kind));
            // Drops the rig of the previous round, whose constant was spoiled, so that each read
            // starts from a sound one.
            rig.Reset();
            AvatarConstant& constant = BuildRig();
            if (c.spoil)
            {
                c.spoil(constant);
            }
            const std::vector<uint8_t> bytes = WriteAvatar(constant);
            if (c.patchAt != 0)
            {
                // Confirms that the offset really hits the count of six before the patch
                // overwrites it.
                ASSERT_EQ(WordAt(bytes, c.patchAt), 6u);
            }
            ReportCapture reports;
            Avatar* avatar = NewAvatar();
            Read(kind, bytes, *avatar, nullptr, c.patchAt, c.patchWord);
            // One report for the avatar, even where the refusal clears several arrays of indices.
            EXPECT_EQ(CountContaining(reports, "The avatar \"rig\""), 1u);
            const AvatarConstant* read = avatar->GetAsset();
            // A refused pair of node arrays stops the read: what follows the skeleton is not read.
            ASSERT_TRUE(read != nullptr && !read->m_AvatarSkeleton.IsNull());
            c.expect(*read);
            ExpectWalkable(*read);
            // The repair must not bring back an index into a skeleton that was emptied, so the
            // walk is checked again.
            avatar->CheckConsistency();
            ExpectWalkable(*read);
            // The answer does not matter here; the call has to cope with whatever the refused read
            // left behind.
            avatar->IsHuman();
        }
    }
}

TEST_F(AvatarTest, AStatedSizeIsCappedAtTheObjectsBytesBeforeItIsReserved)
{
    // States nearly 4 GiB for an object of about two kilobytes.
    const std::vector<uint8_t> bytes = WriteAvatar(BuildRig(), 0xFFFFFFF0u);
    for (Kind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        Avatar* avatar = NewAvatar();
        Read(kind, bytes, *avatar);
        EXPECT_LE(avatar->GetAvatarSize(), bytes.size());
        // The first block follows the capped size, so the stated number alone cannot cause a huge
        // reservation.
        EXPECT_LE(avatar->GetBlobAllocator().GetBlockCapacity(0), bytes.size());
        // Capping the size does not cut the read short; the human still arrives with its nodes.
        EXPECT_TRUE(avatar->IsHuman());
    }
}

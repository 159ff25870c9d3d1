// Light probe groups: the list of enabled and active groups, most recently enabled first, and the
// record that holds the behaviour's fields alone.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Lighting/LightProbeGroup.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Collects the game objects its tests make, in order of creation, and destroys those still held
// when a test ends. The group list is reached through a free function and outlives the fixture, so
// a group left enabled would appear in the next test's Listed() and break its whole-list
// comparisons.
class LightProbeGroupTest : public testing::Test
{
protected:
    ~LightProbeGroupTest() override
    {
        // Newest first, the reverse of creation. A test that destroys one of these objects itself
        // has to take it out of m_Objects, or it would be destroyed a second time here.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            DestroyGameObject(**it);
        }
    }

    LightProbeGroup& MakeGroup()
    {
        // The nullptr ends the variable-length list of component names. The group comes out
        // already enabled and active: the first test finds both of its groups listed without
        // enabling them.
        Vorla::GameObject& object = CreateGameObjectWithComponents("Probes", "Transform", "LightProbeGroup", nullptr);
        m_Objects.push_back(&object);
        return *static_cast<LightProbeGroup*>(object.FindComponentOfExactClass(LightProbeGroup::kClassID));
    }

    static std::vector<const LightProbeGroup*> Listed()
    {
        // Copies the links from front to back into a vector, so one comparison checks order,
        // length and duplicates together.
        std::vector<const LightProbeGroup*> listed;
        const LightProbeGroupList& list = GetLightProbeGroupList();
        for (const LightProbeGroup* group = list.GetFirst(); group != nullptr; group = list.GetNext(*group))
        {
            listed.push_back(group);
        }
        return listed;
    }

    std::vector<Vorla::GameObject*> m_Objects;
};

TEST_F(LightProbeGroupTest, TheListHoldsEnabledGroupsMostRecentFirst)
{
    LightProbeGroup& first = MakeGroup();
    LightProbeGroup& second = MakeGroup();
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&second, &first}));

    // Enabled again while listed: once, at the front.
    first.AddToUpdateLists();
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&first, &second}));

    second.SetEnabled(false);
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&first}));
    // Asks the node itself as well as the list, since a node could keep stale links after the list
    // has stopped reaching it.
    EXPECT_FALSE(second.GetListNode().IsLinked());
    // Removing one that is not listed changes nothing.
    second.RemoveFromUpdateLists();
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&first}));

    second.SetEnabled(true);
    // Enabling again puts the group at the front, as a first enable does.
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&second, &first}));

    // Destroying a listed group deactivates it, which unlinks it.
    DestroyGameObject(*m_Objects.back());
    // The back entry is the object of second, the last one made. Dropping it keeps the destructor
    // from destroying it again, and second must not be used from here on.
    m_Objects.pop_back();
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&first}));
    // The count is checked apart from the walk, which would not show a counter that missed the
    // unlinking.
    EXPECT_EQ(GetLightProbeGroupList().GetCount(), 1u);
}

TEST_F(LightProbeGroupTest, TheRecordHoldsTheBehaviourFieldsAloneThroughEveryRead)
{
    LightProbeGroup& group = MakeGroup();
    TypeTree tree;
    // This one tree serves the size check, the byte swap and the checked read below.
    GenerateTypeTree(group, "LightProbeGroup", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    EXPECT_NE(dump.find("Base LightProbeGroup"), std::string::npos) << dump;
    EXPECT_NE(dump.find("m_GameObject PPtr<GameObject>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("m_Enabled UInt8"), std::string::npos) << dump;

    // New groups start enabled, so a disabled source makes the stored value differ from the
    // default. A read that skipped m_Enabled would leave it on, and the bytes written back would
    // not match.
    group.SetEnabled(false);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { group.Transfer_BinaryWrite(t); });
    // Equal sizes mean the tree accounts for the whole record, with no byte written that it does
    // not describe.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    std::vector<uint8_t> swappedBytes = bytes;
    // Works on a copy, because the unswapped bytes are still needed for the other reads and the
    // final comparison. The assertion stops the test here, since the swapped read depends on the
    // result.
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    LightProbeGroup& binary = MakeGroup();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    LightProbeGroup& swapped = MakeGroup();
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    LightProbeGroup& checked = MakeGroup();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    // Each group was read by a different path: same byte order, swapped byte order, and checked
    // against the tree. Writing all three in the same format lets one set of bytes judge them,
    // including the game object reference, which must now be the source's.
    for (LightProbeGroup* read : {&binary, &swapped, &checked})
    {
        const std::vector<uint8_t> again =
            TransferTest::Write(0, [&](BinaryWriteTransfer& t) { read->Transfer_BinaryWrite(t); });
        EXPECT_EQ(again, bytes);
    }
}

TEST_F(LightProbeGroupTest, ACorruptCheckedReadLeavesTheGroupAsItWas)
{
    LightProbeGroup& source = MakeGroup();
    TypeTree tree;
    // Made from the intact layout, so it still describes the enabled byte that the shortened data
    // lacks.
    GenerateTypeTree(source, "LightProbeGroup", tree, 0);
    std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source.Transfer_BinaryWrite(t); });
    // The other object's reference (a file id and a path id) reads whole; the enabled byte after it is missing.
    bytes.resize(sizeof(int32_t) + sizeof(int64_t));

    LightProbeGroup& target = MakeGroup();
    // The source is enabled and belongs to another object, so the target differs from the record
    // in both fields and a half-applied read would show.
    target.SetEnabled(false);
    Vorla::GameObject* const owner = target.GetGameObjectPtr();
    const std::vector<uint8_t> before =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { target.Transfer_BinaryWrite(t); });
    bool corrupt = false;
    TransferTest::SafeRead(tree, bytes, 0,
                           [&](SafeReadTransfer& t)
                           {
                               target.Transfer_SafeRead(t);
                               // Copied out inside the callback, where the transfer is at hand,
                               // for checking after the read has returned.
                               corrupt = t.IsCorrupt();
                           });
    EXPECT_TRUE(corrupt);
    EXPECT_EQ(target.GetGameObjectPtr(), owner);
    EXPECT_FALSE(target.GetEnabled());
    // Comparing the whole record also covers anything the two getters above do not reach.
    EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { target.Transfer_BinaryWrite(t); }), before);
}
} // namespace

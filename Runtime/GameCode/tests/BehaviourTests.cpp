/*
 * Checks when behaviours join and leave the managers' lists, in which order a pass calls them, how
 * a pass copes with changes made during it, and how their record is laid out. Behaviours are
 * attached to m_Owner under short names, and their callbacks write entries such as "b.Update" to
 * one shared log. RunUpdate clears that log, runs one update pass and returns a copy, so each
 * expectation covers a single pass.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GameCode/tests/GameCodeTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using Vorla::GameObject;

namespace
{
class BehaviourTest : public testing::Test
{
protected:
    void SetUp() override
    {
        BehaviourLog().clear();
        m_Owner = &MakeGameObject("Owner");
    }

    void TearDown() override
    {
        // Destroying the owner takes its behaviours with it. This comes before the hierarchy is
        // cleared, because destruction still asks for parent and children.
        DestroyObjectChecked(m_Owner, true);
        GetFakeHierarchy().Clear();
    }

    static std::vector<std::string> RunUpdate()
    {
        BehaviourLog().clear();
        GetBehaviourManager().Update();
        return BehaviourLog();
    }

    GameObject* m_Owner = nullptr;
};

using Log = std::vector<std::string>;
} // namespace

TEST_F(BehaviourTest, EnabledStateFollowsActivity)
{
    TestBehaviour& behaviour = AddTestBehaviour(*m_Owner, "b");
    EXPECT_TRUE(behaviour.IsAddedToManager());
    behaviour.SetEnabled(true); // unchanged: nothing happens
    EXPECT_EQ(RunUpdate(), (Log{"b.Update"}));

    m_Owner->Deactivate(Vorla::kPlainDeactivation);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    // The flag ends up true again, which is why the later activation puts the behaviour back
    // without another SetEnabled call.
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true); // enabled while inactive: stays out of the lists
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_EQ(RunUpdate(), (Log{}));

    m_Owner->Activate();
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(RunUpdate(), (Log{"b.Update"}));

    behaviour.SetEnabled(false);
    EXPECT_EQ(RunUpdate(), (Log{}));
}

TEST_F(BehaviourTest, OrderFollowsKeysThenJoining)
{
    AddTestBehaviour(*m_Owner, "script1", 0);
    TestBehaviour& again = AddTestBehaviour(*m_Owner, "again", 0);
    AddTestBehaviour(*m_Owner, "script2", 0);
    AddTestBehaviour(*m_Owner, "engine", BaseBehaviourManager::kEngineComponentOrder);
    // "engine" was added last but runs first, so its order key sorts ahead of 0. The three with
    // equal keys keep the order in which they joined.
    EXPECT_EQ(RunUpdate(), (Log{"engine.Update", "script1.Update", "again.Update", "script2.Update"}));

    // Leaving and rejoining loses the old place: "again" now comes after "script2", behind the
    // others with its key.
    again.SetEnabled(false);
    again.SetEnabled(true);
    EXPECT_EQ(RunUpdate(), (Log{"engine.Update", "script1.Update", "script2.Update", "again.Update"}));

    // The log is cleared once for both passes, so its front comes from the fixed pass and its back
    // from the late pass.
    BehaviourLog().clear();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(BehaviourLog().front(), "engine.FixedUpdate");
    EXPECT_EQ(BehaviourLog().back(), "again.LateUpdate");
}

TEST_F(BehaviourTest, JoiningAndLeavingDuringAPass)
{
    TestBehaviour& first = AddTestBehaviour(*m_Owner, "first");
    TestBehaviour& victim = AddTestBehaviour(*m_Owner, "victim");
    TestBehaviour& late = AddTestBehaviour(*m_Owner, "late");
    late.SetEnabled(false);
    // "victim" leaves before the pass reaches it and must not run. "late" joins during the pass
    // and has to wait for the next one.
    first.onUpdate = [&]
    {
        victim.SetEnabled(false);
        late.SetEnabled(true);
    };
    EXPECT_EQ(RunUpdate(), (Log{"first.Update"}));
    first.onUpdate = nullptr;
    EXPECT_EQ(RunUpdate(), (Log{"first.Update", "late.Update"}));

    // A behaviour destroyed by another's update is not called.
    victim.SetEnabled(true);
    // "victim" rejoined behind "late", so the destroyed member is the very next one after "first".
    // The pass has to step over its place and still reach "victim".
    first.onUpdate = [&]
    {
        DestroyObjectChecked(&late, false);
    };
    EXPECT_EQ(RunUpdate(), (Log{"first.Update", "victim.Update"}));
}

// Members that leave mid-pass leave gaps that are closed afterwards; the members moved down by
// that must still be the ones that leave when asked to, and keep their order.
TEST_F(BehaviourTest, GapsLeftDuringAPassCloseInOrder)
{
    std::vector<TestBehaviour*> members;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
    {
        members.push_back(&AddTestBehaviour(*m_Owner, name));
    }
    TestBehaviour& a = *members[0];
    TestBehaviour& e = *members[4];
    // The changes are made from the third member, so they fall both behind and ahead of the pass.
    members[2]->onUpdate = [&]
    {
        a.SetEnabled(false);           // already run
        members[3]->SetEnabled(false); // not reached yet
        members[5]->SetEnabled(false);
        members[5]->SetEnabled(true); // rejoined: waits for the next pass
    };
    // "d" left before its turn and "f" moved to the end to wait, while "a" had already run when it
    // was disabled.
    EXPECT_EQ(RunUpdate(), (Log{"a.Update", "b.Update", "c.Update", "e.Update"}));
    members[2]->onUpdate = nullptr;
    EXPECT_EQ(RunUpdate(), (Log{"b.Update", "c.Update", "e.Update", "f.Update"}));

    // "e" began at index 4 and is now at 2, after "b" and "c". Removing it by its old place would
    // miss it or take out another member.
    e.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(RunUpdate(), (Log{"b.Update", "c.Update", "f.Update", "a.Update"}));
    // "d" and "e" are already disabled, so the loop also covers members that are in no list.
    for (TestBehaviour* member : members)
    {
        member->SetEnabled(false);
    }
    EXPECT_EQ(RunUpdate(), (Log{}));
    e.SetEnabled(true);
    EXPECT_EQ(RunUpdate(), (Log{"e.Update"}));
}

TEST_F(BehaviourTest, RecordIsTheOwnerThenTheAlignedEnabledByte)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        size_t size;
    };

    // In a file the record has 12 bytes for the owner reference and one enabled byte padded to 4,
    // giving 16. When cloning, the owner is skipped and the padded byte alone remains.
    const Case cases[] = {
        {"in a file", kReadWriteFromSerializedFile, 12 + 4},
        {"cloned", kSkipComponentGameObject, 4},
    };
    TransferTest::FileTranslator translator;
    TestBehaviour& source = AddTestBehaviour(*m_Owner, "source");
    // New behaviours start enabled, so a false after reading must have come from the record.
    source.SetEnabled(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = TransferTest::Write(c.flags, [&](BinaryWriteTransfer& t) { source.Transfer(t); });
        EXPECT_EQ(bytes.size(), c.size);
        TypeTree tree;
        GenerateTypeTree(source, "Behaviour", tree, c.flags);
        // Walking the bytes by the generated type tree must use up exactly what was written, which
        // ties the tree to the binary layout.
        EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, c.flags), bytes.size());

        TestBehaviour& binary = AddTestBehaviour(*m_Owner, "binary");
        TransferTest::Read<BinaryReadTransfer>(bytes, c.flags, [&](auto& t) { binary.Transfer(t); });
        EXPECT_FALSE(binary.GetEnabled());
        // The cloned record holds no owner, so in that case the reader has to keep the one it was
        // attached to.
        EXPECT_EQ(binary.GetGameObjectPtr(), m_Owner);
        TestBehaviour& safe = AddTestBehaviour(*m_Owner, "safe");
        TransferTest::SafeRead(tree, bytes, c.flags, [&](SafeReadTransfer& t) { t.TransferRoot(safe, "Behaviour"); });
        EXPECT_FALSE(safe.GetEnabled());
    }
}

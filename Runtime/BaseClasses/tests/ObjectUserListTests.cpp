/*
 * Checks the two-way links between user lists and nodes: adding, moving, removing, clearing and
 * walking. Each link stores the index of its counterpart, so a removal that shifts entries must
 * also repair the other end, and ExpectConsistent verifies this after the changes. The fixture
 * supplies the four objects that own the lists and nodes.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectUserList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Every link's other end points back at it.
void ExpectConsistent(const ObjectUserList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ObjectUserList::Link& link = list.GetLink(i);
        // A back index of -1 marks a single node at the other end; other values are the position
        // of the matching link in another list. The cast depends on this test.
        if (link.backIndex == -1)
        {
            const auto* node = static_cast<const ObjectUserListNode*>(link.other);
            EXPECT_EQ(node->GetTarget(), &list) << "link " << i;
            EXPECT_EQ(node->GetIndex(), int32_t(i)) << "link " << i;
        }
        else
        {
            const auto* other = static_cast<const ObjectUserList*>(link.other);
            // Stops the helper before GetLink is called with an index out of range.
            ASSERT_LT(size_t(link.backIndex), other->size());
            const ObjectUserList::Link& back = other->GetLink(size_t(link.backIndex));
            EXPECT_EQ(back.other, &list) << "link " << i;
            EXPECT_EQ(back.backIndex, int32_t(i)) << "link " << i;
        }
    }
}

// Lists and nodes are locals of the test body, so they are destroyed before TearDown deletes the
// objects they refer to.
class ObjectUserListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
        {
            owners.push_back(CreateObjectByClassID(18, 0, kMemBaseObject, kCreateAndRegister));
        }
    }

    void TearDown() override
    {
        for (Object* owner : owners)
        {
            DeleteObjectNow(owner);
        }
    }

    std::vector<Object*> owners;
};

struct Delivery
{
    ObjectUserList* list;
    std::vector<Object*> received;
    // One-shot: the first delivery clears this node and resets the pointer, so later deliveries
    // only record.
    ObjectUserListNode* detachOnFirst = nullptr;
};

void Receive(Object* user, void* data)
{
    Delivery& delivery = *static_cast<Delivery*>(data);
    delivery.received.push_back(user);
    if (delivery.detachOnFirst != nullptr)
    {
        delivery.detachOnFirst->Clear();
        delivery.detachOnFirst = nullptr;
    }
}
} // namespace

TEST_F(ObjectUserListTest, AddingAnAttachedNodeMovesIt)
{
    ObjectUserList a(owners[0]);
    ObjectUserList b(owners[1]);
    ObjectUserListNode node(owners[2]);
    ObjectUserListNode other(owners[3]);
    a.AddUser(node);
    b.AddUser(other);
    // The node leaves a without an explicit Clear and lands behind the other node, at index 1 of
    // b.
    b.AddUser(node);
    EXPECT_EQ(a.size(), 0u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(node.GetTarget(), &b);
    EXPECT_EQ(node.GetIndex(), 1);
    ExpectConsistent(b);
}

TEST_F(ObjectUserListTest, RemovingTheFirstLinkMovesTheLastIntoItsPlace)
{
    ObjectUserList list(owners[0]);
    ObjectUserList linked(owners[1]);
    ObjectUserListNode first(owners[2]);
    ObjectUserListNode second(owners[3]);
    list.AddUser(first);
    list.AddUser(second);
    list.AddUserList(linked);
    // The links are first, second, linked at 0, 1, 2. Removing 0 moves linked from 2 to 0, so its
    // back index must change too, while second stays at 1.
    first.Clear();
    EXPECT_FALSE(first.IsConnected());
    EXPECT_EQ(first.GetIndex(), -1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.GetLink(0).other, &linked);
    EXPECT_EQ(linked.GetLink(0).backIndex, 0);
    EXPECT_EQ(second.GetIndex(), 1);
    ExpectConsistent(list);
    ExpectConsistent(linked);
    first.Clear(); // detached already: unchanged
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(ObjectUserListTest, ClearDisconnectsBothWays)
{
    // Held by pointer so that the list can be destroyed in the middle of the test.
    auto a = std::make_unique<ObjectUserList>(owners[0]);
    ObjectUserList b(owners[1]);
    ObjectUserList c(owners[2]);
    ObjectUserListNode node(owners[3]);
    b.AddUserList(c);
    a->AddUserList(b);
    b.AddUserList(*a);
    a->AddUser(node);
    // This moves the node from a to b, which is why it survives the clearing of a.
    b.AddUser(node);
    a->AddUserList(c);
    ExpectConsistent(*a);
    ExpectConsistent(b);
    ExpectConsistent(c);

    a->Clear();
    EXPECT_EQ(a->size(), 0u);
    ASSERT_EQ(b.size(), 2u); // c and the node remain
    ASSERT_EQ(c.size(), 1u);
    ExpectConsistent(b);
    ExpectConsistent(c);

    // Destroying a list disconnects it too.
    a->AddUser(node);
    a->AddUserList(b);
    a.reset();
    EXPECT_FALSE(node.IsConnected());
    // The node had moved back to a and was dropped with it, so b keeps only its link to c.
    EXPECT_EQ(b.size(), 1u);
    ExpectConsistent(b);
}

TEST_F(ObjectUserListTest, WalkSurvivesReceiversDetaching)
{
    ObjectUserList list(owners[0]);
    ObjectUserList linked(owners[1]);
    ObjectUserListNode first(owners[2]);
    ObjectUserListNode last(owners[3]);
    list.AddUser(first);
    list.AddUserList(linked);
    list.AddUser(last);

    // The first receiver, the last link's owner, detaches itself.
    Delivery delivery{&list, {}, &last};
    list.ForEachUser(&Receive, &delivery);
    // The walk runs from the last link to the first, and a linked list reports its owner.
    // Detaching index 2 during its own delivery neither skips nor repeats the remaining two.
    EXPECT_EQ(delivery.received, (std::vector<Object*>{owners[3], owners[1], owners[2]}));

    EXPECT_FALSE(last.IsConnected());
    ExpectConsistent(list);
}

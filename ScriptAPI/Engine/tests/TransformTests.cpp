// Transforms reached from the script side: rotation helpers, reparenting and the children.
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace EngineAPITest
{
namespace
{
using namespace VorlaEngine;

// Builds small hierarchies of named game objects and destroys them after each test.
class Transforms : public testing::Test
{
protected:
    // Hands out the transform but records the game object, because the object is what TearDown
    // destroys.
    Transform* Make(const char* name)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        m_Made.push_back(object);
        return object->get_transform();
    }

    void TearDown() override
    {
        // Newest first: both tests make a parent before its children, so the children are gone
        // before the parent is destroyed.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        {
            Object::DestroyImmediate(*it);
        }
    }

    std::vector<GameObject*> m_Made;
};

// q and -q describe the same rotation, so the sign of the dot product is dropped. The dot is the
// cosine of half the angle between the two, so 0.99999 lets through a difference of about half a
// degree.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b)
{
    EXPECT_GT(std::abs(Quaternion::Dot(a, b)), 0.99999f);
}

void ExpectSamePoint(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(Transforms, RotateInOwnAndWorldSpace)
{
    Transform* parent = Make("Parent");
    Transform* node = Make("Node");
    node->SetParent(parent);
    // The tilted parent makes the node's own axes differ from the world's, so a turn in the wrong
    // space gives a different result.
    parent->set_rotation(Quaternion::Euler(30.0f, 0.0f, 0.0f));
    node->set_localRotation(Quaternion::Euler(0.0f, 45.0f, 0.0f));
    node->set_position(Vector3(1.0f, 2.0f, 3.0f));
    const Quaternion quarter = Quaternion::Euler(0.0f, 0.0f, 90.0f);

    const Quaternion local = node->get_localRotation();
    node->Rotate(0.0f, 0.0f, 90.0f);
    // A turn in the own frame multiplies on the right of the old rotation, and a turn in world
    // space, checked next, on the left.
    ExpectSameRotation(node->get_localRotation(), local * quarter);

    const Quaternion world = node->get_rotation();
    node->Rotate(0.0f, 0.0f, 90.0f, Space::World);
    ExpectSameRotation(node->get_rotation(), quarter * world);
    // The node stands away from the origin, so this shows that a world-space turn changes its
    // direction without swinging it around the origin.
    ExpectSamePoint(node->get_position(), Vector3(1.0f, 2.0f, 3.0f));

    // About an axis, in degrees: the own frame's z against the world's z.
    const Quaternion before = node->get_rotation();
    node->Rotate(Vector3(0.0f, 0.0f, 1.0f), 90.0f);
    ExpectSameRotation(node->get_rotation(), before * quarter);
    const Quaternion again = node->get_rotation();
    node->Rotate(Vector3(0.0f, 0.0f, 1.0f), 90.0f, Space::World);
    ExpectSameRotation(node->get_rotation(), quarter * again);

    // Pointing forward along world z must also drop the roll left by the earlier turns, which is
    // why the whole rotation and the up vector are checked.
    node->set_forward(Vector3(0.0f, 0.0f, 1.0f));
    ExpectSameRotation(node->get_rotation(), Quaternion::identity());
    ExpectSamePoint(node->get_up(), Vector3(0.0f, 1.0f, 0.0f));
}

TEST_F(Transforms, ChildrenEnumerateInOrderAndReparentingKeepsTheAskedSpace)
{
    Transform* root = Make("Root");
    // A braced list is evaluated left to right, so A, B and C are made, and then parented, in that
    // order.
    std::vector<Transform*> children = {Make("A"), Make("B"), Make("C")};
    for (Transform* child : children)
    {
        child->SetParent(root);
    }
    Transform::Enumerator* enumerator = root->GetEnumerator();
    std::vector<int32_t> indices;
    // The enumerator starts before the first child, so MoveNext has to succeed before the current
    // child is read.
    while (enumerator->MoveNext())
    {
        EXPECT_EQ(enumerator->get_Current(), children[static_cast<size_t>(enumerator->currentIndex)]);
        indices.push_back(enumerator->currentIndex);
    }
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_FALSE(children[0]->GetEnumerator()->MoveNext());
    // The count itself is the first index out of range, here 3 with children 0 to 2.
    EXPECT_EQ(RaisedBy([root] { root->GetChild(root->get_childCount()); }),
              "VorlaEngine.VorlaException: Transform child out of bounds");

    Transform* other = Make("Other");
    other->set_position(Vector3(10.0f, 0.0f, 0.0f));
    Transform* moved = children[1];
    moved->set_localPosition(Vector3(1.0f, 0.0f, 0.0f));
    // With false the local position (1, 0, 0) is kept, so under a parent at x = 10 the world
    // position becomes (11, 0, 0).
    moved->SetParent(other, false);
    ExpectSamePoint(moved->get_localPosition(), Vector3(1.0f, 0.0f, 0.0f));
    // The property setter keeps the world position instead, so x stays 11 after the move back, and
    // the root has three children again.
    moved->set_parent(root);
    ExpectSamePoint(moved->get_position(), Vector3(11.0f, 0.0f, 0.0f));
    EXPECT_EQ(moved->get_parent(), root);
    EXPECT_EQ(root->get_childCount(), 3);
}
} // namespace
} // namespace EngineAPITest

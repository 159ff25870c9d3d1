// Game objects and components made and searched from the script side.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Component;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Transform;

// An engine component class no test game object has.
class Light : public Component
{
};

// Registered with Component as its parent so that it is a valid type to search for, while no
// object in these tests is given one.
Managed::Class* const s_Light =
    Managed::ClassBuilder<Light>("VorlaEngine.dll", "VorlaEngine", "Light").Parent<Component>().Register();

// Makes game objects backed by real native ones and destroys them after each test, so that none
// stays in the scene for the next.
class GameObjects : public testing::Test
{
protected:
    // NewObject only allocates the managed side; Construct creates the native object and ties the
    // two together. A null name is passed on as null, which leads to the default name. Objects
    // made here are destroyed in TearDown, so a test need not do it.
    GameObject* Make(const char* name)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, name ? Managed::NewString(name) : nullptr);
        m_Made.push_back(object);
        return object;
    }

    // Valid only while the object is alive, since it reads through the cached pointer without a
    // check.
    static Vorla::GameObject& Native(GameObject* object)
    {
        return *static_cast<Vorla::GameObject*>(object->m_CachedPtr);
    }

    // Links the native transforms directly, because the hierarchy belongs to the transforms and
    // not to the game objects.
    static void AddChild(GameObject* parent, GameObject* child)
    {
        GetTransformOf(Native(child))->SetParent(GetTransformOf(Native(parent)));
    }

    // Goes from the newest to the oldest, so that a child made after its parent is destroyed
    // before it: Grandchild, Child, then Root in the hierarchy test.
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        {
            Object::DestroyImmediate(*it);
        }
    }

    // Kept in the order of making, which TearDown relies on.
    std::vector<GameObject*> m_Made;
};

TEST_F(GameObjects, ANewGameObjectIsNamedAndHasATransform)
{
    GameObject* unnamed = Make(nullptr);
    // op_Implicit is the script side's truth test for an object: true while it is alive, not
    // merely non-null.
    EXPECT_TRUE(Object::op_Implicit(unnamed));
    EXPECT_EQ(Text(unnamed->get_name()), "New Game Object");
    Transform* transform = unnamed->get_transform();
    ASSERT_TRUE(Object::op_Implicit(transform));
    // The comparison is of pointers: going to the transform and back must give the same managed
    // object, not a second one for the same native object.
    EXPECT_EQ(transform->get_gameObject(), unnamed);
    // The transform is the only component of a new game object, so a search for the base class
    // finds it.
    EXPECT_EQ(unnamed->GetComponent<Component>(), transform);
    EXPECT_EQ(transform->GetComponent<Component>(), transform);
    EXPECT_EQ(Text(Make("Named")->get_name()), "Named");
}

TEST_F(GameObjects, AMissingComponentIsNullByEitherPath)
{
    GameObject* crate = Make("Crate");
    EXPECT_EQ(crate->GetComponent<Light>(), nullptr);
    // The same search with the type given as an object at run time; both forms must answer with
    // null.
    EXPECT_EQ(crate->GetComponent(Object::TypeOf(Managed::ClassOf<Light>())), nullptr);
    EXPECT_EQ(crate->get_transform()->GetComponent<Light>(), nullptr);
    EXPECT_EQ(crate->GetComponentInChildren<Light>(), nullptr);
    EXPECT_EQ(crate->GetComponentInParent<Light>(), nullptr);
}

TEST_F(GameObjects, HierarchySearches)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child");
    GameObject* grandchild = Make("Grandchild");
    // Builds the chain Root, Child, Grandchild; each has only its transform, so the counts below
    // are counts of game objects.
    AddChild(root, child);
    AddChild(child, grandchild);
    Managed::TypeObject* component = Object::TypeOf(Managed::ClassOf<Component>());

    // Own components come first, both ways.
    EXPECT_EQ(child->GetComponentInParent(component), child->get_transform());
    EXPECT_EQ(child->GetComponentInChildren(component), child->get_transform());

    // An inactive game object skips itself and its children, which are inactive in the hierarchy too.
    child->SetActive(false);
    // The grandchild's own flag was not touched; it is inactive because its parent is.
    EXPECT_FALSE(grandchild->get_activeInHierarchy());
    EXPECT_EQ(child->GetComponentInChildren(component), nullptr);
    // Going up from an inactive object finds the first active parent's component.
    EXPECT_EQ(grandchild->GetComponentInParent(component), root->get_transform());
    // Asked through the component, the search must start at its game object and so give the same
    // answer.
    EXPECT_EQ(grandchild->get_transform()->GetComponentInParent(component), root->get_transform());

    // The true includes inactive objects, so all three transforms are found; without it, two lines
    // below, only the root's is left.
    Managed::ArrayOf<Component*>* below = root->GetComponentsInChildren<Component>(true);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(Managed::GetArrayLength(below), 3);
    EXPECT_EQ(Managed::GetArrayLength(root->GetComponentsInChildren<Component>()), 1);

    // The list forms replace the list's contents; a component asks its game object.
    Managed::List<Transform*>* transforms = Managed::NewList<Transform*>();
    // Puts in an entry that the next call must drop: appending would give a count of 2, replacing
    // gives 1.
    transforms->Add(child->get_transform());
    root->GetComponents<Transform>(transforms);
    ASSERT_EQ(transforms->Count(), 1);
    EXPECT_EQ((*transforms)[0], root->get_transform());
    root->get_transform()->GetComponentsInChildren<Transform>(true, transforms);
    EXPECT_EQ(transforms->Count(), 3);
    // The form without the flag leaves out inactive objects, so the list shrinks from 3 back to 1.
    root->get_transform()->GetComponentsInChildren<Transform>(transforms);
    EXPECT_EQ(transforms->Count(), 1);
    // Upwards with inactive objects included: the grandchild itself, Child and Root.
    grandchild->GetComponentsInParent<Transform>(true, transforms);
    EXPECT_EQ(transforms->Count(), 3);
    // GetComponents stays on its own game object, so parents do not count here.
    EXPECT_EQ(Managed::GetArrayLength(grandchild->get_transform()->GetComponents<Transform>()), 1);
}

TEST_F(GameObjects, TagsLayersAndFind)
{
    GameObject* lamp = Make("UniqueLampName");
    // Setting a tag that is not defined raises, and the message names the tag.
    EXPECT_EQ(RaisedBy([lamp] { lamp->set_tag(Managed::NewString("Nope")); }),
              "VorlaEngine.VorlaException: Tag: Nope is not defined.");
    // The component's tag is its game object's (no tags are defined here).
    EXPECT_EQ(RaisedBy([lamp] { lamp->get_transform()->get_tag(); }), RaisedBy([lamp] { lamp->get_tag(); }));
    lamp->set_layer(5);
    EXPECT_EQ(lamp->get_layer(), 5);
    // An empty name matches nothing, not even as a path to some root.
    EXPECT_EQ(GameObject::Find(Managed::NewString("")), nullptr);
    // The name is used nowhere else in these tests, so the match can only be this lamp, and it
    // must come back as the same managed object.
    EXPECT_EQ(GameObject::Find(Managed::NewString("UniqueLampName")), lamp);
    // Sending to no receiver is no error.
    EXPECT_EQ(RaisedBy([lamp] { lamp->get_transform()->SendMessage(Managed::NewString("Nothing")); }), "");
}
} // namespace
} // namespace EngineAPITest

/*
 * Checks how components are found and named through the transform hierarchy: paths and display
 * strings, exact-class search up through the parents, depth-first collection down through the
 * children, and matching of behaviours by script class. Each test builds a small hierarchy in its
 * own TestScene and compares component addresses, so identity counts, and for collected lists
 * order as well. The script test also installs fake scripting hooks, which it has to remove before
 * they go out of scope.
 */
#include "Runtime/Transform/ComponentQueries.h"
#include "Runtime/Transform/tests/TransformTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
constexpr int32_t kLight = 108;
constexpr int32_t kCollider = 56;
constexpr int32_t kBoxCollider = 65;
constexpr int32_t kMonoBehaviour = 114;
constexpr int32_t kBehaviour = 8;

std::vector<Vorla::Component*> Listed(const ComponentList& list)
{
    return std::vector<Vorla::Component*>(list.begin(), list.end());
}
} // namespace

TEST(ComponentQueries, SceneHierarchyPaths)
{
    TestScene scene;
    Transform& level = scene.Make("Level");
    Transform& enemies = scene.Make("Enemies", &level);
    Transform& saw = scene.Make("Saw", &enemies);
    Vorla::Component& light = scene.AddComponent(level, kLight);

    EXPECT_EQ(GetSceneHierarchyPath(&TestScene::GameObjectOf(saw)), "Level/Enemies/Saw");
    EXPECT_EQ(GetSceneHierarchyPath(&saw), "Level/Enemies/Saw");
    EXPECT_EQ(GetSceneHierarchyPath(&TestScene::GameObjectOf(level)), "Level");
    EXPECT_EQ(GetSceneHierarchyPath(&light), "Level");
    EXPECT_EQ(GetSceneHierarchyPath(nullptr), "");
    EXPECT_EQ(FormatSceneHierarchyPath(&saw), "Scene hierarchy path \"Level/Enemies/Saw\"");

    Vorla::GameObject& bare = scene.MakeBare("Bare");
    // An object from MakeBare gets no text at all, rather than the sentence with empty quotes.
    EXPECT_EQ(FormatSceneHierarchyPath(&bare), "");
}

TEST(ComponentQueries, DisplayStrings)
{
    TestScene scene;
    Transform& lamp = scene.Make("Lamp");
    Vorla::Component& light = scene.AddComponent(lamp, kLight);
    EXPECT_EQ(GetObjectDisplayString(&light), "Lamp (VorlaEngine.Light)");
    EXPECT_EQ(GetObjectDisplayString(&TestScene::GameObjectOf(lamp)), "Lamp (VorlaEngine.GameObject)");
    EXPECT_EQ(GetObjectDisplayString(nullptr), "null");
    // A name is text, never a format.
    TestScene::GameObjectOf(lamp).SetName("%s%n");
    EXPECT_EQ(GetObjectDisplayString(&lamp), "%s%n (VorlaEngine.Transform)");
}

TEST(ComponentQueries, FindInParentsMatchesTheExactClass)
{
    TestScene scene;
    Transform& root = scene.Make("Root");
    Transform& child = scene.Make("Child", &root);
    Vorla::Component& box = scene.AddComponent(root, kBoxCollider);
    Vorla::Component& light = scene.AddComponent(root, kLight);

    // The box collider sits on Root, and the single-object look-up below accepts it as a collider.
    // The walk up compares class IDs exactly, so 56 finds nothing while 65 finds it.
    EXPECT_EQ(Vorla::FindComponentInParents(TestScene::GameObjectOf(child), kCollider), nullptr);
    EXPECT_EQ(Vorla::FindComponentInParents(TestScene::GameObjectOf(child), kBoxCollider), &box);
    EXPECT_EQ(Vorla::FindComponentInParents(TestScene::GameObjectOf(child), kLight), &light);
    EXPECT_EQ(Vorla::FindComponentInParents(scene.MakeBare("Bare"), kLight), nullptr);

    // The derived look-up on one game object does find the box collider.
    EXPECT_EQ(FindComponentOfClassOrScript(TestScene::GameObjectOf(root), kCollider, nullptr), &box);
    EXPECT_EQ(FindComponentOfClassOrScript(TestScene::GameObjectOf(root), kMonoBehaviour, nullptr), nullptr);
}

TEST(ComponentQueries, CollectInChildrenDepthFirst)
{
    TestScene scene;
    Transform& root = scene.Make("Root", nullptr, false, true);
    Transform& inactive = scene.Make("Inactive", &root);
    Transform& activeBelowInactive = scene.Make("ActiveBelowInactive", &inactive);
    Transform& active = scene.Make("Active", &root);
    // Active itself but below an inactive parent, so its light is expected only from calls that
    // include inactive objects.
    TestScene::GameObjectOf(activeBelowInactive).SetActive(true);
    TestScene::GameObjectOf(active).SetActive(true);
    Vorla::Component& rootLight = scene.AddComponent(root, kLight);
    Vorla::Component& inactiveLight = scene.AddComponent(inactive, kLight);
    Vorla::Component& deepLight = scene.AddComponent(activeBelowInactive, kLight);
    Vorla::Component& activeLight = scene.AddComponent(active, kLight);

    ComponentList list;
    CollectComponentsInChildren(TestScene::GameObjectOf(root), false, kBehaviour, list);
    // The query for ID 8 returns lights, ID 108, because it accepts derived classes.
    EXPECT_THAT(Listed(list), ElementsAre(&rootLight, &activeLight));

    list.clear();
    CollectComponentsInChildren(TestScene::GameObjectOf(root), true, kBehaviour, list);
    // Inactive's subtree is finished before its sibling Active is visited, so deepLight comes
    // before activeLight.
    EXPECT_THAT(Listed(list), ElementsAre(&rootLight, &inactiveLight, &deepLight, &activeLight));

    list.clear();
    CollectAllComponentsInChildren(TestScene::GameObjectOf(root), kBehaviour, list);
    EXPECT_THAT(Listed(list), ElementsAre(&rootLight, &inactiveLight, &deepLight, &activeLight));

    list.clear();
    CollectComponentsOfExactClassInChildren(TestScene::GameObjectOf(root), kBehaviour, list);
    // None of the components has exactly class 8; the lights only derive from it. The list is
    // still empty, so the next call needs no clear.
    EXPECT_THAT(Listed(list), IsEmpty());
    CollectComponentsOfExactClassInChildren(TestScene::GameObjectOf(inactive), Transform::kClassID, list);
    EXPECT_THAT(Listed(list), ElementsAre(&inactive, &activeBelowInactive));
}

namespace
{
// Aligned, zeroed storage whose address passes for a scripting object.
struct alignas(16) FakeScriptingObject
{
    unsigned char bytes[32] = {};
};

// Script classes stand in as addresses; the base derives nothing, the derived class derives the base.
class FakeScripting : public ComponentQueryScriptingHooks
{
public:
    // The map's operator[] inserts a null class for a script not yet entered, which gives the test
    // its script without a class.
    ScriptingClass* GetScriptAssetClass(const Object& script) override { return scriptClass[&script]; }

    ScriptingClass* GetBehaviourClass(const Vorla::Component& behaviour) override { return behaviourClass[&behaviour]; }

    bool IsScriptingSubclassOf(ScriptingClass* klass, ScriptingClass* base) override
    {
        // A class counts as derived from itself, so a behaviour of exactly the wanted class
        // matches too.
        return klass == base || (klass == derived && base == baseClass);
    }

    EngineString GetScriptClassFullName(const Vorla::Component&) override { return "Game.Player"; }

    // Arbitrary distinct addresses; the fake compares them and never follows them.
    ScriptingClass* baseClass = reinterpret_cast<ScriptingClass*>(0x10);
    ScriptingClass* derived = reinterpret_cast<ScriptingClass*>(0x20);
    std::map<const Object*, ScriptingClass*> scriptClass;
    std::map<const Object*, ScriptingClass*> behaviourClass;
};
} // namespace

TEST(ComponentQueries, ScriptBehavioursByScriptClass)
{
    TestScene scene;
    FakeScripting hooks;
    SetComponentQueryScriptingHooks(&hooks);
    Transform& player = scene.Make("Player");
    Vorla::Component& withoutObject = scene.AddComponent(player, kMonoBehaviour);
    Vorla::Component& behaviour = scene.AddComponent(player, kMonoBehaviour);
    Vorla::Component& script = scene.AddComponent(player, kLight); // any object stands for the script asset
    static FakeScriptingObject wrapper;
    behaviour.AttachScriptingObject(reinterpret_cast<ScriptingObject*>(&wrapper));
    // Both behaviours get a matching class, so only the lack of a scripting object can rule out
    // withoutObject, which was added first.
    hooks.behaviourClass[&withoutObject] = hooks.derived;
    hooks.behaviourClass[&behaviour] = hooks.derived;

    Vorla::GameObject& gameObject = TestScene::GameObjectOf(player);
    EXPECT_EQ(FindComponentOfClassOrScript(gameObject, kMonoBehaviour, &script), nullptr); // script without class
    hooks.scriptClass[&script] = hooks.baseClass;
    EXPECT_EQ(FindComponentOfClassOrScript(gameObject, kMonoBehaviour, &script), &behaviour);
    // 0x30 is neither the base nor the derived class, so the same behaviour stops matching
    // although its scripting object is still attached.
    hooks.behaviourClass[&behaviour] = reinterpret_cast<ScriptingClass*>(0x30);
    EXPECT_EQ(FindComponentOfClassOrScript(gameObject, kMonoBehaviour, &script), nullptr);

    // For a script behaviour the name in parentheses is the one the hook returns, not an engine
    // class name.
    EXPECT_EQ(GetObjectDisplayString(&behaviour), "Player (Game.Player)");
    EXPECT_EQ(AsMonoBehaviour(&behaviour), &behaviour);
    EXPECT_EQ(AsMonoBehaviour(&script), nullptr);
    EXPECT_EQ(AsMonoBehaviour(nullptr), nullptr);

    // hooks is declared after scene and so is destroyed before it. Detaching both here keeps the
    // scene's teardown from meeting the fake wrapper or a destroyed hooks object.
    behaviour.AttachScriptingObject(nullptr);
    SetComponentQueryScriptingHooks(nullptr);
}

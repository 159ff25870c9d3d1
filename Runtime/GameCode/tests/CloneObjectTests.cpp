/*
 * Checks what cloning produces for hierarchies, lone objects, script behaviours and prefabs from a
 * file. Three small classes are registered under class ids, so that objects of these types can be
 * created by id like built-in ones. The CloneTest fixture supplies a scene for the sources, and
 * copies handed to Keep are destroyed when the fixture goes. A shared log records script binding
 * and data reading, so that their order can be compared.
 */
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/ComponentScriptingHooks.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Transform/tests/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Shared by the script behaviour and the recording hooks. CloneTest empties it at the end of each
// test, so entries do not carry over.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A behaviour (served for class 75) with one reference and one plain value in its record.
class LinkBehaviour final : public Behaviour
{
public:
    static constexpr int32_t kLinkClassID = 75;

    explicit LinkBehaviour(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kLinkClassID; }

    // No manager is needed here: IsAddedToManager still reports the state that the tests look at,
    // even though these two overrides do nothing.
    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

    VORLA_DECLARE_OBJECT_TRANSFERS

    PPtr<Object> target;
    int32_t value = 0;

protected:
    // Protected, so a test cannot delete an instance directly and has to use the engine's deletion
    // calls.
    ~LinkBehaviour() override = default;
};

// One template serves both reading and writing, so the order of the calls is the layout of the
// record: the base part, then the reference, then the value.
template <class TransferT>
void LinkBehaviour::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(target, "m_Target");
    transfer.Transfer(value, "m_Value");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(LinkBehaviour)

// A script behaviour (class 114) that notes when its data is read.
class ScriptBehaviour final : public Behaviour
{
public:
    explicit ScriptBehaviour(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return 114; }

    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~ScriptBehaviour() override = default;
};

template <class TransferT>
void ScriptBehaviour::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    // Logs for the binary reader alone. Writing the source during a clone goes through another
    // instantiation and leaves no entry.
    if constexpr (std::is_same_v<TransferT, BinaryReadTransfer>)
    {
        Log().push_back("data read");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(ScriptBehaviour)

// An asset (served for class 49) with a text and a reference.
class TestAsset final : public NamedObject
{
public:
    static constexpr int32_t kAssetClassID = 49;

    explicit TestAsset(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kAssetClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    EngineString text;
    PPtr<Object> other;

protected:
    ~TestAsset() override = default;
};

// The base transfers its part first, followed by the text and the reference. A change of order
// changes the record for writing and reading alike.
template <class TransferT>
void TestAsset::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(text, "m_Script");
    transfer.Transfer(other, "m_Other");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(TestAsset)

const bool g_Provided = []
{
    // The lambda runs while g_Provided is initialised, which makes the three class ids creatable
    // before a test asks for them.
    RegisterClassImplementation(
        LinkBehaviour::kLinkClassID,
        ClassImplementation{&ProduceObject<LinkBehaviour>, int32_t(sizeof(LinkBehaviour)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(114, ClassImplementation{&ProduceObject<ScriptBehaviour>,
                                                         int32_t(sizeof(ScriptBehaviour)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(
        TestAsset::kAssetClassID,
        ClassImplementation{&ProduceObject<TestAsset>, int32_t(sizeof(TestAsset)), nullptr, nullptr, nullptr});
    return true;
}();

// Gives every script behaviour the same stand-in script class and logs the binding.
class RecordingScriptHooks final : public ComponentScriptingHooks
{
public:
    ScriptingClass* GetScriptClassOfComponent(Vorla::Component&) override { return ScriptClass(); }

    void SetBehaviourScript(Vorla::Component&, ScriptingClass* scriptClass) override
    {
        // An unexpected class pointer is logged under another text, so a wrong binding shows up in
        // the log comparison rather than passing unseen.
        Log().push_back(scriptClass == ScriptClass() ? "script set" : "wrong script");
    }

    // The address of the marker serves purely as an identity to compare. It does not point at a
    // real script class and must not be dereferenced.
    static ScriptingClass* ScriptClass() { return reinterpret_cast<ScriptingClass*>(&g_Marker); }

private:
    static inline int g_Marker = 0;
};

// A scene whose copies are destroyed with it.
class CloneTest : public testing::Test
{
protected:
    // The copies are destroyed in the destructor body, while the scene member is still alive. A
    // test must not destroy a copy that it gave to Keep, since it would then be destroyed twice.
    ~CloneTest() override
    {
        for (Vorla::GameObject* copy : m_Copies)
        {
            DestroyGameObject(*copy);
        }
        Log().clear();
    }

    // The copy's game object is destroyed with the test.
    Vorla::GameObject& Keep(Object* copy)
    {
        EXPECT_NE(copy, nullptr);
        // Cloning a component returns the component's copy, so its owner is looked up and stored.
        // Copies that are neither game objects nor components with an owner do not belong here.
        Vorla::GameObject* gameObject = dynamic_cast<Vorla::GameObject*>(copy);
        if (gameObject == nullptr)
        {
            gameObject = static_cast<Vorla::Component*>(copy)->GetGameObjectPtr();
        }
        m_Copies.push_back(gameObject);
        return *gameObject;
    }

    static Transform& TransformOf(Vorla::GameObject& gameObject) { return *GetTransformOf(gameObject); }

    LinkBehaviour& AddLink(Transform& transform)
    {
        return static_cast<LinkBehaviour&>(scene.AddComponent(transform, LinkBehaviour::kLinkClassID));
    }

    // Attaches a link to a game object directly, for objects without the transform that AddLink
    // needs.
    static void AddLinkTo(Vorla::GameObject& gameObject)
    {
        gameObject.AttachComponent(
            *static_cast<Vorla::Component*>(CreateObjectByClassID(LinkBehaviour::kLinkClassID, 0, kMemBaseObject)));
    }

    TestScene scene;

private:
    std::vector<Vorla::GameObject*> m_Copies;
};

TEST_F(CloneTest, CopiesTheHierarchyWithLocalValuesAndSiblingOrder)
{
    Transform& outside = scene.Make("Outside");
    // The source sits under a parent so that the test can show the copy coming out without one.
    Transform& root = scene.Make("Enemy", &outside);
    Transform& first = scene.Make("First", &root);
    Transform& second = scene.Make("Second", &root);
    root.SetLocalPosition(Vector3f(1, 2, 3));
    first.SetLocalScale(Vector3f(2, 2, 2));
    // Already of unit length, as 0.36 + 0.64 = 1.
    second.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    TestScene::GameObjectOf(root).SetLayer(5);

    Vorla::GameObject& copy = Keep(CloneObject(TestScene::GameObjectOf(root)));
    EXPECT_STREQ(copy.GetName(), "Enemy(Clone)");
    EXPECT_EQ(copy.GetLayer(), 5u);
    Transform& copyRoot = TransformOf(copy);
    EXPECT_NE(&copyRoot, &root);
    // The parent is outside the cloned tree, so the root copy is not attached to it.
    EXPECT_EQ(copyRoot.GetParent(), nullptr);
    EXPECT_EQ(copyRoot.GetLocalPosition(), root.GetLocalPosition());
    ASSERT_EQ(copyRoot.GetChildCount(), 2u);
    // Listed in sibling order, so comparing by index also checks that the order was kept.
    const Transform* sources[] = {&first, &second};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        Transform* child = copyRoot.GetChild(i);
        EXPECT_NE(child, sources[i]);
        EXPECT_EQ(child->GetParent(), &copyRoot);
        // Child names stay as they were; the "(Clone)" suffix goes to the root copy.
        EXPECT_STREQ(child->GetName(), sources[i]->GetName());
        EXPECT_EQ(child->GetLocalPosition(), sources[i]->GetLocalPosition());
        EXPECT_EQ(child->GetLocalRotation(), sources[i]->GetLocalRotation());
        EXPECT_EQ(child->GetLocalScale(), sources[i]->GetLocalScale());
        EXPECT_EQ(child->GetChildCount(), 0u);
    }
    // The source tree is untouched.
    EXPECT_EQ(root.GetParent(), &outside);
    EXPECT_EQ(root.GetChildCount(), 2u);
    EXPECT_EQ(outside.GetChildCount(), 1u);

    // The suffix is added without looking for an existing one, so a copy of a copy carries it
    // twice.
    Vorla::GameObject& copyOfCopy = Keep(CloneObject(copy));
    EXPECT_STREQ(copyOfCopy.GetName(), "Enemy(Clone)(Clone)");
}

TEST_F(CloneTest, ReferencesInsideTheCopyPointAtCopiesAndOthersStay)
{
    Transform& outside = scene.Make("Outside");
    Transform& root = scene.Make("Enemy");
    Transform& child = scene.Make("Child", &root);
    // With the Transform at index 0, the three links take indices 1, 2 and 3 in this order, and
    // the checks below rely on that.
    LinkBehaviour& toOwnTransform = AddLink(root);
    LinkBehaviour& toChild = AddLink(root);
    LinkBehaviour& toOutside = AddLink(root);
    // This link gets no target, which covers the case of an empty reference in the copied tree.
    AddLink(child);
    toOwnTransform.target.SetInstanceID(root.GetInstanceID());
    toChild.target.SetInstanceID(TestScene::GameObjectOf(child).GetInstanceID());
    toOutside.target.SetInstanceID(outside.GetInstanceID());
    toOutside.value = 42;

    // Cloning a component copies its whole game object and answers the component's copy.
    Object* copied = CloneObject(toChild);
    Vorla::GameObject& copy = Keep(copied);
    auto* copiedLink = dynamic_cast<LinkBehaviour*>(copied);
    ASSERT_NE(copiedLink, nullptr);
    EXPECT_NE(copiedLink, &toChild);
    EXPECT_STREQ(copy.GetName(), "Enemy(Clone)");
    ASSERT_EQ(copy.GetComponentCount(), 4u);
    // The second link was cloned, and its copy must sit at the same index 2 as the source.
    EXPECT_EQ(copy.GetComponentAtIndex(2), copiedLink);
    for (size_t i = 0; i < copy.GetComponentCount(); ++i)
    {
        EXPECT_EQ(copy.GetComponentAtIndex(i)->GetGameObjectPtr(), &copy);
        EXPECT_EQ(copy.GetComponentClassIDAtIndex(i), TestScene::GameObjectOf(root).GetComponentClassIDAtIndex(i));
    }

    Transform& copyRoot = TransformOf(copy);
    Vorla::GameObject& copyChild = *copyRoot.GetChild(0)->GetGameObjectPtr();
    auto& linkToOwn = static_cast<LinkBehaviour&>(*copy.GetComponentAtIndex(1));
    auto& linkToOutside = static_cast<LinkBehaviour&>(*copy.GetComponentAtIndex(3));
    // The root transform and the child's game object were both copied, so references to them now
    // lead to the copies. "Outside" was not copied and keeps its id.
    EXPECT_EQ(linkToOwn.target.GetInstanceID(), copyRoot.GetInstanceID());
    EXPECT_EQ(copiedLink->target.GetInstanceID(), copyChild.GetInstanceID());
    EXPECT_EQ(linkToOutside.target.GetInstanceID(), outside.GetInstanceID());
    EXPECT_EQ(linkToOutside.value, 42);
    // An empty reference has to stay 0 and not pick up some object on the way.
    EXPECT_EQ(static_cast<LinkBehaviour&>(*copyChild.GetComponentAtIndex(1)).target.GetInstanceID(), 0);
    // The sources keep their references.
    EXPECT_EQ(toOwnTransform.target.GetInstanceID(), root.GetInstanceID());
}

TEST_F(CloneTest, CopiesWakeOnlyWhenAwakenedAndKeepTheirEnabledState)
{
    Transform& root = scene.Make("Enemy", nullptr, false, true);
    LinkBehaviour& enabled = AddLink(root);
    LinkBehaviour& disabled = AddLink(root);
    disabled.SetEnabled(false);
    TestScene::GameObjectOf(root).SetHideFlags(1);
    // The source must be in its lists already, otherwise the copy being out of them below would
    // prove nothing.
    ASSERT_TRUE(enabled.IsAddedToManager());

    CloneRemapTable table;
    Object* copied =
        CloneObjectAndPlace(TestScene::GameObjectOf(root), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), table);
    Vorla::GameObject& copy = Keep(copied);
    auto& copyEnabled = static_cast<LinkBehaviour&>(*copy.GetComponentAtIndex(1));
    auto& copyDisabled = static_cast<LinkBehaviour&>(*copy.GetComponentAtIndex(2));
    // Until AwakeClonedObjects runs, the copy is complete but dormant: neither the enabled link
    // nor the game object has joined a list.
    EXPECT_FALSE(copyEnabled.IsAddedToManager());
    EXPECT_FALSE(copy.IsInActiveList());
    // The table has one entry for each copied object: the game object, its Transform and the two
    // links.
    EXPECT_EQ(table.size(), 4u);

    // The table filled by the clone call is what tells this step which objects to wake, so it has
    // to be kept between the two.
    AwakeClonedObjects(table);
    EXPECT_TRUE(copyEnabled.GetEnabled());
    EXPECT_TRUE(copyEnabled.IsAddedToManager());
    // Waking respects the copied flag: the disabled link stays disabled and out of the lists.
    EXPECT_FALSE(copyDisabled.GetEnabled());
    EXPECT_FALSE(copyDisabled.IsAddedToManager());
    EXPECT_TRUE(copy.IsInActiveList());
    // The source's game object has hide flags of 1, and the copy shows that they are not carried
    // over.
    EXPECT_EQ(copy.GetHideFlags(), 0u);
    EXPECT_EQ(copyEnabled.GetHideFlags(), 0u);
}

TEST_F(CloneTest, InstantiatePlacesTheRootCopy)
{
    struct Case
    {
        const char* what;
        Quaternionf rotation;
        Quaternionf expected;
    };

    // The rotation is normalised before use: (0, 0, 3, 4) has length 5 and becomes (0, 0, 0.6,
    // 0.8). A length as small as 1e-6 gives no usable direction, so the identity is expected
    // instead.
    const Case cases[] = {
        {"unit rotation", Quaternionf(0, 0.6f, 0, 0.8f), Quaternionf(0, 0.6f, 0, 0.8f)},
        {"unnormalised rotation", Quaternionf(0, 0, 3, 4), Quaternionf(0, 0, 0.6f, 0.8f)},
        {"degenerate rotation", Quaternionf(0, 0, 1e-6f, 0), Quaternionf(0, 0, 0, 1)},
    };
    Transform& parent = scene.Make("Parent");
    // The parent's offset puts the source at (11, 1, 1) in the world, so a copy that kept the
    // parent or the source's own position would miss (5, 6, 7).
    parent.SetLocalPosition(Vector3f(10, 0, 0));
    Transform& root = scene.Make("Enemy", &parent);
    root.SetLocalPosition(Vector3f(1, 1, 1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& copy =
            Keep(InstantiateObjectAt(TestScene::GameObjectOf(root), Vector3f(5, 6, 7), c.rotation));
        Transform& placed = TransformOf(copy);
        EXPECT_EQ(placed.GetParent(), nullptr);
        EXPECT_EQ(placed.GetPosition(), Vector3f(5, 6, 7));
        Quaternionf rotation = placed.GetRotation();
        // Normalising divides floats, so the parts are compared with a tolerance, whereas the
        // position is taken over exactly.
        EXPECT_NEAR(rotation.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(rotation.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(rotation.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(rotation.w, c.expected.w, 1e-6f);
        EXPECT_STREQ(copy.GetName(), "Enemy(Clone)");
    }
}

TEST_F(CloneTest, RectTransformCopiesItsRectFields)
{
    UI::RectTransform& root = scene.MakeRect("Panel");
    root.SetAnchorMin(Vector2f(0.1f, 0.2f));
    root.SetSizeDelta(Vector2f(30, 40));
    root.SetPivot(Vector2f(0, 1));

    Vorla::GameObject& copy = Keep(CloneObject(TestScene::GameObjectOf(root)));
    // The cast shows that the copy was created as a RectTransform. A plain Transform would have no
    // place for the fields compared below.
    auto* rect = dynamic_cast<UI::RectTransform*>(GetTransformOf(copy));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetAnchorMin(), root.GetAnchorMin());
    EXPECT_EQ(rect->GetSizeDelta(), root.GetSizeDelta());
    EXPECT_EQ(rect->GetPivot(), root.GetPivot());
    EXPECT_EQ(rect->GetParent(), nullptr);
}

TEST_F(CloneTest, ScriptBehaviourGetsItsScriptBeforeItsData)
{
    RecordingScriptHooks hooks;
    SetComponentScriptingHooks(&hooks);
    Transform& root = scene.Make("Scripted");
    scene.AddComponent(root, 114);

    Vorla::GameObject& copy = Keep(CloneObject(TestScene::GameObjectOf(root)));
    // The hooks are a local object, so the global pointer is reset before they go out of scope and
    // before the fixture destroys the copy.
    SetComponentScriptingHooks(nullptr);
    EXPECT_EQ(copy.GetComponentCount(), 2u);
    // The list is compared whole, so it shows the order and also that each step happened once. A
    // read before the binding would reverse the two entries.
    EXPECT_EQ(Log(), (std::vector<std::string>{"script set", "data read"}));
}

TEST_F(CloneTest, LoneObjectsAreCopiedAlone)
{
    // Serves as a target outside the copied asset, whose reference must therefore keep its id.
    Transform& elsewhere = scene.Make("Elsewhere");
    {
        SCOPED_TRACE("asset");
        auto* asset = static_cast<TestAsset*>(CreateObjectByClassID(TestAsset::kAssetClassID, 0, kMemBaseObject));
        asset->SetName("Texture");
        asset->text = "payload";
        asset->other.SetInstanceID(elsewhere.GetInstanceID());
        auto* copy = dynamic_cast<TestAsset*>(CloneObject(*asset));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, asset);
        EXPECT_STREQ(copy->GetName(), "Texture(Clone)");
        EXPECT_EQ(copy->text, "payload");
        EXPECT_EQ(copy->other.GetInstanceID(), elsewhere.GetInstanceID());
        // Lone objects have no game object for Keep to store, so the copy and its source are
        // deleted by hand.
        DeleteObjectNow(copy);
        DeleteObjectNow(asset);
    }
    {
        SCOPED_TRACE("component without a game object");
        auto* link = static_cast<LinkBehaviour*>(CreateObjectByClassID(LinkBehaviour::kLinkClassID, 0, kMemBaseObject));
        link->value = 7;
        auto* copy = dynamic_cast<LinkBehaviour*>(CloneObject(*link));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, link);
        // The missing owner must stay missing: cloning a lone component does not make a game
        // object for it.
        EXPECT_EQ(copy->GetGameObjectPtr(), nullptr);
        EXPECT_EQ(copy->value, 7);
        DeleteObjectNow(copy);
        DeleteObjectNow(link);
    }
    {
        SCOPED_TRACE("game object without a transform");
        Vorla::GameObject& bare = scene.MakeBare("Bare");
        AddLinkTo(bare);
        Vorla::GameObject& copy = *static_cast<Vorla::GameObject*>(CloneObject(bare));
        EXPECT_STREQ(copy.GetName(), "Bare(Clone)");
        ASSERT_EQ(copy.GetComponentCount(), 1u);
        // The owner link has to lead to the new game object even when there is no transform
        // hierarchy to walk.
        EXPECT_EQ(copy.GetComponentAtIndex(0)->GetGameObjectPtr(), &copy);
        Keep(&copy);
    }
}

// A prefab stored in a file: destroying a copy of it, or the file's own object, leaves the file's
// objects loadable for the rest of the process.
TEST_F(CloneTest, DestroyedPrefabObjectsStayLoadableFromTheirFile)
{
    // Both helpers are declared first, so they outlive the file access and the loaded objects used
    // further down.
    TestSetup::FileSystem fileSystem;
    TestSetup::PersistentManager persistent;
    const std::string path = testing::TempDir() + "/clone-test-prefab.assets";
    {
        Transform& root = scene.Make("Crate");
        SerializedFileWriter writer;
        // The local ids 1 and 2 are used again below: loadPrefab asks for 1, and the stored count
        // of 2 stands for these two objects.
        ASSERT_TRUE(writer.AddObject(1, TestScene::GameObjectOf(root)));
        ASSERT_TRUE(writer.AddObject(2, root));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));
    }
    PersistentManager& files = GetPersistentManager();
    // Turns the path and local id into an instance id and dereferences it, which loads the object
    // if it is not in memory. The checks inside use EXPECT because a failing ASSERT returns
    // without a value, which this lambda cannot do.
    auto loadPrefab = [&]() -> Vorla::GameObject*
    {
        auto* prefab = dynamic_cast<Vorla::GameObject*>(
            DereferenceInstanceID(files.GetInstanceIDForPathAndLocalID(path.c_str(), 1)));
        EXPECT_NE(prefab, nullptr);
        if (prefab != nullptr)
        {
            EXPECT_STREQ(prefab->GetName(), "Crate");
            EXPECT_TRUE(prefab->IsPersistent());
            EXPECT_NE(GetTransformOf(*prefab), nullptr);
        }
        return prefab;
    };
    // Counts what the file lists, whether or not the objects are loaded at the moment.
    auto storedCount = [&]
    {
        dynamic_array<int64_t> localIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        files.ListObjectsInFile(path.c_str(), localIDs, classIDs);
        return localIDs.size();
    };

    Vorla::GameObject* prefab = loadPrefab();
    ASSERT_NE(prefab, nullptr);
    const InstanceID prefabID = prefab->GetInstanceID();
    // This copy is not given to Keep, because the test destroys it itself a few lines below.
    auto* copy = dynamic_cast<Vorla::GameObject*>(CloneObject(*prefab));
    ASSERT_NE(copy, nullptr);
    // The copy does not belong to the file even though its source does, so destroying it must
    // leave the prefab loaded and the file's list unchanged.
    EXPECT_FALSE(copy->IsPersistent());
    DestroyGameObject(*copy);
    // FindLoadedObject looks in memory without loading, so it can tell a destroyed object from one
    // that is still in the file.
    EXPECT_EQ(FindLoadedObject(prefabID), prefab);
    EXPECT_EQ(storedCount(), 2u);

    // Now the file's own object is destroyed. It leaves memory, but its entry in the file has to
    // remain for the load that follows.
    DestroyGameObject(*prefab);
    EXPECT_EQ(FindLoadedObject(prefabID), nullptr);
    EXPECT_EQ(storedCount(), 2u) << "the file still holds both objects";
    Vorla::GameObject* reloaded = loadPrefab();
    ASSERT_NE(reloaded, nullptr);
    // The reloaded prefab belongs neither to the scene nor to the kept copies, so the test removes
    // it here.
    DestroyGameObject(*reloaded);
}
} // namespace

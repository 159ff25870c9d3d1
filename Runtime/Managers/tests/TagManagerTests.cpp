/*
 * Checks the tag manager mostly through storage: a test fills a plain struct in one of two stored
 * layouts, StoreAndRead passes it into a fresh manager, and the name and number lookups are then
 * compared. Messages reported on the way are captured as text and counted. The last part needs
 * live objects, so it registers a small behaviour class at program start and builds tagged game
 * objects around it. Its fixture owns those objects and deletes them after each test.
 */
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The stored layout of the tag manager, for writing test files.
struct StoredTags
{
    std::vector<EngineString> tags;
    // Starts with 32 empty names, so that a test can assign a single layer by index without sizing
    // the list first.
    std::vector<EngineString> layers = std::vector<EngineString>(32);
    std::vector<SortingLayerEntry> sortingLayers;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(tags, "tags", TagManager::kNameListMetaFlag);
        transfer.Transfer(layers, "layers", TagManager::kNameListMetaFlag);
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// The older layout: one field per layer.
struct StoredTagsVersion1
{
    std::vector<EngineString> tags;
    EngineString layers[32];

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(tags, "tags");
        char name[32];
        for (int i = 0; i < 32; ++i)
        {
            // The number is the layer index and does not restart for user layers: index 7 gives
            // "Builtin Layer 7" and index 8 gives "User Layer 8".
            std::snprintf(name, sizeof(name), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(layers[i], name);
        }
    }
};

std::vector<EngineString> Names(std::initializer_list<const char*> names)
{
    std::vector<EngineString> result;
    for (const char* name : names)
    {
        result.emplace_back(name);
    }
    return result;
}

ObjectPtr<TagManager> ReadTagManager(StoredTags& stored)
{
    // ResetToDefaults is not called here, so any default name a test finds afterwards was put
    // there by the read itself.
    ObjectPtr<TagManager> tags = MakeObject<TagManager>();
    StoreAndRead(stored, *tags, "TagManager");
    return tags;
}
} // namespace

TEST(TagManager, MadeFromCodeHoldsNoNames)
{
    ObjectPtr<TagManager> tags = MakeObject<TagManager>();
    ASSERT_NE(tags, nullptr);
    EXPECT_TRUE(tags->ClassQueryA());
    EXPECT_EQ(tags->TagOfName("Untagged"), -1);
    EXPECT_EQ(tags->LayerOfName("Default"), -1);
    EXPECT_TRUE(tags->GetSortingLayers().empty());
}

TEST(TagManager, DefaultsAndUnknownNames)
{
    ObjectPtr<TagManager> tags = MakeObject<TagManager>();
    tags->ResetToDefaults();
    EXPECT_EQ(tags->TagOfName("MainCamera"), 5);
    EXPECT_EQ(tags->TagOfName("GameController"), 7);
    EXPECT_EQ(Str(tags->NameOfTag(6)), "Player");
    EXPECT_EQ(Str(tags->NameOfTag(4)), "");
    // Tag 4 has an empty name, yet looking up the empty string must answer "not found" and not 4.
    EXPECT_EQ(tags->TagOfName(""), -1);
    EXPECT_EQ(tags->LayerOfName("Ignore Raycast"), 2);
    EXPECT_EQ(tags->LayerOfName("UI"), 5);
    EXPECT_EQ(Str(tags->NameOfLayer(4)), "Water");

    std::string reports;
    // Starts as a non-empty string, so the empty result below can only come from the out-of-range
    // call.
    EngineString name("x");
    reports = CaptureReports([&] { name = tags->NameOfLayer(32); });
    EXPECT_EQ(CountOccurrences(reports, "Layer index out of bounds"), 1u);
    EXPECT_EQ(Str(name), "");
}

TEST(TagManager, StoredTagsTakeUserNumbersAndWriteBack)
{
    StoredTags stored;
    // User tags count up from 20000 and the empty entry uses up no number: "Enemy" is 20000,
    // "Boss" 20001 and "Player" 20002.
    stored.tags = Names({"Enemy", "", "Boss", "Player"});
    ObjectPtr<TagManager> tags;
    const std::string reports = CaptureReports([&] { tags = ReadTagManager(stored); });

    EXPECT_EQ(tags->TagOfName("Enemy"), 20000);
    EXPECT_EQ(tags->TagOfName("Boss"), 20001);
    // A user tag named like a default keeps the default number by name, but has its own number.
    EXPECT_EQ(CountOccurrences(reports, "Default GameObject Tag: Player already registered"), 1u);
    EXPECT_EQ(tags->TagOfName("Player"), 6);
    EXPECT_EQ(Str(tags->NameOfTag(20002)), "Player");

    StoredTags written;
    StoreAndRead(*tags, written, "TagManager");
    // Only user tags are written back, closed up over the dropped empty entry; the default tags
    // are not among them.
    EXPECT_EQ(written.tags, Names({"Enemy", "Boss", "Player"}));
    ASSERT_EQ(written.layers.size(), 32u);
    EXPECT_EQ(Str(written.layers[4]), "Water");
}

TEST(TagManager, UserLayersByName)
{
    StoredTags stored;
    stored.layers[0] = "Renamed default";
    stored.layers[9] = "Ground";
    stored.layers[10] = "Ground";
    ObjectPtr<TagManager> tags;
    const std::string reports = CaptureReports([&] { tags = ReadTagManager(stored); });

    // Unnamed user layers are found by the empty name, and the first of them, 8, wins. The
    // nameless built-in layer 3 is not the answer.
    EXPECT_EQ(tags->LayerOfName(""), 8);
    // Layers 9 and 10 share a name: the lookup keeps the lower one and the second is reported
    // once.
    EXPECT_EQ(tags->LayerOfName("Ground"), 9);
    EXPECT_EQ(CountOccurrences(reports, "Default GameObject BitMask: Ground already registered"), 1u);
    EXPECT_EQ(tags->LayerOfName("Water"), 4);
    // Layers 0 to 7 keep their built-in names.
    EXPECT_EQ(Str(tags->NameOfLayer(0)), "Default");
    EXPECT_EQ(tags->LayerOfName("Renamed default"), -1);
}

TEST(TagManager, Version1LayerFields)
{
    StoredTagsVersion1 stored;
    stored.layers[3] = "Builtin renamed";
    stored.layers[8] = "Enemies";
    stored.layers[31] = "Last";
    ObjectPtr<TagManager> tags = MakeObject<TagManager>();
    StoreAndRead(stored, *tags, "TagManager");
    EXPECT_EQ(tags->LayerOfName("Enemies"), 8);
    EXPECT_EQ(tags->LayerOfName("Last"), 31);
    // The built-in fields of this layout are ignored as well, so layer 3 stays nameless although
    // the file names it.
    EXPECT_EQ(tags->LayerOfName("Builtin renamed"), -1);
    EXPECT_EQ(Str(tags->NameOfLayer(3)), "");
}

TEST(TagManager, SortingLayerOrders)
{
    StoredTags stored;
    stored.sortingLayers = {{EngineString("Back"), 17}, {EngineString("Default"), 0}, {EngineString("Front"), 42}};
    ObjectPtr<TagManager> tags = ReadTagManager(stored);
    // An order is the entry's position relative to the entry of id 0. "Default" is at index 1
    // here, so "Back" gets 0 - 1 = -1 and "Front" gets 2 - 1 = 1.
    EXPECT_EQ(tags->SortingLayerOrderOfID(17), -1);
    EXPECT_EQ(tags->SortingLayerOrderOfID(0), 0);
    EXPECT_EQ(tags->SortingLayerOrderOfID(42), 1);
    // An unknown id gets the same order as the default layer; only HasSortingLayerID tells the two
    // apart.
    EXPECT_EQ(tags->SortingLayerOrderOfID(99), 0);
    EXPECT_EQ(Str(tags->SortingLayerNameOfID(99)), "<unknown layer>");
    EXPECT_EQ(Str(tags->SortingLayerNameOfID(0)), "Default");
    EXPECT_EQ(Str(tags->SortingLayerNameOfID(17)), "Back");
    EXPECT_EQ(tags->SortingLayerIDOfName("Front"), 42u);
    // Names match by case, and an unknown name falls back to id 0.
    EXPECT_EQ(tags->SortingLayerIDOfName("front"), 0u);
    EXPECT_TRUE(tags->HasSortingLayerID(0));
    EXPECT_TRUE(tags->HasSortingLayerID(42));
    EXPECT_FALSE(tags->HasSortingLayerID(99));

    // Without an entry of id 0, "Default" goes first.
    stored.sortingLayers = {{EngineString("A"), 5}, {EngineString("B"), 6}};
    tags = ReadTagManager(stored);
    ASSERT_EQ(tags->GetSortingLayers().size(), 3u);
    EXPECT_EQ(Str(tags->GetSortingLayers()[0].name), "Default");
    EXPECT_EQ(tags->SortingLayerOrderOfID(5), 1);
    EXPECT_EQ(tags->SortingLayerOrderOfID(6), 2);
}

TEST(TagManager, FindGameObjectsWithTagZeroFindsNothing)
{
    std::vector<Vorla::GameObject*> found;
    FindGameObjectsWithTag(0, found);
    EXPECT_TRUE(found.empty());
}

namespace
{
// Stands in for the camera class: a behaviour that joins no update list.
class TestCamera final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 20;

    explicit TestCamera(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}
};

// The value itself is not used: initialising it runs the registration before the tests start, so
// that CreateObjectByClassID can make the class by its id.
const bool g_TestCameraProvided = []
{
    RegisterClassImplementation(TestCamera::kClassID,
                                {&ProduceObject<TestCamera>, int32_t(sizeof(TestCamera)), nullptr, nullptr, nullptr});
    return true;
}();

// Game objects with one camera each, deleted with their components.
class MainCameraTest : public testing::Test
{
protected:
    ~MainCameraTest() override
    {
        for (Vorla::GameObject* gameObject : m_Made)
        {
            while (gameObject->GetComponentCount() != 0)
            {
                Vorla::Component* component = gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
                // The entry leaves the list before its component is deleted, so the game object
                // never lists a deleted component. Taking the last one each time keeps the
                // remaining indices valid.
                gameObject->GetComponentEntriesInternal().pop_back();
                DeleteObjectNow(component);
            }
            DeleteObjectNow(gameObject);
        }
    }

    // Returns the first camera of the new object. `enabled` applies to that one only; a second
    // camera keeps the state it was created with.
    TestCamera* MakeCamera(int32_t tag, bool enabled, bool active, bool secondCamera = false)
    {
        auto* gameObject = static_cast<Vorla::GameObject*>(
            CreateObjectByClassID(Vorla::GameObject::kClassID, 0, kMemBaseObject, kCreateAndRegister));
        m_Made.push_back(gameObject);
        auto* camera = static_cast<TestCamera*>(CreateObjectByClassID(TestCamera::kClassID, 0, kMemBaseObject));
        gameObject->AttachComponentQuietly(*camera);
        camera->SetEnabled(enabled);
        if (secondCamera)
        {
            gameObject->AttachComponentQuietly(
                *static_cast<TestCamera*>(CreateObjectByClassID(TestCamera::kClassID, 0, kMemBaseObject)));
        }
        gameObject->SetTag(uint16_t(tag));
        if (active)
        {
            // Comes last, so the object already has its cameras and its tag when it becomes
            // active.
            gameObject->Activate();
        }
        return camera;
    }

private:
    std::vector<Vorla::GameObject*> m_Made;
};
} // namespace

TEST_F(MainCameraTest, FirstEnabledCameraOfAnActiveMainCameraObject)
{
    EXPECT_EQ(FindMainCameraComponent(), nullptr);
    MakeCamera(5, true, false);       // inactive: never found
    MakeCamera(6, true, true);        // tagged "Player"
    MakeCamera(5, false, true);       // camera disabled: skipped
    MakeCamera(5, false, true, true); // only the first camera of an object counts
    // The object made after this one qualifies too, so the test also fixes that the earlier one is
    // found.
    TestCamera* main = MakeCamera(5, true, true);
    MakeCamera(5, true, true);
    // Without this check, a null camera would equal a lookup that found nothing, and the test
    // would pass.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(FindMainCameraComponent(), main);
}

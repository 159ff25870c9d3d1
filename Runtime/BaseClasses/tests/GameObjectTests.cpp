/*
 * Checks how game objects activate, deliver messages, manage their component list and repair it
 * after loading. The fixture installs a fake hierarchy as the global hooks and deletes the objects
 * it made. Tests drive a game object, then compare the shared event log, the captured reports and
 * the resulting list. Broken load data is imitated by writing entries directly through
 * GetComponentEntriesInternal, which leaves the component's own link to its game object untouched.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/tests/GameObjectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

using Vorla::Component;
using Vorla::GameObject;

namespace
{
// Owns the game objects from Make and, through their lists, the components. An object that a test
// destroys itself must come from MakeGameObject instead, or TearDown would delete it a second
// time.
class GameObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RecordedEvents().clear();
        Vorla::SetGameObjectHooks(&hierarchy);
    }

    void TearDown() override
    {
        // The global hooks point at a member of this fixture, so they are withdrawn before the
        // fixture goes away.
        Vorla::SetGameObjectHooks(nullptr);
        for (GameObject* gameObject : made)
        {
            DeleteGameObject(gameObject);
        }
    }

    GameObject* Make(const char* name, bool withTransform = true)
    {
        made.push_back(MakeGameObject(name, withTransform));
        return made.back();
    }

    // Attaches without an OnDidAddComponent message, so setup leaves no such event in the log. The
    // default class has no message handlers and records only its callbacks.
    RecordingComponent* Add(GameObject& gameObject, const char* label, int32_t classID = kRecordingPlain)
    {
        RecordingComponent* component = MakeRecordingComponent(classID, label);
        gameObject.AttachComponentQuietly(*component);
        return component;
    }

    // The list is circular with header as its sentinel: the walk ends on coming back to it, and an
    // empty list, whose next is header itself, gives false at once.
    bool InList(const Vorla::ActiveListNode& header, const GameObject* gameObject) const
    {
        for (const Vorla::ActiveListNode* node = header.next; node != &header; node = node->next)
        {
            if (node->owner == gameObject)
            {
                return true;
            }
        }
        return false;
    }

    FakeHierarchy hierarchy;
    std::vector<GameObject*> made;
};

size_t CountEvents(const std::string& what)
{
    return size_t(std::count(RecordedEvents().begin(), RecordedEvents().end(), what));
}
} // namespace

// A new game object starts inactive and in no active list. Activation puts it in the untagged list
// because no tag is set yet; tag 5 then moves it to the tagged one.
TEST_F(GameObjectTest, ActivationMovesBetweenTheActiveLists)
{
    GameObject* gameObject = Make("Box");
    RecordingComponent* component = Add(*gameObject, "box");
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    EXPECT_FALSE(gameObject->IsInActiveList());

    gameObject->Activate();
    Vorla::ActiveGameObjectLists& lists = Vorla::GetActiveGameObjectLists();
    EXPECT_TRUE(gameObject->IsActiveInHierarchy());
    EXPECT_TRUE(InList(lists.untagged, gameObject));
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"box:AfterLoad 8"}));
    EXPECT_EQ(component->GetGameObjectPtr(), gameObject);

    gameObject->SetTag(5);
    EXPECT_TRUE(InList(lists.tagged, gameObject));
    EXPECT_FALSE(InList(lists.untagged, gameObject));

    gameObject->SetActive(false);
    EXPECT_FALSE(gameObject->IsInActiveList());
    EXPECT_EQ(RecordedEvents().back(), "box:HandleDeactivation 0");
}

// A child is active in the hierarchy only if its own flag is set and its parent is active too.
// Switching the child on under an inactive parent therefore records nothing, and switching the
// parent on later records both, child first.
TEST_F(GameObjectTest, DeactivatingAParentReachesChildrenFirst)
{
    GameObject* parent = Make("Parent");
    GameObject* child = Make("Child");
    hierarchy.SetParent(*child->GetTransform(), *parent->GetTransform());
    Add(*parent, "parent");
    Add(*child, "child");
    child->SetActive(true); // the parent is inactive, so the child is too
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(RecordedEvents().empty());

    parent->SetActive(true);
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"child:AfterLoad 8", "parent:AfterLoad 8"}));
    RecordedEvents().clear();

    parent->SetActive(false);
    EXPECT_EQ(RecordedEvents(),
              (std::vector<std::string>{"child:HandleDeactivation 0", "parent:HandleDeactivation 0"}));
    // Only the parent's own flag is cleared. The child keeps its flag, which is what would let it
    // come back with the parent, while its cached and recomputed states both say inactive.
    EXPECT_FALSE(parent->IsActive());
    EXPECT_TRUE(child->IsActive());
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_FALSE(child->IsActiveInHierarchyUncached());

    // A child whose own flag is clear is visited but does not change.
    child->SetActive(false);
    RecordedEvents().clear();
    parent->SetActive(true);
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"parent:AfterLoad 8"}));
    EXPECT_FALSE(child->IsActiveInHierarchy());
}

// HandleDeactivation calls SetActive(true) while SetActive(false) is still running. The nested
// call must be reported once and change nothing, so the object still ends outside the active
// lists.
TEST_F(GameObjectTest, ReenteringTheActivationPassIsRefused)
{
    GameObject* gameObject = Make("Door");
    RecordingComponent* component = Add(*gameObject, "door");
    gameObject->Activate();
    component->activateOwnerOnDeactivation = true;
    std::string reports = CaptureReports([&] { gameObject->SetActive(false); });
    EXPECT_EQ(CountOccurrences(reports, "GameObject is already being activated or deactivated."), 1u);
    EXPECT_EQ(CountEvents("door:AfterLoad 8"), 1u); // only the first activation
    EXPECT_FALSE(gameObject->IsInActiveList());
}

// Setting the flag of a persistent object works, but its cached hierarchy state stays false. The
// uncached query still answers true, so the two may differ here.
TEST_F(GameObjectTest, FileObjectsAreNeverActive)
{
    GameObject* prefab = Make("Prefab");
    prefab->SetPersistentBit(true);
    prefab->SetActive(true);
    EXPECT_TRUE(prefab->IsActive());
    EXPECT_FALSE(prefab->IsActiveInHierarchy());
    EXPECT_TRUE(prefab->IsActiveInHierarchyUncached());
    prefab->SetPersistentBit(false);
}

TEST_F(GameObjectTest, LayersTagsNamesAndHideFlags)
{
    GameObject* gameObject = Make("Lamp");
    RecordingComponent* listener = Add(*gameObject, "lamp", kRecordingWithHandlers);
    gameObject->SetLayer(31);
    EXPECT_EQ(gameObject->GetLayer(), 31u);
    // 32 is one past the last layer: the call is reported, layer 31 stays and no message goes out.
    // The two events expected below come from SetLayer(31) and SetTag(2).
    std::string reports = CaptureReports([&] { gameObject->SetLayer(32); });
    EXPECT_EQ(CountOccurrences(reports, "A game object can only be in one layer. The layer needs to be in the range "
                                        "[0...31]"),
              1u);
    EXPECT_EQ(gameObject->GetLayer(), 31u);
    gameObject->SetTag(2);
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"lamp:OnLayersChanged", "lamp:OnLayersChanged"}));

    // An attached component has no separate name: reading and writing go through to the game
    // object. Hide flags travel the other way, from the game object to its components.
    EXPECT_STREQ(listener->GetName(), "Lamp");
    listener->SetName("Bright lamp");
    EXPECT_STREQ(gameObject->GetName(), "Bright lamp");
    gameObject->SetHideFlags(4);
    EXPECT_EQ(listener->GetHideFlags(), 4u);
    EXPECT_EQ(gameObject->GetTransform()->GetHideFlags(), 4u);

    GameObject* copy = Make("Copy");
    // Activated first, so that copying the inactive flag of the source has a visible effect.
    copy->Activate();
    gameObject->CopyBasicProperties(*copy);
    EXPECT_STREQ(copy->GetName(), "Bright lamp");
    EXPECT_EQ(copy->GetLayer(), 31u);
    EXPECT_EQ(copy->GetTag(), 2);
    EXPECT_FALSE(copy->IsActiveInHierarchy()); // recomputed from the copied flag
}

TEST_F(GameObjectTest, AttachingAndRemovingComponents)
{
    GameObject* gameObject = Make("Crate");
    gameObject->Activate();
    RecordingComponent* listener = MakeRecordingComponent(kRecordingWithHandlers, "listener");
    // Set before attaching, because the attach collects it: 8 enters the game object's combined
    // mask, which is then handed back to the component as receivedMask.
    listener->interestMask = 8;
    gameObject->AttachComponent(*listener);
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"listener:AfterLoad 8", "listener:OnDidAddComponent"}));
    EXPECT_EQ(gameObject->GetChangeInterestMask(), 8u);
    EXPECT_EQ(listener->receivedMask, 8u);

    RecordingComponent* renderer = MakeRecordingComponent(kRecordingRenderer, "renderer");
    gameObject->AttachComponent(*renderer);
    EXPECT_EQ(gameObject->FindComponentOfExactClass(kRecordingRenderer), renderer);
    EXPECT_EQ(gameObject->FindComponentDerivedFrom(25), renderer);
    EXPECT_EQ(gameObject->CountComponentsDerivedFrom(2), 3u);
    // No component here derives from 56, so the match has to come from 25, the base of the
    // renderer's class 23. An empty set of ids matches nothing.
    const int32_t conflicting[] = {56, 25};
    EXPECT_EQ(gameObject->FindComponentDerivedFromAny(conflicting), renderer);
    EXPECT_EQ(gameObject->FindComponentDerivedFromAny(std::span<const int32_t>()), nullptr);
    EXPECT_EQ(gameObject->IndexOfComponent(renderer), 2);
    EXPECT_EQ(gameObject->GetTransform(), gameObject->GetComponentAtIndex(0));

    RecordedEvents().clear();
    // Index 1 is the listener, between the transform at 0 and the renderer at 2. Removing an entry
    // detaches the component without freeing it, so the test deletes the listener itself.
    gameObject->RemoveComponentEntry(1);
    EXPECT_EQ(listener->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(gameObject->IndexOfComponent(listener), -1);
    EXPECT_EQ(gameObject->GetChangeInterestMask(), 0u);
    EXPECT_STREQ(listener->GetName(), "MeshFilter"); // detached: its class name
    DeleteObjectNow(listener);

    // Only marks the object and tells its components; it stays allocated, and TearDown still
    // deletes it.
    gameObject->AnnounceDestruction();
    EXPECT_TRUE(gameObject->IsBeingDestroyed());
    EXPECT_EQ(RecordedEvents().back(), "renderer:WillDestroy");
}

// Answers kept from the list are checked against its version, so every kind of change must move it.
TEST_F(GameObjectTest, EveryChangeOfTheComponentListMovesItsVersion)
{
    GameObject* gameObject = Make("Versioned");
    Add(*gameObject, "first");
    // The order matters, as each change works on the list left by the ones before. The count
    // starts at 2, goes to 3, 4 and back to 3, and the last three steps keep it there.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"attach",
         [&]
         {
             gameObject->AttachComponent(*MakeRecordingComponent(kRecordingPlain, "attached"));
         }},
        {"attach quietly",
         [&]
         {
             Add(*gameObject, "quiet");
         }},
        {"remove",
         [&]
         {
             Component* last = gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
             gameObject->RemoveComponentEntry(gameObject->GetComponentCount() - 1);
             DeleteObjectNow(last);
         }},
        {"edit in place",
         [&]
         {
             dynamic_array<Vorla::ComponentEntry>& entries = gameObject->GetComponentEntriesInternal();
             // Moves the transform to index 1, which gives the next step something to put back in
             // front. Writes through the returned reference cannot be seen by the game object, so
             // handing it out has to count as a change.
             std::swap(entries[0], entries[1]);
         }},
        {"transform first again",
         [&]
         {
             EXPECT_EQ(gameObject->ReconcileTransforms(false, true), 1);
         }},
        {"load repair",
         [&]
         {
             gameObject->CheckConsistency();
         }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        const uint64_t before = gameObject->GetComponentListVersion();
        change();
        EXPECT_GT(gameObject->GetComponentListVersion(), before);
    }
    EXPECT_EQ(gameObject->GetComponentCount(), 3u);
}

// A handler that frees its own game object ends the delivery there, also when it runs in a
// delivery nested in another: the components after it, freed with it, receive nothing.
TEST_F(GameObjectTest, AHandlerThatDestroysItsGameObjectEndsTheDelivery)
{
    for (const bool nested : {false, true})
    {
        SCOPED_TRACE(nested ? "nested" : "direct");
        RecordedEvents().clear();
        GameObject* gameObject = MakeGameObject("Doomed", true);
        RecordingComponent* first = Add(*gameObject, "first", kRecordingWithHandlers);
        RecordingComponent* second = Add(*gameObject, "second", kRecordingWithHandlers);
        Add(*gameObject, "third", kRecordingWithHandlers);
        RecordingComponent* destroyer = nested ? second : first;
        destroyer->onMessage = [gameObject]
        {
            DeleteGameObject(gameObject);
        };
        // Nested trace: SetLayer(1) reaches first, whose onMessage sets layer 2. The inner
        // delivery records first again, its onMessage already spent, then second, which deletes
        // the game object. Both deliveries must stop there, so third records nothing.
        if (nested)
        {
            first->onMessage = [gameObject]
            {
                gameObject->SetLayer(2);
            };
        }
        gameObject->SetLayer(1);
        const std::vector<std::string> expected =
            nested
                ? std::vector<std::string>{"first:OnLayersChanged", "first:OnLayersChanged", "second:OnLayersChanged"}
                : std::vector<std::string>{"first:OnLayersChanged"};
        EXPECT_EQ(RecordedEvents(), expected);
    }
}

// The listener's real class 33 does handle OnLayersChanged, so the empty log shows that delivery
// goes by the id stored in the entry, not by the object.
TEST_F(GameObjectTest, ClassIdsFromFilesNeverIndexPastTheTables)
{
    GameObject* gameObject = Make("Odd");
    RecordingComponent* component = Add(*gameObject, "odd", kRecordingWithHandlers);
    gameObject->GetComponentEntriesInternal()[1].classID = 5000;
    gameObject->GetComponentEntriesInternal()[0].classID = -7;
    gameObject->SetLayer(1); // no support bit for either id: nobody receives it
    EXPECT_TRUE(RecordedEvents().empty());
    EXPECT_EQ(gameObject->FindComponentDerivedFrom(2), nullptr);
    EXPECT_EQ(gameObject->GetTransform(), nullptr);
    // Repair takes the ids from the objects themselves, which turns 5000 back into 33 and -7 back
    // into 4.
    gameObject->CheckConsistency();
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(1), kRecordingWithHandlers);
    EXPECT_EQ(gameObject->GetComponentAtIndex(1), component);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), 4);
}

// Eight entries go in and three stay, in their old order: the transform, twice and orphan. The two
// repeats of twice, foreign, missing and the null entry are dropped.
TEST_F(GameObjectTest, LoadRepairRemovesDuplicatesAndBrokenEntries)
{
    GameObject* gameObject = Make("Loaded");
    GameObject* other = Make("Other");
    RecordingComponent* twice = Add(*gameObject, "twice");
    gameObject->GetComponentEntriesInternal().push_back(Vorla::ComponentEntry{kRecordingPlain, twice});
    gameObject->GetComponentEntriesInternal().push_back(Vorla::ComponentEntry{kRecordingPlain, twice});
    // Listed here but without a link to any game object, so repair completes the link and keeps
    // the entry.
    RecordingComponent* orphan = MakeRecordingComponent(kRecordingPlain, "orphan");
    gameObject->GetComponentEntriesInternal().push_back(Vorla::ComponentEntry{kRecordingPlain, orphan});
    // Already belongs to the other game object, so the entry is dropped from this list and the
    // component's owner stays as it was.
    RecordingComponent* foreign = Add(*other, "foreign");
    gameObject->GetComponentEntriesInternal().push_back(Vorla::ComponentEntry{kRecordingPlain, foreign});
    // Made under an id but never registered: neither loaded nor loadable.
    auto* missing =
        static_cast<Component*>(CreateObjectByClassID(33, -9000, kMemBaseObject, kCreateWithoutRegistering));
    gameObject->GetComponentEntriesInternal().push_back(Vorla::ComponentEntry{33, missing});
    gameObject->GetComponentEntriesInternal().push_back(Vorla::ComponentEntry{17, nullptr});

    std::string reports = CaptureReports([&] { gameObject->CheckConsistency(); });
    EXPECT_EQ(CountOccurrences(reports, "Object GameObject (named 'Loaded') has multiple entries of the same TextMesh "
                                        "component. Removing it!"),
              2u);
    EXPECT_EQ(CountOccurrences(reports, "Component MeshFilter could not be loaded when loading game object. "
                                        "Cleaning up!"),
              1u);
    EXPECT_EQ(CountOccurrences(reports, "could not be loaded"), 1u); // nothing for class 17
    EXPECT_EQ(CountOccurrences(reports, "Component (TextMesh) has a broken GameObject reference. Fixing!"), 1u);
    EXPECT_EQ(CountOccurrences(reports, "Failed to load component (TextMesh)! Removing it!"), 1u);
    EXPECT_EQ(CountOccurrences(reports, "Transform"), 0u);

    ASSERT_EQ(gameObject->GetComponentCount(), 3u);
    EXPECT_EQ(gameObject->GetComponentAtIndex(1), twice);
    EXPECT_EQ(gameObject->GetComponentAtIndex(2), orphan);
    EXPECT_EQ(orphan->GetGameObjectPtr(), gameObject);
    EXPECT_EQ(foreign->GetGameObjectPtr(), other);
    EXPECT_EQ(foreign->GetHideFlags(), 61u);
    // Repair dropped the entry without freeing the object, and no list holds it for TearDown.
    DeleteObjectNow(missing);
}

TEST_F(GameObjectTest, LoadRepairMergesTransforms)
{
    GameObject* gameObject = Make("Panel", false);
    Add(*gameObject, "first");
    auto* transform = static_cast<Component*>(CreateObjectByClassID(4, 0, kMemBaseObject, kCreateAndRegister));
    auto* rect = static_cast<Component*>(CreateObjectByClassID(224, 0, kMemBaseObject, kCreateAndRegister));
    gameObject->AttachComponentQuietly(*transform);
    gameObject->AttachComponentQuietly(*rect);
    // Taken before the repair, because the merge destroys this transform and its pointer must not
    // be used afterwards.
    InstanceID transformID = transform->GetInstanceID();

    std::string reports = CaptureReports([&] { gameObject->CheckConsistency(); });
    EXPECT_EQ(CountOccurrences(reports, "GameObject has multiple Transform components! Merged into single one."), 1u);
    // The RectTransform wins and moves from index 2 to the front, ahead of the recording
    // component.
    EXPECT_EQ(hierarchy.merges, (std::vector<std::string>{"Transform into RectTransform copying"}));
    ASSERT_EQ(gameObject->GetComponentCount(), 2u);
    EXPECT_EQ(gameObject->GetComponentAtIndex(0), rect);
    EXPECT_EQ(FindLoadedObject(transformID), nullptr);
}

TEST_F(GameObjectTest, MergeKeepsTheLaterTransformWhenPreferred)
{
    GameObject* gameObject = Make("Later", false);
    auto* rect = static_cast<Component*>(CreateObjectByClassID(224, 0, kMemBaseObject, kCreateAndRegister));
    auto* transform = static_cast<Component*>(CreateObjectByClassID(4, 0, kMemBaseObject, kCreateAndRegister));
    auto* second = static_cast<Component*>(CreateObjectByClassID(224, 0, kMemBaseObject, kCreateAndRegister));
    gameObject->AttachComponentQuietly(*rect);
    gameObject->AttachComponentQuietly(*transform);
    gameObject->AttachComponentQuietly(*second);
    // Here the plain Transform wins over both RectTransforms. The one before it is merged with its
    // local values, the one after it without, and the result 3 counts the transforms found, not
    // those left.
    EXPECT_EQ(gameObject->ReconcileTransforms(true, true), 3);
    EXPECT_EQ(hierarchy.merges,
              (std::vector<std::string>{"RectTransform into Transform copying", "RectTransform into Transform"}));
    ASSERT_EQ(gameObject->GetComponentCount(), 1u);
    EXPECT_EQ(gameObject->GetComponentAtIndex(0), transform);
}

// The persistent bit turns the merge into a mere report: both transforms stay and no merge reaches
// the hooks. The bit is cleared again before TearDown deletes the object.
TEST_F(GameObjectTest, PrefabsWithTwoTransformsAreLeftAlone)
{
    GameObject* prefab = Make("Prefab");
    prefab->AttachComponentQuietly(
        *static_cast<Component*>(CreateObjectByClassID(224, 0, kMemBaseObject, kCreateAndRegister)));
    prefab->SetPersistentBit(true);
    std::string reports = CaptureReports([&] { prefab->CheckConsistency(); });
    prefab->SetPersistentBit(false);
    EXPECT_EQ(CountOccurrences(reports, "Prefab has multiple Transform components! Removing them automatically would "
                                        "not be safe."),
              1u);
    EXPECT_EQ(prefab->GetComponentCount(), 2u);
    EXPECT_TRUE(hierarchy.merges.empty());
}

// Repair creates a class 4 component and puts it in front, so the existing component moves from
// index 0 to 1.
TEST_F(GameObjectTest, LoadRepairAddsAMissingTransformFirst)
{
    GameObject* gameObject = Make("Bare", false);
    RecordingComponent* component = Add(*gameObject, "bare");
    std::string reports = CaptureReports([&] { gameObject->CheckConsistency(); });
    EXPECT_EQ(CountOccurrences(reports, "Transform component could not be found on game object. Adding one!"), 1u);
    EXPECT_EQ(CountOccurrences(reports, "Merged"), 0u);
    ASSERT_EQ(gameObject->GetComponentCount(), 2u);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), 4);
    EXPECT_EQ(gameObject->GetComponentAtIndex(1), component);
}

TEST_F(GameObjectTest, ComponentRepairReattachesToItsGameObject)
{
    GameObject* gameObject = Make("Owner");
    RecordingComponent* component = MakeRecordingComponent(kRecordingPlain, "lost");
    // Sets only the component's side of the link; the game object's list still lacks the entry.
    // Repair adds it after the transform, hence index 1, and TearDown can then free the component
    // with its owner.
    component->SetGameObjectInternal(gameObject);
    std::string reports = CaptureReports([&] { component->CheckConsistency(); });
    EXPECT_EQ(CountOccurrences(reports, "CheckConsistency: GameObject does not reference component TextMesh. Fixing."),
              1u);
    EXPECT_EQ(gameObject->IndexOfComponent(component), 1);
    // A silent second run shows that the first one restored both sides.
    reports = CaptureReports([&] { component->CheckConsistency(); });
    EXPECT_TRUE(reports.empty());
}

// Each side marks the other and not itself: the game object yields the ids of its transform and
// component, the component yields just the id of its game object.
TEST_F(GameObjectTest, ReachabilityMarksBothSides)
{
    GameObject* gameObject = Make("Marked");
    RecordingComponent* component = Add(*gameObject, "marked");
    std::set<InstanceID> marked;
    auto mark = [](InstanceID id, void* collector)
    {
        static_cast<std::set<InstanceID>*>(collector)->insert(id);
    };
    gameObject->MarkComponentsReachable(mark, &marked);
    EXPECT_EQ(marked, (std::set<InstanceID>{gameObject->GetTransform()->GetInstanceID(), component->GetInstanceID()}));
    marked.clear();
    component->MarkGameObjectReachable(mark, &marked);
    EXPECT_EQ(marked, (std::set<InstanceID>{gameObject->GetInstanceID()}));
}

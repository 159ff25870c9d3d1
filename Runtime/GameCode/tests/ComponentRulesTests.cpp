/*
 * Exercises the rules that decide which components a game object may hold, from the static tables
 * up to adding by class id and by name. The table test reads requirements, conflicts and
 * multiplicity directly, while the fixture tests add components to real game objects and compare
 * the resulting class list and error text. A small registered component logs its resets and loads,
 * so the order of the creation steps becomes visible. Game objects are noted in the fixture and
 * destroyed after the test, so a test that destroys one itself has to take it off that list first.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/ComponentRequirements.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GameCode/tests/GameCodeTestSupport.h"

#include <gtest/gtest.h>

using Vorla::GameObject;

namespace
{
// Both the instance's reported class and the registration below use this id, so a creation request
// for it yields the logging component.
constexpr int32_t kSkyboxClassID = 45;

// Stands in for a component whose load sets up state of its own beside its stored fields (a kit
// object, say): the load makes the kit object once and fills the field from it, a reset empties
// the field only.
class SetUpOnLoadComponent final : public Behaviour
{
public:
    explicit SetUpOnLoadComponent(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kSkyboxClassID; }

    void Reset() override
    {
        // The base reset comes first, so what this class does to its own field is the last word.
        Behaviour::Reset();
        log.push_back("Reset");
        field.clear();
    }

    void AfterLoad(int32_t mode) override
    {
        Behaviour::AfterLoad(mode);
        log.push_back("AfterLoad " + std::to_string(mode));
        // Reset leaves kitMade alone, so the field is filled by the first load only. Load then
        // reset would leave field empty for good, since a second load finds kitMade already true.
        // That makes a wrongly ordered reset show up in the final value.
        if (!kitMade)
        {
            kitMade = true;
            field = "from the kit";
        }
    }

    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

    std::vector<std::string> log;
    bool kitMade = false;
    std::string field;
};

// Registration happens as the initializer of a namespace-scope constant, so it is done during
// static initialization, before a test body asks for the class. The bool carries no information;
// it only gives the lambda a place to run.
const bool g_SetUpOnLoadRegistered = []
{
    RegisterClassImplementation(kSkyboxClassID,
                                ClassImplementation{&ProduceObject<SetUpOnLoadComponent>, sizeof(SetUpOnLoadComponent),
                                                    nullptr, nullptr, nullptr});
    return true;
}();

// std::span has no operator==, so the ids are copied into a vector that EXPECT_EQ can compare and
// print.
std::vector<int32_t> AsVector(std::span<const int32_t> classes)
{
    return {classes.begin(), classes.end()};
}

// Owns the cleanup of the game objects a test creates. m_Made holds raw pointers, so an entry must
// still be alive when TearDown runs.
class ComponentRulesTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* gameObject : m_Made)
        {
            // Passing true skips the check for dependent components, so teardown does not hinge on
            // what a test attached.
            DestroyObjectChecked(gameObject, true);
        }
        // The fake hierarchy is shared between tests, so it is emptied once the objects are gone;
        // otherwise one test's parent links could reach the next.
        GetFakeHierarchy().Clear();
    }

    // The new object also gets a Transform when none is listed, which is why class 4 leads the
    // lists expected below.
    GameObject& Make(const char* name, std::initializer_list<const char*> components = {})
    {
        GameObject& gameObject = MakeGameObject(name, components);
        m_Made.push_back(&gameObject);
        return gameObject;
    }

    std::vector<GameObject*> m_Made;
};
} // namespace

TEST(ComponentRequirements, TablesFollowDerivation)
{
    EXPECT_EQ(AsVector(GetRequiredClasses(102)), (std::vector<int32_t>{4, 23}));          // TextMesh
    EXPECT_EQ(AsVector(GetRequiredClasses(65)), (std::vector<int32_t>{4}));               // BoxCollider via Collider
    EXPECT_EQ(AsVector(GetRequiredClasses(169)), (std::vector<int32_t>{180}));            // filter needs AudioBehaviour
    EXPECT_EQ(AsVector(GetRequiredClasses(59)), (std::vector<int32_t>{54}));              // HingeJoint via Joint
    // A class without rules gives an empty span, not an error, so callers can loop over the result
    // unconditionally.
    EXPECT_EQ(AsVector(GetRequiredClasses(1)), (std::vector<int32_t>{}));                 // no rules
    EXPECT_EQ(AsVector(GetConflictingClasses(249)), (std::vector<int32_t>{54, 56, 248})); // AreaEffector2D
    EXPECT_EQ(AsVector(GetConflictingClasses(61)), (std::vector<int32_t>{54, 56, 57, 75})); // BoxCollider2D
    EXPECT_TRUE(AllowsMultipleInstances(82));
    // Class 82 may appear repeatedly but 169 may not, although both belong to audio: permission is
    // granted per class id.
    EXPECT_FALSE(AllowsMultipleInstances(169));
    EXPECT_FALSE(AllowsMultipleInstances(56)); // the set does not follow derivation
}

TEST_F(ComponentRulesTest, RequiredComponentsAreAddedFirst)
{
    GameObject& gameObject = Make("Label");
    EngineString error;
    Vorla::Component* added = AddComponentWithRequirements(gameObject, 102, nullptr, error);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetClassID(), 102);
    EXPECT_EQ(error, "");
    // Class 102 requires 4 and 23. The object already has 4, so only 23 is created, and it lands
    // before the component that needs it: {4} becomes {4, 23, 102}.
    EXPECT_EQ(ComponentClasses(gameObject), (std::vector<int32_t>{4, 23, 102}));
}

TEST_F(ComponentRulesTest, AddedComponentsAreResetThenLoadedOnce)
{
    // The log is compared as a whole, so an extra reset, a second load or a swapped order fails
    // the case. Only the mode passed to the load differs between the rows.
    struct Case
    {
        const char* what;
        bool active;
        std::vector<std::string> log;
    };

    const Case cases[] = {
        {"active game object", true, {"Reset", "Reset", "AfterLoad 12"}},
        {"inactive game object", false, {"Reset", "Reset", "AfterLoad 4"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& gameObject = Make("Sky");
        // Set before the component is added, because the active state at that moment decides the
        // load mode expected in the log.
        gameObject.SetActive(c.active);
        EngineString error;
        // The cast gives null both when nothing was added and when another type was created for
        // the id, so the assert below covers both before the pointer is used.
        auto* added = dynamic_cast<SetUpOnLoadComponent*>(
            AddComponentWithRequirements(gameObject, kSkyboxClassID, nullptr, error));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(error, "");
        EXPECT_EQ(added->log, c.log);
        EXPECT_EQ(added->field, "from the kit") << "no reset after the load empties what the load set up";
    }
}

TEST_F(ComponentRulesTest, RefusalsNameTheRuleAndChangeNothing)
{
    // Each row starts from a fresh object named Thing, tries one addition and expects a refusal.
    struct Case
    {
        const char* what;
        // Aggregate initialization keeps the backing array of this list alive as long as the cases
        // array. A copy of a Case that outlives the array would be left with a dangling list.
        std::initializer_list<const char*> existing;
        int32_t added;
        // Null means the wording is not pinned for that row; the test then only demands that some
        // error text is given.
        const char* message;
    };

    // The rows differ in where the refusal arises: in the requested class itself, in what is
    // already attached, or in a requirement. For 169 the required class 180 is abstract, so it
    // can't be created on the caller's behalf and the message offers concrete classes to add
    // first.
    const Case cases[] = {
        {"conflict with an existing component",
         {"BoxCollider"},
         50,
         "Can't add component 'Rigidbody2D' to Thing because it conflicts with the existing 'BoxCollider' derived "
         "component!"},
        {"conflict with a planned requirement",
         {"MeshFilter"},
         102,
         "Can't add component 'TextMesh' to Thing because it conflicts with the existing 'MeshFilter' derived "
         "component!"},
        {"second single-instance component",
         {"Light"},
         108,
         "Can't add component 'Light' to Thing because such a component is already added to the game object!"},
        {"abstract class",
         {},
         53,
         "Cannot add component of type 'Collider2D' because it is abstract. Add component of type that is derived "
         "from 'Collider2D' instead."},
        {"abstract requirement",
         {},
         169,
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game "
         "object 'Thing' first."},
        {"not a component", {}, 21, "Can't add component because 'Material' is not derived from Component."},
        {"second effector", {"Rigidbody"}, 248, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& gameObject = Make("Thing", c.existing);
        // Taken before the attempt so that a half-done addition is noticed: a requirement created
        // ahead of the refusal would make the list longer than this snapshot.
        const std::vector<int32_t> before = ComponentClasses(gameObject);
        EngineString error;
        EXPECT_EQ(AddComponentWithRequirements(gameObject, c.added, nullptr, error), nullptr);
        if (c.message != nullptr)
        {
            EXPECT_EQ(error, c.message);
        }
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ComponentClasses(gameObject), before);
    }
}

TEST_F(ComponentRulesTest, PendingConflictNamesTheConflictingClass)
{
    // Planning a Joint2D (needs Rigidbody2D) alongside a pending Rigidbody: the pending check
    // names the conflicting class, not a component.
    GameObject& gameObject = Make("Thing");
    // creation receives the plan and pending holds what is already planned elsewhere. Neither list
    // is attached to the game object.
    PlannedComponentList creation(kMemTempAlloc);
    PlannedComponentList pending(kMemTempAlloc);
    pending.push_back(PlannedComponent{54, nullptr});
    EngineString error;
    // The object itself holds nothing that conflicts with class 50, so the refusal can only come
    // from the entry for 54 in pending.
    EXPECT_FALSE(PlanComponentAddition(gameObject, 50, nullptr, creation, pending, &error));
    EXPECT_EQ(error, "Can't add component 'Rigidbody2D' to Thing because it conflicts with the 'Rigidbody' derived "
                     "component!");
    // A refused plan leaves no entries behind, so a caller can't create part of it by mistake.
    EXPECT_TRUE(creation.empty());
}

TEST_F(ComponentRulesTest, MultipleInstancesAndTransformRules)
{
    GameObject& gameObject = Make("Speaker", {"AudioSource"});
    EngineString error;
    // Class 82 is among those allowed more than once, so the second one joins the first and the
    // count becomes 2.
    EXPECT_NE(AddComponentWithRequirements(gameObject, 82, nullptr, error), nullptr);
    EXPECT_EQ(gameObject.CountComponentsDerivedFrom(82), 2u);

    // Calls the creation step directly, without the planning done by AddComponentWithRequirements,
    // and shows that this level refuses a second Transform too.
    EXPECT_EQ(CreateComponentOnGameObject(gameObject, 4, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");

    // Adding 224 replaces the plain Transform instead of joining it: the new component takes index
    // 0 and no component of exact class 4 remains.
    EXPECT_NE(AddComponentWithRequirements(gameObject, 224, nullptr, error), nullptr);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(0), 224);
    EXPECT_EQ(gameObject.FindComponentOfExactClass(4), nullptr);
}

TEST_F(ComponentRulesTest, AddingByName)
{
    GameObject& gameObject = Make("Lamp");
    EngineString error;
    // A name qualified with the engine namespace resolves to the same class as the bare name.
    ASSERT_NE(AddComponentByName(gameObject, "VorlaEngine.Light", &error), nullptr);
    EXPECT_NE(gameObject.FindComponentOfExactClass(108), nullptr);
    EXPECT_EQ(AddComponentByName(gameObject, "NoSuchThing", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'NoSuchThing' doesn't exist!");
    EXPECT_EQ(AddComponentByName(gameObject, "Material", &error), nullptr);
    // The same string served the previous failure, and the exact match shows that a new message
    // replaces the old one and is not appended to it.
    EXPECT_EQ(error, "Can't add component because 'Material' is not derived from Component.");

    // Each failing name is reported and the next one is still added.
    std::string reports = CaptureReports([&] { AddComponentsByName(gameObject, "Nope", "Camera", nullptr); });
    EXPECT_NE(reports.find("Can't add component because class 'Nope' doesn't exist!"), std::string::npos);
    EXPECT_NE(gameObject.FindComponentOfExactClass(20), nullptr);
}

TEST_F(ComponentRulesTest, CreatingGameObjectsByName)
{
    GameObject& shown = CreateGameObjectWithComponents("Shown", "Transform", "Camera", nullptr);
    // These objects don't come from Make, so they must be noted by hand or TearDown would not
    // destroy them.
    m_Made.push_back(&shown);
    EXPECT_TRUE(shown.IsActive());
    EXPECT_STREQ(shown.GetName(), "Shown");
    // Naming Transform explicitly still leaves just one, at the front of the list.
    EXPECT_EQ(ComponentClasses(shown), (std::vector<int32_t>{4, 20}));

    GameObject& hidden = NewGameObjectWithComponents("Hidden", false, 1, "Transform", nullptr);
    m_Made.push_back(&hidden);
    EXPECT_FALSE(hidden.IsActive());
    EXPECT_EQ(hidden.GetHideFlags(), 1u);
    // The flags passed at creation reach the component as well as the game object.
    EXPECT_EQ(hidden.GetComponentAtIndex(0)->GetHideFlags(), 1u);
}

TEST_F(ComponentRulesTest, NothingIsAddedToAGameObjectBeingDestroyed)
{
    GameObject& gameObject = Make("Going");
    gameObject.AnnounceDestruction();
    EngineString error;
    EXPECT_EQ(AddComponentWithRequirements(gameObject, 108, nullptr, error), nullptr);
    EXPECT_EQ(error, "Can't add component to object that is being destroyed.");
    // The one component left is the Transform the object started with, so the refused Light left
    // no trace.
    EXPECT_EQ(gameObject.GetComponentCount(), 1u);
    // The entry has to go before the object does, or TearDown would destroy through a dangling
    // pointer. Make appended it last, so pop_back removes the right one.
    m_Made.pop_back();
    DestroyGameObject(gameObject);
}

/*
 * Tests when DestroyObjectChecked destroys an object and when it refuses with a report. The cases
 * cover components that others depend on, transforms, asset bundles, a global switch that forbids
 * immediate destruction, and destruction that starts inside a deactivation callback. Outcomes are
 * read from the captured reports and by looking up instance ids, because pointers to destroyed
 * objects can't be used. The fixture destroys whatever is left after a test.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GameCode/tests/GameCodeTestSupport.h"

#include <gtest/gtest.h>

using Vorla::Component;
using Vorla::GameObject;

namespace
{
class DestroyObjectTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // An assertion that ends a test early could leave the switch on, and the destruction below
        // would then be refused and leak objects into later tests.
        SetDisallowImmediateDestroy(false);
        // Ids are kept instead of pointers because many tests destroy their own objects; the
        // lookup gives null for those.
        for (InstanceID id : m_Made)
        {
            DestroyObjectChecked(FindLoadedObject(id), true);
        }
        GetFakeHierarchy().Clear();
    }

    GameObject& Make(const char* name, std::initializer_list<const char*> components = {})
    {
        GameObject& gameObject = MakeGameObject(name, components);
        m_Made.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    std::vector<InstanceID> m_Made;
};

// Works after the object is gone, provided the id was read beforehand. That is why the tests store
// ids before they destroy.
bool Alive(InstanceID id)
{
    return FindLoadedObject(id) != nullptr;
}
} // namespace

TEST_F(DestroyObjectTest, DependenciesBlockRemovalByExactClass)
{
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> components;
        int32_t destroyed;
        const char* message; // none: the component goes
    };

    // The rigidbody in the first row is never listed: it arrives as a requirement of HingeJoint.
    // The audio filter requires the abstract class 180, and dependencies are matched by exact
    // class, so removing the AudioSource (82) is allowed even though the filter stays behind.
    const Case cases[] = {
        {"joint needs the rigidbody", {"HingeJoint"}, 54, "Can't remove Rigidbody because HingeJoint depends on it"},
        {"layer needs the camera", {"Camera", "GUILayer"}, 20, "Can't remove Camera because GUILayer depends on it"},
        {"filter names only the abstract base", {"AudioSource", "AudioLowPassFilter"}, 82, nullptr},
        {"transform",
         {},
         4,
         "Can't destroy Transform component of 'Thing'. If you want to destroy the game object, please call "
         "'Destroy' on the game object instead. Destroying the transform component is not allowed."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& gameObject = Make("Thing", c.components);
        Component* target = gameObject.FindComponentOfExactClass(c.destroyed);
        ASSERT_NE(target, nullptr);
        const InstanceID id = target->GetInstanceID();
        // Lets the test tell a clean refusal (same count) from a removal of exactly one component
        // (count less one), so a dependent component removed along with the target would be
        // noticed.
        const size_t before = gameObject.GetComponentCount();
        std::string reports = CaptureReports([&] { DestroyObjectChecked(target, false); });
        if (c.message != nullptr)
        {
            EXPECT_NE(reports.find(c.message), std::string::npos) << reports;
            EXPECT_TRUE(Alive(id));
            EXPECT_EQ(gameObject.GetComponentCount(), before);
        }
        else
        {
            EXPECT_FALSE(Alive(id));
            EXPECT_EQ(gameObject.GetComponentCount(), before - 1);
        }
    }
}

TEST_F(DestroyObjectTest, SkipFlagBypassesDependenciesButNotRectTransform)
{
    GameObject& gameObject = Make("Hinge", {"HingeJoint"});
    Component* body = gameObject.FindComponentOfExactClass(54);
    const InstanceID bodyID = body->GetInstanceID();
    // HingeJoint still depends on this body and would block the removal if the flag were false.
    DestroyObjectChecked(body, true);
    EXPECT_FALSE(Alive(bodyID));

    EngineString error;
    // Adding the RectTransform replaces the object's plain Transform, so the next call aims at the
    // object's only transform. The flag lifts dependency checks but not this rule.
    Component* rect = AddComponentWithRequirements(gameObject, 224, nullptr, error);
    ASSERT_NE(rect, nullptr);
    std::string reports = CaptureReports([&] { DestroyObjectChecked(rect, true); });
    EXPECT_NE(reports.find("Can't destroy RectTransform component of 'Hinge'. If you want to destroy the game object, "
                           "please call 'Destroy' on the game object instead. Destroying the RectTransform component "
                           "is not allowed."),
              std::string::npos);
    EXPECT_TRUE(Alive(rect->GetInstanceID()));
}

TEST_F(DestroyObjectTest, ComponentDestroyedByItsOwnDeactivationIsNotDeletedTwice)
{
    GameObject& gameObject = Make("Self");
    TestBehaviour& behaviour = AddTestBehaviour(gameObject, "self");
    // Read now, because the reference is dead once the destruction below returns.
    const InstanceID id = behaviour.GetInstanceID();
    // The callback runs while the outer DestroyObjectChecked is already working on the same
    // component, so the inner call destroys it first. The outer call has to notice that and stop.
    behaviour.onRemove = [&]
    {
        DestroyObjectChecked(&behaviour, true);
    };
    std::string reports = CaptureReports([&] { DestroyObjectChecked(&behaviour, false); });
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(reports.find("internal failure"), std::string::npos);
    // Only the Transform remains, so the component was taken off the list once and nothing else
    // went with it.
    EXPECT_EQ(gameObject.GetComponentCount(), 1u);
}

TEST_F(DestroyObjectTest, RefusedWhileCallbacksForbidItOrForAssetBundles)
{
    GameObject& gameObject = Make("Trigger", {"Light"});
    Component* light = gameObject.FindComponentOfExactClass(108);
    SetDisallowImmediateDestroy(true);
    // Both kinds of object are tried in one capture, since game objects and components have
    // separate messages.
    std::string reports = CaptureReports(
        [&]
        {
            DestroyObjectChecked(&gameObject, false);
            DestroyObjectChecked(light, false);
        });
    // Switched off before the asset bundle is tried, so that refusal can only come from the
    // object's class.
    SetDisallowImmediateDestroy(false);
    EXPECT_NE(reports.find("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                           "animation event callbacks or OnValidate. You must use Destroy instead."),
              std::string::npos);
    EXPECT_NE(reports.find("Destroying components immediately is not permitted"), std::string::npos);
    EXPECT_TRUE(Alive(gameObject.GetInstanceID()));
    EXPECT_TRUE(Alive(light->GetInstanceID()));

    Object* bundle = CreateObjectByClassID(142, 0, kMemDefault);
    reports = CaptureReports([&] { DestroyObjectChecked(bundle, false); });
    EXPECT_NE(reports.find("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                           "destroy an AssetBundle."),
              std::string::npos);
    EXPECT_TRUE(Alive(bundle->GetInstanceID()));
    // The bundle is not in m_Made and the checked path refuses it, so the test deletes it
    // directly.
    DeleteObjectNow(bundle);
}

TEST_F(DestroyObjectTest, HierarchyGoesButAChildMidActivationStays)
{
    GameObject& parent = Make("Parent", {"Light"});
    GameObject& busy = Make("Busy");
    GameObject& grandchild = Make("Grandchild");
    GameObject& other = Make("Other");
    // Builds Parent with the children Busy and Other, and Grandchild below Busy. Other shows what
    // happens to a child that is not in the middle of a state change.
    GetFakeHierarchy().SetParent(busy, parent);
    GetFakeHierarchy().SetParent(grandchild, busy);
    GetFakeHierarchy().SetParent(other, parent);
    // Taken up front for the objects that are expected to die; Busy and Grandchild survive, so
    // they can be asked later.
    const InstanceID parentID = parent.GetInstanceID();
    const InstanceID otherID = other.GetInstanceID();
    const InstanceID lightID = parent.FindComponentOfExactClass(108)->GetInstanceID();

    // The busy child's deactivation callback finds it mid-activation when the parent is destroyed.
    TestBehaviour& probe = AddTestBehaviour(busy, "probe");
    std::string reports;
    probe.onRemove = [&]
    {
        probe.onRemove = nullptr;
        reports = CaptureReports([&] { DestroyObjectChecked(&parent, false); });
    };
    // Starts the whole sequence: Busy begins to deactivate, its probe is called, and the probe
    // destroys Parent while Busy is still in that state.
    busy.Deactivate(Vorla::kPlainDeactivation);

    // One destroy call yields the refusal twice, and the exact count guards against more or fewer
    // reports.
    EXPECT_EQ(CountOccurrences(reports, "Cannot destroy GameObject while it is being activated or deactivated."), 2u)
        << reports;
    // The refusal for Busy doesn't stop the rest: Parent, its Light and Other are all destroyed.
    EXPECT_FALSE(Alive(parentID));
    EXPECT_FALSE(Alive(otherID));
    EXPECT_FALSE(Alive(lightID));
    EXPECT_TRUE(Alive(busy.GetInstanceID()));
    EXPECT_TRUE(Alive(grandchild.GetInstanceID()));
    // Busy is detached and becomes a root, so it keeps no link to the destroyed parent's
    // transform. Grandchild keeps its place below Busy, since the refused branch is left whole.
    EXPECT_EQ(GetFakeHierarchy().GetParentTransform(*busy.GetTransform()), nullptr);
    EXPECT_NE(GetFakeHierarchy().GetParentTransform(*grandchild.GetTransform()), nullptr);
}

/*
 * Checks the transform tree: linking and ordering children, finding transforms by path, sending
 * change messages, dropping cached matrices, and repairing damaged links and values. Tests build
 * small trees in a TestScene, attach listeners where messages matter, clear the shared
 * HeardMessages list after setup and then compare the exact messages in order. The number in
 * OnTransformChanged is a bit mask of what changed. A change travels from the changed transform
 * down to its descendants, and caches must be dropped along that way whether or not a listener
 * exists. Repair tests write broken state through internal accessors, since the normal setters
 * would refuse it or keep both ends of a link in step.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Transform/tests/TransformTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Copies the children in sibling order into a plain vector that the matchers can compare and
// print.
std::vector<Transform*> ChildrenOf(const Transform& transform)
{
    return std::vector<Transform*>(transform.GetChildren().begin(), transform.GetChildren().end());
}
} // namespace

TEST(TransformHierarchy, SameParentIsAcceptedSilently)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);
    scene.Listen(child);
    scene.Listen(parent);
    // Cleared after the listeners are attached, so anything recorded while building the scene
    // cannot count against the silence expected below.
    HeardMessages().clear();

    EXPECT_TRUE(child.SetParent(&parent));
    EXPECT_THAT(HeardMessages(), IsEmpty());
}

TEST(TransformHierarchy, RefusesParentingUnderItselfOrItsOwnSubtree)
{
    TestScene scene;
    Transform& root = scene.Make("Root");
    Transform& child = scene.Make("Child", &root);
    Transform& grandchild = scene.Make("Grandchild", &child);
    scene.Listen(root);
    HeardMessages().clear();

    // Covers a deep descendant, a direct child and the transform itself, with and without keeping
    // world values. Accepting one of these would close a loop, and walks up the parents would not
    // end.
    EXPECT_FALSE(root.SetParent(&grandchild));
    EXPECT_FALSE(root.SetParent(&child, false));
    EXPECT_FALSE(child.SetParent(&child));

    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(child.GetParent(), &root);
    EXPECT_THAT(ChildrenOf(root), ElementsAre(&child));
    EXPECT_THAT(ChildrenOf(child), ElementsAre(&grandchild));
    // Root's listener does not even hear the message sent before a parent change, so the refusal
    // comes ahead of the first notification.
    EXPECT_THAT(HeardMessages(), IsEmpty());
}

TEST(TransformHierarchy, ReparentingKeepingWorldValuesSendsParentMask)
{
    TestScene scene;
    Transform& oldParent = scene.Make("Old");
    Transform& newParent = scene.Make("New");
    Transform& moved = scene.Make("Moved", &oldParent);
    Transform& below = scene.Make("Below", &moved);
    oldParent.SetLocalPosition(Vector3f(1, 2, 3));
    oldParent.SetLocalEulerAngles(Vector3f(0, 90, 0));
    newParent.SetLocalPosition(Vector3f(-4, 0, 2));
    newParent.SetLocalEulerAngles(Vector3f(30, 0, 10));
    newParent.SetLocalScale(Vector3f(2, 2, 2));
    moved.SetLocalPosition(Vector3f(0, 1, 0));
    moved.SetLocalScale(Vector3f(3, 1, 1));
    for (Transform* t : {&oldParent, &newParent, &moved, &below})
    {
        scene.Listen(*t);
    }
    // World values are taken as copies before the move; afterwards they can no longer be worked
    // out from the old parent.
    const Vector3f position = moved.GetPosition();
    const Quaternionf rotation = moved.GetRotation();
    const Vector3f belowPosition = below.GetPosition();
    HeardMessages().clear();

    ASSERT_TRUE(moved.SetParent(&newParent, true));

    ExpectNear(moved.GetPosition(), position);
    ExpectNear(below.GetPosition(), belowPosition);
    const Quaternionf after = moved.GetRotation();
    // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1
    // and only its size is compared.
    EXPECT_NEAR(std::fabs(Dot(after, rotation)), 1.0f, 1e-5f);
    // The whole subtree is told before the change, then again after it, and the old and new
    // parents come last. Moved gets the parent bit, 32, alone because its world values were kept.
    // Below gets 33, as descendants have the position bit, 1, added to the mask they inherit.
    EXPECT_THAT(HeardMessages(),
                ElementsAre("Moved:OnBeforeTransformParentChanged", "Below:OnBeforeTransformParentChanged",
                            "Moved:OnTransformChanged 32", "Moved:OnTransformParentChanged",
                            "Below:OnTransformChanged 33", "Below:OnTransformParentChanged",
                            "Old:OnTransformChildrenChanged", "New:OnTransformChildrenChanged"));
    EXPECT_THAT(ChildrenOf(oldParent), IsEmpty());
    EXPECT_THAT(ChildrenOf(newParent), ElementsAre(&moved));
}

TEST(TransformHierarchy, ReparentingWithoutKeepingKeepsLocalValues)
{
    TestScene scene;
    Transform& newParent = scene.Make("New");
    Transform& moved = scene.Make("Moved");
    Transform& below = scene.Make("Below", &moved);
    newParent.SetLocalPosition(Vector3f(10, 0, 0));
    moved.SetLocalPosition(Vector3f(1, 2, 3));
    scene.Listen(moved);
    scene.Listen(below);
    HeardMessages().clear();

    ASSERT_TRUE(moved.SetParent(&newParent, false));

    EXPECT_EQ(moved.GetLocalPosition(), Vector3f(1, 2, 3));
    ExpectNear(moved.GetPosition(), Vector3f(11, 2, 3));
    // The world pose and scale may all differ when local values are kept, so the mask is 32 + 8 +
    // 2 + 1 = 43: parent, scale, rotation and position. Each transform must report it exactly
    // once, wherever it falls among the other messages.
    EXPECT_EQ(CountOccurrences(testing::PrintToString(HeardMessages()), "Moved:OnTransformChanged 43"), 1u);
    EXPECT_EQ(CountOccurrences(testing::PrintToString(HeardMessages()), "Below:OnTransformChanged 43"), 1u);
}

TEST(TransformHierarchy, KeepingWorldScaleUnderScaledParent)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    parent.SetLocalScale(Vector3f(2, 4, 0.5f));
    Transform& child = scene.Make("Child");
    child.SetLocalScale(Vector3f(3, 3, 3));

    ASSERT_TRUE(child.SetParent(&parent, true));
    // Each axis is divided by the parent's scale: 3 / 2 = 1.5, 3 / 4 = 0.75 and 3 / 0.5 = 6.
    // Multiplying back gives the lossy scale of 3.
    ExpectNear(child.GetLocalScale(), Vector3f(1.5f, 0.75f, 6.0f));
    ExpectNear(child.GetLossyScale(), Vector3f(3, 3, 3));
}

TEST(TransformHierarchy, SiblingIndex)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& a = scene.Make("A", &parent);
    Transform& b = scene.Make("B", &parent);
    Transform& c = scene.Make("C", &parent);
    scene.Listen(a);
    HeardMessages().clear();

    // A is already first, so nothing moves and nothing is sent.
    a.SetSiblingIndex(0);
    EXPECT_THAT(HeardMessages(), IsEmpty());

    // An index past the end means the last place: 7 becomes 2 among three children. A reorder also
    // sends the parent-changed message, although the parent stays the same.
    a.SetSiblingIndex(7);
    EXPECT_THAT(ChildrenOf(parent), ElementsAre(&b, &c, &a));
    EXPECT_EQ(a.GetSiblingIndex(), 2);
    EXPECT_THAT(HeardMessages(), ElementsAre("A:OnTransformChanged 128", "A:OnTransformParentChanged"));

    a.SetSiblingIndex(1);
    EXPECT_THAT(ChildrenOf(parent), ElementsAre(&b, &a, &c));
    // A negative index also means the last place. C is there already, so the order holds; B then
    // moves from first to last with -3.
    c.SetSiblingIndex(-1);
    EXPECT_THAT(ChildrenOf(parent), ElementsAre(&b, &a, &c));
    b.SetSiblingIndex(-3);
    EXPECT_THAT(ChildrenOf(parent), ElementsAre(&a, &c, &b));
    // A transform without a parent reports index 0, and depth counts the steps up to the root.
    EXPECT_EQ(parent.GetSiblingIndex(), 0);
    EXPECT_EQ(b.GetDepth(), 1);
}

TEST(TransformHierarchy, FindByRelativePath)
{
    TestScene scene;
    Transform& root = scene.Make("Root");
    Transform& first = scene.Make("Twin", &root);
    Transform& second = scene.Make("Twin", &root);
    Transform& leaf = scene.Make("Leaf", &second);
    Transform& other = scene.Make("Other", &root);

    struct Case
    {
        const char* path;
        Transform* from;
        Transform* expected;
    };

    // An empty path gives the starting transform and ".." above a root gives null. Names are case
    // sensitive, an empty name between two slashes finds nothing, and one slash at the end is
    // accepted.
    const Case cases[] = {
        {"", &first, &first},
        {"..", &first, &root},
        {"..", &root, nullptr},
        {"../Other", &first, &other},
        {"../Twin/Leaf", &other, &leaf},
        {"Twin/Leaf", &root, &leaf}, // the first Twin has no Leaf; the second is searched next
        {"Twin//Leaf", &root, nullptr},
        {"twin", &root, nullptr},
        {"Twin/Leaf/", &root, &leaf},
    };
    for (const Case& c : cases)
    {
        // Adds the path to a failure message, which would otherwise not tell which row of the
        // table failed.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.from->Find(c.path), c.expected);
    }
    EXPECT_EQ(root.CalculatePath(nullptr), "Root");
    EXPECT_EQ(leaf.CalculatePath(&root), "Twin/Leaf");
    // Other is not an ancestor of Leaf, so the walk runs to the top and the root's name is
    // included. With a real ancestor that ancestor's own name is left out, and a transform
    // relative to itself gives an empty path.
    EXPECT_EQ(leaf.CalculatePath(&other), "Root/Twin/Leaf");
    EXPECT_EQ(leaf.CalculatePath(&leaf), "");
}

TEST(TransformHierarchy, FindGivesUpPastTheNestingLimit)
{
    // Each "x/../" steps down and back up, so both paths would end at the root if followed to the
    // end. Only the length differs: 10 pairs plus the tail are 22 steps, 1100 pairs plus the tail
    // are 2202. The limit lies somewhere between; beyond it the answer is null, not the place
    // reached so far.
    TestScene scene;
    Transform& root = scene.Make("P");
    scene.Make("x", &root);
    std::string shortPath;
    for (int i = 0; i < 10; ++i)
    {
        shortPath += "x/../";
    }
    EXPECT_EQ(root.Find((shortPath + "x/..").c_str()), &root);
    std::string longPath;
    for (int i = 0; i < 1100; ++i)
    {
        longPath += "x/../";
    }
    EXPECT_EQ(root.Find((longPath + "x/..").c_str()), nullptr);
}

TEST(TransformHierarchy, FindActiveTransformWithPath)
{
    TestScene scene;
    Transform& player = scene.Make("Player", nullptr, false, true);
    Transform& arm = scene.Make("Arm", &player);
    Transform& holder = scene.Make("Holder", nullptr, false, true);
    Transform& nestedPlayer = scene.Make("Player", &holder);
    scene.Make("Hidden", &player); // stays inactive: the game object itself is not active
    // Children are activated one by one, so Arm and the nested Player can be found while Hidden
    // cannot.
    TestScene::GameObjectOf(arm).Activate();
    TestScene::GameObjectOf(nestedPlayer).Activate();

    EXPECT_EQ(FindActiveTransformWithPath("Player/Arm"), &arm);
    // The slash between two names may be missing and the path still matches. A leading slash ties
    // the first name to a root.
    EXPECT_EQ(FindActiveTransformWithPath("PlayerArm"), &arm);
    EXPECT_EQ(FindActiveTransformWithPath("/Player/Arm"), &arm);
    EXPECT_EQ(FindActiveTransformWithPath("Player/Hidden"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath(""), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("/"), nullptr);

    // The root Player goes inactive: only the nested one is left, which an absolute path skips.
    TestScene::GameObjectOf(player).Deactivate(Vorla::kPlainDeactivation);
    EXPECT_EQ(FindActiveTransformWithPath("Player"), &nestedPlayer);
    EXPECT_EQ(FindActiveTransformWithPath("/Player"), nullptr);
}

TEST(TransformHierarchy, SilentSettersRecordAndNotifyLater)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);
    scene.Listen(parent);
    scene.Listen(child);
    parent.SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)));
    // Flushes what the setup left pending, so the mask read below starts from zero.
    parent.NotifyPendingChanges();
    HeardMessages().clear();

    const Quaternionf stored = parent.GetLocalRotation();
    // The negated quaternion is the same rotation and 1e-6 is too small a move to count. Neither
    // marks a change, and the stored rotation keeps its sign.
    parent.SetLocalRotationSilently(-stored);
    parent.SetLocalPositionSilently(parent.GetLocalPosition() + Vector3f(1e-6f, 0, 0));
    EXPECT_EQ(parent.GetPendingChangeMask(), 0);
    EXPECT_EQ(parent.GetLocalRotation(), stored);

    parent.SetLocalPositionSilently(Vector3f(0, 5, 0));
    child.SetLocalScaleSilently(Vector3f(2, 2, 2));
    EXPECT_THAT(HeardMessages(), IsEmpty());
    // One call on the parent also delivers the child's own pending change. The child hears a
    // single message with both parts: its scale, 8, and the position, 1, passed down from the
    // parent, making 9.
    parent.NotifyPendingChanges();
    EXPECT_THAT(HeardMessages(), ElementsAre("Parent:OnTransformChanged 1", "Child:OnTransformChanged 9"));
    EXPECT_EQ(child.GetScaleKind(), kUniformScaleKind);
}

TEST(TransformHierarchy, UnheardPendingChangesClearWhileHeardOnesWaitForTheirMessages)
{
    TestScene scene;
    Transform& root = scene.Make("Root");
    Transform& quiet = scene.Make("Quiet", &root);
    Transform& quietChild = scene.Make("QuietChild", &quiet);
    Transform& loud = scene.Make("Loud", &root);
    Transform& loudChild = scene.Make("LoudChild", &loud);
    scene.Listen(loudChild);
    root.NotifyPendingChanges();
    // Fills the matrix cache, so that the later check for an invalid cache shows it was dropped by
    // the call and was not merely empty from the start.
    quietChild.GetLocalToWorldMatrix();
    HeardMessages().clear();

    quiet.StoreAnimatedPosition(Vector3f(1, 0, 0));
    loud.StoreAnimatedRotation(EulerToQuaternion(Vector3f(0, 0.5f, 0)));
    // Settles only branches in which nobody listens. Quiet is cleared and its subtree's matrices
    // dropped, while Loud keeps its mask because LoudChild, below it, listens. False says that
    // something is still pending under the root.
    EXPECT_FALSE(root.NotifyUnheardPendingChanges());
    EXPECT_EQ(quiet.GetPendingChangeMask(), 0);
    EXPECT_FALSE(quietChild.IsMatrixCacheValid());
    EXPECT_EQ(quietChild.GetPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(loud.GetPendingChangeMask(), kRotationChanged);
    EXPECT_THAT(HeardMessages(), IsEmpty());
    root.NotifyPendingChanges();
    // The rotation of Loud, 2, reaches its child as 3, since turning a parent can also move what
    // hangs below it.
    EXPECT_THAT(HeardMessages(), ElementsAre("LoudChild:OnTransformChanged 3"));

    // A pending parent change reaches the game object even without listeners.
    quiet.AddPendingChanges(kParentChanged);
    // False again, this time because of the kind of change: a parent change waits for the full
    // notification even where nobody listens.
    EXPECT_FALSE(quiet.NotifyUnheardPendingChanges());
    EXPECT_EQ(quiet.GetPendingChangeMask(), kParentChanged);
    quiet.NotifyPendingChanges();
    quiet.StoreAnimatedScale(Vector3f(2, 2, 2));
    // The parent change has been delivered by now and only an unheard scale change is left, so the
    // whole tree settles and the result is true.
    EXPECT_TRUE(root.NotifyUnheardPendingChanges());
    EXPECT_EQ(quiet.GetPendingChangeMask(), 0);
}

TEST(TransformHierarchy, ChangeWithoutListenerStillInvalidatesSubtree)
{
    TestScene scene;
    Transform& root = scene.Make("Root");
    Transform& child = scene.Make("Child", &root);
    Transform& grandchild = scene.Make("Grandchild", &child);
    // Reading the deepest matrix fills the caches of all its ancestors too, as the next check
    // confirms.
    grandchild.GetLocalToWorldMatrix();
    ASSERT_TRUE(root.IsMatrixCacheValid() && child.IsMatrixCacheValid() && grandchild.IsMatrixCacheValid());

    root.SetLocalPosition(Vector3f(1, 0, 0));
    // Having no listener suppresses the messages only. If it skipped the invalidation as well, the
    // grandchild would go on returning its old position.
    EXPECT_FALSE(root.GetSendsChanges());
    EXPECT_FALSE(root.IsMatrixCacheValid());
    EXPECT_FALSE(child.IsMatrixCacheValid());
    EXPECT_FALSE(grandchild.IsMatrixCacheValid());
    EXPECT_EQ(grandchild.GetLocalToWorldMatrix().GetPosition(), Vector3f(1, 0, 0));
}

// A listener may free its own game object, the transform with it: the notification ends there,
// before the next listener or the children are reached through freed memory.
TEST(TransformHierarchy, AListenerThatDestroysItsGameObjectEndsTheNotification)
{
    TestScene scene;
    Transform& transform = scene.Make("Lone");
    ListenerComponent& first = scene.Listen(transform);
    // A second listener on the same object: had the notification gone on after the first, the same
    // message would be recorded twice.
    scene.Listen(transform);
    // Fetched before the change, because the callback needs the game object and the transform can
    // no longer be asked once it is gone. After the setter returns, only the message list is read.
    Vorla::GameObject& gameObject = TestScene::GameObjectOf(transform);
    first.onHeard = [&]
    {
        scene.Destroy(gameObject);
    };
    transform.SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(HeardMessages(), std::vector<std::string>{"Lone:OnTransformChanged 1"});
}

TEST(TransformHierarchy, InterestFollowsListeners)
{
    TestScene scene;
    Transform& transform = scene.Make("T");
    EXPECT_FALSE(transform.GetSendsChanges());
    scene.Listen(transform);
    EXPECT_TRUE(transform.GetSendsChanges());
}

TEST(TransformHierarchy, NonFiniteLocalValuesAreRefused)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);
    parent.SetLocalPosition(Vector3f(1, 2, 3));
    child.GetLocalToWorldMatrix();
    const float nan = std::nanf("");
    const float inf = INFINITY;

    std::string reports = CaptureReports(
        [&]
        {
            parent.SetLocalPosition(Vector3f(nan, 0, 0));
            parent.SetLocalScale(Vector3f(1, inf, 1));
            parent.SetLocalRotation(Quaternionf(0, nan, 0, 1));
            parent.SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(), Vector3f(nan, 1, 1));
            parent.SetLocalPositionSilently(Vector3f(0, 0, -inf));
            parent.SetPositionAndRotation(Vector3f(nan, 0, 0), Quaternionf());
        });
    // Six calls, six reports: a setter that takes several values reports once and refuses all of
    // them. The finite zero position given to SetLocalTRS is dropped with its bad scale, so the
    // position stays (1, 2, 3).
    EXPECT_EQ(CountOccurrences(reports, "NaN or infinite"), 6u);
    EXPECT_EQ(parent.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(parent.GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(parent.GetLocalRotation(), Quaternionf());
    // A refused value must not drop caches either; the child's matrix is still the one computed
    // before the calls.
    EXPECT_TRUE(child.IsMatrixCacheValid());
    EXPECT_EQ(child.GetLocalToWorldMatrix().GetPosition(), Vector3f(1, 2, 3));
}

// A pose written on behalf of one component reaches every other listener on its object and the
// children's listeners, but not the writer; a refused pose reaches nobody.
TEST(TransformHierarchy, APoseWrittenForAComponentPassesOverThatComponentOnly)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);
    child.SetLocalPosition(Vector3f(1, 0, 0));
    ListenerComponent& writer = scene.Listen(parent);
    scene.Listen(parent);
    scene.Listen(child);
    const Quaternionf quarterTurn = EulerToQuaternion(Vector3f(0, 0, float(M_PI) * 0.5f));
    child.GetLocalToWorldMatrix();
    HeardMessages().clear();

    parent.SetPositionAndRotation(Vector3f(0, 1, 0), Quaternionf());
    // Both listeners on Parent record the same text, so the number of lines tells them apart: two
    // here, one below when the writer is passed over. The mask 3 is position, 1, plus rotation, 2.
    EXPECT_THAT(HeardMessages(), ElementsAre("Parent:OnTransformChanged 3", "Parent:OnTransformChanged 3",
                                             "Child:OnTransformChanged 3"));
    HeardMessages().clear();

    parent.SetPositionAndRotationFrom(Vector3f(2, 3, 0), quarterTurn, writer);
    EXPECT_THAT(HeardMessages(), ElementsAre("Parent:OnTransformChanged 3", "Child:OnTransformChanged 3"));
    ExpectNear(parent.GetPosition(), Vector3f(2, 3, 0));
    // The quarter turn about z takes the child's (1, 0, 0) to (0, 1, 0), and adding (2, 3, 0)
    // gives (2, 4, 0). Its matrix was cached before the poses, so this also shows that skipping
    // the writer does not skip the invalidation.
    ExpectNear(child.GetLocalToWorldMatrix().GetPosition(), Vector3f(2, 4, 0));
    HeardMessages().clear();

    const std::string reports = CaptureReports(
        [&] { parent.SetPositionAndRotationFrom(Vector3f(std::nanf(""), 0, 0), Quaternionf(), writer); });
    EXPECT_EQ(CountOccurrences(reports, "NaN or infinite"), 1u);
    EXPECT_THAT(HeardMessages(), IsEmpty());
    ExpectNear(parent.GetPosition(), Vector3f(2, 3, 0));
}

TEST(TransformHierarchy, ConsistencyCheckRepairsChildren)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);
    Transform& foreign = scene.Make("Foreign");
    Transform& elsewhere = scene.Make("Elsewhere");
    foreign.SetParent(&elsewhere, false);
    // What a damaged file leaves behind: a child that could not be loaded, a child of another
    // transform, and the same child twice.
    Transform::TransformList& list = parent.GetChildrenInternal();
    list.push_back(nullptr);
    list.push_back(&foreign);
    list.push_back(&child);

    std::string reports = CaptureReports([&] { parent.CheckConsistency(); });

    EXPECT_THAT(ChildrenOf(parent), ElementsAre(&child));
    EXPECT_EQ(CountOccurrences(reports, "CheckConsistency: Transform child can't be loaded"), 1u);
    EXPECT_EQ(CountOccurrences(reports, "CheckConsistency: Transform child has another parent"), 1u);
    EXPECT_EQ(CountOccurrences(reports, "CheckConsistency: Transform child is linked multiple times to parent"), 1u);
    // The foreign child is dropped from the wrong list only; its link to its real parent stays
    // intact.
    EXPECT_THAT(ChildrenOf(elsewhere), ElementsAre(&foreign));

    // A child that names the parent but is missing from its list is put back.
    parent.GetChildrenInternal().clear();
    reports = CaptureReports([&] { child.CheckConsistency(); });
    EXPECT_THAT(ChildrenOf(parent), ElementsAre(&child));
    // Putting a child back is done without a report, unlike the three repairs above.
    EXPECT_EQ(reports, "");
}

TEST(TransformHierarchy, ConsistencyCheckBreaksParentLoops)
{
    TestScene scene;
    Transform& a = scene.Make("A");
    Transform& b = scene.Make("B", &a);
    Transform& c = scene.Make("C", &b);
    Transform& tail = scene.Make("Tail");
    // A damaged file: A's parent is C, closing the loop A -> C -> B -> A, and Tail hangs below C.
    a.SetLoadedStateInternal(Quaternionf(), Vector3f(), Vector3f::one, &c);
    tail.SetLoadedStateInternal(Quaternionf(), Vector3f(), Vector3f::one, &c);

    // Tail reaches the loop without being on it: the loop is left to its members.
    std::string reports = CaptureReports([&] { tail.CheckConsistency(); });
    EXPECT_EQ(CountOccurrences(reports, "loops back"), 0u);
    EXPECT_THAT(ChildrenOf(c), ElementsAre(&tail));

    reports = CaptureReports([&] { a.CheckConsistency(); });
    EXPECT_EQ(CountOccurrences(reports, "CheckConsistency: Transform parent chain loops back"), 1u);
    // The loop is cut at the transform being checked: A becomes a root and the other links stay.
    // That leaves A, B, C, Tail as one chain with Tail at depth 3, and checking the rest finds
    // nothing more to report.
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(tail.GetDepth(), 3);
    EXPECT_EQ(tail.CalculatePath(nullptr), "A/B/C/Tail");
    for (Transform* t : {&b, &c, &tail})
    {
        EXPECT_EQ(CaptureReports([&] { t->CheckConsistency(); }), "");
    }
}

TEST(TransformHierarchy, ConsistencyCheckZeroesNonFiniteValues)
{
    TestScene scene;
    Transform& transform = scene.Make("T");
    const float nan = std::nanf("");
    transform.SetLoadedStateInternal(Quaternionf(0, 0, INFINITY, nan), Vector3f(1, nan, 3), Vector3f(-INFINITY, 2, 2),
                                     nullptr);
    transform.CheckConsistency();
    // Bad components are replaced one by one and the good ones kept, unlike the setters, which
    // refuse the whole value. The rotation ends as the default one, not as four zeros, which would
    // be no rotation at all.
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(1, 0, 3));
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(0, 2, 2));
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf());
}

TEST(TransformHierarchy, MergedTransformsKeepTheLinks)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& merged = scene.Make("Merged", &parent);
    Transform& sibling = scene.Make("Sibling", &parent);
    Transform& child = scene.Make("Child", &merged);
    merged.SetLocalPosition(Vector3f(5, 6, 7));
    auto* rect = static_cast<UI::RectTransform*>(
        CreateObjectByClassID(UI::RectTransform::kClassID, 0, kMemBaseObject, kCreateAndRegister));
    // Gives the new rect its default layout before it joins the game object; the factory alone
    // does not do this.
    rect->Reset();
    // Taken before the merge, because the plain transform does not survive it and must not be used
    // afterwards.
    Vorla::GameObject& gameObject = TestScene::GameObjectOf(merged);
    gameObject.AttachComponentQuietly(*rect);

    // Two transforms on one game object: the rect transform survives with the plain one's values
    // and takes its place among the parent's children.
    std::string reports = CaptureReports([&] { gameObject.CheckConsistency(); });
    EXPECT_EQ(CountOccurrences(reports, "GameObject has multiple Transform components! Merged into single one."), 1u);
    // Stops the test if another transform survived, as the checks below read through this pointer.
    ASSERT_EQ(GetTransformOf(gameObject), rect);
    EXPECT_EQ(gameObject.GetComponentCount(), 1u);
    // The order matters: the rect takes Merged's old first place instead of being added behind
    // Sibling.
    EXPECT_THAT(ChildrenOf(parent), ElementsAre(rect, &sibling));
    EXPECT_EQ(rect->GetParent(), &parent);
    EXPECT_THAT(ChildrenOf(*rect), ElementsAre(&child));
    EXPECT_EQ(child.GetParent(), rect);
    // The parent has no rect, so the anchored position equals the local x and y, 5 and 6. The z of
    // 7 is kept apart from the layout.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(5, 6));
    EXPECT_EQ(rect->GetLocalPosition().z, 7.0f);
}

TEST(TransformHierarchy, DestructionDetachLeavesARootBehind)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);
    Transform& grandchild = scene.Make("Grandchild", &child);

    // Cuts only the link upwards, at both ends: the child loses its parent and the parent's list
    // loses the child. The grandchild stays attached below.
    Vorla::GetGameObjectHooks().RemoveFromParent(child);

    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_THAT(ChildrenOf(parent), IsEmpty());
    EXPECT_THAT(ChildrenOf(child), ElementsAre(&grandchild));
    Vorla::GetGameObjectHooks().RemoveFromParent(parent); // a root stays as it is
    EXPECT_EQ(parent.GetParent(), nullptr);
}

/*
 * Checks how a rect transform's rect, local position and anchored position follow from its
 * anchors, pivot, size delta and parent, and which messages and hook calls a change sets off. Most
 * tests build objects in a TestScene, make one change and compare numbers worked out by hand.
 * Tests that look at messages attach listeners, clear the shared HeardMessages list so that setup
 * leaves nothing in it, and then act. Tests that depend on sprites or count reapply calls install
 * FakeSprites through ScopedHooks for the length of the test.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Transform/tests/TransformTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
void ExpectRect(const Rectf& rect, float x, float y, float width, float height)
{
    EXPECT_NEAR(rect.x, x, 1e-4f);
    EXPECT_NEAR(rect.y, y, 1e-4f);
    EXPECT_NEAR(rect.width, width, 1e-4f);
    EXPECT_NEAR(rect.height, height, 1e-4f);
}

// Filters by substring and keeps the order of arrival, so a test can pin the order of one kind of
// message while others come in between.
std::vector<std::string> Only(const std::string& message)
{
    std::vector<std::string> kept;
    for (const std::string& heard : HeardMessages())
    {
        if (heard.find(message) != std::string::npos)
        {
            kept.push_back(heard);
        }
    }
    return kept;
}

// Stands in for the engine side of rect transforms: a test sets the sprite answer through the
// fields and reads back how often driven properties were reapplied. The out geometry is written
// only when the answer is true.
class FakeSprites : public UI::RectTransformHooks
{
public:
    bool GetRendererSprite(Vorla::Component&, UI::SpriteGeometry& out) override
    {
        if (!hasSprite)
        {
            return false;
        }
        out = sprite;
        return true;
    }

    void SendReapplyDrivenProperties(UI::RectTransform&) override { ++reapplyCalls; }

    bool hasSprite = true;
    UI::SpriteGeometry sprite;
    int reapplyCalls = 0;
};

// Installs a raw pointer, so the hooks object must be declared before this one: locals are
// destroyed in reverse order, and the pointer is cleared while the hooks still exist. The
// destructor sets null and does not restore earlier hooks, so scopes are not meant to nest.
struct ScopedHooks
{
    explicit ScopedHooks(UI::RectTransformHooks& hooks) { UI::SetRectTransformHooks(&hooks); }

    ~ScopedHooks() { UI::SetRectTransformHooks(nullptr); }
};
} // namespace

TEST(RectTransform, DefaultRectInPlainParent)
{
    TestScene scene;
    Transform& plain = scene.Make("Plain");
    UI::RectTransform& rect = scene.MakeRect("Rect", &plain);
    rect.SetLocalPosition(Vector3f(0, 0, 7));
    // Rect coordinates are relative to the pivot: with size 100 and pivot 0.5 the corner lies at
    // -0.5 * 100 = -50. A parent without a rect adds nothing to the size.
    ExpectRect(rect.GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(0, 0, 7));
    EXPECT_TRUE(rect.GetSendsChanges());
}

TEST(RectTransform, StretchedAnchorsFillTheParent)
{
    TestScene scene;
    UI::RectTransform& parent = scene.MakeRect("Parent");
    parent.SetSizeDelta(Vector2f(200, 100));
    ExpectRect(parent.GetRect(), -100, -50, 200, 100);
    UI::RectTransform& child = scene.MakeRect("Child", &parent);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetSizeDelta(Vector2f(0, 0));
    // Stretched size is the anchor span times the parent size plus the size delta: 1 * 200 + 0 by
    // 1 * 100 + 0.
    ExpectRect(child.GetRect(), -100, -50, 200, 100);
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(0, 0, 0));

    // Moving the pivot moves the local position, not the rect in the parent.
    child.SetPivot(Vector2f(0, 1));
    // Pivot (0, 1) is the top left corner, which lies at (-100, 50) in the parent. Seen from there
    // the same area starts at x = -0 * 200 = 0 and y = -1 * 100 = -100.
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(-100, 50, 0));
    ExpectRect(child.GetRect(), 0, -100, 200, 100);
}

TEST(RectTransform, DirectMovesShiftTheAnchoredPosition)
{
    TestScene scene;
    UI::RectTransform& parent = scene.MakeRect("Parent");
    UI::RectTransform& rect = scene.MakeRect("Rect", &parent);
    rect.SetLocalPosition(Vector3f(10, -5, 2));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(10, -5));
    ExpectRect(rect.GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(10, -5, 2));

    // A change the engine marks as its own leaves the anchored position alone.
    rect.HandleTransformChanged(kPositionChanged | kEngineMadeChange);
    rect.HandleTransformChanged(kPositionChanged | kSiblingOrderChanged);
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(10, -5));

    // Moving the parent does not move the child inside it.
    parent.SetLocalPosition(Vector3f(3, 3, 0));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(10, -5));
}

TEST(RectTransform, ParentSizeChangeReachesChildrenFirst)
{
    TestScene scene;
    UI::RectTransform& parent = scene.MakeRect("Parent");
    UI::RectTransform& child = scene.MakeRect("Child", &parent);
    UI::RectTransform& grandchild = scene.MakeRect("Grandchild", &child);
    UI::RectTransform& fixed = scene.MakeRect("Fixed", &parent);
    for (UI::RectTransform* r : {&child, &grandchild})
    {
        r->SetAnchorMin(Vector2f(0, 0));
        r->SetAnchorMax(Vector2f(1, 1));
        r->SetSizeDelta(Vector2f(-10, -10));
    }
    for (UI::RectTransform* r : {&parent, &child, &grandchild, &fixed})
    {
        scene.Listen(*r);
    }
    HeardMessages().clear();

    parent.SetSizeDelta(Vector2f(300, 300));
    // Child messages come before the parent's, deepest first. Fixed listens too but stays silent,
    // because its anchors do not stretch and its size stays 100. The stretched sizes shrink by 10
    // a level: 300 - 10 = 290, then 290 - 10 = 280.
    EXPECT_THAT(Only("Dimensions"),
                ElementsAre("Grandchild:OnRectTransformDimensionsChange", "Child:OnRectTransformDimensionsChange",
                            "Parent:OnRectTransformDimensionsChange"));
    ExpectRect(child.GetRect(), -145, -145, 290, 290);
    ExpectRect(grandchild.GetRect(), -140, -140, 280, 280);
    ExpectRect(fixed.GetRect(), -50, -50, 100, 100);

    HeardMessages().clear();
    // Floats near 300 lie about 0.00003 apart, so this literal rounds to 300 and the setter gets
    // the size already stored. Such a call must send no message of any kind.
    parent.SetSizeDelta(Vector2f(300.00001f, 300));
    EXPECT_THAT(HeardMessages(), IsEmpty());
}

TEST(RectTransform, AllZeroRectIsRecomputedOnRead)
{
    // Straight from the factory: nothing computed the rect yet.
    auto* fresh = static_cast<UI::RectTransform*>(
        CreateObjectByClassID(UI::RectTransform::kClassID, 0, kMemBaseObject, kCreateAndRegister));
    // The cached rect is read first because GetRect would fill it in. This object belongs to no
    // scene, so the test deletes it itself.
    ExpectRect(fresh->GetCachedRect(), 0, 0, 0, 0);
    ExpectRect(fresh->GetRect(), -50, -50, 100, 100);
    DeleteObjectNow(fresh);

    // A rect that computes to zero stays zero however often it is read.
    TestScene scene;
    UI::RectTransform& rect = scene.MakeRect("Rect");
    rect.SetSizeDelta(Vector2f(0, 0));
    ExpectRect(rect.GetRect(), 0, 0, 0, 0);
    ExpectRect(rect.GetRect(), 0, 0, 0, 0);
}

TEST(RectTransform, RemovalBroadcastsOnlyWhenDestroyed)
{
    TestScene scene;
    FakeSprites hooks;
    ScopedHooks installed(hooks);
    UI::RectTransform& rect = scene.MakeRect("Rect");
    Transform& child = scene.Make("Child", &rect);
    scene.Listen(rect);
    scene.Listen(child);
    HeardMessages().clear();
    hooks.reapplyCalls = 0;

    // The handler is called directly, so the rect stays alive and only the reason passed in
    // differs between the two calls.
    rect.HandleDeactivation(Vorla::kPlainDeactivation);
    EXPECT_THAT(Only("Removed"), IsEmpty());
    rect.HandleDeactivation(Vorla::kComponentAboutToBeDestroyed);
    EXPECT_THAT(Only("Removed"), ElementsAre("Rect:OnRectTransformRemoved", "Child:OnRectTransformRemoved"));
    // Both deactivations count here, the plain one included, although only the second broadcast a
    // removal.
    EXPECT_EQ(hooks.reapplyCalls, 2);

    rect.AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(hooks.reapplyCalls, 3);
}

TEST(RectTransform, ReparentingKeepsWorldPositionAndSize)
{
    TestScene scene;
    UI::RectTransform& left = scene.MakeRect("Left");
    UI::RectTransform& right = scene.MakeRect("Right");
    left.SetSizeDelta(Vector2f(400, 200));
    right.SetLocalPosition(Vector3f(300, 40, 0));
    right.SetSizeDelta(Vector2f(50, 80));
    right.SetLocalScale(Vector3f(2, 2, 1));
    UI::RectTransform& item = scene.MakeRect("Item", &left);
    item.SetAnchorMin(Vector2f(0, 0));
    item.SetAnchorMax(Vector2f(1, 1));
    item.SetSizeDelta(Vector2f(-100, -100));
    item.SetAnchoredPosition(Vector2f(20, 10));
    const Vector3f world = item.GetPosition();
    const Rectf before = item.GetRect();

    // Item is 400 - 100 = 300 by 200 - 100 = 100 before the move. With the same anchors and size
    // delta it would come out as -50 by -20 under Right, so keeping the size means storing new
    // layout values. The local scale becomes 1 / 2 to cancel Right's scale.
    ASSERT_TRUE(item.SetParent(&right, true));
    EXPECT_NEAR(item.GetPosition().x, world.x, 1e-3f);
    EXPECT_NEAR(item.GetPosition().y, world.y, 1e-3f);
    EXPECT_NEAR(item.GetRect().width, before.width, 1e-3f);
    EXPECT_NEAR(item.GetRect().height, before.height, 1e-3f);
    EXPECT_NEAR(item.GetLocalScale().x, 0.5f, 1e-6f);
}

TEST(RectTransform, ResetWithContextTakesTheSpriteSize)
{
    TestScene scene;
    FakeSprites hooks;
    ScopedHooks installed(hooks);
    UI::RectTransform& rect = scene.MakeRect("Rect");
    rect.ResetWithContext(); // no sprite renderer: nothing
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100, 100));

    scene.AddComponent(rect, 212);
    hooks.sprite.rectWidth = 64;
    hooks.sprite.rectHeight = 32;
    hooks.sprite.pixelsPerUnit = 32;
    // Centre and extents: the bounds run from -0.5 to 1.5 in x and from -0.25 to 0.75 in y. The
    // origin therefore sits at 0.5 / 2 = 0.25 and 0.25 / 1 = 0.25 of the size, which is the
    // expected pivot. The size is 64 / 32 by 32 / 32.
    hooks.sprite.bounds = AABB(Vector3f(0.5f, 0.25f, 0), Vector3f(1, 0.5f, 0));
    rect.ResetWithContext();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(2, 1));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.25f, 0.25f));

    hooks.sprite.pixelsPerUnit = 0;
    std::string reports = CaptureReports([&] { rect.ResetWithContext(); });
    EXPECT_NE(reports.find("pixels per unit"), std::string::npos);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(2, 1));

    // Pixels per unit is still 0 here, yet the size becomes 1 by 1: a missing sprite is handled
    // without using the sprite's numbers.
    hooks.hasSprite = false;
    rect.ResetWithContext();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(1, 1));

    rect.Reset();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100, 100));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
}

TEST(RectTransform, SettersRefuseNonFiniteValues)
{
    TestScene scene;
    UI::RectTransform& rect = scene.MakeRect("Rect");
    std::string reports = CaptureReports([&] { rect.SetSizeDelta(Vector2f(INFINITY, 1)); });
    EXPECT_NE(reports.find("NaN or infinite"), std::string::npos);
    // One bad component refuses the whole vector; the finite y of 1 is not taken over either.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100, 100));
}

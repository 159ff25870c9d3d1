// The collider base and the box, circle and edge colliders: the convex piece test, where fixtures
// go and when they are rebuilt, the shapes with their clamps, old records, bounds and points.
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// Goes through the normal component creation path, so the collider comes back already reset and,
// on a usable object, with its fixtures built. Tests below read GetFixtures()[0] straight after
// the call and rely on that.
template <class T>
T& AddCollider(Vorla::GameObject& object)
{
    EngineString error;
    auto* collider = dynamic_cast<T*>(AddComponentWithRequirements(object, T::kClassID, nullptr, error));
    EXPECT_NE(collider, nullptr) << error.c_str();
    return *collider;
}

// The polygon vertices of a collider's only fixture, in the body's frame.
std::vector<b2Vec2> PolygonOf(const Collider2D& collider)
{
    // The cast below is unchecked, so the collider must be one whose shape is a polygon, such as a
    // box. A disabled or collapsed collider has no fixture to read and does not belong here
    // either.
    EXPECT_EQ(collider.GetFixtures().size(), 1u);
    const auto* polygon = static_cast<const b2PolygonShape*>(collider.GetFixtures()[0]->GetShape());
    return std::vector<b2Vec2>(polygon->m_vertices, polygon->m_vertices + polygon->m_count);
}

// Searches instead of comparing by index because the library computes its own hull and may store
// the corners in another order than they were given. The tolerance absorbs the rounding from
// baking in turn and scale.
bool HasVertexNear(const std::vector<b2Vec2>& vertices, float x, float y)
{
    for (const b2Vec2& v : vertices)
    {
        if (std::fabs(v.x - x) < 1e-4f && std::fabs(v.y - y) < 1e-4f)
        {
            return true;
        }
    }
    return false;
}

// An old box record: version 1, the offset under its old name.
struct OldBoxRecord
{
    Collider2D::Fields shared;
    Vector2f center;
    // Differs on purpose from the 1 x 1 that a box gets on reset, so finding 2 x 3 after a read
    // proves that the value came from the record.
    Vector2f size{2.0f, 3.0f};
    uint8_t enabled = 1;
    PPtr<Vorla::GameObject> gameObject;

    // The same function writes the bytes and generates the type tree, so the tree describes
    // exactly the layout that was written. Order, names and alignment here are the stored format;
    // a change to one of them changes what the test feeds the reader.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(shared.material, "m_Material");
        transfer.Transfer(shared.isTrigger, "m_IsTrigger");
        transfer.Align();
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(size, "m_Size");
    }
};

// A circle record as a file stores it.
struct CircleRecord
{
    PPtr<Vorla::GameObject> gameObject;
    uint8_t enabled = 1;
    Collider2D::Fields shared;
    Vector2f offset;
    // A valid radius, so that when the offset is NaN the offset alone can be the reason for a
    // missing fixture.
    float radius = 1.0f;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(shared.material, "m_Material");
        transfer.Transfer(shared.isTrigger, "m_IsTrigger");
        transfer.Transfer(shared.usedByEffector, "m_UsedByEffector");
        transfer.Align();
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(radius, "m_Radius");
    }
};

class Collider2DTest : public Physics2DTest
{
};
} // namespace

TEST(ConvexPiece, RefusesWhatTheLibraryCannotTake)
{
    struct Case
    {
        const char* what;
        std::vector<Vector2f> points;
        bool valid;
    };

    // Both rings are regular and convex with corners well apart (about 0.68 for nine, 0.77 for
    // eight), so the count alone decides: the library's polygon holds at most eight vertices.
    std::vector<Vector2f> nine;
    std::vector<Vector2f> eight;
    for (int i = 0; i < 9; ++i)
    {
        const float angle = float(i) * 6.2831853f / 9.0f;
        nine.emplace_back(std::cos(angle), std::sin(angle));
    }
    for (int i = 0; i < 8; ++i)
    {
        const float angle = float(i) * 6.2831853f / 8.0f;
        eight.emplace_back(std::cos(angle), std::sin(angle));
    }
    // Both windings pass because the library orders the hull itself. In the welding case the first
    // two points are 0.01 apart and the last two about 0.028; each pair merges, and the two points
    // left cannot form a polygon.
    const Case cases[] = {
        {"a quad", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"a quad in the other winding", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"eight points", eight, true},
        {"nine points", nine, false},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"three collinear points", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"points that weld to two", {{0, 0}, {0.01f, 0}, {1, 0}, {1.02f, 0.02f}}, false},
        {"area at the float epsilon", {{0, 0}, {0.06f, 0}, {0, 0.06f * 0.0000331f}}, false},
        {"a NaN point", {{0, 0}, {1, 0}, {std::numeric_limits<float>::quiet_NaN(), 1}}, false},
        // Summed about the origin these three collinear corners round to 3.8e-6 of area; the
        // library, summing from the first corner, finds none.
        {"collinear corners away from the origin",
         {{0x1.523238p+5f, -0x1.21e1e6p+3f}, {0x1.11313p-69f, -0x1.d6fd1ep-72f}, {0x1.4aa12p+3f, -0x1.1b658ap+1f}},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Called without the hull outputs, so this checks the verdict alone; the next test covers
        // the hull that is handed back.
        EXPECT_EQ(IsValidConvexPiece(c.points.data(), int(c.points.size())), c.valid);
    }
}

TEST(ConvexPieceTest, APassingPieceHandsTheLibraryItsOwnHull)
{
    // Two corners 0.0035 apart: this test welds them, the library's finer welding keeps both and
    // then finds no hull, which stops the process. The hull handed over is the welded one.
    const Vector2f quad[] = {{42.2710609f, -9.05808353f}, {0.0f, -146.447052f}, {683.419617f, -146.447052f},
                             {42.2745171f, -9.05882454f}};
    // Eight entries are enough for any piece that passes, since more points than that are refused.
    Vector2f hull[8];
    int hullCount = 0;
    ASSERT_TRUE(IsValidConvexPiece(quad, 4, hull, &hullCount));
    // The first and last corners differ by about 0.0035 in x and 0.0007 in y and merge, so four
    // points become a triangle. These are ASSERTs because the code below passes the count to the
    // library, which stops the process on fewer than three vertices.
    ASSERT_EQ(hullCount, 3);
    b2Vec2 vertices[8];
    for (int i = 0; i < hullCount; ++i)
    {
        vertices[i].Set(hull[i].x, hull[i].y);
    }
    b2PolygonShape polygon;
    // Set welds and computes a hull once more with the library's own rules. Getting past this call
    // is the main check; the count then shows that no further corner was lost.
    polygon.Set(vertices, hullCount);
    EXPECT_EQ(polygon.m_count, 3);
}

TEST_F(Collider2DTest, FixturesGoOnTheNearestUsableBodyWithTheRelativePoseBakedIn)
{
    Vorla::GameObject& parent = MakeObject("parent", Vector3f(10, 0, 0));
    Vorla::GameObject& child =
        MakeObject("child", Vector3f(11, 0, 0), AboutAxis(Vector3f(0, 0, 1), 1.5707963f), &TransformOf(parent));
    TransformOf(child).SetLocalScale(Vector3f(2, 1, 1));
    BoxCollider2D& box = AddCollider<BoxCollider2D>(child);
    // Without a body above it the collider sits on the ground body, in world space.
    ASSERT_EQ(box.GetBody(), GetPhysics2DGroundBody());
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    // The 1 x 1 box has the corner (0.5, -0.5). Scale (2, 1) makes it (1, -0.5), the quarter turn
    // makes it (0.5, 1), and the child's world position 11 puts it at (11.5, 1).
    EXPECT_TRUE(HasVertexNear(PolygonOf(box), 11.5f, 1.0f));

    // A body added above moves the fixtures onto it; the child's offset, turn and scale stay baked in.
    Rigidbody2D& body = AddBody(parent);
    ASSERT_EQ(box.GetAttachedRigidbody(), &body);
    const std::vector<b2Vec2> vertices = PolygonOf(box);
    // The same corner measured from the parent at x = 10 is (1.5, 1). The opposite corner (-1,
    // 0.5) turns to (-0.5, -1) and, moved by the child's offset of 1, lands at (0.5, -1).
    EXPECT_TRUE(HasVertexNear(vertices, 1.5f, 1.0f));
    EXPECT_TRUE(HasVertexNear(vertices, 0.5f, -1.0f));

    // Moving the body's game object rebuilds nothing; scaling it does.
    const b2Fixture* before = box.GetFixtures()[0];
    TransformOf(parent).SetPosition(Vector3f(3, 4, 0));
    EXPECT_EQ(box.GetFixtures()[0], before);
    TransformOf(parent).SetLocalScale(Vector3f(2, 2, 1));
    // The parent's scale of 2 applies to the child's offset as well as its shape, so (1.5, 1)
    // becomes (3, 2).
    EXPECT_TRUE(HasVertexNear(PolygonOf(box), 3.0f, 2.0f));

    // Taking the body away moves the fixtures down to the ground body; a new body takes them back.
    DestroyObjectChecked(&body, false);
    EXPECT_EQ(box.GetBody(), GetPhysics2DGroundBody());
    // On the ground body the vertices are in world space again: the parent's position (3, 4) plus
    // the scaled corner (3, 2) gives (6, 6).
    EXPECT_TRUE(HasVertexNear(PolygonOf(box), 6.0f, 6.0f));
    Rigidbody2D& again = AddBody(parent);
    EXPECT_EQ(box.GetAttachedRigidbody(), &again);

    // Deactivating a carrier in the middle moves them to the next body up, and back on activation.
    Vorla::GameObject& top = MakeObject("top");
    TransformOf(parent).SetParent(&TransformOf(top), true);
    Rigidbody2D& topBody = AddBody(top);
    EXPECT_EQ(box.GetAttachedRigidbody(), &again);
    // Deactivates the body component and not its game object. Deactivating the object would take
    // the child with the collider down too, and there would be no fixtures left to move up to the
    // top body.
    again.HandleDeactivation(Vorla::kPlainDeactivation);
    EXPECT_EQ(box.GetAttachedRigidbody(), &topBody);
    again.AfterLoad(kAfterLoadActivated);
    EXPECT_EQ(box.GetAttachedRigidbody(), &again);
}

TEST_F(Collider2DTest, OnlyRealChangesRebuild)
{
    Vorla::GameObject& object = MakeObject("box");
    Rigidbody2D& body = AddBody(object);
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    const b2Fixture* built = box.GetFixtures()[0];
    // None of these counts as a change: the trigger flag is already off, and 0.000005 of offset
    // and 0.000001 of size lie within the setters' tolerance. The fixture must therefore keep its
    // address.
    box.SetIsTrigger(false);
    box.SetOffset(Vector2f(0.000005f, 0.0f));
    box.SetSize(Vector2f(1.000001f, 1.0f));
    EXPECT_EQ(box.GetFixtures()[0], built);

    // A material set on a built collider waits for the next build.
    PhysicsMaterial2D* ice =
        static_cast<PhysicsMaterial2D*>(CreateObjectByClassID(PhysicsMaterial2D::kClassID, 0, kMemBaseObject));
    ice->Reset();
    ice->SetFriction(0.05f);
    box.SetMaterial(PPtr<PhysicsMaterial2D>(ice->GetInstanceID()));
    // The fixture still has the friction it was built with. The offset change that follows is
    // large enough to rebuild, and the new fixture picks up the material's 0.05.
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    box.SetOffset(Vector2f(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.05f);
    box.SetIsTrigger(true);
    EXPECT_TRUE(box.GetFixtures()[0]->IsSensor());

    // A trigger does not weigh: the body's centre comes from the solid circle only.
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(object);
    circle.SetOffset(Vector2f(-2.0f, 0.0f));
    body.SetMass(4.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 4.0f);
    // The box sits at x = 0.5, so if the trigger still weighed, the centre would be pulled from -2
    // towards it. The total stays 4 either way because SetMass fixes it.
    EXPECT_NEAR(body.GetBody()->GetLocalCenter().x, -2.0f, 1e-5f);
    // The collider lets go of the material before the material is deleted.
    box.SetMaterial(PPtr<PhysicsMaterial2D>());
    DeleteObjectNow(ice);
}

TEST_F(Collider2DTest, BoxAndCircleShapes)
{
    Vorla::GameObject& object = MakeObject("shapes", Vector3f(1, 2, 0));
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);

    struct SizeCase
    {
        Vector2f set;
        Vector2f stored;
        bool fixture;
    };

    // The clamp to 0.0001 works on each axis by itself and does not mirror: -3 becomes 0.0001, not
    // 3, while the 2 beside it stays. A size can also be stored unchanged and still be too small
    // to build, as 0.01 x 0.01 shows. The buildable size comes last so that the zero scale below
    // has a fixture to remove.
    const SizeCase sizes[] = {
        {Vector2f(0, 0), Vector2f(0.0001f, 0.0001f), false},
        {Vector2f(-3, 2), Vector2f(0.0001f, 2), false},
        {Vector2f(0.01f, 0.01f), Vector2f(0.01f, 0.01f), false},
        {Vector2f(2, 3), Vector2f(2, 3), true},
    };
    for (const SizeCase& c : sizes)
    {
        SCOPED_TRACE(testing::Message() << c.set.x << "," << c.set.y);
        box.SetSize(c.set);
        EXPECT_EQ(box.GetSize(), c.stored);
        EXPECT_EQ(box.GetFixtures().size(), c.fixture ? 1u : 0u);
    }
    TransformOf(object).SetLocalScale(Vector3f(0, 1, 1));
    EXPECT_TRUE(box.GetFixtures().empty()) << "a zero scale collapses the box";

    Vorla::GameObject& round = MakeObject("round");
    TransformOf(round).SetLocalScale(Vector3f(2, -3, 1));
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(round);
    circle.SetRadius(1.0f);
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    // A circle cannot be stretched, so it takes the larger absolute scale: of 2 and -3 that is 3,
    // times the radius 1.
    EXPECT_FLOAT_EQ(circle.GetFixtures()[0]->GetShape()->m_radius, 3.0f);
    circle.SetRadius(-5.0f);
    EXPECT_FLOAT_EQ(circle.GetRadius(), 0.0001f);

    // A NaN offset from data reaches no fixture; the reference back to the game object is kept.
    CircleRecord record;
    record.offset = Vector2f(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    // Reading overwrites the collider's own reference to its game object, so the record has to
    // carry the right one; a null here would detach the component.
    record.gameObject = PPtr<Vorla::GameObject>(round.GetInstanceID());
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(record, "CircleCollider2D", tree, 0);
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { circle.Transfer_SafeRead(t); });
    // The read stores the NaN as it finds it. The refusal happens later, in the rebuild, so the
    // rebuild is called explicitly.
    ASSERT_TRUE(std::isnan(circle.GetColliderFields().offset.x));
    circle.RebuildFixtures(true, nullptr);
    EXPECT_TRUE(circle.GetFixtures().empty()) << "a NaN centre builds no fixture";
}

TEST_F(Collider2DTest, OldBoxRecordsReadTheCentreAsTheOffset)
{
    struct Case
    {
        Vector2f center;
        Vector2f offset;
    };

    // One bad component discards the whole offset: (NaN, 4) reads as (0, 0), not (0, 4).
    const Case cases[] = {
        {Vector2f(3, 4), Vector2f(3, 4)},
        {Vector2f(std::numeric_limits<float>::quiet_NaN(), 4), Vector2f(0, 0)},
        {Vector2f(0, std::numeric_limits<float>::infinity()), Vector2f(0, 0)},
    };
    for (const Case& c : cases)
    {
        OldBoxRecord old;
        old.center = c.center;
        const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { old.Transfer(t); });
        TypeTree tree;
        // The tree is made from the old record, not from the current class. It is what tells the
        // safe read that the data holds version 1 and m_Center.
        GenerateTypeTree(old, "BoxCollider2D", tree, 0);
        auto* box = static_cast<BoxCollider2D*>(CreateObjectByClassID(BoxCollider2D::kClassID, 0, kMemBaseObject));
        box->Reset();
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { box->Transfer_SafeRead(t); });
        EXPECT_EQ(box->GetColliderFields().offset, c.offset);
        EXPECT_EQ(box->GetSize(), Vector2f(2, 3));
        DeleteObjectNow(box);
    }
}

TEST_F(Collider2DTest, EdgeSegmentsWeldAndCollideFromBothSides)
{
    Vorla::GameObject& object = MakeObject("edge");
    EdgeCollider2D& edge = AddCollider<EdgeCollider2D>(object);
    // The second point is 0.001 from the first and welds to it, leaving one segment from (0, 0) to
    // (1, 0) instead of two.
    const Vector2f points[] = {{0, 0}, {0.001f, 0}, {1, 0}};
    ASSERT_TRUE(edge.SetPoints(points, 3));
    ASSERT_EQ(edge.GetFixtures().size(), 1u);
    const auto* segment = static_cast<const b2EdgeShape*>(edge.GetFixtures()[0]->GetShape());
    EXPECT_EQ(segment->m_vertex1, b2Vec2(0, 0));
    EXPECT_EQ(segment->m_vertex2, b2Vec2(1, 0));
    // A single point makes no segment, so the call is refused and the earlier points stay. The
    // count of three also shows that welding affects the fixtures and not the stored points.
    EXPECT_FALSE(edge.SetPoints(points, 1));
    EXPECT_EQ(edge.GetPoints().size(), 3u);
    const Vector2f withNaN[] = {{-5, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {5, 0}};
    ASSERT_TRUE(edge.SetPoints(withNaN, 3));
    EXPECT_EQ(edge.GetFixtures().size(), 1u) << "the NaN point is dropped";

    // Without gravity the set velocities alone drive the bodies, so the approach from above and
    // the one from below are alike. The edge is now the segment from -5 to 5, wide enough for both
    // boxes side by side.
    Settings().SetGravity(Vector2f(0.0f, 0.0f));
    Rigidbody2D& falling = MakeBody("falling", Vector3f(0, 2, 0));
    Rigidbody2D& rising = MakeBody("rising", Vector3f(1, -2, 0));
    AddCollider<BoxCollider2D>(*falling.GetGameObjectPtr());
    AddCollider<BoxCollider2D>(*rising.GetGameObjectPtr());
    falling.SetVelocity(Vector2f(0, -10));
    rising.SetVelocity(Vector2f(0, 10));
    Step(50);
    // A stopped box rests with its centre about 0.5 from the line, and 0.4 leaves room for slight
    // overlap. The library also has one-sided edges; with one of those, one of the two bodies
    // would pass through.
    EXPECT_GT(falling.GetBody()->GetPosition().y, 0.4f);
    EXPECT_LT(rising.GetBody()->GetPosition().y, -0.4f);
}

TEST_F(Collider2DTest, BoundsAndPointsOfBuiltAndDisabledColliders)
{
    Vorla::GameObject& object = MakeObject("bounded", Vector3f(2, 3, 7));
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    box.SetSize(Vector2f(2, 4));
    const AABB bounds = box.GetBounds();
    EXPECT_NEAR(bounds.m_Center.x, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Center.y, 3.0f, 1e-5f);
    // A 2D shape has no depth, so z comes straight from the Transform and can be compared exactly,
    // unlike the values derived from the fixture.
    EXPECT_EQ(bounds.m_Center.z, 7.0f);
    EXPECT_NEAR(bounds.m_Extent.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.y, 2.0f, 1e-5f);
    // The box spans 1 to 3 in x and 1 to 5 in y, so (2.9, 4.9) is just inside a corner and (3.1,
    // 3) just past the right side.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(2.9f, 4.9f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(3.1f, 3.0f)));

    box.SetEnabled(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_FALSE(box.OverlapPoint(Vector2f(2.0f, 3.0f)));
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    // With no fixture to measure, the bounds shrink to a point at the Transform's position instead
    // of keeping the last built size.
    const AABB empty = box.GetBounds();
    EXPECT_EQ(empty.m_Center, Vector3f(2, 3, 7));
    EXPECT_EQ(empty.m_Extent, Vector3f(0, 0, 0));
    box.SetEnabled(true);
    EXPECT_EQ(box.GetFixtures().size(), 1u);
}

// On the body's own game object the turn and position are the body's, so the shape stays unturned
// in the body's frame; only the Transform's scale is baked in.
TEST_F(Collider2DTest, ColliderOnATurnedBodyKeepsItsShapeInTheBodyFrame)
{
    Vorla::GameObject& object = MakeObject("turned", Vector3f(5, -2, 0), AboutAxis(Vector3f(0, 0, 1), 0.7f));
    TransformOf(object).SetLocalScale(Vector3f(3, 1, 1));
    Rigidbody2D& body = AddBody(object);
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    ASSERT_EQ(box.GetAttachedRigidbody(), &body);
    const std::vector<b2Vec2> vertices = PolygonOf(box);
    // Half of 1 x 1 scaled by (3, 1) gives (1.5, 0.5). If the 0.7 turn were baked in as well, the
    // body's own angle would apply it a second time and these corners would not be found.
    EXPECT_TRUE(HasVertexNear(vertices, 1.5f, 0.5f));
    EXPECT_TRUE(HasVertexNear(vertices, -1.5f, -0.5f));
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.7f, 1e-5f);
}

// The library's own mass pass would stop the program on a tiny circle far from the body's origin;
// the module weighs collider fixtures itself, and far-off shapes are not built at all.
TEST_F(Collider2DTest, TinyOrFarShapesOnADynamicBodyAreWeighedSafely)
{
    Vorla::GameObject& object = MakeObject("lopsided");
    Rigidbody2D& body = AddBody(object);
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(object);
    circle.SetRadius(0.0001f);
    circle.SetOffset(Vector2f(100.0f, 0.0f));
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    // The circle's own inertia term, half the radius squared, is 5e-9 beside the 10000 of its
    // squared distance. A float loses it, so shifting the inertia back to the centre leaves
    // nothing positive, which the library asserts on. The mass is the body's 1, not the circle's
    // tiny area.
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 1.0f);
    EXPECT_NEAR(body.GetBody()->GetLocalCenter().x, 100.0f, 1e-3f);
    // Steps once so that the library also runs with the mass data the module set.
    Step();

    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    // The limit on distance lies between the two offsets tried: 2000000 builds nothing, 900000
    // still does. Coming back into range builds the fixture without any other call.
    box.SetOffset(Vector2f(2000000.0f, 0.0f));
    EXPECT_TRUE(box.GetFixtures().empty());
    box.SetOffset(Vector2f(900000.0f, 0.0f));
    EXPECT_EQ(box.GetFixtures().size(), 1u);
}

// A collider added beside a renderer takes its size from the renderer's bounds: here a 2 x 2 sprite
// (an 8 x 8 texture at 4 pixels per unit).
TEST_F(Collider2DTest, ContextResetSizesTheShapeFromTheRenderer)
{
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    texture->InitTexture(8, 8, 4, 0, 1, 0);
    auto* sprite = static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemDefault));
    sprite->Initialize(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 0, FullRect, Vector4f(), 4.0f);
    // The sprite must be set before the collider is added, because the size is taken during the
    // add. The object stands at (3, 3) so that a world position slipping into the local shape
    // would show.
    const auto makeDrawn = [&](const char* name)
    {
        Vorla::GameObject& object = MakeObject(name, Vector3f(3, 3, 0));
        auto* renderer = static_cast<SpriteRenderer*>(AddComponentByName(object, "SpriteRenderer", nullptr));
        renderer->SetSprite(sprite->GetInstanceID());
        // A plain return would deduce a value and copy the game object; the reference wrapper
        // converts back to a reference at AddCollider.
        return std::ref(object);
    };

    BoxCollider2D& box = AddCollider<BoxCollider2D>(makeDrawn("box"));
    EXPECT_EQ(box.GetSize(), Vector2f(2, 2));
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(makeDrawn("circle"));
    // The radius is half the sprite's 2 units. The edge below runs across the middle from -1 to 1,
    // in local space.
    EXPECT_FLOAT_EQ(circle.GetRadius(), 1.0f);
    EdgeCollider2D& edge = AddCollider<EdgeCollider2D>(makeDrawn("edge"));
    ASSERT_EQ(edge.GetPoints().size(), 2u);
    EXPECT_EQ(edge.GetPoints()[0], Vector2f(-1, 0));
    EXPECT_EQ(edge.GetPoints()[1], Vector2f(1, 0));
    EXPECT_EQ(edge.GetFixtures().size(), 1u);
    // The polygon takes the sprite's traced outline, which lies within the sprite's 2 x 2 units.
    PolygonCollider2D& polygon = AddCollider<PolygonCollider2D>(makeDrawn("polygon"));
    EXPECT_GE(polygon.GetPaths().GetPathCount(), 1u);
    for (size_t p = 0; p < polygon.GetPaths().GetPathCount(); ++p)
    {
        EXPECT_GE(polygon.GetPaths().GetPath(p).size(), 3u);
        for (const Vector2f& point : polygon.GetPaths().GetPath(p))
        {
            EXPECT_LE(std::fabs(point.x), 1.0001f);
            EXPECT_LE(std::fabs(point.y), 1.0001f);
        }
    }
    EXPECT_FALSE(polygon.GetFixtures().empty());

    // Without a renderer the reset's own shape stays.
    BoxCollider2D& plain = AddCollider<BoxCollider2D>(MakeObject("plain"));
    EXPECT_EQ(plain.GetSize(), Vector2f(1, 1));
    // The objects whose renderers use the sprite go first, then the sprite, then the texture it
    // was made from. The test framework calls TearDown again after the test, so it has to bear a
    // second call.
    TearDown();
    DeleteObjectNow(sprite);
    DeleteObjectNow(texture);
}

// A box dropped onto a ground box: the layer matrix (either entry) and the manager's ignored pairs
// let it fall through.
TEST_F(Collider2DTest, ContactFilterFollowsTheLayerMatrixAndTheIgnoredPairs)
{
    struct Case
    {
        const char* what;
        bool layersApart;
        bool pairIgnored;
        bool lands;
    };

    const Case cases[] = {
        {"colliding", false, false, true},
        {"layers 8 and 9 kept apart by entry 9 only", true, false, false},
        {"the pair ignored", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.layersApart)
        {
            // Clears bit 8 in entry 9 and leaves bit 9 in entry 8 set, so the pair falls through
            // only if the filter consults both entries.
            Settings().EditSettings().layerCollisionMatrix[9] &= ~(1u << 8);
        }
        Vorla::GameObject& ground = MakeObject("ground");
        ground.SetLayer(8);
        AddCollider<BoxCollider2D>(ground).SetSize(Vector2f(10, 1));
        Vorla::GameObject& falling = MakeObject("falling", Vector3f(0, 2, 0));
        falling.SetLayer(9);
        Rigidbody2D& body = AddBody(falling);
        BoxCollider2D& box = AddCollider<BoxCollider2D>(falling);
        if (c.pairIgnored)
        {
            // The ignored pair is named by the two colliders, so it is set once both exist and
            // before the first step lets them meet.
            Manager().SetCollisionIgnored(
                box, *static_cast<BoxCollider2D*>(ground.FindComponentOfExactClass(BoxCollider2D::kClassID)), true);
        }
        Step(60);
        if (c.lands)
        {
            // The ground's top is at 0.5, so a landed box has its centre near 1. One that falls
            // through is well below -1 after the same 60 steps.
            EXPECT_GT(body.GetBody()->GetPosition().y, 0.5f);
        }
        else
        {
            EXPECT_LT(body.GetBody()->GetPosition().y, -1.0f);
        }
        // Clears this case's objects away, or the next box would also meet the ground left over
        // from this one.
        TearDown();
    }
}

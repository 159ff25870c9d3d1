/*
 * Checks what raycasts, overlaps and batch queries return, and that meshes, hulls and changed
 * shapes are seen by them. Several tests lay out the same row of four static boxes and cast along
 * +x, so the expected distances are the near faces at 1.5, 3.5, 5.5 and 7.5. Filters classify each
 * box as a touch or a block by its query word, and touches travel through a small buffer to a
 * callback that copies them. The later tests build their own bodies and also step the scene.
 */
#include "Platform/Physics/tests/PhysTestSupport.h"

#include <algorithm>

using namespace VorlaPhys;
using PhysTest::KitTest;

namespace
{
// Pre-filters by the shape's query word 0: 1 touches, 2 blocks, anything else is skipped.
class WordFilter final : public QueryFilterCallback
{
public:
    // The verdict depends on the shape alone; the query's own data is ignored. The call count lets
    // a test see how many shapes were offered.
    QueryHitType::Enum preFilter(const FilterData&, const Shape* shape, const RigidActor*, HitFlags&) override
    {
        ++preCalls;
        const uint32_t word = shape->getQueryFilterData().word0;
        return word == 1 ? QueryHitType::eTOUCH : word == 2 ? QueryHitType::eBLOCK : QueryHitType::eNONE;
    }

    QueryHitType::Enum postFilter(const FilterData&, const RaycastHit& hit) override
    {
        ++postCalls;
        // Never answers block, so a blocking hit that passes through here comes out as a touch or
        // not at all.
        return hit.distance > postCutoff ? QueryHitType::eNONE : QueryHitType::eTOUCH;
    }

    int preCalls = 0;
    int postCalls = 0;
    // The default lies beyond the length of the casts in these tests, so nothing is dropped until
    // a test lowers it.
    float postCutoff = 1e9f;
};

// Keeps every touch it is handed.
class TouchList final : public RaycastCallback
{
public:
    // The base class is constructed before the buffer member, so at this point it can only take
    // the buffer's address and size, not use its contents.
    TouchList()
        : RaycastCallback(buffer, 2)
    {
    }

    bool processTouches(const RaycastHit* hits, uint32_t count) override
    {
        batches.push_back(count);
        // The hits are copied because the buffer is filled again for the next batch. Returning
        // true lets the cast carry on to that batch.
        all.insert(all.end(), hits, hits + count);
        return true;
    }

    // Deliberately smaller than the three touches in the row, so that one cast has to flush more
    // than once.
    RaycastHit buffer[2];
    std::vector<uint32_t> batches;
    std::vector<RaycastHit> all;
};

class QueryTest : public KitTest
{
protected:
    // Boxes of half size 0.5 along +x at 2, 4, 6 and 8, query words 1, 1, 1, 2.
    void AddRow()
    {
        for (int i = 0; i < 4; ++i)
        {
            RigidStatic* box = AddStaticBox(Vector3f(2.0f + 2.0f * i, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            Shape* shape = nullptr;
            box->getShapes(&shape, 1, 0);
            shape->setQueryFilterData(FilterData{i < 3 ? 1u : 2u, 0, 0, 0});
            row.push_back(box);
        }
    }

    // Kept in order of distance from the origin, so row[0] is the nearest box and row[3] the only
    // one with word 2.
    std::vector<RigidStatic*> row;
};
} // namespace

TEST_F(QueryTest, RaycastFindsTheNearestBlockWithItsFields)
{
    AddRow();
    RaycastBuffer hit;
    // Cast at y = 0.2, off the centre line, so the reported position is seen to follow the ray and
    // not the box. The near face is at 2 - 0.5 = 1.5.
    ASSERT_TRUE(scene->raycast(Vector3f(0, 0.2f, 0), Vector3f(1, 0, 0), 100.0f, hit));
    ASSERT_TRUE(hit.hasBlock);
    EXPECT_EQ(hit.block.actor, row[0]);
    EXPECT_NEAR(hit.block.distance, 1.5f, 1e-3f);
    EXPECT_NEAR(hit.block.position.x, 1.5f, 1e-3f);
    EXPECT_NEAR(hit.block.position.y, 0.2f, 1e-3f);
    EXPECT_NEAR(hit.block.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.block.flags, HitFlag::eDEFAULT);

    // One metre ends half a metre short of the first box.
    EXPECT_FALSE(scene->raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, hit)) << "too short";
    QueryFilterData dynamicOnly;
    // The row is made of static boxes, so asking for dynamic actors alone finds nothing.
    dynamicOnly.flags = QueryFlag::eDYNAMIC;
    EXPECT_FALSE(scene->raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0f, hit, HitFlag::eDEFAULT, dynamicOnly));
    QueryFilterData wordTwo;
    // A shape passes when its word shares a bit with the query's: 1 & 2 is 0 for the first three
    // boxes, 2 & 2 is not for the last. The casts above left the words at their defaults and were
    // not narrowed by them.
    wordTwo.data.word0 = 2;
    ASSERT_TRUE(scene->raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0f, hit, HitFlag::eDEFAULT, wordTwo));
    EXPECT_EQ(hit.block.actor, row[3]) << "only shapes sharing a query word";

    TakeCodes();
    // The direction has length 2. The call must answer false and also report, unlike a plain miss,
    // which only answers false.
    EXPECT_FALSE(scene->raycast(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 100.0f, hit));
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER}) << "not a unit direction";
}

TEST_F(QueryTest, TouchesBeforeTheBlockReachTheCallbackInBatches)
{
    AddRow();
    WordFilter filter;
    TouchList touches;
    QueryFilterData data;
    // Added with |= so that the default choice of static and dynamic actors stays in place.
    data.flags |= QueryFlag::ePREFILTER;
    ASSERT_TRUE(
        scene->raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0f, touches, HitFlag::eDEFAULT, data, &filter));
    // Each of the four boxes is offered once. A second offer for the same shape would raise this.
    EXPECT_EQ(filter.preCalls, 4);
    ASSERT_TRUE(touches.hasBlock);
    EXPECT_EQ(touches.block.actor, row[3]);
    // Three touches through a buffer of two: a full batch of 2, then the remaining 1.
    EXPECT_EQ(touches.batches, (std::vector<uint32_t>{2, 1})) << "when the buffer fills, then at the end";
    ASSERT_EQ(touches.all.size(), 3u);
    EXPECT_EQ(touches.all[0].actor, row[0]);
    EXPECT_EQ(touches.all[2].actor, row[2]);

    // The post-filter drops hits past 5 m, the block among them.
    filter.postCutoff = 5.0f;
    data.flags |= QueryFlag::ePOSTFILTER;
    TouchList near;
    // The cast still answers true, because touches alone count as a result.
    ASSERT_TRUE(scene->raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0f, near, HitFlag::eDEFAULT, data, &filter));
    EXPECT_FALSE(near.hasBlock);
    EXPECT_EQ(near.all.size(), 2u);
    // The earlier cast did not ask for post-filtering, so all four calls come from this one, one
    // per hit.
    EXPECT_EQ(filter.postCalls, 4);
}

// A filter and a touch callback that cast again from inside a cast: neither cast sees the other's
// hits.
TEST_F(QueryTest, CastsFromInsideACastKeepTheirOwnHits)
{
    AddRow();

    struct Recasting final : QueryFilterCallback
    {
        QueryHitType::Enum preFilter(const FilterData&, const Shape* shape, const RigidActor*, HitFlags&) override
        {
            RaycastBuffer inner;
            // Casts back from the far end, where row[3] is the first thing met. The bool adds 1
            // for each inner cast that finds it, so a lost or mixed-up inner result leaves the
            // total short.
            innerHits += scene->raycast(Vector3f(10, 0, 0), Vector3f(-1, 0, 0), 100.0f, inner) && inner.hasBlock &&
                         inner.block.actor == last;
            return shape->getQueryFilterData().word0 == 2 ? QueryHitType::eBLOCK : QueryHitType::eTOUCH;
        }

        QueryHitType::Enum postFilter(const FilterData&, const RaycastHit&) override { return QueryHitType::eTOUCH; }

        Scene* scene = nullptr;
        const RigidActor* last = nullptr;
        int innerHits = 0;
    };

    struct RecastingTouches final : RaycastCallback
    {
        RecastingTouches()
            : RaycastCallback(buffer, 1)
        {
        }

        bool processTouches(const RaycastHit* hits, uint32_t count) override
        {
            TouchList inner;
            scene->raycast(Vector3f(10, 0, 0), Vector3f(-1, 0, 0), 100.0f, inner);
            innerTouches += uint32_t(inner.all.size());
            // The outer hits are read only after the inner cast has finished. If the two casts
            // shared storage, the wrong actors would be copied here.
            all.insert(all.end(), hits, hits + count);
            return true;
        }

        RaycastHit buffer[1];
        Scene* scene = nullptr;
        uint32_t innerTouches = 0;
        std::vector<RaycastHit> all;
    };

    Recasting filter;
    filter.scene = scene;
    filter.last = row[3];
    RecastingTouches touches;
    touches.scene = scene;
    QueryFilterData data;
    data.flags |= QueryFlag::ePREFILTER;
    ASSERT_TRUE(
        scene->raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0f, touches, HitFlag::eDEFAULT, data, &filter));
    // One successful inner cast for each of the four boxes the outer cast offered to the filter.
    EXPECT_EQ(filter.innerHits, 4);
    ASSERT_TRUE(touches.hasBlock);
    EXPECT_EQ(touches.block.actor, row[3]);
    ASSERT_EQ(touches.all.size(), 3u);
    EXPECT_EQ(touches.all[0].actor, row[0]);
    EXPECT_EQ(touches.all[1].actor, row[1]);
    EXPECT_EQ(touches.all[2].actor, row[2]);
    // Each inner cast from the touch callback, unfiltered, has only the block it meets first.
    EXPECT_EQ(touches.innerTouches, 0u);
}

TEST_F(QueryTest, MeshHitsNameTheSourceTriangle)
{
    // Triangle 0 is degenerate and dropped; triangle 1 is the ground's first face.
    const Vector3f points[] = {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
    const uint32_t triangles[] = {0, 0, 1, 0, 2, 1, 1, 2, 3};
    TriangleMeshDesc desc;
    desc.points = points;
    desc.pointCount = 4;
    desc.triangles = triangles;
    desc.triangleCount = 3;
    TriangleMesh* mesh = physics->createTriangleMesh(desc);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbTriangles(), 2u);
    // The remap leads from the index of a kept triangle to its index in the source. With source
    // triangle 0 dropped, the first one kept was number 1.
    EXPECT_EQ(mesh->getTrianglesRemap()[0], 1u);
    RigidStatic* ground = physics->createRigidStatic(Transform());
    // The scale stretches the square from 2 to 4 units a side, so the hits below must take it into
    // account.
    ground->createShape(TriangleMeshGeometry(mesh, Vector3f(2, 1, 2)), *material);
    scene->addActor(*ground);

    RaycastBuffer hit;
    ASSERT_TRUE(scene->raycast(Vector3f(-1.0f, 3, -1.0f), Vector3f(0, -1, 0), 10.0f, hit));
    // The source index is reported, not the position among the kept triangles, which would be 0.
    EXPECT_EQ(hit.block.faceIndex, 1u);
    EXPECT_NEAR(hit.block.distance, 3.0f, 1e-3f);
    // The point (-1, 0, -1) on the scaled face a = (-2, 0, -2), b = (-2, 0, 2), c = (2, 0, -2).
    EXPECT_NEAR(hit.block.u, 0.25f, 1e-3f);
    EXPECT_NEAR(hit.block.v, 0.25f, 1e-3f);
    // The point (1.5, 1.5) lies across the diagonal x + z = 0, on the other face.
    ASSERT_TRUE(scene->raycast(Vector3f(1.5f, 3, 1.5f), Vector3f(0, -1, 0), 10.0f, hit));
    EXPECT_EQ(hit.block.faceIndex, 2u);
    mesh->release();

    // Index 9 reaches past the four points still set in the description, so the mesh must be
    // refused with a code.
    const uint32_t outOfRange[] = {0, 1, 9};
    desc.triangles = outOfRange;
    desc.triangleCount = 1;
    TakeCodes();
    EXPECT_EQ(physics->createTriangleMesh(desc), nullptr);
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
}

TEST_F(QueryTest, BoxOverlapListsTouchingShapesIntoTheBuffer)
{
    AddRow();
    RigidDynamic* ball = physics->createRigidDynamic(Transform(Vector3f(3, 0, 0)));
    ball->createShape(SphereGeometry(0.3f), *material);
    scene->addActor(*ball);
    OverlapHit buffer[8];
    OverlapBuffer overlap(buffer, 8);
    // The box spans x from 1.8 to 4.2. It meets row[0] up to 2.5, row[1] from 3.5 and the ball
    // between 2.7 and 3.3, but not row[2], which begins at 5.5.
    ASSERT_TRUE(scene->overlap(BoxGeometry(Vector3f(1.2f, 0.5f, 0.5f)), Transform(Vector3f(3, 0, 0)), overlap));
    std::vector<RigidActor*> actors;
    for (uint32_t i = 0; i < overlap.nbTouches; ++i)
    {
        actors.push_back(buffer[i].actor);
    }
    // Both lists are sorted by address, so the test does not depend on the order in which an
    // overlap lists its hits.
    std::sort(actors.begin(), actors.end());
    std::vector<RigidActor*> expected = {row[0], row[1], ball};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actors, expected);
    QueryFilterData staticOnly;
    staticOnly.flags = QueryFlag::eSTATIC;
    EXPECT_FALSE(
        scene->overlap(BoxGeometry(Vector3f(0.1f, 0.1f, 0.1f)), Transform(Vector3f(3, 0, 0)), overlap, staticOnly));
    // The count still held 3 from the overlap before, so it has to be reset even when nothing is
    // found.
    EXPECT_EQ(overlap.nbTouches, 0u) << "only the ball is there";
}

TEST_F(QueryTest, SingleGeometryRaycastAndBounds)
{
    // The quaternion is sin and cos of 22.5 degrees, a turn of 45 degrees about z. It makes no
    // difference to the sphere but matters for the box below.
    const Transform pose(Vector3f(0, 1, 0), Quaternionf(0, 0, 0.38268343f, 0.92387953f));
    RaycastHit hit;
    // Works on a geometry and a pose with no scene involved. The sphere's top is at 1 + 0.5, so a
    // ray from y = 5 travels 3.5.
    ASSERT_EQ(kit().RaycastGeometry(Vector3f(0, 5, 0), Vector3f(0, -1, 0), SphereGeometry(0.5f), pose, 10.0f,
                                    HitFlag::eDEFAULT, 1, &hit),
              1u);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(kit().RaycastGeometry(Vector3f(3, 5, 0), Vector3f(0, -1, 0), SphereGeometry(0.5f), pose, 10.0f,
                                    HitFlag::eDEFAULT, 1, &hit),
              0u);

    // A unit cube turned 45 degrees about z spans sqrt(2) in x and y; inflated by 2 about its centre.
    const Bounds3 bounds = kit().GetGeometryWorldBounds(BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), pose, 2.0f);
    // The half width after the turn is 0.5 * sqrt(2) = 0.707, doubled to 1.414. Along z the turn
    // changes nothing, so 0.5 becomes 1.0.
    EXPECT_NEAR(bounds.maximum.x, 1.41421f, 1e-3f);
    EXPECT_NEAR(bounds.minimum.y, 1.0f - 1.41421f, 1e-3f);
    EXPECT_NEAR(bounds.maximum.z, 1.0f, 1e-3f);
}

TEST_F(QueryTest, ConvexHullKeepsItsCornersAndCollides)
{
    std::vector<Vector3f> points;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three low bits of the counter choose the signs of x, y and z. Corner 5, binary 101,
        // gives (0.5, -0.5, 0.5).
        points.emplace_back(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
    }
    points.emplace_back(0.1f, 0.2f, 0.0f); // inside: not a corner
    ConvexMeshDesc desc;
    desc.points = points.data();
    desc.pointCount = uint32_t(points.size());
    ConvexMesh* hull = physics->createConvexMesh(desc);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getNbVertices(), 8u);

    AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    RigidDynamic* body = physics->createRigidDynamic(Transform(Vector3f(0, 1, 0)));
    // Scaling y by 2 makes the half height 1.0, so the body starts just touching the ground, whose
    // top is at y = 0.
    body->createShape(ConvexMeshGeometry(hull, Vector3f(1, 2, 1)), *material);
    // The shape must keep the hull alive from here on, since stepping and the raycast below still
    // use it.
    hull->release();
    scene->addActor(*body);
    Step(100);
    EXPECT_NEAR(body->getGlobalPose().p.y, 1.0f, 0.03f) << "resting on its scaled half height";
    RaycastBuffer hit;
    ASSERT_TRUE(scene->raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0f, hit));
    EXPECT_EQ(hit.block.actor, body);
    // Resting centre 1.0 plus scaled half height 1.0.
    EXPECT_NEAR(hit.block.position.y, 2.0f, 0.03f);

    // All four points have z = 0, so they enclose no volume and no hull can be made from them.
    const Vector3f flat[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    desc.points = flat;
    desc.pointCount = 4;
    TakeCodes();
    EXPECT_EQ(physics->createConvexMesh(desc), nullptr);
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
}

namespace
{
// Word 1 touches, word 2 blocks; the word in the constant block is skipped.
QueryHitType::Enum WordShader(FilterData, FilterData objectData, const void* constantBlock, uint32_t size, HitFlags&)
{
    // The size is checked before the block is read as a number, so a missing or differently sized
    // block skips nothing.
    if (size == sizeof(uint32_t) && objectData.word0 == *static_cast<const uint32_t*>(constantBlock))
    {
        return QueryHitType::eNONE;
    }
    return objectData.word0 == 1 ? QueryHitType::eTOUCH : QueryHitType::eBLOCK;
}
} // namespace

TEST_F(QueryTest, BatchRaycastsShareTheTouchBufferAndAskTheShader)
{
    AddRow();
    RaycastQueryResult results[3];
    RaycastHit touches[4];
    uint32_t skipped = 0;
    // Room for three raycasts and four touches in total. The touches are one pool for the whole
    // batch, not four for each query.
    BatchQueryDesc desc(3, 4);
    desc.userRaycastResultBuffer = results;
    desc.userRaycastTouchBuffer = touches;
    desc.preFilterShader = WordShader;
    // Only the address is handed over, so the variable has to outlive the batch. A zero matches no
    // box in the row, which means the first run skips none.
    desc.filterShaderData = &skipped;
    desc.filterShaderDataSize = sizeof(skipped);
    BatchQuery* batch = scene->createBatchQuery(desc);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getPreFilterShader(), &WordShader);
    int tags[3];
    // Takes three of the four touch slots, though it would accept up to eight.
    batch->raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0f, 8, HitFlag::eDEFAULT, QueryFilterData(), &tags[0]);
    batch->raycast(Vector3f(0, 0.1f, 0), Vector3f(1, 0, 0), 100.0f, 2, HitFlag::eDEFAULT, QueryFilterData(), &tags[1]);
    batch->raycast(Vector3f(0, -5, 0), Vector3f(1, 0, 0), 100.0f, 2, HitFlag::eDEFAULT, QueryFilterData(), &tags[2]);
    TakeCodes();
    // The batch holds three queries, so this one is refused when it is queued. The other three
    // stay queued and still run.
    batch->raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_OPERATION}) << "a fourth query";
    batch->execute();

    ASSERT_TRUE(results[0].hasBlock);
    EXPECT_EQ(results[0].block.actor, row[3]);
    EXPECT_EQ(results[0].nbTouches, 3u);
    // Each result points into the caller's buffer. The first query's touches start at its
    // beginning and the second's follow at slot 3.
    EXPECT_EQ(results[0].touches, touches);
    EXPECT_EQ(results[0].queryStatus, BatchQueryStatus::eSUCCESS);
    EXPECT_EQ(results[0].userData, &tags[0]);
    // Only one touch was left in the shared buffer.
    EXPECT_EQ(results[1].nbTouches, 1u);
    EXPECT_EQ(results[1].touches, touches + 3);
    // The second query had three touches on its way and accepted two, but found one free slot.
    // Overflow tells the caller that its list is incomplete.
    EXPECT_EQ(results[1].queryStatus, BatchQueryStatus::eOVERFLOW);
    EXPECT_FALSE(results[2].hasBlock);
    EXPECT_EQ(results[2].nbTouches, 0u);
    EXPECT_EQ(results[2].queryStatus, BatchQueryStatus::eSUCCESS);
    EXPECT_EQ(results[2].userData, &tags[2]);

    // The queue is empty again; the shader reads the constant block at each run.
    skipped = 1;
    batch->raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0f, 8);
    batch->execute();
    ASSERT_TRUE(results[0].hasBlock);
    EXPECT_EQ(results[0].block.actor, row[3]);
    EXPECT_EQ(results[0].nbTouches, 0u);
    batch->release();

    // Announces two raycasts but gives no place for their results. The next description has
    // results but no buffer for its four touches. Each is refused with one code.
    BatchQueryDesc noBuffer(2, 0);
    EXPECT_EQ(scene->createBatchQuery(noBuffer), nullptr);
    BatchQueryDesc noTouchBuffer(2, 4);
    noTouchBuffer.userRaycastResultBuffer = results;
    EXPECT_EQ(scene->createBatchQuery(noTouchBuffer), nullptr);
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>(2, ErrorCode::eINVALID_PARAMETER));
}

// An actor's collision is rebuilt once for a run of shape changes: every query and step after the
// changes sees them all, also for an actor that left the scene in between.
TEST_F(QueryTest, ShapeChangesReachTheNextQueryAndStep)
{
    AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(20.0f, 0.5f, 20.0f));
    RigidDynamic* body = physics->createRigidDynamic(Transform(Vector3f(0, 3, 0)));
    // Added while it has no shapes at all, so everything it collides with comes from later
    // changes.
    scene->addActor(*body);
    Shape* left = body->createShape(BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), *material);
    Shape* right = body->createShape(BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), *material);
    left->setLocalPose(Transform(Vector3f(-1.5f, 0, 0)));
    right->setLocalPose(Transform(Vector3f(1.5f, 0, 0)));
    const auto hitsBodyAt = [&](float x)
    {
        RaycastBuffer hit;
        // A ray that misses the body still reaches the ground, so the answer has to compare the
        // actor and not just report a hit.
        return scene->raycast(Vector3f(x, 10, 0), Vector3f(0, -1, 0), 20.0f, hit) && hit.block.actor == body;
    };
    EXPECT_TRUE(hitsBodyAt(-1.5f));
    EXPECT_TRUE(hitsBodyAt(1.5f));
    // The boxes cover x from -2 to -1 and from 1 to 2, so the ray passes between them.
    EXPECT_FALSE(hitsBodyAt(0.0f));

    // Two changes in a row with no query in between: the casts below must see the new pose and the
    // new size together.
    right->setLocalPose(Transform(Vector3f(3.0f, 0, 0)));
    right->setGeometry(BoxGeometry(Vector3f(0.5f, 1.0f, 0.5f)));
    EXPECT_FALSE(hitsBodyAt(1.5f)) << "the old pose";
    EXPECT_TRUE(hitsBodyAt(3.0f));
    RaycastBuffer top;
    ASSERT_TRUE(scene->raycast(Vector3f(3.0f, 10, 0), Vector3f(0, -1, 0), 20.0f, top));
    // The body is still at y = 3, as no step has run, and the new half height is 1.0.
    EXPECT_NEAR(top.block.position.y, 4.0f, 1e-3f) << "the new geometry";

    left->release();
    OverlapHit buffer[4];
    OverlapBuffer overlap(buffer, 4);
    EXPECT_FALSE(scene->overlap(BoxGeometry(Vector3f(0.2f, 0.2f, 0.2f)), Transform(Vector3f(-1.5f, 3, 0)), overlap));

    scene->removeActor(*body);
    // Shaped while outside the scene, where no query can trigger a rebuild. The change must still
    // be there when the actor comes back.
    body->createShape(BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), *material)->setLocalPose(Transform(Vector3f(-3, 0, 0)));
    EXPECT_FALSE(hitsBodyAt(-3.0f)) << "out of the scene";
    scene->addActor(*body);
    EXPECT_TRUE(hitsBodyAt(-3.0f));
    EXPECT_TRUE(hitsBodyAt(3.0f));

    // The step collides the rebuilt compound: the body comes to rest on the ground.
    Step(150);
    // The undersides lie at -1 and -0.5 in body space, so the body may come to rest tilted. Its
    // lowest point is checked for that reason, and not the height of its centre.
    EXPECT_NEAR(body->getWorldBounds(1.0f).minimum.y, 0.0f, 0.05f);
    EXPECT_TRUE(TakeCodes().empty());
}

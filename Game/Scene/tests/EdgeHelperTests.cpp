// The level loader's helpers for straight edge colliders, on real 2D edge colliders.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{
using Game::Scene::LevelLoader;
using VorlaEngine::EdgeCollider2D;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;

// Each edge is a component of one holder object, so all the points share the same local space and
// can be compared directly.
class EdgeHelpers : public SceneTesting::ScenePlayFixture
{
protected:
    // The holder is made after the base has set up, and anew for each test, so no colliders carry
    // over from one test to the next.
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        m_Holder = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(m_Holder, Managed::NewString("Edges"));
    }

    // Adds another collider to the holder on each call. The points are filled in before
    // set_points, so the collider receives a finished array.
    EdgeCollider2D* Edge(std::initializer_list<Vector2> points)
    {
        auto* edge = m_Holder->AddComponent<EdgeCollider2D>();
        auto* array = reinterpret_cast<Managed::ArrayOf<Vector2>*>(
            Managed::NewArray(Managed::ClassOf<Vector2>(), int32_t(points.size())));
        int32_t i = 0;
        for (const Vector2& point : points)
        {
            (*array)[i++] = point;
        }
        edge->set_points(array);
        return edge;
    }

    EdgeCollider2D* Edge(Vector2 a, Vector2 b) { return Edge({a, b}); }

    GameObject* m_Holder = nullptr;
};

// Shows that the helpers look at the two ends of an edge and not at the points between them.
TEST_F(EdgeHelpers, ClassifyConnectAndOverlap)
{
    EXPECT_FALSE(LevelLoader::IsHorizontal(Edge({10, 0}, {10, 50}))) << "vertical";
    EXPECT_TRUE(LevelLoader::IsHorizontal(Edge({10, 20}, {10, 20}))) << "zero length";
    // Near 100 the next float up is about 0.0000076 away, so 100.00001f is a different number from
    // 100 and an exact comparison would fail here.
    EXPECT_TRUE(LevelLoader::IsHorizontal(Edge({0, 100}, {64, 100.00001f}))) << "approximately level";

    EdgeCollider2D* top = Edge({0, 100}, {64, 100});
    EdgeCollider2D* bottom = Edge({0, 0}, {64, 0});
    // A connector must reach both levels: an edge from 0 to 100 joins them, one that ends at 90
    // falls short of the top.
    EXPECT_TRUE(LevelLoader::YConnect(Edge({0, 0}, {0, 100}), top, bottom));
    EXPECT_FALSE(LevelLoader::YConnect(Edge({0, 0}, {0, 90}), top, bottom));
    // The level edge meets the side edges at x 0 and x 64. It does so halfway up, at y 5, so their
    // ends need not coincide.
    EXPECT_TRUE(LevelLoader::XConnect(Edge({0, 5}, {64, 5}), Edge({0, 0}, {0, 10}), Edge({64, 0}, {64, 10})));

    // The first pair shares the end (10, 0). The second pair meets at (5, 5), which is an end of
    // neither edge.
    EXPECT_TRUE(LevelLoader::Overlap(Edge({0, 0}, {10, 0}), Edge({10, 0}, {20, 0})));
    EXPECT_FALSE(LevelLoader::Overlap(Edge({0, 0}, {10, 10}), Edge({0, 10}, {10, 0}))) << "crossing in the middle";

    // The midpoint of the two ends: (2 + 6) / 2 = 4 and (4 + 10) / 2 = 7.
    const Vector2 centre = LevelLoader::Center(Edge({2, 4}, {6, 10}));
    EXPECT_FLOAT_EQ(centre.x, 4.0f);
    EXPECT_FLOAT_EQ(centre.y, 7.0f);
}

// Offers one level edge, one upright edge away from the corners and three that join corners, to
// show how the two result slots are filled.
TEST_F(EdgeHelpers, FindConnectorsKeepsTheFirstAndTheLastPassingCandidate)
{
    EdgeCollider2D* top = Edge({0, 100}, {64, 100});
    EdgeCollider2D* bottom = Edge({0, 0}, {64, 0});
    auto* candidates = Managed::NewList<EdgeCollider2D*>();
    EdgeCollider2D* left = Edge({0, 0}, {0, 100});
    EdgeCollider2D* parallel = Edge({0, 50}, {64, 50});
    // Tall enough to connect, but it stands at x 30, while the ends of top and bottom are at 0 and
    // 64.
    EdgeCollider2D* elsewhere = Edge({30, 0}, {30, 100});
    EdgeCollider2D* right = Edge({64, 0}, {64, 100});
    // The same ends as `right` in the opposite order, so the direction in which an edge was drawn
    // must not matter.
    EdgeCollider2D* rightAgain = Edge({64, 100}, {64, 0});
    for (EdgeCollider2D* edge : {left, parallel, elsewhere, right, rightAgain})
    {
        candidates->Add(edge);
    }
    Managed::ArrayOf<EdgeCollider2D*>* found = LevelLoader::FindConnectors(top, bottom, candidates);
    ASSERT_EQ(found->Length(), 2);
    EXPECT_EQ((*found)[0], left);
    EXPECT_EQ((*found)[1], rightAgain) << "a later passing candidate replaces the second slot";

    // When nothing passes, the result is still an array with two slots, both null, so callers have
    // to check the slots.
    candidates->Clear();
    candidates->Add(parallel);
    found = LevelLoader::FindConnectors(top, bottom, candidates);
    EXPECT_EQ((*found)[0], nullptr);
    EXPECT_EQ((*found)[1], nullptr);
}

TEST_F(EdgeHelpers, CombineSpansTheNearAndFarEndsAndLogsBoth)
{
    EdgeCollider2D* joined = nullptr;
    const std::string log = CaptureReports(
        [&] {
            // The farther edge is passed first, so the result must come from the distances and not
            // from the argument order: (0, 10) is nearest to the origin and (128, 10) farthest.
            joined = LevelLoader::Combine(m_Holder, Edge({64, 10}, {128, 10}), Edge({0, 10}, {64, 10}));
        });
    ASSERT_NE(joined, nullptr);
    Managed::ArrayOf<Vector2>* points = joined->get_points();
    ASSERT_EQ(points->Length(), 2);
    EXPECT_EQ((*points)[0], Vector2(0, 10));
    EXPECT_EQ((*points)[1], Vector2(128, 10));
    EXPECT_NE(log.find(Game::Scene::SceneNames::kCombineInputLog), std::string::npos) << log;
    EXPECT_NE(log.find(Game::Scene::SceneNames::kCombineOutputLog), std::string::npos) << log;

    // Every end farther from the origin than (9999, 9999): that start stays the near end.
    joined = LevelLoader::Combine(m_Holder, Edge({20000, 20000}, {30000, 20000}), Edge({30000, 20000}, {40000, 20000}));
    // (9999, 9999) lies about 14140 from the origin and the nearest end, (20000, 20000), about
    // 28284, so no end replaces the starting value.
    EXPECT_EQ((*joined->get_points())[0], Vector2(9999, 9999));
    EXPECT_EQ((*joined->get_points())[1], Vector2(40000, 20000));
}

TEST_F(EdgeHelpers, AddPointsBlendsAndEveryEdgeHasItsTwoEnds)
{
    struct Case
    {
        float scale;
        Vector2 first;
        Vector2 second;
    };

    // The first point is the second argument moved toward the first by the scale, and the second
    // point the reverse: at 0.5 both are (6, 12), and at 0 the two have changed places.
    const Case cases[] = {
        {1.0f, {2, 4}, {10, 20}},
        {0.5f, {6, 12}, {6, 12}},
        {0.0f, {10, 20}, {2, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        Managed::ArrayOf<Vector2>* points = LevelLoader::addPoints({2, 4}, {10, 20}, c.scale);
        ASSERT_EQ(points->Length(), 2);
        EXPECT_EQ((*points)[0], c.first);
        EXPECT_EQ((*points)[1], c.second);
    }

    // The engine's edge collider refuses fewer than two points, so the helpers' index error has no
    // edge to meet: a one-point assignment leaves an edge the helpers read whole.
    EdgeCollider2D* single = Edge({{5, 5}});
    // Guards the call below, which reads both ends.
    ASSERT_GE(single->get_points()->Length(), 2);
    EXPECT_NO_THROW(LevelLoader::Center(single));
}
} // namespace

// The solid blocks' collider merge: the box lists of both scans on hand-made and random grids, and
// the consolidator on blocks under a loaded level's container; the edge colliders put round a box.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/EdgeConsolidator.h"
#include "Game/Scene/Play/LevelSolidObject2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
using Game::Scene::EdgeColliderAutoAdd;
using Game::Scene::EdgeConsolidator;
using Game::Scene::LevelLoader;
using Game::Scene::LevelSolidObject2;
using VorlaEngine::Bounds;
using VorlaEngine::BoxCollider2D;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// A block by its left, bottom, width and height.
struct Cell
{
    float x, y, w, h;
};

// Bounds takes a centre and a full size. The cell {64, 0, 64, 64} becomes the centre (96, 32) with
// size (64, 64) and no depth.
Bounds Box(const Cell& c)
{
    return Bounds(Vector3(c.x + c.w * 0.5f, c.y + c.h * 0.5f, 0.0f), Vector3(c.w, c.h, 0.0f));
}

std::vector<Bounds> Boxes(const std::vector<Cell>& cells)
{
    std::vector<Bounds> boxes;
    for (const Cell& c : cells)
    {
        boxes.push_back(Box(c));
    }
    return boxes;
}

// Order counts as well as content, and depth is ignored. Exact float comparison works because the
// grid's positions and half sizes are whole numbers.
bool SameLists(const std::vector<Bounds>& a, const std::vector<Bounds>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].center().x != b[i].center().x || a[i].center().y != b[i].center().y ||
            a[i].extents().x != b[i].extents().x || a[i].extents().y != b[i].extents().y)
        {
            return false;
        }
    }
    return true;
}

// One layout: the blocks in the order they are found, and the boxes expected from them in list
// order.
struct MergeCase
{
    const char* name;
    std::vector<Cell> cells;
    std::vector<Cell> expected;
};

// Shared by the test of the bare merge and the test of the consolidator on real blocks, so a new
// row here is checked in both.
const std::vector<MergeCase>& MergeCases()
{
    // The rightward pass is over before the upward one starts. In "L of three" the bottom pair
    // becomes 128 wide, so the 64 wide block above no longer matches it. In "column beside one as
    // tall" the two left blocks reach a height of 128 during the upward pass, too late to join
    // their right neighbour.
    static const std::vector<MergeCase> cases = {
        {"side by side", {{0, 0, 64, 64}, {64, 0, 64, 64}}, {{0, 0, 128, 64}}},
        {"stacked", {{0, 0, 64, 64}, {0, 64, 64, 64}}, {{0, 0, 64, 128}}},
        {"right one found first", {{64, 0, 64, 64}, {0, 0, 64, 64}}, {{0, 0, 128, 64}}},
        {"2 x 2 square", {{0, 64, 64, 64}, {64, 0, 64, 64}, {0, 0, 64, 64}, {64, 64, 64, 64}}, {{0, 0, 128, 128}}},
        {"L of three", {{0, 0, 64, 64}, {64, 0, 64, 64}, {0, 64, 64, 64}}, {{0, 0, 128, 64}, {0, 64, 64, 64}}},
        {"column beside one as tall",
         {{0, 0, 64, 64}, {0, 64, 64, 64}, {64, 0, 64, 128}},
         {{0, 0, 64, 128}, {64, 0, 64, 128}}},
        {"identical bounds", {{0, 0, 64, 64}, {0, 0, 64, 64}}, {{0, 0, 64, 64}, {0, 0, 64, 64}}},
        {"corner contact", {{0, 0, 64, 64}, {64, 64, 64, 64}}, {{0, 0, 64, 64}, {64, 64, 64, 64}}},
        {"different heights", {{0, 0, 64, 64}, {64, 0, 64, 128}}, {{0, 0, 64, 64}, {64, 0, 64, 128}}},
        {"gap between", {{0, 0, 64, 64}, {65, 0, 64, 64}}, {{0, 0, 64, 64}, {65, 0, 64, 64}}},
        {"far from the origin", {{6400, 3200, 64, 64}, {6464, 3200, 64, 64}}, {{6400, 3200, 128, 64}}},
    };
    return cases;
}

TEST(SolidBoxMerge, BothScansGiveThePassesBoxesInOrder)
{
    for (const MergeCase& c : MergeCases())
    {
        // Both scans change the list they are given, so each gets its own copy of the blocks.
        std::vector<Bounds> reference = Boxes(c.cells);
        EdgeConsolidator::MergeByRestart(reference);
        EXPECT_TRUE(SameLists(reference, Boxes(c.expected))) << c.name;
        // Compared with the restarted scan's result, which has just been checked against the
        // table.
        std::vector<Bounds> fast = Boxes(c.cells);
        EdgeConsolidator::MergeBoxes(fast);
        EXPECT_TRUE(SameLists(fast, reference)) << c.name;
    }
}

// The second box must lie to the right of the first for side 0, or above it for another side;
// swapping the two gives false. A touching pair is therefore found from one end only.
TEST(SolidBoxMerge, AdjoinsLooksOnlyRightwardsOrUpwards)
{
    const Bounds left = Box({0, 0, 64, 64});
    const Bounds right = Box({64, 0, 64, 64});
    const Bounds above = Box({0, 64, 64, 64});
    EXPECT_TRUE(EdgeConsolidator::Adjoins(0, left, right));
    EXPECT_FALSE(EdgeConsolidator::Adjoins(0, right, left));
    EXPECT_TRUE(EdgeConsolidator::Adjoins(1, left, above));
    EXPECT_TRUE(EdgeConsolidator::Adjoins(7, left, above)) << "any side but 0 looks up";
    EXPECT_FALSE(EdgeConsolidator::Adjoins(1, above, left));
    // The merged box spans both: from the left one's minimum (0, 0) to the right one's maximum
    // (128, 64).
    const Bounds merged = EdgeConsolidator::Merge(left, right);
    EXPECT_EQ(merged.min(), Vector3(0, 0, 0));
    EXPECT_EQ(merged.max(), Vector3(128, 64, 0));
}

// Grids as authored levels have them: rows of blocks with gaps, 64 x 64, 64 x 128 and 128 x 64
// blocks mixed, in a shuffled order.
std::vector<Bounds> RandomGrid(std::mt19937& random, int32_t columns, int32_t rows)
{
    std::vector<Cell> cells;
    // Marks grid places already covered, including those a larger block reaches into from the left
    // or from the row below.
    std::vector<bool> taken(size_t(columns * rows), false);
    // Of the ten values, 0 to 2 leave a gap, 3 to 7 give a single block, 8 asks for a tall one and
    // 9 for a wide one. A tall or wide block without room becomes a single one.
    std::uniform_int_distribution<int32_t> pick(0, 9);
    for (int32_t row = 0; row < rows; ++row)
    {
        for (int32_t column = 0; column < columns; ++column)
        {
            if (taken[size_t(row * columns + column)])
            {
                continue;
            }
            const int32_t p = pick(random);
            if (p < 3)
            {
                continue;
            }
            float w = 64.0f;
            float h = 64.0f;
            if (p == 8 && row + 1 < rows && !taken[size_t((row + 1) * columns + column)])
            {
                h = 128.0f;
                taken[size_t((row + 1) * columns + column)] = true;
            }
            else if (p == 9 && column + 1 < columns && !taken[size_t(row * columns + column + 1)])
            {
                // The place to the right may already belong to a tall block that starts one row
                // down, hence the check of its mark before widening.
                w = 128.0f;
                taken[size_t(row * columns + column + 1)] = true;
            }
            taken[size_t(row * columns + column)] = true;
            cells.push_back({float(column) * 64.0f, float(row) * 64.0f, w, h});
        }
    }
    // The merge depends on the order in which blocks are found, so the grid must not stay in row
    // order. The distribution and the shuffle are left to the standard library, so the same seed
    // may give other grids on another platform.
    std::shuffle(cells.begin(), cells.end(), random);
    return Boxes(cells);
}

TEST(SolidBoxMerge, TheFastScanEqualsTheRestartedScanOnRandomGrids)
{
    // A fixed seed repeats the run. One generator feeds the whole loop, so grid n depends on the
    // grids drawn before it.
    std::mt19937 random(201);
    for (int32_t n = 0; n < 200; ++n)
    {
        // Sizes run from 4 to 12 columns and 3 to 9 rows; n = 10 gives 5 by 6. As 9 and 7 share no
        // factor, the 63 combinations all occur within the 200 grids.
        const std::vector<Bounds> grid = RandomGrid(random, 4 + n % 9, 3 + n % 7);
        std::vector<Bounds> reference = grid;
        EdgeConsolidator::MergeByRestart(reference);
        std::vector<Bounds> fast = grid;
        EdgeConsolidator::MergeBoxes(fast);
        ASSERT_TRUE(SameLists(fast, reference))
            << "grid " << n << ": " << fast.size() << " against " << reference.size();
    }
}

// Puts real blocks under the container of a loaded, empty level and runs the consolidator there.
// Block and Consolidate add what they make to m_Made, which Clear uses to empty the level between
// cases.
class SolidBlocks : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        ASSERT_TRUE(LoadRecord(ReadLevel("<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                         "<Name>Blocks</Name><ListAllObjects /></Level>")));
    }

    // Allocation and construction are separate steps for a managed object; Construct has to run
    // before the object is used.
    static GameObject* NewObject(const char* name)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        return object;
    }

    // A block under the level container; without a box collider when `box` is false.
    GameObject* Block(const Cell& c, VorlaEngine::PhysicsMaterial2D* material = nullptr, bool box = true)
    {
        GameObject* object = NewObject("Block");
        // The object stands at the cell's centre, so a collider of the cell's size without an
        // offset covers the cell exactly.
        object->get_transform()->set_position(Vector3(c.x + c.w * 0.5f, c.y + c.h * 0.5f, 0.0f));
        if (box)
        {
            auto* collider = object->AddComponent<BoxCollider2D>();
            collider->set_size(Vector2(c.w, c.h));
            collider->set_sharedMaterial(material);
        }
        object->AddComponent<LevelSolidObject2>();
        object->get_transform()->SetParent(LevelLoader::Instance->LevelContainer);
        m_Made.push_back(object);
        return object;
    }

    // The consolidator's object as the loader makes it, started; its boxes.
    std::vector<BoxCollider2D*> Consolidate(std::string* log = nullptr)
    {
        GameObject* object = NewObject("Merged");
        object->get_transform()->SetParent(LevelLoader::Instance->LevelContainer);
        m_Made.push_back(object);
        // The capture spans both adding the component and the frame that starts it, so the log
        // holds whatever either step reports.
        const std::string captured = CaptureReports(
            [&]
            {
                object->AddComponent<EdgeConsolidator>();
                RunFrames(1);
            });
        if (log != nullptr)
        {
            *log = captured;
        }
        // The boxes come back in component order, which the callers compare index by index with
        // the expected list.
        std::vector<BoxCollider2D*> boxes;
        Managed::ArrayOf<BoxCollider2D*>* found = object->GetComponents<BoxCollider2D>();
        for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
        {
            boxes.push_back((*found)[i]);
        }
        return boxes;
    }

    // Destroys at once rather than at the end of a frame, so the next case's consolidator does not
    // find the old blocks under the container.
    void Clear()
    {
        for (GameObject* object : m_Made)
        {
            Object::DestroyImmediate(object);
        }
        m_Made.clear();
    }

    // Makes the engine's own material object, gives it its default values with Reset and returns
    // the script object that stands for it.
    static VorlaEngine::PhysicsMaterial2D* NewMaterial()
    {
        auto* material =
            static_cast<::PhysicsMaterial2D*>(CreateObjectByClassID(::PhysicsMaterial2D::kClassID, 0, kMemBaseObject));
        material->Reset();
        return SpriteBatchTesting::ScriptOf<VorlaEngine::PhysicsMaterial2D>(material);
    }

    std::vector<GameObject*> m_Made;
};

TEST_F(SolidBlocks, TheConsolidatorPutsThePassesBoxesOnItsObjectAndSwitchesTheBlocksOff)
{
    for (const MergeCase& c : MergeCases())
    {
        std::vector<GameObject*> blocks;
        for (const Cell& cell : c.cells)
        {
            blocks.push_back(Block(cell));
        }
        std::string log;
        const std::vector<BoxCollider2D*> boxes = Consolidate(&log);
        // Stops the test on a wrong count, since the loop below indexes the expected list by box.
        ASSERT_EQ(boxes.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const Bounds want = Box(c.expected[i]);
            // The physics reports a collider's bounds a few millionths inside its box.
            EXPECT_NEAR(boxes[i]->get_offset().x, want.center().x, 1e-3f) << c.name;
            EXPECT_NEAR(boxes[i]->get_offset().y, want.center().y, 1e-3f) << c.name;
            EXPECT_NEAR(boxes[i]->get_size().x, want.size().x, 1e-3f) << c.name;
            EXPECT_NEAR(boxes[i]->get_size().y, want.size().y, 1e-3f) << c.name;
            EXPECT_EQ(boxes[i]->get_sharedMaterial(), nullptr) << c.name << ": no block has a material";
        }
        // The block keeps its collider, switched off: the component must still be found here for
        // the check to run.
        for (GameObject* block : blocks)
        {
            EXPECT_FALSE(block->GetComponent<BoxCollider2D>()->get_enabled()) << c.name;
        }
        const std::string line =
            std::string(Game::Scene::SceneNames::kConsolidationCountLog) + std::to_string(boxes.size());
        EXPECT_NE(log.find(line), std::string::npos) << c.name << ": " << log;
        // The cases share one level, so blocks left over would be merged into the next layout.
        Clear();
    }
}

// The blocks' own boxes go off, and the aim prediction skips a switched-off collider: each block's
// obstacle takes the merged box it lies in, which stands at the blocks' depth (the prediction meets
// boxes on all three axes), so a path still meets every block.
TEST_F(SolidBlocks, EachBlocksObstacleTakesTheMergedBoxItLiesInAtTheBlocksDepth)
{
    // The L of three again: the first two cells become one box of 128 x 64, and the third keeps a
    // box of its own.
    const Cell cells[] = {{0, 0, 64, 64}, {64, 0, 64, 64}, {0, 64, 64, 64}};
    std::vector<Game::Scene::PredictionObstacle*> obstacles;
    for (const Cell& cell : cells)
    {
        GameObject* block = Block(cell);
        Vector3 at = block->get_transform()->get_position();
        // Block places things at depth 0. Moving them to 1 shows that the merged box takes its
        // depth from the blocks.
        block->get_transform()->set_position(Vector3(at.x, at.y, 1.0f));
        obstacles.push_back(block->AddComponent<Game::Scene::PredictionObstacle>());
        // Before the merge the obstacle points at its own block's box, so the change seen later
        // comes from the consolidator.
        ASSERT_EQ(obstacles.back()->Collider, block->GetComponent<BoxCollider2D>());
    }
    const std::vector<BoxCollider2D*> boxes = Consolidate();
    ASSERT_EQ(boxes.size(), 2u);
    for (size_t i = 0; i < obstacles.size(); ++i)
    {
        SCOPED_TRACE(i);
        auto* merged = static_cast<BoxCollider2D*>(obstacles[i]->Collider);
        // Proves that the obstacle's collider is one of the boxes just made, not the block's old
        // one.
        ASSERT_NE(std::find(boxes.begin(), boxes.end(), merged), boxes.end());
        EXPECT_TRUE(merged->get_enabled());
        const Bounds bounds = merged->get_bounds();
        const float x = cells[i].x + cells[i].w * 0.5f;
        const float y = cells[i].y + cells[i].h * 0.5f;
        // The cell's centre must lie strictly inside the merged box. For the second cell that is
        // (96, 32) within 0 to 128 by 0 to 64.
        EXPECT_TRUE(x > bounds.min().x && x < bounds.max().x && y > bounds.min().y && y < bounds.max().y);
        EXPECT_EQ(bounds.center().z, 1.0f);
    }
    EXPECT_EQ(obstacles[0]->Collider, obstacles[1]->Collider) << "the run of two shares one box";
    EXPECT_NE(obstacles[0]->Collider, obstacles[2]->Collider);
}

TEST_F(SolidBlocks, TheFirstMaterialFoundGoesOnEveryBoxAndABlockWithoutABoxIsNamedAndSkipped)
{
    VorlaEngine::PhysicsMaterial2D* first = NewMaterial();
    VorlaEngine::PhysicsMaterial2D* later = NewMaterial();
    // The first block has no material, so the search has to go past it to the second.
    Block({0, 0, 64, 64});
    Block({64, 0, 64, 64}, first);
    // Too far off to merge with the pair, so it gets its own box, and that box still carries the
    // first material rather than this one.
    Block({500, 0, 64, 64}, later);
    GameObject* bare = Block({200, 0, 64, 64}, nullptr, false);
    std::string log;
    const std::vector<BoxCollider2D*> boxes = Consolidate(&log);
    // One box for the pair from 0 to 128 and one for the block at 500; the block without a
    // collider adds none.
    ASSERT_EQ(boxes.size(), 2u);
    for (BoxCollider2D* box : boxes)
    {
        EXPECT_EQ(box->get_sharedMaterial(), first);
    }
    EXPECT_NE(log.find(std::string(Game::Scene::SceneNames::kConsolidationSkipLog) + Managed::ToUtf8(bare->get_name())),
              std::string::npos)
        << log;
}

TEST_F(SolidBlocks, ABlockIsNamedAfterItsPlaceAndRecordsItsWholeSize)
{
    // The centre is 100 + 128 / 2 = 164 and 36 + 64.5 / 2 = 68.25, the two numbers expected in the
    // name.
    GameObject* block = Block({100, 36, 128, 64.5f});
    RunFrames(1);
    std::string name = Game::Scene::SceneNames::kSolidBlockPrefix;
    name.append("164").append(Game::Scene::SceneNames::kSolidBlockSeparator).append("68.25");
    EXPECT_EQ(Managed::ToUtf8(block->get_name()), name);
    auto* solid = block->GetComponent<LevelSolidObject2>();
    // The component keeps the fractional height of 64.5; the fraction is dropped when the record
    // is generated.
    EXPECT_EQ(solid->Bounds.size(), Vector3(128, 64.5f, 0));
    Game::LevelObject* record = solid->GenerateType();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->BoundingRect.width(), 128.0f);
    EXPECT_EQ(record->BoundingRect.height(), 64.0f) << "truncated to whole units";
}

TEST_F(SolidBlocks, WithoutALevelContainerTheConsolidatorDoesNothing)
{
    Block({0, 0, 64, 64});
    // Touches the first block at the same height, so a consolidator that did run would merge the
    // two and leave a box behind.
    Block({64, 0, 64, 64});
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    LevelLoader::Instance->LevelContainer = nullptr;
    // Made by hand because Consolidate would parent the object to the container that has just been
    // taken away.
    GameObject* object = NewObject("Merged");
    m_Made.push_back(object);
    object->AddComponent<EdgeConsolidator>();
    RunFrames(1);
    // Put back before the checks, so the loader has its container again even if one of them fails.
    LevelLoader::Instance->LevelContainer = container;
    EXPECT_EQ(object->GetComponent<BoxCollider2D>(), nullptr);
    EXPECT_TRUE(m_Made[0]->GetComponent<BoxCollider2D>()->get_enabled());
}

// With size (100, 50) and offset (10, 0) the box runs from -40 to 60 and from -25 to 25. Top and
// bottom keep their length. At a VertScale of 0.9 each end of a side moves in by 5, a tenth of the
// full height, so the sides run from 20 to -20: 40 long, not 45.
TEST_F(SolidBlocks, EdgesRoundABoxShortenTheSidesAboutTheirMiddles)
{
    GameObject* object = NewObject("Edged");
    m_Made.push_back(object);
    // A position away from the origin shows that the edge points are local to the object, since
    // 300 and 200 appear in none of them.
    object->get_transform()->set_position(Vector3(300, 200, 0));
    auto* box = object->AddComponent<BoxCollider2D>();
    box->set_size(Vector2(100, 50));
    box->set_offset(Vector2(10, 0));
    auto* edges = object->AddComponent<EdgeColliderAutoAdd>();
    edges->VertScale = 0.9f;
    RunFrames(1);
    Managed::ArrayOf<VorlaEngine::EdgeCollider2D*>* found = object->GetComponents<VorlaEngine::EdgeCollider2D>();
    ASSERT_EQ(found->Length(), 4);

    // In the order the edges are added: top, bottom, left, right.
    const struct
    {
        Vector2 from, to;
    } expected[] = {{{-40, 25}, {60, 25}}, {{-40, -25}, {60, -25}}, {{-40, 20}, {-40, -20}}, {{60, 20}, {60, -20}}};

    for (int32_t i = 0; i < 4; ++i)
    {
        Managed::ArrayOf<Vector2>* points = (*found)[i]->get_points();
        ASSERT_EQ(points->Length(), 2);
        EXPECT_EQ((*points)[0], expected[i].from) << "edge " << i;
        EXPECT_EQ((*points)[1], expected[i].to) << "edge " << i;
    }
    // The edges take the box's place, so the box is switched off.
    EXPECT_FALSE(box->get_enabled());
}
} // namespace

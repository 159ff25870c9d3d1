/*
 * Builds the obstacle index from the top down. Quadtree2::New stores the depth and makes a root;
 * the root reads the level's obstacles into a shared list, and each cell makes its four children
 * before it returns. Bottom cells filter that list by collider box, while moving obstacles go to
 * the root alone. The shared list is emptied once the tree stands, but the rank table stays to
 * answer HierarchyRank.
 */
#include "Game/Scene/Play/Quadtree2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <unordered_map>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::Bounds;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

int32_t Quadtree2::MaxLevels = 2;

namespace
{
// The level container's obstacles, read once by the root and handed to its cells while they are made.
std::vector<PredictionObstacle*> s_Building;
// Refilled whenever a root is made, so the ranks are those of the latest gathering.
std::unordered_map<const PredictionObstacle*, int32_t> s_Rank;

// Both containers are cleared before the early return, so without a loader or level container the
// tree is still built, with empty lists and no ranks.
void GatherObstacles()
{
    s_Building.clear();
    s_Rank.clear();
    LevelLoader* loader = LevelLoader::Instance;
    if (!Object::op_Implicit(loader) || !Object::op_Implicit(loader->LevelContainer))
    {
        return;
    }
    Managed::ArrayOf<PredictionObstacle*>* all = loader->LevelContainer->GetComponentsInChildren<PredictionObstacle>();
    for (int32_t i = 0; all != nullptr && i < all->Length(); ++i)
    {
        // The rank is taken before the push, so it equals the index the obstacle is about to get:
        // the third one found gets 2.
        s_Rank.emplace((*all)[i], int32_t(s_Building.size()));
        s_Building.push_back((*all)[i]);
    }
}

// An empty list still asks for an array, of length 0, instead of leaving the field null.
Managed::ArrayOf<PredictionObstacle*>* ToArray(const std::vector<PredictionObstacle*>& list)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<PredictionObstacle*>*>(
        Managed::NewArray(Managed::ClassOf<PredictionObstacle>(), int32_t(list.size())));
    for (size_t i = 0; i < list.size(); ++i)
    {
        (*array)[int32_t(i)] = list[i];
    }
    return array;
}

// Compares boxes, so a round collider also counts in a cell that only a corner of its box reaches.
// An obstacle without a collider meets no cell, though it keeps its rank.
bool Meets(PredictionObstacle* obstacle, const Bounds& cell)
{
    return Object::op_Implicit(obstacle->Collider) && obstacle->Collider->get_bounds().Intersects(cell);
}

// The loop index doubles as the creation number, so a child's position in the array tells which
// quarter it covers.
void MakeChildren(Quad2* quad)
{
    quad->QuadChildren = reinterpret_cast<Managed::ArrayOf<Quad2*>*>(Managed::NewArray(Managed::ClassOf<Quad2>(), 4));
    for (int32_t i = 0; i < 4; ++i)
    {
        (*quad->QuadChildren)[i] = Quad2::New(quad, i);
    }
}
} // namespace

// Makes the root when there is no parent, otherwise a cell one level deeper. With MaxLevels at 2
// that gives a root at level 0, four cells at level 1 and sixteen bottom cells at level 2.
Quad2* Quad2::New(Quad2* parentQuad, int32_t creationNumber)
{
    auto* quad = reinterpret_cast<Quad2*>(Managed::NewObject(Managed::ClassOf<Quad2>()));
    quad->QuadParent = parentQuad;
    if (parentQuad == nullptr)
    {
        // Centre and full size: a Width of 800 spans x from 0 to 800. In depth the box runs from
        // -49 to 51, and the cells below keep that range.
        quad->Bounds = VorlaEngine::Bounds(Vector3(CamMobile::Width / 2.0f, CamMobile::Height / 2.0f, 1.0f),
                                           Vector3(CamMobile::Width, CamMobile::Height, 100.0f));
        quad->QuadLevel = 0;
        // Must precede MakeChildren, since the bottom cells read the gathered list while they are
        // being made.
        GatherObstacles();
        MakeChildren(quad);
        std::vector<PredictionObstacle*> moving;
        for (PredictionObstacle* obstacle : s_Building)
        {
            if (obstacle->Type == PredictionType::Dynamic)
            {
                moving.push_back(obstacle);
            }
        }
        quad->DynamicObstacles = ToArray(moving);
        // Safe to empty only here, after the whole recursion and the moving list are done.
        s_Building.clear();
        return quad;
    }
    quad->QuadLevel = parentQuad->QuadLevel + 1;
    quad->IsBottomQuad = quad->QuadLevel == Quadtree2::MaxLevels;
    static constexpr float kTowards[4][2] = {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}};
    // Keeps the index inside the table whatever number comes in: 5 becomes 1. From 0 to 3 the
    // quarters are low x and low y, low x and high y, high x and high y, high x and low y.
    const int32_t slot = creationNumber & 3;
    quad->Bounds = quad->SubdivideBounds(kTowards[slot][0], kTowards[slot][1]);
    // A tree told to have no levels below the root still ends at the first cells.
    if (quad->IsBottomQuad || quad->QuadLevel >= Quadtree2::MaxLevels)
    {
        quad->IsBottomQuad = true;
        std::vector<PredictionObstacle*> listed;
        for (PredictionObstacle* obstacle : s_Building)
        {
            // An obstacle across a border is listed in each bottom cell it meets, so a walk over
            // several cells can come upon it more than once. Moving ones are left out because
            // their place at build time does not last.
            if (obstacle->Type != PredictionType::Dynamic && Meets(obstacle, quad->Bounds))
            {
                listed.push_back(obstacle);
            }
        }
        quad->ListOfObstacles = ToArray(listed);
        return quad;
    }
    MakeChildren(quad);
    return quad;
}

// Reads QuadParent, which New therefore sets first; a root has none to divide. For a parent from
// (0, 0) to (800, 600), the fractions 0.25 and 0.75 give the centre (200, 450) and the size 400 by
// 300.
VorlaEngine::Bounds Quad2::SubdivideBounds(float towardsRight, float towardsTop) const
{
    const VorlaEngine::Bounds& parent = QuadParent->Bounds;
    const Vector3 lo = parent.min();
    const Vector3 hi = parent.max();
    const Vector3 size = parent.size();
    return VorlaEngine::Bounds(Vector3(VorlaEngine::Mathf::Lerp(lo.x, hi.x, towardsRight),
                                       VorlaEngine::Mathf::Lerp(lo.y, hi.y, towardsTop), 1.0f),
                               Vector3(size.x / 2.0f, size.y / 2.0f, size.z));
}

Quadtree2* Quadtree2::New(int32_t maxLevels)
{
    // Set before the root is made, because the cells compare their level with it during
    // construction.
    MaxLevels = maxLevels;
    auto* tree = reinterpret_cast<Quadtree2*>(Managed::NewObject(Managed::ClassOf<Quadtree2>()));
    tree->QuadRoot = Quad2::New(nullptr, 0);
    return tree;
}

int32_t Quadtree2::HierarchyRank(const PredictionObstacle* obstacle)
{
    const auto found = s_Rank.find(obstacle);
    return found == s_Rank.end() ? -1 : found->second;
}

namespace
{
// Returns the shared state to its starting values; the 2 has to match the initial value of
// MaxLevels above.
const GameStaticsReset s_Reset(
    []
    {
        Quadtree2::MaxLevels = 2;
        s_Rank.clear();
        s_Building.clear();
    });

Managed::Class* const s_Quad2 = Managed::ClassBuilder<Quad2>(kGameImage, "Game.Scene", "Quad2")
                                    .Field<&Quad2::Bounds>("Bounds")
                                    .Field<&Quad2::QuadParent>("QuadParent")
                                    .Field<&Quad2::QuadChildren>("QuadChildren")
                                    .Field<&Quad2::ListOfObstacles>("ListOfObstacles")
                                    .Field<&Quad2::DynamicObstacles>("DynamicObstacles")
                                    .Field<&Quad2::IsBottomQuad>("IsBottomQuad")
                                    .Field<&Quad2::QuadLevel>("QuadLevel")
                                    .Method<&Quad2::SubdivideBounds>("SubdivideBounds")
                                    .Register();

Managed::Class* const s_Quadtree2 = Managed::ClassBuilder<Quadtree2>(kGameImage, "Game.Scene", "Quadtree2")
                                        .StaticField<int32_t>("MaxLevels", &Quadtree2::MaxLevels)
                                        .Field<&Quadtree2::QuadRoot>("QuadRoot")
                                        .Register();
} // namespace
} // namespace Game::Scene

#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Bounds.h"

#include <cstdint>

namespace Game::Scene
{
class PredictionObstacle;

// One cell of the aim prediction's obstacle index. A cell splits into four down to the tree's
// MaxLevels; a bottom cell lists the static and trigger obstacles whose collider box meets it (in
// hierarchy order), and the root lists every moving one.
struct Quad2 : Managed::Object
{
    VorlaEngine::Bounds Bounds;
    Quad2* QuadParent;
    Managed::ArrayOf<Quad2*>* QuadChildren;
    Managed::ArrayOf<PredictionObstacle*>* ListOfObstacles;
    Managed::ArrayOf<PredictionObstacle*>* DynamicObstacles;
    bool IsBottomQuad;
    int32_t QuadLevel;

    // A root without a parent covers the mobile camera's level size; a child takes the quarter
    // of its parent that its creation number (0 to 3) names.
    static Quad2* New(Quad2* parentQuad, int32_t creationNumber);
    // The quarter of this cell's parent whose centre lies at these fractions of the parent's box.
    VorlaEngine::Bounds SubdivideBounds(float towardsRight, float towardsTop) const;
};

// The obstacle index over the level container's obstacles as they are when it is made.
struct Quadtree2 : Managed::Object
{
    // Shared by every tree: each construction sets it.
    static int32_t MaxLevels;
    Quad2* QuadRoot;

    static Quadtree2* New(int32_t maxLevels);
    // The obstacle's place among the obstacles this tree was built from; -1 when it is not one.
    static int32_t HierarchyRank(const PredictionObstacle* obstacle);
};
} // namespace Game::Scene

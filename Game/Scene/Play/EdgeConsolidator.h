#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>
#include <vector>

namespace VorlaEngine
{
class BoxCollider2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// The merge of the solid blocks' box colliders. The level loader adds it, once a level is built, to
// an object at the world origin under the level container; at Start it switches every block's own
// box off and puts as few boxes on its own object as two passes find: first runs of blocks side by
// side with the same top and bottom, then stacks with the same left and right. The horizontal pass
// is not repeated after the vertical one.
class EdgeConsolidator : public VorlaEngine::MonoBehaviour
{
public:
    void Start();

    // Side 0: `bc2` sits flush against the right of `bc1` with the same top and bottom. Any other
    // side: `bc2` sits flush on top of `bc1` with the same left and right. Tolerant comparisons.
    static bool Adjoins(int32_t side, const VorlaEngine::Bounds& bc1, const VorlaEngine::Bounds& bc2);
    // `b1` spread from its own minimum to `b2`'s maximum.
    static VorlaEngine::Bounds Merge(VorlaEngine::Bounds b1, const VorlaEngine::Bounds& b2);

    // Both passes, merging in place. Each pass takes the first adjoining pair (i, j) in scan order,
    // merges j into i, removes j and looks again from the first pair, until a scan merges nothing.
    // This one rescans from the start after every merge; it is the reference the fast form is held to.
    static void MergeByRestart(std::vector<VorlaEngine::Bounds>& boxes);
    // The same merges in the same order, with the same result: after a merge only the pairs that
    // name the merged box can be new, so the scan checks those before it and resumes at the merged box.
    static void MergeBoxes(std::vector<VorlaEngine::Bounds>& boxes);
};

// Surrounds the box collider on its object with four edge colliders (top, bottom, left, right), the
// vertical two shortened about their middles by VertScale, and switches the box off.
class EdgeColliderAutoAdd : public VorlaEngine::MonoBehaviour
{
public:
    float VertScale;
    bool DisableExistingCollider;
    Managed::ArrayOf<VorlaEngine::Vector2>* coords;

    static void Construct(EdgeColliderAutoAdd* self);
    void Start();
    // What Start does; each run adds four more edges.
    void RunManually();
    // Fills and returns `coords`: the edge from v1 to v2, scaled about its middle.
    Managed::ArrayOf<VorlaEngine::Vector2>* addPoints(VorlaEngine::Vector2 v1, VorlaEngine::Vector2 v2, float scale);
};
} // namespace Game::Scene

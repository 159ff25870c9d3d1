/*
 * Replaces the box colliders of a level's solid blocks with fewer, larger ones, and separately
 * outlines a single box with edge colliders. EdgeConsolidator::Start gathers the blocks' bounds,
 * has MergeBoxes shrink the list in place, builds a collider from each box left and points the
 * prediction obstacles at them. Both forms of the merge share Adjoins and Merge, so a change to
 * either affects them alike. EdgeColliderAutoAdd works on its own object only and takes no part in
 * the merge.
 */
#include "Game/Scene/Play/EdgeConsolidator.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/LevelSolidObject2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <string>

namespace Game::Scene
{
using VorlaEngine::Bounds;
using VorlaEngine::Mathf;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// The test has a direction: with A spanning x 0 to 16 and B 16 to 32 at equal heights, side 0
// holds for (A, B) but not for (B, A). The scans therefore try each pair both ways round. Depth is
// not compared.
bool EdgeConsolidator::Adjoins(int32_t side, const Bounds& bc1, const Bounds& bc2)
{
    const Vector3 min1 = bc1.min();
    const Vector3 max1 = bc1.max();
    const Vector3 min2 = bc2.min();
    const Vector3 max2 = bc2.max();
    if (side == 0)
    {
        return Mathf::Approximately(max1.x, min2.x) && Mathf::Approximately(max1.y, max2.y) &&
               Mathf::Approximately(min1.y, min2.y);
    }
    return Mathf::Approximately(max1.y, min2.y) && Mathf::Approximately(min1.x, min2.x) &&
           Mathf::Approximately(max1.x, max2.x);
}

// Only right for a pair that Adjoins accepted in this order. (0, 0)-(16, 16) and (16, 0)-(32, 16)
// give (0, 0)-(32, 16); swapped, the result would have no width.
Bounds EdgeConsolidator::Merge(Bounds b1, const Bounds& b2)
{
    b1.SetMinMax(b1.min(), b2.max());
    return b1;
}

namespace
{
// The scans also pair a box with itself, and the inequality turns that down. Without it a box of
// zero width would adjoin itself and be erased. Two identical boxes are not merged either.
bool Merges(int32_t side, const Bounds& a, const Bounds& b)
{
    return a != b && EdgeConsolidator::Adjoins(side, a, b);
}

// Each merge shortens the list by one, so the loop ends: n boxes allow at most n - 1 merges,
// followed by one scan that finds nothing.
void RestartPass(int32_t side, std::vector<Bounds>& boxes)
{
    bool merged = true;
    while (merged)
    {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
        {
            for (size_t j = 0; j < boxes.size(); ++j)
            {
                if (Merges(side, boxes[i], boxes[j]))
                {
                    // The merged box is stored before the erase, while both indices still hold. An
                    // erase below i shifts it down one place, which does not matter here because
                    // the scan starts over.
                    boxes[i] = EdgeConsolidator::Merge(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + std::ptrdiff_t(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}

// The restarted scan finds, after a merge at (i, j), the first pair of the new list in scan order.
// Every pair of two boxes the merge left alone failed before and fails again, and the rows before the
// merged box were scanned in full: there only the pair naming the merged box can hold. So the first
// earlier row that merges with it is next, and failing that the scan goes on from the merged box's row.
void ResumePass(int32_t side, std::vector<Bounds>& boxes)
{
    // Rows before i have no partner left in the list. Take the x ranges C 32-48, A 0-16, B 16-32
    // in that order: C finds nothing, A takes in B to become 0-32, and no earlier row adjoins it.
    // Row 1 is then scanned again, takes in C at index 0, and the single box 0-48 moves to row 0.
    size_t i = 0;
    while (i < boxes.size())
    {
        size_t j = 0;
        while (j < boxes.size() && !Merges(side, boxes[i], boxes[j]))
        {
            ++j;
        }
        if (j == boxes.size())
        {
            ++i;
            continue;
        }
        // A chain of merges, each into the box merged last or into an earlier row that adjoins it.
        while (true)
        {
            boxes[i] = EdgeConsolidator::Merge(boxes[i], boxes[j]);
            boxes.erase(boxes.begin() + std::ptrdiff_t(j));
            // Removing an entry below i moves the merged box down: with i = 3 and j = 1 it now
            // stands at 2.
            if (j < i)
            {
                --i;
            }
            size_t earlier = 0;
            while (earlier < i && !Merges(side, boxes[earlier], boxes[i]))
            {
                ++earlier;
            }
            if (earlier == i)
            {
                break;
            }
            // The earlier row becomes the growing box and the one just merged its partner. As j is
            // now above i, the next erase leaves i in place.
            j = i;
            i = earlier;
        }
    }
}
} // namespace

// Has to keep the same order of passes as MergeBoxes, or the two results can no longer be
// compared.
void EdgeConsolidator::MergeByRestart(std::vector<Bounds>& boxes)
{
    RestartPass(0, boxes);
    RestartPass(1, boxes);
}

// Four 16-unit blocks in a square become two 32 by 16 rows, then one 32 by 32 box. Three blocks in
// an L stay two boxes, because the merged row is wider than the block above it. Swapping the
// passes would join the upright part of the L instead.
void EdgeConsolidator::MergeBoxes(std::vector<Bounds>& boxes)
{
    ResumePass(0, boxes);
    ResumePass(1, boxes);
}

// Entry n of colliders, boxes and later blockBoxes belongs to the same block, and a block without
// a box collider is added to none of them. The obstacle loop at the end depends on this pairing.
void EdgeConsolidator::Start()
{
    LevelLoader* loader = LevelLoader::Instance;
    if (!Object::op_Implicit(loader) || !Object::op_Implicit(loader->LevelContainer))
    {
        return;
    }
    Managed::ArrayOf<LevelSolidObject2*>* blocks = loader->LevelContainer->GetComponentsInChildren<LevelSolidObject2>();
    std::vector<VorlaEngine::BoxCollider2D*> colliders;
    std::vector<Bounds> boxes;
    VorlaEngine::PhysicsMaterial2D* material = nullptr;
    const int32_t count = blocks != nullptr ? blocks->Length() : 0;
    colliders.reserve(size_t(count));
    boxes.reserve(size_t(count));
    for (int32_t n = 0; n < count; ++n)
    {
        LevelSolidObject2* block = (*blocks)[n];
        auto* collider = block->GetComponent<VorlaEngine::BoxCollider2D>();
        if (!Object::op_Implicit(collider))
        {
            const std::string name = Managed::ToUtf8(block->get_gameObject()->get_name());
            VorlaEngine::Debug::Log(Managed::NewString(SceneNames::kConsolidationSkipLog + name));
            continue;
        }
        colliders.push_back(collider);
        boxes.push_back(collider->get_bounds());
        // The first material found goes to every merged box, whatever the later blocks use; it
        // stays null if no block has one.
        if (material == nullptr)
        {
            VorlaEngine::PhysicsMaterial2D* shared = collider->get_sharedMaterial();
            if (Object::op_Implicit(shared))
            {
                material = shared;
            }
        }
    }

    // MergeBoxes alters and shortens its list, so the blocks' own bounds are copied first for the
    // depth and the obstacle lookup below.
    const std::vector<Bounds> blockBoxes = boxes;
    MergeBoxes(boxes);

    print(Managed::NewString(SceneNames::kConsolidationCountLog + std::to_string(boxes.size())));
    // The blocks' boxes go off before the merged ones are added, so no block is covered twice.
    for (VorlaEngine::BoxCollider2D* collider : colliders)
    {
        collider->set_enabled(false);
    }
    VorlaEngine::GameObject* own = get_gameObject();
    // The merged boxes stand at the blocks' depth: the aim prediction meets boxes on all three axes.
    if (!blockBoxes.empty())
    {
        VorlaEngine::Transform* transform = own->get_transform();
        const Vector3 at = transform->get_position();
        transform->set_position(Vector3(at.x, at.y, blockBoxes.front().center().z));
    }
    std::vector<VorlaEngine::BoxCollider2D*> merged;
    merged.reserve(boxes.size());
    for (const Bounds& box : boxes)
    {
        auto* added = own->AddComponent<VorlaEngine::BoxCollider2D>();
        added->set_size(Vector2(box.size().x, box.size().y));
        // Bounds are in world space and the offset is local, so this relies on the object standing
        // at x and y 0, unrotated and unscaled. A box (0, 0)-(32, 16) gets size (32, 16) and
        // offset (16, 8).
        added->set_offset(Vector2(box.center().x, box.center().y));
        added->set_sharedMaterial(material);
        merged.push_back(added);
    }
    // A block's box is off from now on, and the aim prediction skips a switched-off collider: the
    // block's obstacle takes the merged box its own lies in, so the path still meets the block.
    for (size_t n = 0; n < colliders.size(); ++n)
    {
        auto* obstacle = colliders[n]->GetComponent<PredictionObstacle>();
        // An obstacle that refers to some other collider keeps it.
        if (!Object::op_Implicit(obstacle) || obstacle->Collider != colliders[n])
        {
            continue;
        }
        // The centre is used because a corner on a shared edge would also lie in the neighbouring
        // box. A block (16, 0)-(32, 16) has its centre at (24, 8), inside the merged (0, 0)-(32,
        // 16). Box m and merged[m] belong together.
        const Vector3 centre = blockBoxes[n].center();
        for (size_t m = 0; m < boxes.size(); ++m)
        {
            const Vector3 low = boxes[m].min();
            const Vector3 high = boxes[m].max();
            if (centre.x >= low.x && centre.x <= high.x && centre.y >= low.y && centre.y <= high.y)
            {
                obstacle->Collider = merged[m];
                break;
            }
        }
    }
}

// A VertScale of 1 leaves the left and right edges at full height.
void EdgeColliderAutoAdd::Construct(EdgeColliderAutoAdd* self)
{
    self->VertScale = 1.0f;
    self->DisableExistingCollider = true;
}

void EdgeColliderAutoAdd::Start()
{
    RunManually();
}

void EdgeColliderAutoAdd::RunManually()
{
    auto* box = GetComponent<VorlaEngine::BoxCollider2D>();
    if (!Object::op_Implicit(box))
    {
        return;
    }
    // Half extents come from the world bounds and the offset is local, so the corners fit an
    // object that is neither scaled nor rotated. Extents (8, 8) with offset (0, 4) put the top
    // left at (-8, 12) and the bottom right at (8, -4).
    const Vector3 e = box->get_bounds().extents();
    const Vector2 o = box->get_offset();
    const Vector2 tl = Vector2(-e.x, e.y) + o;
    const Vector2 tr = Vector2(e.x, e.y) + o;
    const Vector2 bl = Vector2(-e.x, -e.y) + o;
    const Vector2 br = Vector2(e.x, -e.y) + o;
    // A new array for each run; the four edges below share it, each addPoints call overwriting the
    // points of the one before.
    coords = reinterpret_cast<Managed::ArrayOf<Vector2>*>(Managed::NewArray(Managed::ClassOf<Vector2>(), 2));
    VorlaEngine::PhysicsMaterial2D* material = box->get_sharedMaterial();

    const struct
    {
        Vector2 v1;
        Vector2 v2;
        float scale;
    } edges[] = {{tl, tr, 1.0f}, {bl, br, 1.0f}, {tl, bl, VertScale}, {tr, br, VertScale}};

    for (const auto& edge : edges)
    {
        auto* collider = get_gameObject()->AddComponent<VorlaEngine::EdgeCollider2D>();
        collider->set_points(addPoints(edge.v1, edge.v2, edge.scale));
        collider->set_sharedMaterial(material);
    }
    // Comes last, once bounds, offset and material have been read. With DisableExistingCollider
    // false this switches the box on, even if it was off before.
    box->set_enabled(!DisableExistingCollider);
}

// Each end is blended with the other, so the length shrinks by 2 * scale - 1, not by scale. From
// (0, 10) to (0, 0) at 0.75 the ends become (0, 7.5) and (0, 2.5), half the length about the same
// middle; at 0.5 both ends meet there.
Managed::ArrayOf<Vector2>* EdgeColliderAutoAdd::addPoints(Vector2 v1, Vector2 v2, float scale)
{
    // The method can be called without RunManually, so a missing or short array is replaced before
    // the two writes.
    if (coords == nullptr || coords->Length() < 2)
    {
        coords = reinterpret_cast<Managed::ArrayOf<Vector2>*>(Managed::NewArray(Managed::ClassOf<Vector2>(), 2));
    }
    (*coords)[0] = v1 * scale + v2 * (1.0f - scale);
    (*coords)[1] = v2 * scale + v1 * (1.0f - scale);
    return coords;
}

namespace
{
Managed::Class* const s_EdgeConsolidator =
    Managed::ClassBuilder<EdgeConsolidator>(kGameImage, "Game.Scene", "EdgeConsolidator")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&EdgeConsolidator::Start>("Start", Managed::kMethodPrivate)
        .Register();

using A = EdgeColliderAutoAdd;

Managed::Class* const s_EdgeColliderAutoAdd = Managed::ClassBuilder<A>(kGameImage, "Game.Scene", "EdgeColliderAutoAdd")
                                                  .Parent<VorlaEngine::MonoBehaviour>()
                                                  .Field<&A::VertScale>("VertScale")
                                                  .Field<&A::DisableExistingCollider>("DisableExistingCollider")
                                                  .Field<&A::coords>("coords")
                                                  .Constructor<&A::Construct>()
                                                  .Method<&A::Start>("Start", Managed::kMethodPrivate)
                                                  .Method<&A::RunManually>("RunManually")
                                                  .Method<&A::addPoints>("addPoints")
                                                  .Register();
} // namespace
} // namespace Game::Scene

/*
 * Scores each transform at or below a search root by how much of a skeleton its descendants
 * reproduce, and picks the best. The candidates are first gathered into a flat list, then scored
 * either by walking skeleton and transforms down together with a running path hash, or by
 * comparing the names of direct children alone. No state survives a call.
 */
#include "Runtime/Animation/AvatarRootSearch.h"

#include "Runtime/Animation/kinovo/PathHash.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A transform without a game object takes part under an empty name instead of being skipped.
const char* NameOf(const Transform& transform)
{
    const Vorla::GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

void CollectTransformsDepthFirst(Transform& root, dynamic_array<Transform*>& list)
{
    // An explicit stack: hierarchies from files may be deep.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        list.push_back(transform);
        // Children are pushed last to first, so that the first is popped next. A root with
        // children A and B, where A has a child C, is listed as root, A, C, B.
        for (size_t child = transform->GetChildCount(); child > 0; --child)
        {
            pending.push_back(transform->GetChild(child - 1));
        }
    }
}

// Each matched node adds one plus the matches beneath it. When a node finds no transform, its own
// children are not tried.
uint32_t CountPathMatches(const kinovo::Skeleton& skeleton, Transform& transform, uint32_t parent, uint32_t state,
                          uint32_t levelsLeft)
{
    if (levelsLeft == 0)
    {
        return 0;
    }
    uint32_t count = 0;
    uint32_t found = 0;
    for (uint32_t j = parent + 1; j < skeleton.m_Count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != int32_t(parent))
        {
            continue;
        }
        uint32_t childState = 0;
        // `found` is only a hint where to start: when the children stand in the skeleton's order,
        // the first comparison already hits.
        if (Transform* child = FindChildByPathHash(transform, state, skeleton.m_ID[j], found, childState))
        {
            count += CountPathMatches(skeleton, *child, j, childState, levelsLeft - 1) + 1;
            ++found;
        }
    }
    return count;
}
} // namespace

Transform* FindChildByPathHash(Transform& transform, uint32_t state, uint32_t id, uint32_t start, uint32_t& childState)
{
    const size_t count = transform.GetChildCount();
    // The search wraps round: with three children and a start of 2 the order is 2, 0, 1. Without
    // children the loop does not run, so the remainder by zero is not reached.
    for (size_t k = 0; k < count; ++k)
    {
        Transform* child = transform.GetChild((start + k) % count);
        const uint32_t t = kinovo::AppendPathHash(state, NameOf(*child));
        if (CRC32Finish(t) == id)
        {
            // The state before finishing is handed on, because only that can be extended by the
            // names further down. When no child matches, `childState` is left untouched.
            childState = t;
            return child;
        }
    }
    return nullptr;
}

uint32_t CountSkeletonPathMatches(const kinovo::Skeleton& skeleton, Transform& transform, uint32_t parent,
                                  uint32_t state)
{
    return CountPathMatches(skeleton, transform, parent, state, skeleton.m_Count);
}

uint32_t CountSkeletonNameMatches(std::span<const uint32_t> nameIDs, Transform& transform)
{
    uint32_t count = 0;
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
    {
        const uint32_t hash = CRC32Finish(kinovo::AppendPathHash(CRC32Begin(), NameOf(*transform.GetChild(i))));
        for (uint32_t id : nameIDs)
        {
            count += id == hash ? 1 : 0;
        }
    }
    return count;
}

Transform* FindAvatarRoot(const kinovo::Skeleton& skeleton, std::span<const uint32_t> nameIDs, Transform& searchRoot,
                          bool hasTransformHierarchy)
{
    dynamic_array<Transform*> candidates(kMemTempAlloc);
    candidates.reserve(size_t(skeleton.m_Count) * 2);
    CollectTransformsDepthFirst(searchRoot, candidates);
    Transform* best = nullptr;
    uint32_t bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        Transform& candidate = *candidates[i];
        // Node 0 stands for the candidate itself and earns no score. An empty skeleton with the
        // hierarchy kept gives 0 for each candidate, and since a score must exceed 0 to win, the
        // result is null.
        const uint32_t score = hasTransformHierarchy && skeleton.m_Count > 0
                                   ? CountSkeletonPathMatches(skeleton, candidate, 0, CRC32Begin())
                                   : (hasTransformHierarchy ? 0 : CountSkeletonNameMatches(nameIDs, candidate));
        if (score > bestScore)
        {
            best = &candidate;
            bestScore = score;
        }
        // No later candidate can match more nodes than there are transforms after it.
        if (bestScore >= candidates.size() - i - 1)
        {
            break;
        }
    }
    return best;
}

#pragma once

#include <cstdint>
#include <span>

class Transform;

namespace kinovo
{
struct Skeleton;
} // namespace kinovo

// Finding the transform an avatar skeleton binds at: the candidate at or below the search root whose
// sub-hierarchy matches the most skeleton nodes. With the hierarchy kept, a child matches a node when
// the path hash from the candidate to the child equals the node's id; without it, a candidate scores
// one for each (child, name id) pair where the id is the hash of the child's name alone. Ties keep
// the candidate met first in depth-first order. Names are hashed on the fly. Main thread.

// The best candidate, or null when none matches a node.
Transform* FindAvatarRoot(const kinovo::Skeleton& skeleton, std::span<const uint32_t> nameIDs, Transform& searchRoot,
                          bool hasTransformHierarchy);

// The steps, for tests. The skeleton's nodes below `parent` (parent index below the node only; at
// most as many levels as the skeleton has nodes, so a cyclic skeleton made in memory terminates)
// matched by transforms below `transform`; `state` is the running path hash of `transform`.
uint32_t CountSkeletonPathMatches(const kinovo::Skeleton& skeleton, Transform& transform, uint32_t parent,
                                  uint32_t state);
// The first child, from position `start` round, whose extended path hash inverted is `id`; its
// running state goes to `childState`.
Transform* FindChildByPathHash(Transform& transform, uint32_t state, uint32_t id, uint32_t start, uint32_t& childState);
uint32_t CountSkeletonNameMatches(std::span<const uint32_t> nameIDs, Transform& transform);

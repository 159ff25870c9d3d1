#pragma once

#include "Runtime/Core/Math/AABB.h"

namespace Vorla
{
class GameObject;
}

// The bounds of the game object's first renderer brought into the game object's local space
// (centre and extents), the renderer first brought up to date; false and a zero box when there is
// no renderer or its bounds have no extent.
bool GetRendererLocalAABB(Vorla::GameObject& gameObject, AABB& out);

// The same renderer's box in the world; false and a zero box in the same cases.
bool GetRendererWorldAABB(Vorla::GameObject& gameObject, AABB& out);

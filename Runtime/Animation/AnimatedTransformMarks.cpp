/*
 * Walks a transform hierarchy recursively, parent before children, either to reset the animated
 * marks or to gather the highest marked nodes.
 */
#include "Runtime/Animation/AnimatedTransformMarks.h"

#include "Runtime/Transform/Transform.h"

void ClearAnimatedMarks(Transform& transform)
{
    transform.SetAnimated(false);
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
    {
        ClearAnimatedMarks(*transform.GetChild(i));
    }
}

void CollectTopmostAnimatedTransforms(Transform& transform, AnimatedTransformList& list)
{
    if (transform.IsAnimated())
    {
        list.push_back(&transform);
        return;
    }
    // An unmarked transform says nothing about its descendants, so the search goes on below it.
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
    {
        CollectTopmostAnimatedTransforms(*transform.GetChild(i), list);
    }
}

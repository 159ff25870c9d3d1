#pragma once

// The render manager's queue callbacks as one run of a render loop meets them: walked once, from
// the lowest registered queue, each run when the loop reaches a node of at least its queue, and
// the rest of the run's queue range run at the end.

#include "Runtime/Camera/Scene/RenderManager.h"

#include <cstdint>

class RenderQueueCallbacks
{
public:
    // With `skip` set nothing ever runs (the loop skips queue callbacks).
    RenderQueueCallbacks(const RenderManager::RenderableMap& renderables, const CullResults& results,
                         const ShaderKeywordState& keywords, bool skip);

    // Runs, in queue order, every callback not yet reached whose queue is at most `queue`.
    void RunUpTo(int32_t queue);
    // Passes over callbacks below `rangeStart` and runs those below `rangeEnd`.
    void Finish(int32_t rangeStart, int32_t rangeEnd);

private:
    const RenderManager::RenderableMap& m_Renderables;
    RenderManager::RenderableMap::const_iterator m_Next;
    const CullResults& m_Results;
    const ShaderKeywordState& m_Keywords;
    bool m_Skip;
};

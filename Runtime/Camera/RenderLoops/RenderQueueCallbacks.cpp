/*
 * Runs a render loop's queue callbacks in ascending queue order through one forward-only cursor,
 * so a registered callback is rendered at most once. The map is held by reference and must outlive
 * this object.
 */
#include "Runtime/Camera/RenderLoops/RenderQueueCallbacks.h"

RenderQueueCallbacks::RenderQueueCallbacks(const RenderManager::RenderableMap& renderables, const CullResults& results,
                                           const ShaderKeywordState& keywords, bool skip)
    : m_Renderables(renderables)
    , m_Next(renderables.begin())
    , m_Results(results)
    , m_Keywords(keywords)
    , m_Skip(skip)
{
}

void RenderQueueCallbacks::RunUpTo(int32_t queue)
{
    if (m_Skip)
    {
        return;
    }
    while (m_Next != m_Renderables.end() && m_Next->first <= queue)
    {
        // Advance first: a callback may not remove itself, but nothing here may read it afterwards.
        Renderable* renderable = m_Next->second;
        ++m_Next;
        renderable->Render(m_Results, m_Keywords);
    }
}

// The upper bound is exclusive here but inclusive in RunUpTo: with callbacks left at 2000 and
// 3000, Finish(1000, 3000) runs only the first.
void RenderQueueCallbacks::Finish(int32_t rangeStart, int32_t rangeEnd)
{
    if (m_Skip)
    {
        return;
    }
    while (m_Next != m_Renderables.end() && m_Next->first < rangeStart)
    {
        ++m_Next;
    }
    while (m_Next != m_Renderables.end() && m_Next->first < rangeEnd)
    {
        Renderable* renderable = m_Next->second;
        ++m_Next;
        renderable->Render(m_Results, m_Keywords);
    }
}

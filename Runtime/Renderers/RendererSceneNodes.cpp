/*
 * Grows the scene's three parallel node arrays together and appends nodes that have no renderer.
 */
#include "Runtime/Renderers/RendererSceneNodes.h"

#include <algorithm>

RendererSceneNodes::RendererSceneNodes()
    : m_PendingRemovals(kMemRenderer)
    , m_Nodes(kMemRenderer)
    , m_Bounds(kMemRenderer)
    , m_Visibility(kMemRenderer)
    , m_DirtyBounds(kMemRenderer)
{
}

RendererSceneNodes::~RendererSceneNodes() = default;

size_t RendererSceneNodes::AppendPlaceholderNode()
{
    const size_t index = m_Nodes.size();
    if (index >= m_NodeRoom)
    {
        MakeNodeRoom();
    }
    // The unchecked append relies on the room test above, which also guarantees the other two
    // arrays an entry at `index`.
    m_Nodes.push_back_unchecked() = SceneNode();
    m_Bounds[index] = AABB();
    m_Visibility[index] = 0;
    return index;
}

void RendererSceneNodes::MakeNodeRoom()
{
    // Room goes 0, 16, 32, 64 and so on.
    const size_t room = std::max<size_t>(16, m_NodeRoom * 2);
    m_Nodes.reserve(room);
    m_Bounds.resize_uninitialized(room);
    m_Visibility.resize_uninitialized(room);
    m_NodeRoom = std::min(m_Nodes.capacity(), room);
    // The open room is a copy of m_NodeRoom, so without this CanAppendInRoom would keep using the
    // old limit.
    RefreshInPlaceLimits();
}

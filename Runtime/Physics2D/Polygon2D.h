#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstddef>
#include <vector>

// An ordered list of closed paths (the last point joins the first) in a collider's local space.
class Sprite;

class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;

    // One path: the square (-1, -1), (-1, 1), (1, 1), (1, -1).
    Polygon2D();

    static const char* GetTypeString() { return "Polygon2D"; }

    size_t GetPathCount() const { return m_Paths.size(); }

    const Path& GetPath(size_t index) const { return m_Paths[index]; }

    // New paths are empty, surplus ones dropped.
    void SetPathCount(size_t count);
    // Replaces a path's points; index 0 on an empty container makes the first path. Any other index
    // outside the paths reports "Failed setting path. Index is out of bounds." and changes nothing.
    bool SetPath(int index, const Vector2f* points, size_t count);
    // The outlines the sprite's outline generator traces (alpha tolerance 200, holes, no extrusion,
    // detail 0.25) in place of every path, moved by the offset.
    void CreateFromSprite(const Sprite& sprite, const Vector2f& offset);

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
    }

private:
    std::vector<Path> m_Paths;
};

#pragma once

namespace VorlaEngine
{
struct Rect;
}

namespace Game
{
struct Point;

namespace Extensions
{
struct MyExtensions
{
    // Edges inclusive: a point on the right or bottom edge is inside.
    static bool Contains2(const VorlaEngine::Rect& rect, const Point& point);
};
} // namespace Extensions
} // namespace Game

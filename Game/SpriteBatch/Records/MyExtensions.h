#pragma once

#include "Platform/Managed/CollectionTypes.h"

namespace VorlaEngine
{
struct Color;
struct Rect;
struct Vector2;
struct Vector3;
} // namespace VorlaEngine

namespace Game
{
struct Point;

namespace Extensions
{
struct MyExtensions
{
    static constexpr int32_t kV2Length = 8;

    // Scratch of the simulation's geometry helpers; made on first use (get_v2).
    static Managed::ArrayOf<VorlaEngine::Vector2>* v2;
    static float near;
    static float far;

    static Managed::ArrayOf<VorlaEngine::Vector2>* get_v2();

    // Edges inclusive: a point on the right or bottom edge is inside.
    static bool Contains2(const VorlaEngine::Rect& rect, const Point& point);
    // Whether the inner rectangle lies wholly inside the outer one, edges included.
    static bool Contains2(const VorlaEngine::Rect& rect, const VorlaEngine::Rect& inner);
    // Edges inclusive, as for the integer point.
    static bool Contains2(const VorlaEngine::Rect& rect, const VorlaEngine::Vector2& point);
    // The colour's channels in 0 ... 255.
    static VorlaEngine::Vector3 ToVector3(const VorlaEngine::Color& c);
    static bool Wtf(const VorlaEngine::Vector2& v);
    // Strict overlap on both axes: rectangles that only touch do not intersect. Leaves the extremes of
    // the last axis tested in near and far.
    static bool Intersects(const VorlaEngine::Rect& r, const VorlaEngine::Rect& other);
    // vecIn mirrored about vecNormal; the first argument is not used.
    static VorlaEngine::Vector2 Reflect(const VorlaEngine::Vector2& v, const VorlaEngine::Vector2& vecIn,
                                        const VorlaEngine::Vector2& vecNormal);

    // The value truncated towards zero, held to the 32-bit range (NaN gives 0): the truncation the
    // records use for pixel sizes and places, which huge values would otherwise overflow.
    static constexpr int32_t TruncateToInt(float value)
    {
        if (!(value == value))
        {
            return 0;
        }
        if (value >= 2147483647.0f)
        {
            return 2147483647;
        }
        if (value <= -2147483648.0f)
        {
            return -2147483647 - 1;
        }
        return int32_t(value);
    }
};
} // namespace Extensions
} // namespace Game

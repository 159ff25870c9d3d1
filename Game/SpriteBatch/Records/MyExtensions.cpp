/*
 * Geometry and colour helpers registered as a static managed class. The containment tests count
 * edges as inside while Intersects does not, so a rectangle of zero size can be contained in
 * another without intersecting it. Intersects works through the shared fields near and far, so
 * each call overwrites what the last one left there.
 */
#include "Game/SpriteBatch/Records/MyExtensions.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Point.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <algorithm>

namespace Game::Extensions
{
Managed::ArrayOf<VorlaEngine::Vector2>* MyExtensions::v2 = nullptr;
float MyExtensions::near = 0.0f;
float MyExtensions::far = 0.0f;

// Creates the array on the first call and returns that same array from then on, so callers share
// its contents. Reading v2 directly before any call gives null.
Managed::ArrayOf<VorlaEngine::Vector2>* MyExtensions::get_v2()
{
    if (v2 == nullptr)
    {
        v2 = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector2>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector2>(), kV2Length));
    }
    return v2;
}

// Drops alpha and neither rounds nor clamps: a channel of 0.5 gives 127.5.
VorlaEngine::Vector3 MyExtensions::ToVector3(const VorlaEngine::Color& c)
{
    return VorlaEngine::Vector3(c.r * 255.0f, c.g * 255.0f, c.b * 255.0f);
}

bool MyExtensions::Wtf(const VorlaEngine::Vector2&)
{
    return true;
}

bool MyExtensions::Intersects(const VorlaEngine::Rect& r, const VorlaEngine::Rect& other)
{
    near = std::min(r.m_XMin, other.m_XMin);
    far = std::max(r.m_XMin + r.m_Width, other.m_XMin + other.m_Width);
    // The span covering both rectangles must be shorter than their widths together. Starts 0 and 9
    // with widths 10 and 5 give 14 < 15, an overlap; starts 0 and 10 give 15 < 15, which fails.
    // Returning here leaves the x extremes in near and far.
    if (!(far - near < r.m_Width + other.m_Width))
    {
        return false;
    }
    near = std::min(r.m_YMin, other.m_YMin);
    far = std::max(r.m_YMin + r.m_Height, other.m_YMin + other.m_Height);
    return far - near < r.m_Height + other.m_Height;
}

VorlaEngine::Vector2 MyExtensions::Reflect(const VorlaEngine::Vector2&, const VorlaEngine::Vector2& vecIn,
                                           const VorlaEngine::Vector2& vecNormal)
{
    // The mirror formula needs a normal of length 1. For (3, -4) and normal (0, 1), dot is -4 and
    // the result is (3, 4).
    const float dot = vecIn.x * vecNormal.x + vecIn.y * vecNormal.y;
    return VorlaEngine::Vector2(vecIn.x - 2.0f * dot * vecNormal.x, vecIn.y - 2.0f * dot * vecNormal.y);
}

bool MyExtensions::Contains2(const VorlaEngine::Rect& rect, const Point& point)
{
    const float x = float(point.x);
    const float y = float(point.y);
    return x >= rect.x() && x <= rect.x() + rect.width() && y >= rect.y() && y <= rect.y() + rect.height();
}

bool MyExtensions::Contains2(const VorlaEngine::Rect& rect, const VorlaEngine::Rect& inner)
{
    return inner.x() >= rect.x() && inner.y() >= rect.y() && inner.xMax() <= rect.xMax() && inner.yMax() <= rect.yMax();
}

bool MyExtensions::Contains2(const VorlaEngine::Rect& rect, const VorlaEngine::Vector2& point)
{
    return point.x >= rect.x() && point.x <= rect.xMax() && point.y >= rect.y() && point.y <= rect.yMax();
}

namespace
{
// The casts pick one overload each; all three share a registered name and differ by parameter
// types.
Managed::Class* const s_MyExtensions =
    Managed::ClassBuilder<MyExtensions>(kGameImage, "Game.Extensions", "MyExtensions")
        .StaticClass()
        .StaticField<Managed::ArrayOf<VorlaEngine::Vector2>*>("v2", &MyExtensions::v2)
        .StaticField<float>("near", &MyExtensions::near)
        .StaticField<float>("far", &MyExtensions::far)
        .Method<&MyExtensions::get_v2>("get_v2")
        .Method<static_cast<bool (*)(const VorlaEngine::Rect&, const Point&)>(&MyExtensions::Contains2)>("Contains2")
        .Method<static_cast<bool (*)(const VorlaEngine::Rect&, const VorlaEngine::Rect&)>(&MyExtensions::Contains2)>(
            "Contains2")
        .Method<static_cast<bool (*)(const VorlaEngine::Rect&, const VorlaEngine::Vector2&)>(&MyExtensions::Contains2)>(
            "Contains2")
        .Method<&MyExtensions::ToVector3>("ToVector3")
        .Method<&MyExtensions::Wtf>("Wtf")
        .Method<&MyExtensions::Intersects>("Intersects")
        .Method<&MyExtensions::Reflect>("Reflect")
        .Register();
} // namespace
} // namespace Game::Extensions

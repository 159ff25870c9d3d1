/*
 * Provides a point-in-rectangle test that counts all four edges as inside.
 */
#include "Game/SpriteBatch/Shell/MyExtensions.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Point.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Rect.h"

namespace Game::Extensions
{
// For x 10 and width 20, both 10 and 30 are inside, so two rectangles that touch both contain a
// point on their shared edge.
bool MyExtensions::Contains2(const VorlaEngine::Rect& rect, const Point& point)
{
    const float x = float(point.X);
    const float y = float(point.Y);
    return x >= rect.x() && x <= rect.x() + rect.width() && y >= rect.y() && y <= rect.y() + rect.height();
}

namespace
{
Managed::Class* const s_MyExtensions =
    Managed::ClassBuilder<MyExtensions>(kGameImage, "Game.Extensions", "MyExtensions")
        .StaticClass()
        .Method<&MyExtensions::Contains2>("Contains2")
        .Register();
} // namespace
} // namespace Game::Extensions

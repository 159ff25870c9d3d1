/*
 * Describes the whole-pixel point to the managed type system during static initialisation. Both
 * registered constructors assign a fresh Point over the storage they receive; the float form drops
 * the fraction, so (2.9, -2.9) becomes (2, -2).
 */
#include "Game/SpriteBatch/Records/Point.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
namespace
{
void ConstructXY(Point* self, int32_t x, int32_t y)
{
    *self = Point(x, y);
}

void ConstructTruncated(Point* self, float x, float y)
{
    *self = Point(x, y);
}

Managed::Class* const s_Point = Managed::ClassBuilder<Point>(kGameImage, "Game", "Point")
                                    .Field<&Point::x>("x")
                                    .Field<&Point::y>("y")
                                    .Constructor<&ConstructXY>()
                                    .Constructor<&ConstructTruncated>()
                                    .Register();
} // namespace
} // namespace Game

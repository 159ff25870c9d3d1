/*
 * Registers three plain value records with the managed type system as the program starts. Each has
 * a constructor function that builds a complete value and assigns it over the storage passed in,
 * so every field is overwritten, whatever it held before.
 */
#include "Game/SpriteBatch/Records/XnaRecords.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
namespace
{
void ConstructVector(Vector2XNA* self, float x, float y)
{
    *self = Vector2XNA(x, y);
}

void ConstructColor(ColorXNA* self, int32_t r, int32_t g, int32_t b, int32_t a)
{
    *self = ColorXNA(r, g, b, a);
}

void ConstructRect(RectXNA* self, int32_t x, int32_t y, int32_t width, int32_t height)
{
    *self = RectXNA(x, y, width, height);
}

// Definitions in one source file are initialised from top to bottom, so this class is registered
// before the rectangle that holds a field of its type.
Managed::Class* const s_Vector2XNA = Managed::ClassBuilder<Vector2XNA>(kGameImage, "Game", "Vector2XNA")
                                         .Field<&Vector2XNA::X>("X")
                                         .Field<&Vector2XNA::Y>("Y")
                                         .Constructor<&ConstructVector>()
                                         .Register();

Managed::Class* const s_ColorXNA = Managed::ClassBuilder<ColorXNA>(kGameImage, "Game", "ColorXNA")
                                       .Field<&ColorXNA::R>("R")
                                       .Field<&ColorXNA::G>("G")
                                       .Field<&ColorXNA::B>("B")
                                       .Field<&ColorXNA::A>("A")
                                       .Constructor<&ConstructColor>()
                                       .Register();

// Location is registered as a field of its own beside x and y. The constructor derives it, so (3,
// 4, 10, 20) gives Location (3.0, 4.0), but a later write to x or y does not update it; code that
// moves a rectangle has to set both.
Managed::Class* const s_RectXNA = Managed::ClassBuilder<RectXNA>(kGameImage, "Game", "RectXNA")
                                      .Field<&RectXNA::x>("x")
                                      .Field<&RectXNA::y>("y")
                                      .Field<&RectXNA::Width>("Width")
                                      .Field<&RectXNA::Height>("Height")
                                      .Field<&RectXNA::Location>("Location")
                                      .Constructor<&ConstructRect>()
                                      .Register();
} // namespace
} // namespace Game

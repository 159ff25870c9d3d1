#pragma once

#include "tools/databuilder/PlaceholderCanvas.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The data builder's drawn stand-ins for the game's pictures: every texture of the asset-name table
// gets a drawing by what its name shows (a critter, a block, spikes, a saw, a HUD icon, a particle,
// a menu backdrop...), each kind its own silhouette and colours so they are told apart at a glance.
// Sheets the game cuts into frames get one drawing per cell, at the cell's place, each frame of an
// animation in its own pose. Sprites have a transparent background; full-screen backdrops and the
// textures the game samples as plain colour fills stay opaque. A name with no drawing of its own
// keeps the flat colour from its hash with a dark border and a diagonal.

// One cell of a cut sheet in texels from the top-left corner: `row` is the animation it belongs to
// (its row of the grid), `frame` its place in that animation.
struct PlaceholderCell
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t row;
    int32_t frame;
};

// The cells the game cuts the named sheet into at the given size; one cell covering the whole sheet
// when the game draws it whole.
std::vector<PlaceholderCell> PlaceholderCells(std::string_view name, int32_t width, int32_t height);

// Whether the name has a drawing of its own rather than the flat fallback.
bool HasPlaceholderDrawing(std::string_view name);

// The drawing of `name` at the given size, top row first; the same texels on every call.
PlaceholderCanvas PaintPlaceholderArt(std::string_view name, int32_t width, int32_t height);

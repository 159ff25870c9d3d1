#pragma once

#include "tools/databuilder/PlaceholderCanvas.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

// The drawings the placeholder art is made of, each into a box of the canvas (a sheet's cell or the
// whole sheet) and scaled to it. Shared by the table's dispatch and the drawings of the game's objects,
// icons and effects.
namespace PlaceholderDrawings
{
using Canvas = PlaceholderCanvas;
using P = PlaceholderCanvas::Point;

struct Box
{
    float x;
    float y;
    float w;
    float h;

    float CentreX() const { return x + w / 2.0f; }

    float CentreY() const { return y + h / 2.0f; }

    // One unit of a 64-texel drawing.
    float Unit() const { return std::min(w, h) / 64.0f; }
};

constexpr ColorRGBA32 Rgb(uint32_t hex, uint8_t alpha = 255)
{
    return ColorRGBA32(uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), alpha);
}

inline constexpr float kPi = 3.14159265f;
// The dark rim every silhouette is drawn with.
inline constexpr ColorRGBA32 kInk = Rgb(0x1A1A1E);
inline constexpr ColorRGBA32 kWhite = Rgb(0xFFFFFF);
inline constexpr ColorRGBA32 kYellow = Rgb(0xFFD530);

// Below 1 towards black, above 1 towards white (2 is white); alpha kept.
ColorRGBA32 Shade(ColorRGBA32 color, float factor);
ColorRGBA32 WithAlpha(ColorRGBA32 color, uint8_t alpha);
// A stable small generator for scattered details, seeded by the drawing.
uint32_t Scatter(uint32_t& state);

enum class CritterPose
{
    Walk,
    Dead,
    Airborne,
    Held,
    Dazed,
    Still,
    Exploded,
    Charred,
    EyePopped,
    Burning,
    Zapped,
    // Burnt out: the charred critter in a burning strip's cell, where the burning pose stood.
    BurntOut,
};

// A critter standing on the box's bottom, `frame` of `frames` of the pose's animation; `gait` picks
// one of the walks (a stroll, a stride, a scurry).
void Critter(Canvas& canvas, const Box& box, ColorRGBA32 skin, CritterPose pose, int32_t frame, int32_t frames,
             bool facingLeft = false, int32_t gait = 0);
void CritterHead(Canvas& canvas, const Box& box, ColorRGBA32 skin);

// Level objects.
void Block(Canvas& canvas, const Box& box, ColorRGBA32 fill, int32_t pattern);
void Crate(Canvas& canvas, const Box& box, ColorRGBA32 wood);
void ColouredBlock(Canvas& canvas, const Box& box, bool solid);
void Spikes(Canvas& canvas, const Box& box);
void Saw(Canvas& canvas, const Box& box, int32_t frame, bool bloodied);
void Spring(Canvas& canvas, const Box& box, float extension);
void Fan(Canvas& canvas, const Box& box, int32_t frame);
void Button(Canvas& canvas, const Box& box, bool toggle);
// The scene's button in two parts: the housing on the floor along the box's row 48 of 64, its top at
// row 42, and the cap that stands on it, filling its own box.
void ButtonHousing(Canvas& canvas, const Box& box);
void ButtonCap(Canvas& canvas, const Box& box, bool toggle);
void Lamp(Canvas& canvas, const Box& box);
// A pane of glass over the whole box; a lamp on its bracket with its bulb lit.
void GlassPane(Canvas& canvas, const Box& box);
void LightSource(Canvas& canvas, const Box& box);
void InfoSign(Canvas& canvas, const Box& box);
void Elevator(Canvas& canvas, const Box& box);
// White where the cabin's doors and the critters it caught show, clear elsewhere.
void ElevatorWindow(Canvas& canvas, const Box& box);
// The cabin's dark interior alone, where Elevator draws it on a sheet of the same size.
void ElevatorInterior(Canvas& canvas, const Box& box);
void DoorPanel(Canvas& canvas, const Box& box);
void Rope(Canvas& canvas, const Box& box);
void EndButton(Canvas& canvas, const Box& box);
void Bomb(Canvas& canvas, const Box& box);
void Flame(Canvas& canvas, const Box& box, int32_t frame);
void Zapper(Canvas& canvas, const Box& box);
void LiveWire(Canvas& canvas, const Box& box);
// A pipe coming down from the picture's top, its mouth open along the lower edge.
void WaterPipe(Canvas& canvas, const Box& box);
// `fill`: the drum's rim reaches the box's edges, as a body drawn over its collision box does.
void OilDrum(Canvas& canvas, const Box& box, bool fill = false);
void Target(Canvas& canvas, const Box& box);
void BubbleMaker(Canvas& canvas, const Box& box);
void StopSign(Canvas& canvas, const Box& box);
void Ammo(Canvas& canvas, const Box& box);
void Beam(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void Boss(Canvas& canvas, const Box& box, int32_t row, int32_t frame, ColorRGBA32 hull, bool treadsOnBottom = false);
void BossDrill(Canvas& canvas, const Box& box, int32_t frame);
void BossFlamethrower(Canvas& canvas, const Box& box);
void BossShield(Canvas& canvas, const Box& box, int32_t frame);
void BossWreck(Canvas& canvas, const Box& box, int32_t frame);
void PowerupIcon(Canvas& canvas, const Box& box, int32_t which);
// A level style's prop standing on the box's bottom (a snowy pine, a cactus, a dead tree, a palm...).
void Prop(Canvas& canvas, const Box& box, int32_t style);
// A level style's backdrop: its sky, land, landmarks and weather; the plain set past the styles; opaque.
void Backdrop(Canvas& canvas, const Box& box, int32_t style);

// Shell pictures, icons and effects.
void Logo(Canvas& canvas, const Box& box, bool bright);
void MenuStrip(Canvas& canvas, const Box& box, int32_t variant);
void SafeFrame(Canvas& canvas, const Box& box);
void Grain(Canvas& canvas, const Box& box, uint32_t seed);
void PadGlyph(Canvas& canvas, const Box& box, ColorRGBA32 colour);
// A key cap with the key's label in stroke letters; `key` is the index KeyCapIndex gives its name.
void KeyCap(Canvas& canvas, const Box& box, int32_t key);
// The index of a key-cap texture's key ("KeyQ", "KeyEscape"...); -1 for a name of no known key, whose
// cap stays blank.
int32_t KeyCapIndex(std::string_view name);
void Mouse(Canvas& canvas, const Box& box, int32_t side);
// A title banner; `title` in capitals (letters A to Z and spaces), or bars where none is given.
void Banner(Canvas& canvas, const Box& box, ColorRGBA32 colour, std::string_view title = {});
// The title a banner picture of the table shows, from its name; empty for a name without one.
std::string_view BannerTitle(int32_t variant);
void Medal(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void Lock(Canvas& canvas, const Box& box);
// Pointing up (0), right (1), down (2) or left (3).
void Arrow(Canvas& canvas, const Box& box, int32_t direction, ColorRGBA32 colour);
// A round exit face; the pressed one darker.
void Cross(Canvas& canvas, const Box& box, bool pressed);
void Share(Canvas& canvas, const Box& box);
void Highlight(Canvas& canvas, const Box& box);
void Check(Canvas& canvas, const Box& box);
void Star(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void Ring(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void ButtonFrame(Canvas& canvas, const Box& box, bool light);
// With `textLines`, lighter bars stand where a page's text would sit.
void Panel(Canvas& canvas, const Box& box, ColorRGBA32 colour, bool textLines);
void Shadow(Canvas& canvas, const Box& box);
void Bar(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void Speaker(Canvas& canvas, const Box& box);
void Splat(Canvas& canvas, const Box& box, ColorRGBA32 colour, uint32_t seed);
void Drop(Canvas& canvas, const Box& box, ColorRGBA32 colour);
// Opaque tileable ripples encoded as a normal map.
void NormalWaves(Canvas& canvas, const Box& box);
void WaterTile(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void Splash(Canvas& canvas, const Box& box);
void Spark(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void Bubble(Canvas& canvas, const Box& box);
void Leaf(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void Streaks(Canvas& canvas, const Box& box);
void Shards(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void Bone(Canvas& canvas, const Box& box);
void Gear(Canvas& canvas, const Box& box);
void Eyeball(Canvas& canvas, const Box& box);
void Bolt(Canvas& canvas, const Box& box, uint32_t seed);
void Burst(Canvas& canvas, const Box& box);
void Housing(Canvas& canvas, const Box& box);
void Emblem(Canvas& canvas, const Box& box);
void Reticle(Canvas& canvas, const Box& box);
// Opaque colour strips the game samples by column.
void Spectrum(Canvas& canvas, const Box& box);
void Dot(Canvas& canvas, const Box& box, ColorRGBA32 colour);
void FillScale(Canvas& canvas, const Box& box);
} // namespace PlaceholderDrawings

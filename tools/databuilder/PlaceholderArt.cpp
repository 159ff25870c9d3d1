/*
 * Turns an asset name and a size into a painted canvas. ArtChoiceOf resolves the name to a drawing
 * kind with a variant and colour, CellsOf cuts the picture into frames for that kind, and DrawCell
 * paints one frame through a switch on the kind. Names of the flat kind skip the cells and are
 * painted from a hash of the name. A cell's row and frame numbers carry the pose from the cutting
 * step to the drawing step, so the grids in CellsOf and the cases in DrawCell have to agree on
 * their meaning. No state is kept between calls.
 */
#include "tools/databuilder/PlaceholderArt.h"

#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "tools/databuilder/PlaceholderArtKinds.h"
#include "tools/databuilder/PlaceholderDrawings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace PlaceholderDrawings
{
namespace
{
// The stroke letters are capitals.
std::string Uppercase(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
    {
        // The cast matters: toupper is undefined for a negative value, which a plain char above
        // 127 can be.
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// Appends `frames` cells in reading order, wrapping after `columns`. With 7 frames in 4 columns of
// 128 x 128, frame 5 lands at x0 + 128, y0 + 128. `row` is just the animation's label stored in
// the cells; it doesn't move them, so callers work the offset into y0 themselves.
void AddGrid(std::vector<PlaceholderCell>& cells, int32_t x0, int32_t y0, int32_t width, int32_t height,
             int32_t columns, int32_t row, int32_t frames)
{
    for (int32_t f = 0; f < frames; ++f)
    {
        cells.push_back(
            PlaceholderCell{x0 + (f % columns) * width, y0 + (f / columns) * height, width, height, row, f});
    }
}

// Gives the frames of one kind of sheet. The result has at least one cell, so the painting loop
// never leaves a drawn kind without a picture.
std::vector<PlaceholderCell> CellsOf(const Choice& choice, int32_t width, int32_t height)
{
    std::vector<PlaceholderCell> cells;
    switch (choice.art)
    {
        case Art::Critter:
            for (int32_t row = 0; row < int32_t(std::size(kCritterRows)); ++row)
            {
                // The label passed as `row` is the index into kCritterRows, which DrawCell uses
                // again to find the pose and the frame count.
                AddGrid(cells, 0, kCritterFirstRow + row * kCritterRowStep, kCritterCellWidth, kCritterCellHeight, 8,
                        row, kCritterRows[row].frames);
            }
            break;
        case Art::CritterBurning:
        case Art::CritterZapped:
        case Art::FireStrip:
            // The two critter strips start one texel down, the fire strip at the top. A 1024 x 129
            // picture therefore holds all eight critter frames; at 1024 x 128 their cells would
            // end at 129, none would fit, and the sheet would become a single frame.
            AddGrid(cells, 0, choice.art == Art::FireStrip ? 0 : 1, 128, 128, 8, 0, 8);
            break;
        case Art::ElectricStrip:
            AddGrid(cells, 0, 0, 64, 512, 8, 0, 8);
            break;
        case Art::Spring:
            // One resting cell at the top, then the eight frames of the release from texel 256
            // down. DrawCell tells the two apart by the row label, 0 or 1.
            AddGrid(cells, 0, 0, 64, 128, 8, 0, 1);
            AddGrid(cells, 0, 256, 64, 128, 8, 1, 8);
            break;
        case Art::Saw:
            AddGrid(cells, 0, 0, 128, 128, 4, 0, 4);
            // Same four frames again under label 1, which DrawCell passes on to Saw as its flag.
            AddGrid(cells, 0, 128, 128, 128, 4, 1, 4);
            break;
        case Art::Fan:
            AddGrid(cells, 0, 0, 128, 64, 2, 0, 2);
            break;
        case Art::Boss:
            for (int32_t row = 0; row < 4; ++row)
            {
                // Sixteen cells of 512, so the full set needs a 2048 x 2048 sheet; the label picks
                // the animation and the frame its step.
                AddGrid(cells, 0, row * 512, 512, 512, 4, row, 4);
            }
            break;
        case Art::BossShield:
        case Art::BossWreck:
            AddGrid(cells, 0, 0, 512, 512, 4, 0, 4);
            break;
        case Art::BossDrill:
            AddGrid(cells, 0, 0, 128, 256, 4, 0, 4);
            break;
        case Art::Cross:
            // The exit button's two faces, up and pressed, side by side in the top row.
            AddGrid(cells, 0, 0, 32, 32, 2, 0, 2);
            break;
        case Art::PowerupIcons:
            // Fireball, laser, gravity and bomb over shockwave, oil and water.
            AddGrid(cells, 0, 0, 128, 128, 4, 0, 7);
            break;
        default:
            // Kinds without a grid are one cell of the whole picture. Returning here skips the
            // fitting step below, which has nothing to remove.
            cells.push_back(PlaceholderCell{0, 0, width, height, 0, 0});
            return cells;
    }
    // A sheet made at another size keeps the cells that fit it; one smaller than a cell is a single
    // frame of its kind, drawn over the whole picture rather than left empty.
    std::erase_if(cells, [&](const PlaceholderCell& c) { return c.x + c.width > width || c.y + c.height > height; });
    // With the fan's two 128 x 64 cells, a 128 x 64 picture keeps frame 0 alone, while a 64 x 64
    // one loses both and gets a 64 x 64 cell here. That cell is row 0, frame 0, so it shows the
    // first pose.
    if (cells.empty())
    {
        cells.push_back(PlaceholderCell{0, 0, width, height, 0, 0});
    }
    return cells;
}

// Fallback for names without a drawing. Colour depends on the name alone, so a texture keeps it at
// any size.
void PaintFlat(PlaceholderCanvas& canvas, std::string_view name)
{
    const uint32_t hash = ArtNameHash(name);
    // Kept in the upper half of each channel, so the dark lines always show.
    const auto byte = [](uint32_t bits)
    {
        // Seven bits b become about 128 + b: 0 gives 128 and 127 gives 255. The last 0.5 rounds
        // before the cast cuts off the fraction.
        return uint8_t((0.5f + float(bits & 0x7F) / 255.0f) * 255.0f + 0.5f);
    };
    canvas.Fill(ColorRGBA32(byte(hash), byte(hash >> 8), byte(hash >> 16), 255));
    const ColorRGBA32 line(26, 26, 26, 255);
    const float w = float(canvas.Width());
    const float h = float(canvas.Height());
    canvas.StrokeRect(0, 0, w, h, 1, line);
    // One texel is filled per column, so the diagonal is dotted in a picture taller than wide: at
    // 4 x 8 the columns get y = 7, 5, 3 and 1. The product is taken in 64 bits so that large sizes
    // can't overflow it.
    for (int32_t x = 0; x < canvas.Width(); ++x)
    {
        // Rising from the bottom-left corner, as the texture's rows run bottom up.
        const float y = h - 1.0f - float(int64_t(x) * canvas.Height() / canvas.Width());
        canvas.FillRect(float(x), y, float(x + 1), y + 1, line);
    }
}

// The target's pictures turn about the middle of a 256-texel sheet but show a target's own 64 x 64.
Box TargetSized(const Box& sheet)
{
    // On a 256 x 256 sheet this gives the square from 96 to 160 each way. A sheet under 64 on
    // either side limits the square to its shorter side, so it stays inside the picture.
    const float side = std::min({sheet.w, sheet.h, 64.0f});
    return Box{sheet.CentreX() - side / 2.0f, sheet.CentreY() - side / 2.0f, side, side};
}

// The boss's cells are twice its collision box each way and drawn about their middle: the robot
// fills the middle half, where the box lies.
Box MiddleHalf(const Box& cell)
{
    // A 512 cell at the origin gives a 256 square starting at 128, 128.
    return Box{cell.x + cell.w * 0.25f, cell.y + cell.h * 0.25f, cell.w * 0.5f, cell.h * 0.5f};
}

// Paints one frame of the chosen kind. The box is in texels of the whole sheet, not relative to
// the cell, so drawings land in place without an offset. What `variant` means differs from kind to
// kind and is settled by ArtChoiceOf.
void DrawCell(PlaceholderCanvas& canvas, const Choice& c, const PlaceholderCell& cell)
{
    const Box box{float(cell.x), float(cell.y), float(cell.width), float(cell.height)};
    switch (c.art)
    {
        // Nothing to draw: PaintPlaceholderArt handles this kind before the cell loop, as it needs
        // the name, which isn't passed here.
        case Art::Flat:
            break;
        case Art::Solid:
            canvas.Fill(c.colour);
            break;
        case Art::Block:
        {
            // Stone, moss, clay, slate: the slot picks the pattern, the style the colour.
            const ColorRGBA32 stones[] = {Rgb(0x8A8F9A), Rgb(0xB8905A), Rgb(0xA06A48), Rgb(0x5A7A50),
                                          Rgb(0x6A9A5A), Rgb(0x5A6070), Rgb(0x7A8898)};
            // Undoes the packing slot + 8 * style made in StyleChoice: variant 17 is style 2, slot
            // 1. The numbered sheets 0 to 3 come out as style 0 with their id as the slot.
            const int32_t style = c.variant / 8;
            const int32_t slot = c.variant % 8;
            // Styles past the end of the table share its last colour instead of reading beyond it.
            ColorRGBA32 stone = stones[std::min(style, int32_t(std::size(stones)) - 1)];
            // Slots 0 to 3 scale the colour by 0.85, 0.95, 1.05 and 1.15, which keeps blocks of
            // one style distinguishable.
            stone = Shade(stone, 0.85f + 0.1f * float(slot));
            Block(canvas, box, stone, slot);
            break;
        }
        case Art::Crate:
            Crate(canvas, box, c.colour);
            break;
        case Art::ColouredBlock:
        case Art::OpenColouredBlock:
            ColouredBlock(canvas, box, c.art == Art::ColouredBlock);
            break;
        case Art::Critter:
        {
            // cell.row is a valid index because CellsOf labels critter cells from this same table;
            // the single-frame fallback uses row 0.
            const CritterRow& row = kCritterRows[size_t(cell.row)];
            // The sheet's three walks are its first row and the two after the charred one.
            const int32_t gait = cell.row == 9 ? 1 : cell.row == 10 ? 2 : 0;
            Critter(canvas, box, c.colour, row.pose, cell.frame, row.frames, false, gait);
            break;
        }
        case Art::CritterBurning:
            Critter(canvas, box, c.colour, c.variant == 1 ? CritterPose::BurntOut : CritterPose::Burning, cell.frame,
                    8);
            break;
        case Art::CritterZapped:
            Critter(canvas, box, c.colour, CritterPose::Zapped, cell.frame, 8);
            break;
        case Art::CritterSingle:
            Critter(canvas, box, c.colour, CritterPose::Still, 0, 1, c.variant == 1);
            break;
        case Art::CritterHead:
            CritterHead(canvas, box, c.colour);
            break;
        case Art::Target:
            Target(canvas, box);
            break;
        case Art::Spikes:
            Spikes(canvas, box);
            break;
        case Art::Spring:
            // At rest on the first row; the release leaps out and settles back over its eight frames.
            Spring(canvas, box, cell.row == 0 ? 0.0f : std::sin(3.14159265f * float(cell.frame + 1) / 9.0f));
            break;
        case Art::BubbleMaker:
            BubbleMaker(canvas, box);
            break;
        case Art::Saw:
            Saw(canvas, box, cell.frame, cell.row == 1);
            break;
        case Art::OilDrum:
            if (c.variant == 1)
            {
                // The level's drum: 64 x 96 about the middle of its square sheet, which its pivot is.
                OilDrum(canvas, Box{box.CentreX() - box.w / 4, box.CentreY() - box.h * 3 / 8, box.w / 2, box.h * 3 / 4},
                        true);
            }
            else
            {
                OilDrum(canvas, box);
            }
            break;
        case Art::LiveWire:
            LiveWire(canvas, box);
            break;
        case Art::Fan:
            Fan(canvas, box, cell.frame);
            break;
        case Art::Button:
        case Art::ToggleButton:
            Button(canvas, box, c.art == Art::ToggleButton);
            break;
        case Art::ButtonHousing:
            ButtonHousing(canvas, box);
            break;
        case Art::ButtonCap:
            ButtonCap(canvas, box, c.variant == 1);
            break;
        case Art::Lamp:
            Lamp(canvas, box);
            break;
        case Art::GlassPane:
            GlassPane(canvas, box);
            break;
        case Art::LightSource:
            LightSource(canvas, box);
            break;
        case Art::InfoSign:
            InfoSign(canvas, box);
            break;
        case Art::Elevator:
            Elevator(canvas, box);
            break;
        case Art::DoorPanel:
        {
            // The two halves of the elevator's doors meet in the middle of their sheets.
            Box panel = box;
            // Both leaves are 0.26 of the width. On a sheet 100 wide, variant 1 covers 24 to 50
            // and variant 2 covers 50 to 76, so they touch at the centre line. Variant 0 fills its
            // sheet.
            if (c.variant != 0)
            {
                panel = Box{c.variant == 1 ? box.CentreX() - box.w * 0.26f : box.CentreX(), box.y + box.h * 0.18f,
                            box.w * 0.26f, box.h * 0.64f};
            }
            DoorPanel(canvas, panel);
            break;
        }
        case Art::ElevatorWindow:
            if (c.variant == 1)
            {
                ElevatorInterior(canvas, box);
            }
            else
            {
                ElevatorWindow(canvas, box);
            }
            break;
        case Art::Rope:
            Rope(canvas, box);
            break;
        case Art::EndButton:
            EndButton(canvas, box);
            break;
        case Art::Bomb:
            Bomb(canvas, box);
            break;
        case Art::Flame:
            Flame(canvas, box, 0);
            break;
        case Art::Zapper:
            Zapper(canvas, box);
            break;
        case Art::Beam:
            Beam(canvas, box, c.colour);
            break;
        case Art::Glow:
            // Half the shorter side as radius keeps the dot within a picture that isn't square.
            canvas.SoftDot(box.CentreX(), box.CentreY(), std::min(box.w, box.h) / 2.0f, c.colour);
            break;
        case Art::Boss:
            // Variant 1, the scene's prefab sprite, is smaller than a cell and so one frame; its robot fills it.
            Boss(canvas, c.variant == 1 ? box : MiddleHalf(box), cell.row, cell.frame, c.colour, c.variant != 1);
            break;
        case Art::BossDrill:
            BossDrill(canvas, box, cell.frame);
            break;
        case Art::BossFlamethrower:
            BossFlamethrower(canvas, box);
            break;
        case Art::BossShield:
            BossShield(canvas, box, cell.frame);
            break;
        case Art::BossWreck:
            BossWreck(canvas, MiddleHalf(box), cell.frame);
            break;
        case Art::PowerupIcons:
            // The frame number picks the icon. A 128 x 128 picture has room for frame 0 alone and
            // so shows just the first icon.
            PowerupIcon(canvas, box, cell.frame);
            break;
        case Art::Ammo:
            Ammo(canvas, box);
            break;
        case Art::WaterPipe:
            WaterPipe(canvas, box);
            break;
        case Art::StopSign:
            StopSign(canvas, box);
            break;
        case Art::Backdrop:
            Backdrop(canvas, box, c.variant);
            break;
        case Art::Prop:
            Prop(canvas, box, c.variant);
            break;
        case Art::Logo:
            Logo(canvas, box, c.variant == 1);
            break;
        case Art::MenuStrip:
            MenuStrip(canvas, box, c.variant);
            break;
        case Art::SafeFrame:
            SafeFrame(canvas, box);
            break;
        case Art::Grain:
            Grain(canvas, box, uint32_t(c.variant));
            break;
        case Art::PadGlyph:
            PadGlyph(canvas, box, c.colour);
            break;
        case Art::KeyCap:
            KeyCap(canvas, box, c.variant);
            break;
        case Art::Mouse:
            Mouse(canvas, box, c.variant);
            break;
        case Art::Banner:
            Banner(canvas, box, c.colour, BannerTitle(c.variant));
            break;
        case Art::Medal:
            Medal(canvas, box, c.colour);
            break;
        case Art::AchievementBanner:
        {
            // The medal at the banner's left end, the achievement's name beside it.
            const float side = box.h * 0.8f;
            // This range check guards the array index: a picture numbered 00 arrives as -1 and one
            // past the last achievement is too high, and both get the general caption.
            const bool named = c.variant >= 0 && c.variant < Game::SessionTexts::kAchievementCount;
            Banner(canvas, Box{box.x + side * 0.5f, box.y, box.w - side * 0.5f, box.h}, c.colour,
                   named ? Uppercase(Game::SessionTexts::kAchievementNames[c.variant]) : "ACHIEVEMENT UNLOCKED");
            // Drawn after the banner because the two overlap: at height 100 the medal spans 10 to
            // 90 and the banner begins at 40.
            Medal(canvas, Box{box.x + box.h * 0.1f, box.y + box.h * 0.1f, side, side}, Rgb(0xF0C040));
            break;
        }
        case Art::Lock:
            Lock(canvas, box);
            break;
        case Art::Arrow:
            Arrow(canvas, box, c.variant, c.colour);
            break;
        // On a 256 square the arrow's box runs from 160 to 240 across and 88 to 168 down, so it's
        // centred on the middle line at 128.
        case Art::AimArrow:
            // The game turns and scales it about the square's middle, the target's centre: the arrow
            // lies beyond the reticle's ring at full scale.
            Arrow(canvas, Box{box.x + box.w * 0.625f, box.y + box.h * 0.34375f, box.w * 0.3125f, box.h * 0.3125f},
                  c.variant, c.colour);
            break;
        case Art::Cross:
            Cross(canvas, box, cell.frame == 1);
            break;
        case Art::Share:
            Share(canvas, box);
            break;
        case Art::Highlight:
            Highlight(canvas, box);
            break;
        case Art::Check:
            Check(canvas, box);
            break;
        case Art::Star:
            Star(canvas, box, c.colour);
            break;
        case Art::Ring:
            Ring(canvas, box, c.colour);
            break;
        case Art::ButtonFrame:
            ButtonFrame(canvas, box, c.variant == 1);
            break;
        case Art::Panel:
            // Variant 1 is a bare panel, for a page whose text the game draws over it.
            Panel(canvas, box, c.colour, c.variant != 1);
            break;
        case Art::Shadow:
            Shadow(canvas, c.variant == 1 ? TargetSized(box) : box);
            break;
        case Art::Bar:
            Bar(canvas, box, c.colour);
            break;
        case Art::Speaker:
            Speaker(canvas, box);
            break;
        case Art::Splat:
            // The seed is made of red and alpha: 0x9A with alpha 230 gives 0x9AE6. Two splats that
            // differ just in green or blue get the same seed, so vary red or alpha to vary the
            // shape.
            Splat(canvas, box, c.colour, uint32_t(c.colour.r) << 8 | c.colour.a);
            break;
        case Art::Drop:
            Drop(canvas, box, c.colour);
            break;
        case Art::NormalWaves:
            NormalWaves(canvas, box);
            break;
        case Art::WaterTile:
            WaterTile(canvas, box, c.colour);
            break;
        case Art::Splash:
            Splash(canvas, box);
            break;
        case Art::Spark:
            Spark(canvas, box, c.colour);
            break;
        case Art::Bubble:
            Bubble(canvas, box);
            break;
        case Art::Leaf:
            Leaf(canvas, box, c.colour);
            break;
        case Art::Streaks:
            Streaks(canvas, box);
            break;
        case Art::Shards:
            Shards(canvas, box, c.colour);
            break;
        case Art::Bone:
            Bone(canvas, box);
            break;
        case Art::Gear:
            Gear(canvas, box);
            break;
        case Art::Eyeball:
            Eyeball(canvas, box);
            break;
        case Art::Bolt:
            // A fixed seed, so this single bolt is drawn from the same number each time.
            Bolt(canvas, box, 0xB017u);
            break;
        case Art::Burst:
            Burst(canvas, box);
            break;
        case Art::FireStrip:
            Flame(canvas, box, cell.frame);
            break;
        case Art::ElectricStrip:
            // Each frame has its own seed, 3614 for frame 0 and 11533 for frame 1, which makes the
            // bolt jump from frame to frame yet repeat between runs.
            Bolt(canvas, box, 0xE1Eu + uint32_t(cell.frame) * 7919u);
            break;
        case Art::Dot:
            Dot(canvas, box, c.colour);
            break;
        case Art::Spectrum:
            Spectrum(canvas, box);
            break;
        case Art::FillScale:
            FillScale(canvas, box);
            break;
        case Art::Housing:
            Housing(canvas, box);
            break;
        case Art::Emblem:
            Emblem(canvas, box);
            break;
        case Art::Reticle:
            // Variant 1 fills its picture: the scene's target, whose width is the flick's full reach.
            Reticle(canvas, c.variant == 1 ? box : TargetSized(box));
            break;
    }
}
} // namespace
} // namespace PlaceholderDrawings

// Uses the same cutting step as the painter, so the cells reported here are the ones
// PaintPlaceholderArt fills for a drawn kind.
std::vector<PlaceholderCell> PlaceholderCells(std::string_view name, int32_t width, int32_t height)
{
    return PlaceholderDrawings::CellsOf(PlaceholderDrawings::ArtChoiceOf(name), width, height);
}

bool HasPlaceholderDrawing(std::string_view name)
{
    return PlaceholderDrawings::ArtChoiceOf(name).art != PlaceholderDrawings::Art::Flat;
}

PlaceholderCanvas PaintPlaceholderArt(std::string_view name, int32_t width, int32_t height)
{
    PlaceholderCanvas canvas(width, height);
    // An empty size ends here with the canvas untouched, before a cell of no width or height can
    // reach the drawings.
    if (width <= 0 || height <= 0)
    {
        return canvas;
    }
    using namespace PlaceholderDrawings;
    const Choice choice = ArtChoiceOf(name);
    // Has to come before the loop, since DrawCell leaves a flat cell blank.
    if (choice.art == Art::Flat)
    {
        PaintFlat(canvas, name);
        return canvas;
    }
    for (const PlaceholderCell& cell : CellsOf(choice, width, height))
    {
        // The clip holds a drawing that reaches past its box inside its own cell, so it can't mark
        // the neighbouring frame.
        canvas.SetClip(cell.x, cell.y, cell.x + cell.width, cell.y + cell.height);
        DrawCell(canvas, choice, cell);
    }
    // Without this the returned canvas would still be clipped to the last cell, and later painting
    // by the caller would be cut off.
    canvas.ResetClip();
    return canvas;
}

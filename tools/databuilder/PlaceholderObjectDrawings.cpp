// The game's characters, level objects, boss parts and backdrops as placeholder drawings.
#include "tools/databuilder/PlaceholderDrawings.h"

#include <cmath>

namespace PlaceholderDrawings
{
namespace
{
// Paints figures straight onto the caller's canvas, back to front, letting later shapes cover
// earlier ones to form rims, shading and overlaps. A box gives place and scale; for moving things
// a frame number becomes an angle, an offset or a height, and nothing is remembered between calls,
// so frames can be drawn in any order. The outline and flame helpers serve several figures, while
// the shading and pseudo-random helpers come from the icon drawings. Some pictures are parts that
// must line up: the elevator's three repeat one set of cabin fractions, and the loose button cap
// takes its scale from the whole button.
constexpr ColorRGBA32 kSteel = Rgb(0xA8B0B8);
constexpr ColorRGBA32 kBlood = Rgb(0xB01020);
constexpr ColorRGBA32 kOrange = Rgb(0xFF7A1A);

// A filled shape with a dark rim: the rim is the same shape grown by `rim`.
void OutlinedEllipse(Canvas& canvas, float cx, float cy, float rx, float ry, float rim, ColorRGBA32 fill)
{
    // The rim lies outside the radii given, so a caller has to leave `rim` free around the shape
    // to keep it inside its box.
    canvas.FillEllipse(cx, cy, rx + rim, ry + rim, kInk);
    canvas.FillEllipse(cx, cy, rx, ry, fill);
}

void OutlinedRoundedRect(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, float rim,
                         ColorRGBA32 fill)
{
    // Growing the radius by the rim as well keeps the two corners concentric, so the outline is as
    // thick there as along the sides.
    canvas.FillRoundedRect(x0 - rim, y0 - rim, x1 + rim, y1 + rim, radius + rim, kInk);
    canvas.FillRoundedRect(x0, y0, x1, y1, radius, fill);
}

// Here r is half the size of the cross, and the strokes are half of r thick, so the mark keeps its
// look at any scale.
void CrossEye(Canvas& canvas, float x, float y, float r)
{
    canvas.Line(P{x - r, y - r}, P{x + r, y + r}, r * 0.5f, kInk);
    canvas.Line(P{x - r, y + r}, P{x + r, y - r}, r * 0.5f, kInk);
}

// Flame tongues rising from a base line, their heights swaying with the frame; with `steadyMiddle`
// the middle tongue keeps the whole height, so every frame reaches the same top.
void Flames(Canvas& canvas, float cx, float base, float width, float height, int32_t frame, int32_t tongues,
            bool steadyMiddle = false)
{
    for (int32_t k = 0; k < tongues; ++k)
    {
        // Spreads the tongues from the left end of the width to the right. A single tongue stands
        // in the middle, which also avoids dividing by zero.
        const float t = tongues > 1 ? float(k) / float(tongues - 1) : 0.5f;
        const float x = cx - width / 2.0f + width * t;
        const bool steady = steadyMiddle && k == tongues / 2;
        // The sway depends on both frame and tongue, so neighbours lean differently; a steady
        // tongue stands upright.
        const float sway = steady ? 0.0f : std::sin(float(frame) * 1.7f + float(k) * 2.1f);
        // Other tongues vary between 0.6 and the whole of the height, so none rises above it.
        const float tall =
            steady ? height : height * (0.6f + 0.4f * std::abs(std::sin(float(frame) * 0.9f + float(k) * 1.3f)));
        // The tongues' feet reach past the width passed in: the outer ones are centred on its ends
        // and add this half on each side.
        const float half = width / float(tongues) * 0.75f;
        canvas.FillTriangle(P{x - half, base}, P{x + half, base}, P{x + sway * half * 0.6f, base - tall}, kOrange);
        // The yellow core is half as wide at the foot and 0.6 as tall. It must follow its own
        // orange tongue, and the next tongue may then overlap it.
        canvas.FillTriangle(P{x - half * 0.5f, base}, P{x + half * 0.5f, base},
                            P{x + sway * half * 0.4f, base - tall * 0.6f}, kYellow);
    }
}
} // namespace

// Exploded and Dead paint their own picture and return. The other poses first set proportions in
// the switch, then share feet, body and eyes; Dazed returns after its own eyes and stars, and the
// rest add mouth, dangling eye, flames, embers or bones on top. A new pose without a case in the
// switch gets the plain standing figure.
void Critter(Canvas& canvas, const Box& box, ColorRGBA32 skin, CritterPose pose, int32_t frame, int32_t frames,
             bool facingLeft, int32_t gait)
{
    // Burning and zapped strips have cells twice the critter's size; the critter stays its size inside.
    const bool strip = pose == CritterPose::Burning || pose == CritterPose::Zapped || pose == CritterPose::BurntOut;
    // Halving the unit in a cell of twice the size leaves the critter as large as in a walking
    // cell, with room around it for flames and bolts.
    const float u = strip ? box.Unit() / 2.0f : box.Unit();
    const float cx = box.CentreX();
    // A strip's cell is drawn about the critter's middle, so its ground lies as far below the middle as
    // a walking cell's does.
    const float ground = strip ? box.CentreY() + 28.0f * u : box.y + box.h - 3.0f * u;
    // One full turn over the strip, so the frame after the last would match the first. The lower
    // bound covers a count of zero.
    const float phase = 2.0f * kPi * float(frame) / float(std::max(frames, 1));
    // A sign that mirrors the face: offsets multiplied by it move towards the side the critter
    // looks to.
    const float look = facingLeft ? -1.0f : 1.0f;

    if (pose == CritterPose::Exploded)
    {
        // The fixed seed puts the pieces in the same places on each call, so critters of different
        // skins burst alike.
        uint32_t seed = 0x5EED1u;
        canvas.FillCircle(cx, ground - 10.0f * u, 12.0f * u, kBlood);
        for (int32_t k = 0; k < 7; ++k)
        {
            const float a = float(Scatter(seed) % 628) / 100.0f;
            const float d = (8.0f + float(Scatter(seed) % 14)) * u;
            // The vertical distance is squashed to 0.6, which spreads the pieces along the ground
            // rather than in a circle.
            canvas.FillCircle(cx + std::cos(a) * d, ground - 10.0f * u + std::sin(a) * d * 0.6f,
                              (2.0f + float(Scatter(seed) % 4)) * u, k % 2 == 0 ? skin : kBlood);
        }
        return;
    }
    if (pose == CritterPose::Dead)
    {
        // The body lies flat: 9 units high to either side of a centre 9 above the ground, so it
        // rests on it before the rim is added.
        OutlinedEllipse(canvas, cx, ground - 9.0f * u, 21.0f * u, 9.0f * u, 1.5f * u, skin);
        // The feet stick up from the body's top, 19 units above the ground, as the critter lies on
        // its back.
        canvas.FillEllipse(cx - 12.0f * u, ground - 19.0f * u, 4.0f * u, 6.0f * u, kInk);
        canvas.FillEllipse(cx + 12.0f * u, ground - 19.0f * u, 4.0f * u, 6.0f * u, kInk);
        // The two crosses are shifted together to the side the critter faced.
        CrossEye(canvas, cx + 6.0f * u * look - 4.0f * u, ground - 11.0f * u, 3.0f * u);
        CrossEye(canvas, cx + 6.0f * u * look + 5.0f * u, ground - 11.0f * u, 3.0f * u);
        return;
    }

    // The standing figure's measures, which the cases below override; poses without a case use
    // them as they are.
    float rx = 16.0f * u;
    float ry = 18.0f * u;
    float bob = 0.0f;
    float strideL = 0.0f;
    float strideR = 0.0f;
    float feetLift = 0.0f;
    float spread = 8.0f * u;
    switch (pose)
    {
        case CritterPose::Walk:
        {
            const float reach[] = {6.0f, 8.0f, 4.0f};
            // The table holds the stride for each gait, and the clamp keeps the index inside it.
            // At a quarter of the cycle gait 1 puts the left foot 8 units to the right.
            strideL = std::sin(phase) * reach[std::clamp(gait, 0, 2)] * u;
            // The feet move in opposition, so they pass each other twice in a cycle.
            strideR = -strideL;
            // The absolute value lifts the body twice a cycle, highest when the feet are furthest
            // apart and lowest as they pass.
            bob = std::abs(std::sin(phase)) * (2.5f + float(gait)) * u;
            break;
        }
        case CritterPose::Airborne:
            // Narrower and taller than standing, with the feet pulled up.
            rx = 14.0f * u;
            ry = 20.0f * u;
            feetLift = 6.0f * u;
            // The feet paddle: the distance from the middle runs between 7 and 13 units over the
            // cycle.
            spread = (10.0f + 3.0f * std::sin(phase)) * u;
            bob = 2.0f * u;
            break;
        case CritterPose::Held:
            rx = 13.0f * u;
            ry = 21.0f * u;
            // A negative lift lowers the feet by a unit, so they dangle below the stretched body.
            feetLift = -1.0f * u;
            spread = 5.0f * u;
            bob = 3.0f * u;
            break;
        default:
            break;
    }
    // The charred colour replaces the skin before feet and belly are derived from it, so they
    // darken along with the body.
    const ColorRGBA32 body = pose == CritterPose::Charred || pose == CritterPose::BurntOut ? Rgb(0x2C2624) : skin;
    // The body's lower edge hangs 6 units above the ground plus the bob. Standing, its centre is 6
    // + 18 = 24 units up, and the feet, which reach 7, touch it.
    const float bodyY = ground - 6.0f * u - ry - bob;
    // Feet behind the body, so its rim overlaps them.
    const ColorRGBA32 feet = Shade(body, 0.45f);
    canvas.FillEllipse(cx - spread + strideL, ground - 3.0f * u - feetLift, 7.0f * u, 4.0f * u, feet);
    canvas.FillEllipse(cx + spread + strideR, ground - 3.0f * u - feetLift, 7.0f * u, 4.0f * u, feet);
    OutlinedEllipse(canvas, cx, bodyY, rx, ry, 1.5f * u, body);
    // The lighter belly is shifted away from the side the critter looks to, while the eyes shift
    // towards it, which turns the figure.
    canvas.FillEllipse(cx - 5.0f * u * look, bodyY + 7.0f * u, rx * 0.55f, ry * 0.45f, Shade(body, 1.25f));

    const float eyeY = bodyY - 6.0f * u;
    // The eyes stay 13 units apart whichever way the critter looks; only the pair moves, 3 units
    // to the side.
    const float eyeL = cx + 3.0f * u * look - 6.5f * u;
    const float eyeR = cx + 3.0f * u * look + 6.5f * u;
    if (pose == CritterPose::Dazed)
    {
        for (float ex : {eyeL, eyeR})
        {
            canvas.FillCircle(ex, eyeY, 5.5f * u, kWhite);
            // A ring around a small dot gives the dazed stare, in place of the usual pupils, mouth
            // and overlays that the return below skips.
            canvas.FillRing(ex, eyeY, 4.0f * u, 2.5f * u, kInk);
            canvas.FillCircle(ex, eyeY, 1.2f * u, kInk);
        }
        // Stars circling over the head.
        for (int32_t k = 0; k < 3; ++k)
        {
            const float a = phase + 2.0f * kPi * float(k) / 3.0f;
            // The path is 14 units wide to a side but only 3 high, so it reads as a circle seen
            // from the edge. The stars stand a third of a turn apart and spin by the same angle.
            canvas.FillStar(cx + std::cos(a) * 14.0f * u, bodyY - ry - 3.0f * u + std::sin(a) * 3.0f * u, 4.0f * u,
                            1.8f * u, 5, a, kYellow);
        }
        return;
    }
    for (float ex : {eyeL, eyeR})
    {
        // The yellow falls on even frames, the same ones on which the bones show further down.
        canvas.FillCircle(ex, eyeY, 5.5f * u, pose == CritterPose::Zapped && frame % 2 == 0 ? kYellow : kWhite);
        // Pupils shift towards the look; in the air they also sit higher, so the critter looks up.
        canvas.FillCircle(ex + 2.0f * u * look, eyeY + (pose == CritterPose::Airborne ? -1.5f * u : 0.5f * u), 2.5f * u,
                          kInk);
    }
    if (pose == CritterPose::Airborne || pose == CritterPose::Held)
    {
        // A held critter's mouth stays at one size, while one in the air opens and shuts it twice
        // a cycle.
        canvas.FillEllipse(cx + 3.0f * u * look, bodyY + 5.0f * u, 3.0f * u,
                           2.5f * u + (pose == CritterPose::Held ? 0 : std::abs(std::sin(phase)) * 2.0f * u), kInk);
    }
    if (pose == CritterPose::EyePopped)
    {
        // Painted over the ordinary eye: blood fills most of the socket on the picture's right,
        // and the eyeball hangs from it by a cord towards the side looked to.
        canvas.Line(P{eyeR, eyeY}, P{eyeR + 6.0f * u * look, eyeY + 16.0f * u}, 1.5f * u, kBlood);
        canvas.FillCircle(eyeR, eyeY, 4.0f * u, kBlood);
        canvas.FillCircle(eyeR + 6.0f * u * look, eyeY + 18.0f * u, 5.0f * u, kWhite);
        canvas.FillCircle(eyeR + 7.0f * u * look, eyeY + 19.0f * u, 2.0f * u, kInk);
    }
    if (pose == CritterPose::Burning)
    {
        // Comes after the body so that the flames stand in front of it. The height steps through
        // 52, 56 and 60 units with the frame, on top of the tongues' own flicker.
        Flames(canvas, cx, ground, 56.0f * u, 52.0f * u + float(frame % 3) * 4.0f * u, frame, 5);
    }
    if (pose == CritterPose::BurntOut)
    {
        // Embers glow and die down over the charred body from frame to frame.
        for (int32_t k = 0; k < 3; ++k)
        {
            // 2.1 radians is about a third of a turn, so the embers are spread round the body and
            // circle with the phase.
            const float a = phase + 2.1f * float(k);
            // The radii 1.5, 2.5 and 3.5 pass from one ember to the next, so on any frame exactly
            // one is at its largest.
            canvas.FillCircle(cx + std::cos(a) * rx * 0.6f, bodyY + 4.0f * u + std::sin(a) * ry * 0.4f,
                              (1.5f + float((frame + k) % 3)) * u, kOrange);
        }
    }
    if (pose == CritterPose::Zapped)
    {
        // Bones flash through the body on every other frame, and bolts crackle round it.
        if (frame % 2 == 0)
        {
            // The spine, with three ribs laid across it below, 5 units apart.
            canvas.FillRect(cx - 1.5f * u, bodyY - 2.0f * u, cx + 1.5f * u, bodyY + ry - 2.0f * u, kWhite);
            for (int32_t k = 0; k < 3; ++k)
            {
                const float y = bodyY + float(k) * 5.0f * u;
                canvas.FillRect(cx - 8.0f * u, y, cx + 8.0f * u, y + 2.0f * u, kWhite);
            }
        }
        for (int32_t k = 0; k < 4; ++k)
        {
            // Four bolts a quarter turn apart, all moved on by 0.8 radians each frame.
            const float a = float(frame) * 0.8f + float(k) * kPi / 2.0f;
            // The bolts start outside the body, whose longer radius is 18 units, and end at 34,
            // which the larger cell of this pose has room for.
            const float r0 = 22.0f * u;
            const float r1 = 34.0f * u;
            const P from{cx + std::cos(a) * r0, bodyY + std::sin(a) * r0};
            // The middle point is halfway out, at 28 units, but 0.3 radians further round, which
            // puts the kink into the bolt.
            const P mid{cx + std::cos(a + 0.3f) * (r0 + r1) / 2.0f, bodyY + std::sin(a + 0.3f) * (r0 + r1) / 2.0f};
            const P to{cx + std::cos(a) * r1, bodyY + std::sin(a) * r1};
            canvas.Line(from, mid, 2.0f * u, kYellow);
            canvas.Line(mid, to, 2.0f * u, kYellow);
        }
    }
}

void CritterHead(Canvas& canvas, const Box& box, ColorRGBA32 skin)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY() + 2.0f * u;
    OutlinedEllipse(canvas, cx, cy, 24.0f * u, 22.0f * u, 2.0f * u, skin);
    // The eyes are mirrored about the middle, but both pupils shift the same way, so the head
    // looks to the right.
    for (float side : {-1.0f, 1.0f})
    {
        canvas.FillCircle(cx + side * 9.0f * u, cy - 6.0f * u, 7.0f * u, kWhite);
        canvas.FillCircle(cx + side * 9.0f * u + 2.0f * u, cy - 5.0f * u, 3.5f * u, kInk);
    }
}

// An even pattern number gives bricks and an odd one studs. Tones all come from the fill, so one
// colour argument makes a matching block.
void Block(Canvas& canvas, const Box& box, ColorRGBA32 fill, int32_t pattern)
{
    // At least 2 pixels, so the edges still show on a small block.
    const float bevel = std::max(2.0f, box.Unit() * 4.0f);
    canvas.FillRect(box.x, box.y, box.x + box.w, box.y + box.h, kInk);
    // The light tone covers the whole block first; the shaded side and the face laid over it leave
    // it showing on the other three edges.
    canvas.FillRect(box.x + 1, box.y + 1, box.x + box.w - 1, box.y + box.h - 1, Shade(fill, 1.5f));
    // Lit on three sides, in shade on the right; the face between.
    canvas.FillRect(box.x + box.w - 1 - bevel, box.y + 1 + bevel, box.x + box.w - 1, box.y + box.h - 1 - bevel,
                    Shade(fill, 0.6f));
    canvas.FillRect(box.x + 1 + bevel, box.y + 1 + bevel, box.x + box.w - 1 - bevel, box.y + box.h - 1 - bevel, fill);
    // Courses of bricks or a studded plate, so blocks of one colour still read as built.
    const ColorRGBA32 seam = Shade(fill, 0.75f);
    // The height of a course, and also the spacing of the studs.
    const float course = 16.0f * box.Unit();
    if (pattern % 2 == 0)
    {
        for (float y = box.y + course; y < box.y + box.h - bevel; y += course)
        {
            canvas.FillRect(box.x + bevel + 1, y - 1, box.x + box.w - bevel - 1, y + 1, seam);
        }
        int32_t k = 0;
        // The upright joints, course by course, with k counting the rows so that odd ones are
        // shifted.
        for (float y = box.y + bevel; y < box.y + box.h - bevel; y += course, ++k)
        {
            // Joints stand two courses apart and odd rows begin half a course later. With a course
            // of 16 on a block 64 wide, even rows have them at 16 and 48, odd rows at 24 and 56.
            for (float x = box.x + (k % 2 == 0 ? course : course * 1.5f); x < box.x + box.w - bevel; x += course * 2)
            {
                // The cut at the lower bevel keeps the last joint on the face when the courses
                // don't fit evenly.
                canvas.FillRect(x - 1, y, x + 1, std::min(y + course, box.y + box.h - bevel - 1), seam);
            }
        }
        return;
    }
    for (float y = box.y + course; y < box.y + box.h - bevel; y += course)
    {
        // Studs start one course in from the corner and stop before the bevel: a block 64 wide
        // with a course of 16 and a bevel of 4 has them at 16, 32 and 48.
        for (float x = box.x + course; x < box.x + box.w - bevel; x += course)
        {
            canvas.FillCircle(x, y, 2.0f * box.Unit(), seam);
        }
    }
}

void Crate(Canvas& canvas, const Box& box, ColorRGBA32 wood)
{
    const float u = box.Unit();
    canvas.FillRect(box.x, box.y, box.x + box.w, box.y + box.h, kInk);
    canvas.FillRect(box.x + 2 * u, box.y + 2 * u, box.x + box.w - 2 * u, box.y + box.h - 2 * u, wood);
    // The frame and the slanting brace take a darker tone of the wood, so they stand out whatever
    // colour is passed in.
    const ColorRGBA32 plank = Shade(wood, 0.7f);
    canvas.StrokeRect(box.x + 2 * u, box.y + 2 * u, box.x + box.w - 2 * u, box.y + box.h - 2 * u, 7 * u, plank);
    canvas.Line(P{box.x + 8 * u, box.y + 8 * u}, P{box.x + box.w - 8 * u, box.y + box.h - 8 * u}, 7 * u, plank);
    // Cracks, since the crate breaks.
    canvas.Line(P{box.x + box.w * 0.7f, box.y + 9 * u}, P{box.x + box.w * 0.6f, box.y + box.h * 0.35f}, 1.5f * u, kInk);
    canvas.Line(P{box.x + box.w * 0.6f, box.y + box.h * 0.35f}, P{box.x + box.w * 0.75f, box.y + box.h * 0.45f},
                1.5f * u, kInk);
}

void ColouredBlock(Canvas& canvas, const Box& box, bool solid)
{
    // Drawn near white: the game tints it with the block's colour.
    const float u = std::max(1.0f, box.Unit());
    // The hollow form is a faint fill with dashed edges above and below and unbroken ones at the
    // sides; it returns before any opaque face is painted.
    if (!solid)
    {
        canvas.FillRect(box.x + u, box.y + u, box.x + box.w - u, box.y + box.h - u, Rgb(0xFFFFFF, 60));
        // Dashes of 4 units with gaps of the same length.
        for (float x = box.x; x < box.x + box.w; x += 8 * u)
        {
            canvas.FillRect(x, box.y, x + 4 * u, box.y + 2 * u, kWhite);
            canvas.FillRect(x, box.y + box.h - 2 * u, x + 4 * u, box.y + box.h, kWhite);
        }
        canvas.FillRect(box.x, box.y, box.x + 2 * u, box.y + box.h, kWhite);
        canvas.FillRect(box.x + box.w - 2 * u, box.y, box.x + box.w, box.y + box.h, kWhite);
        return;
    }
    canvas.FillRect(box.x, box.y, box.x + box.w, box.y + box.h, Rgb(0x505050));
    canvas.FillRect(box.x + u, box.y + u, box.x + box.w - u, box.y + box.h - u, kWhite);
    // Starts 4 units in from the top and left but runs to the right and bottom edges. White is
    // left as the lit side, and the face painted next leaves this grey as the shaded one.
    canvas.FillRect(box.x + 4 * u, box.y + 4 * u, box.x + box.w - u, box.y + box.h - u, Rgb(0xB0B0B0));
    canvas.FillRect(box.x + 4 * u, box.y + 4 * u, box.x + box.w - 4 * u, box.y + box.h - 4 * u, Rgb(0xE0E0E0));
}

void Spikes(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    // The plate takes the lowest 10 units and the teeth rise from its top.
    const float base = box.y + box.h - 10 * u;
    canvas.FillRect(box.x, base, box.x + box.w, box.y + box.h, kInk);
    canvas.FillRect(box.x + u, base + u, box.x + box.w - u, box.y + box.h - u, Rgb(0x5A5F66));
    const int32_t teeth = 4;
    // The teeth share the whole width, so spikes placed side by side carry on without a gap.
    const float tooth = box.w / float(teeth);
    for (int32_t k = 0; k < teeth; ++k)
    {
        const float x = box.x + tooth * float(k);
        // Ink tooth, steel tooth and a darker right half, in that order. The halves meet on the
        // line from the tip down, which makes a ridge.
        canvas.FillTriangle(P{x, base + u}, P{x + tooth, base + u}, P{x + tooth / 2, box.y + 4 * u}, kInk);
        canvas.FillTriangle(P{x + 2 * u, base}, P{x + tooth - 2 * u, base}, P{x + tooth / 2, box.y + 8 * u}, kSteel);
        canvas.FillTriangle(P{x + tooth / 2, base}, P{x + tooth - 2 * u, base}, P{x + tooth / 2, box.y + 8 * u},
                            Shade(kSteel, 0.75f));
    }
}

void Saw(Canvas& canvas, const Box& box, int32_t frame, bool bloodied)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    const int32_t teeth = 16;
    // A quarter tooth further each frame, so the four frames loop into a spin.
    const float turn = float(frame) * 2.0f * kPi / float(teeth) / 4.0f;
    // Rim and blade use the same turn and tooth count; with different ones the rim would slip out
    // from behind the teeth.
    canvas.FillStar(cx, cy, 31 * u, 25 * u, teeth, turn, kInk);
    canvas.FillStar(cx, cy, 29.5f * u, 24 * u, teeth, turn, Rgb(0xD8DEE4));
    canvas.FillCircle(cx, cy, 22 * u, Rgb(0x8A949E));
    canvas.FillRing(cx, cy, 16 * u, 14 * u, Rgb(0x6A737C));
    canvas.FillCircle(cx, cy, 6 * u, kInk);
    // A notch that turns with the blade shows the spin.
    canvas.Line(P{cx + std::sin(turn) * 8 * u, cy - std::cos(turn) * 8 * u},
                P{cx + std::sin(turn) * 20 * u, cy - std::cos(turn) * 20 * u}, 3 * u, Rgb(0x4A525A));
    if (bloodied)
    {
        for (int32_t k = 0; k < 5; ++k)
        {
            // The stains are tied to the blade's turn and so travel with it, 1.3 radians apart and
            // alternating between radii of 3.5 and 5.5 units.
            const float a = turn + float(k) * 1.3f;
            canvas.FillCircle(cx + std::sin(a) * 25 * u, cy - std::cos(a) * 25 * u, (3.5f + float(k % 2) * 2) * u,
                              kBlood);
        }
    }
}

void Spring(Canvas& canvas, const Box& box, float extension)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float bottom = box.y + box.h - 2 * u;
    const float rest = 40 * u;
    // Extension 0 puts the plate 40 units above the bottom edge of the base, and 1 raises it to 12
    // units below the box's top. Values between move it evenly.
    const float top = bottom - rest - extension * (box.h - rest - 14 * u);
    canvas.FillRect(cx - 26 * u, bottom - 8 * u, cx + 26 * u, bottom, kInk);
    canvas.FillRect(cx - 25 * u, bottom - 7 * u, cx + 25 * u, bottom - u, Rgb(0x3C7D3C));
    // The coil as a zig-zag between the base and the plate.
    const int32_t bends = 7;
    const float from = bottom - 8 * u;
    // The coil ends 6 units below the plate's top; the plate is 8 thick and painted later, so it
    // hides the end.
    const float to = top + 6 * u;
    P previous{cx - 18 * u, from};
    for (int32_t k = 1; k <= bends; ++k)
    {
        // Odd bends lie right and even ones left, at equal shares of the height, so the same seven
        // bends open out as the spring extends.
        const P next{k % 2 == 0 ? cx - 18 * u : cx + 18 * u, from + (to - from) * float(k) / float(bends)};
        // Ink and metal go down segment by segment, so each segment's rim crosses the end of the
        // one before and the coil looks wound.
        canvas.Line(previous, next, 5 * u, kInk);
        canvas.Line(previous, next, 3 * u, Rgb(0xC8CCD0));
        previous = next;
    }
    canvas.FillRoundedRect(cx - 27 * u, top, cx + 27 * u, top + 8 * u, 3 * u, kInk);
    canvas.FillRoundedRect(cx - 26 * u, top + u, cx + 26 * u, top + 7 * u, 2 * u, Rgb(0xE04040));
}

void Fan(Canvas& canvas, const Box& box, int32_t frame)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    // The housing and the blades' ring reach to within two texels of the frame's edges: the frame is
    // the fan's body, and the frames of the strip must not bleed into each other.
    OutlinedRoundedRect(canvas, box.x + 3 * u, cy + 20 * u, box.x + box.w - 3 * u, box.y + box.h - 2 * u, 3 * u, u,
                        Rgb(0x4A5560));
    canvas.FillRing(cx, cy, 30 * u, 27 * u, kInk);
    for (int32_t k = 0; k < 3; ++k)
    {
        // The blades stand 120 degrees apart and turn by 60 each frame, so the picture repeats
        // after two frames.
        const float a = float(frame) * kPi / 3.0f + float(k) * 2.0f * kPi / 3.0f;
        const P tip{cx + std::sin(a) * 24 * u, cy - std::cos(a) * 24 * u};
        // A corner half a radian ahead of the tip and closer in, which gives the blade its swept
        // shape.
        const P side{cx + std::sin(a + 0.5f) * 14 * u, cy - std::cos(a + 0.5f) * 14 * u};
        const P corners[] = {P{cx, cy}, side, tip};
        canvas.FillPolygon(corners, Rgb(0x9ED0F0));
    }
    canvas.FillCircle(cx, cy, 5 * u, kInk);
}

void Button(Canvas& canvas, const Box& box, bool toggle)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    // The line where cap and base meet, three quarters of the way down the box.
    const float base = box.y + box.h * 0.75f;
    OutlinedRoundedRect(canvas, cx - 16 * u, base - 14 * u, cx + 16 * u, base, 6 * u, 1.5f * u, Rgb(0xF0F0F0));
    // Painted after the cap so that the base covers the rim along the cap's lower edge.
    canvas.FillRect(cx - 28 * u, base, cx + 28 * u, base + 8 * u, kInk);
    canvas.FillRect(cx - 27 * u, base + u, cx + 27 * u, base + 7 * u, Rgb(0x6A6F75));
    if (toggle)
    {
        canvas.FillRing(cx, base - 7 * u, 5 * u, 3 * u, Rgb(0x707070));
    }
}

void ButtonHousing(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float top = box.y + 42 * u;
    const float floor = box.y + 48 * u;
    canvas.FillRect(cx - 26 * u, top, cx + 26 * u, floor, kInk);
    // The plate has a dark edge on top and at the sides but none below, so it joins on to whatever
    // lies at its lower edge.
    canvas.FillRect(cx - 25 * u, top + u, cx + 25 * u, floor, Rgb(0x6A6F75));
    // The slot the cap sinks into.
    canvas.FillRect(cx - 17 * u, top, cx + 17 * u, top + 2 * u, Rgb(0x2A2D31));
}

void ButtonCap(Canvas& canvas, const Box& box, bool toggle)
{
    // The box here is the cap itself and not a whole cell. Button draws its cap 32 units wide, so
    // a 32nd of the width gives the same corners, rim and ring.
    const float s = box.w / 32.0f;
    // The rim falls outside the box by 1.5 of these units, so the picture needs that much free
    // space around it.
    OutlinedRoundedRect(canvas, box.x, box.y, box.x + box.w, box.y + box.h, 6 * s, 1.5f * s, Rgb(0xF0F0F0));
    if (toggle)
    {
        canvas.FillRing(box.CentreX(), box.CentreY(), 5 * s, 3 * s, Rgb(0x707070));
    }
}

void Lamp(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillCircle(cx, cy, 22 * u, kInk);
    canvas.FillCircle(cx, cy, 20 * u, Rgb(0xE8E8E8));
    // Shares the disc's outer radius, so it darkens the outer 4 units of the lamp without touching
    // the ink rim.
    canvas.FillRing(cx, cy, 20 * u, 16 * u, Rgb(0x9A9A9A));
    canvas.FillCircle(cx - 6 * u, cy - 6 * u, 5 * u, kWhite);
}

void GlassPane(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    canvas.FillRect(box.x, box.y, box.x + box.w, box.y + box.h, Rgb(0x9AD8F0, 110));
    canvas.StrokeRect(box.x, box.y, box.x + box.w, box.y + box.h, 3 * u, Rgb(0xE8F8FF, 230));
    // Two glints across the pane, clipped to it.
    for (const float at : {0.2f, 0.45f})
    {
        const float y = box.y + box.h * at;
        // A slanting band 8 units wide that rises by 20 units from left to right, with its ends 10
        // units in from the pane's sides.
        const P glint[] = {{box.x + 10 * u, y + 20 * u},
                           {box.x + 18 * u, y + 20 * u},
                           {box.x + box.w - 10 * u, y},
                           {box.x + box.w - 18 * u, y}};
        canvas.FillPolygon(glint, Rgb(0xFFFFFF, 150));
    }
}

void LightSource(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    // The halo goes first so that socket and bulb stand clear in front of it.
    canvas.SoftDot(cx, cy, 30 * u, Rgb(0xFFE890, 150));
    OutlinedRoundedRect(canvas, cx - 14 * u, cy - 24 * u, cx + 14 * u, cy - 8 * u, 4 * u, 1.5f * u, Rgb(0x505860));
    // The bulb reaches 11 units up and the socket comes down to 8, so the bulb, painted later,
    // sits in front of the socket's edge.
    canvas.FillCircle(cx, cy, 11 * u, kInk);
    canvas.FillCircle(cx, cy, 9.5f * u, Rgb(0xFFE060));
    canvas.FillCircle(cx - 3 * u, cy - 3 * u, 3 * u, kWhite);
}

void InfoSign(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    OutlinedRoundedRect(canvas, cx - 22 * u, cy - 22 * u, cx + 22 * u, cy + 22 * u, 8 * u, 2 * u, Rgb(0x2F7FD8));
    // The dot and the stem below make a letter i, with 4 units of the sign showing between them.
    canvas.FillCircle(cx, cy - 12 * u, 4 * u, kWhite);
    canvas.FillRoundedRect(cx - 3.5f * u, cy - 4 * u, cx + 3.5f * u, cy + 15 * u, 2 * u, kWhite);
}

void Elevator(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    // The cabin is the placed elevator's 132 x 164 in the middle of its 256-texel sheet.
    const float hw = box.w * 0.26f;
    // The fractions are half sizes: 0.26 and 0.32 of 256 are about 66.6 and 81.9, so the cabin is
    // about 133 by 164. ElevatorWindow and ElevatorInterior repeat them and must change together
    // with these.
    const float hh = box.h * 0.32f;
    canvas.FillRect(cx - hw, cy - hh, cx + hw, cy + hh, kInk);
    canvas.FillRect(cx - hw + 3 * u, cy - hh + 3 * u, cx + hw - 3 * u, cy + hh - 3 * u, Rgb(0x7A6A58));
    // The dark opening lies 8 units inside the cabin, but 14 at the top to leave room for the band
    // painted next.
    canvas.FillRect(cx - hw + 8 * u, cy - hh + 14 * u, cx + hw - 8 * u, cy + hh - 8 * u, Rgb(0x3A342E));
    canvas.FillRect(cx - hw, cy - hh + 8 * u, cx + hw, cy - hh + 12 * u, Rgb(0xC8A040));
    // Centred 6 units above the roof with a radius of 7, so the ring just overlaps the cabin it
    // seems to hang from.
    canvas.FillRing(cx, cy - hh - 6 * u, 7 * u, 3 * u, kInk);
}

void ElevatorWindow(Canvas& canvas, const Box& box)
{
    // Inside the cabin's frame, as Elevator draws it on a sheet of the same size.
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    const float hw = box.w * 0.26f;
    const float hh = box.h * 0.32f;
    // The same rectangle as the cabin's body inside its 3 unit frame, painted plain white and
    // without the opening.
    canvas.FillRect(cx - hw + 3 * u, cy - hh + 3 * u, cx + hw - 3 * u, cy + hh - 3 * u, kWhite);
}

void ElevatorInterior(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    const float hw = box.w * 0.26f;
    const float hh = box.h * 0.32f;
    // Repeats the opening of Elevator on its own, with the same insets and colour, so the two
    // coincide when laid over each other.
    canvas.FillRect(cx - hw + 8 * u, cy - hh + 14 * u, cx + hw - 8 * u, cy + hh - 8 * u, Rgb(0x3A342E));
}

void DoorPanel(Canvas& canvas, const Box& box)
{
    // At least one pixel, so that the edge and the grooves don't vanish on a narrow door.
    const float u = std::max(1.0f, box.Unit());
    canvas.FillRect(box.x, box.y, box.x + box.w, box.y + box.h, kInk);
    canvas.FillRect(box.x + u, box.y + u, box.x + box.w - u, box.y + box.h - u, Rgb(0x8C96A0));
    // Grooves at the quarters of the width. The limit leaves out the one that would fall on the
    // right edge: a door 64 wide gets them at 16, 32 and 48.
    for (float x = box.x + box.w / 4; x < box.x + box.w - 2 * u; x += box.w / 4)
    {
        canvas.FillRect(x - u, box.y + 4 * u, x, box.y + box.h - 4 * u, Rgb(0x5C646C));
    }
}

void Rope(Canvas& canvas, const Box& box)
{
    canvas.FillRect(box.x + 1, box.y, box.x + box.w - 1, box.y + box.h, Rgb(0x8A6236));
    // The strands repeat every 8 pixels whatever the box's size, so lengths that are a multiple of
    // 8 join without a break.
    for (float y = box.y; y < box.y + box.h; y += 8)
    {
        canvas.Line(P{box.x + 1, y}, P{box.x + box.w - 1, y + 4}, 1.5f, Rgb(0x5A3E20));
    }
}

void EndButton(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillCircle(cx, cy, 24 * u, kInk);
    canvas.FillCircle(cx, cy, 22 * u, Rgb(0x30B050));
    canvas.FillCircle(cx - 6 * u, cy - 7 * u, 7 * u, Rgb(0x70E090));
    // The triangle reaches further right than left of the centre, which balances its heavier left
    // side to the eye.
    canvas.FillTriangle(P{cx - 6 * u, cy - 10 * u}, P{cx - 6 * u, cy + 10 * u}, P{cx + 11 * u, cy}, kWhite);
}

void Bomb(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    // Lowered by 5 units to make room above for the neck, the fuse and its spark.
    const float cy = box.CentreY() + 5 * u;
    canvas.FillRect(cx - 6 * u, cy - 27 * u, cx + 6 * u, cy - 18 * u, Rgb(0x555555));
    canvas.Line(P{cx, cy - 26 * u}, P{cx + 9 * u, cy - 33 * u}, 2.5f * u, Rgb(0xC8A070));
    canvas.FillStar(cx + 10 * u, cy - 34 * u, 6 * u, 2 * u, 6, 0.0f, kYellow);
    // Painted after the neck so that the ball covers the neck's foot: the neck comes down to 18
    // units above the centre and the ball rises to 22.
    canvas.FillCircle(cx, cy, 22 * u, Rgb(0x202024));
    canvas.FillCircle(cx - 8 * u, cy - 8 * u, 5 * u, Rgb(0x6A6A78));
}

void Flame(Canvas& canvas, const Box& box, int32_t frame)
{
    // A fire's hot area in its 128-texel frame about its foot (64, 96): 96 wide in the middle, from the
    // top down to 24 below the foot, where the flames' bed lies.
    const float bed = box.y + box.h * (120.0f / 128.0f);
    // Half the frame gives the full 96, because the outer tongues spread beyond it: for a 128
    // frame three tongues stand at -32, 0 and 32, and each adds 64 / 3 * 0.75 = 16 to a side.
    const float width = box.w * 0.5f;
    // The height is the whole distance from bed to top, and the steady middle tongue fills it on
    // every frame.
    Flames(canvas, box.CentreX(), bed, width, bed - box.y, frame, 3, true);
}

void Zapper(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    OutlinedRoundedRect(canvas, cx - 22 * u, box.y + 4 * u, cx + 22 * u, box.y + 26 * u, 4 * u, 1.5f * u,
                        Rgb(0x404A58));
    for (int32_t k = 0; k < 3; ++k)
    {
        // Three fins, each 4 units high with gaps of 3, from 30 down to 48.
        canvas.FillRect(cx - 16 * u, box.y + (30 + float(k) * 7) * u, cx + 16 * u, box.y + (34 + float(k) * 7) * u,
                        Rgb(0xC08030));
    }
    // The bolt runs from 6 to 25 units down and so stays on the plate, which spans 4 to 26.
    const P bolt[] = {{cx + 4 * u, box.y + 6 * u},  {cx - 8 * u, box.y + 16 * u}, {cx - u, box.y + 16 * u},
                      {cx - 5 * u, box.y + 25 * u}, {cx + 8 * u, box.y + 13 * u}, {cx + u, box.y + 13 * u}};
    canvas.FillPolygon(bolt, kYellow);
}

void LiveWire(Canvas& canvas, const Box& box)
{
    const float cx = box.CentreX();
    canvas.FillRect(cx - 3, box.y, cx + 3, box.y + box.h, kInk);
    canvas.FillRect(cx - 2, box.y, cx + 2, box.y + box.h, Rgb(0xC04020));
    // Sizes are fixed in pixels, so a longer wire gets more jolts and not larger ones. A wire 64
    // long has two, starting at 8 and 32.
    for (float y = box.y + 8; y + 16 < box.y + box.h; y += 24)
    {
        // A jolt leaves the wire, swings 10 pixels to either side and comes back to it 18 further
        // down, so the box has to be more than 20 wide to show it whole.
        canvas.Line(P{cx, y}, P{cx - 10, y + 8}, 3, kYellow);
        canvas.Line(P{cx - 10, y + 8}, P{cx + 10, y + 10}, 3, kYellow);
        canvas.Line(P{cx + 10, y + 10}, P{cx, y + 18}, 3, kYellow);
    }
}

void WaterPipe(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float bottom = box.y + box.h;
    // The pipe begins at the very top of the box without a dark edge, so it looks as if it carried
    // on upwards.
    canvas.FillRect(cx - 13 * u, box.y, cx + 13 * u, bottom - 12 * u, kInk);
    canvas.FillRect(cx - 11 * u, box.y, cx + 11 * u, bottom - 12 * u, Rgb(0x7A8A96));
    canvas.FillRect(cx - 6 * u, box.y, cx - 2 * u, bottom - 12 * u, Rgb(0xA8B8C4));
    // The bracket that holds it and the wider mouth, dark inside.
    canvas.FillRect(cx - 20 * u, box.y + 8 * u, cx + 20 * u, box.y + 16 * u, kInk);
    canvas.FillRect(cx - 18 * u, box.y + 10 * u, cx + 18 * u, box.y + 14 * u, Rgb(0x5A6A76));
    // The mouth starts 4 units above the end of the pipe and is painted over it, which hides the
    // pipe's cut edge.
    canvas.FillRect(cx - 18 * u, bottom - 16 * u, cx + 18 * u, bottom - 2 * u, kInk);
    canvas.FillRect(cx - 16 * u, bottom - 14 * u, cx + 16 * u, bottom - 4 * u, Rgb(0x6A7A86));
    canvas.FillRect(cx - 11 * u, bottom - 6 * u, cx + 11 * u, bottom - 2 * u, Rgb(0x1A2A3A));
}

void OilDrum(Canvas& canvas, const Box& box, bool fill)
{
    const float u = box.Unit();
    const float rim = 1.5f * u;
    // With `fill` the body is inset by just the rim's thickness, so the outline touches the box's
    // edges. Otherwise 8 units stay free at the sides, 6 above and 4 below.
    const float x0 = box.x + (fill ? rim : 8 * u);
    const float x1 = box.x + box.w - (fill ? rim : 8 * u);
    OutlinedRoundedRect(canvas, x0, box.y + (fill ? rim : 6 * u), x1, box.y + box.h - (fill ? rim : 4 * u), 6 * u, rim,
                        Rgb(0x20304A));
    // The hoops follow the body's sides and use fractions of the height, so they fit both forms.
    for (float t : {0.2f, 0.5f, 0.8f})
    {
        const float y = box.y + box.h * t;
        canvas.FillRect(x0, y - 2 * u, x1, y + 2 * u, Rgb(0x101828));
    }
    canvas.FillRect(x0 + 4 * u, box.y + box.h * 0.3f, x1 - 4 * u, box.y + box.h * 0.45f, kOrange);
    canvas.FillCircle(box.CentreX(), box.y + box.h * 0.62f, 6 * u, Rgb(0x080808));
}

void Target(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    const ColorRGBA32 rings[] = {kInk, Rgb(0xE02828), kWhite, Rgb(0xE02828), kWhite, Rgb(0xE02828)};
    for (int32_t k = 0; k < 6; ++k)
    {
        // The radii go 29, 24, 19, 14, 9 and 4. Painting from the largest down leaves a ring of 5
        // units of each disc in view.
        canvas.FillCircle(cx, cy, (29.0f - float(k) * 5.0f) * u, rings[k]);
    }
}

void BubbleMaker(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    OutlinedRoundedRect(canvas, cx - 14 * u, box.y + box.h - 22 * u, cx + 14 * u, box.y + box.h - 2 * u, 3 * u, u,
                        Rgb(0x3A8A9A));
    // Wider than the tank and painted over its upper edge, so it forms a lid.
    canvas.FillRect(cx - 18 * u, box.y + box.h - 26 * u, cx + 18 * u, box.y + box.h - 20 * u, kInk);
    // Only the ring's 2 units are painted, which keeps the hoop open in the middle.
    canvas.FillRing(cx, box.y + 20 * u, 14 * u, 12 * u, Rgb(0xA0E0FF));
    canvas.FillCircle(cx - 5 * u, box.y + 15 * u, 3 * u, kWhite);
}

void StopSign(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    // The inner radius is the outer one times cos(pi / 8), about 0.924. The notches then lie on
    // the straight lines between the points and the star becomes a plain octagon; the turn of pi /
    // 8 gives it flat sides above and below.
    canvas.FillStar(box.CentreX(), box.CentreY(), 28 * u, 28 * u * 0.924f, 8, kPi / 8, kWhite);
    canvas.FillStar(box.CentreX(), box.CentreY(), 25 * u, 25 * u * 0.924f, 8, kPi / 8, Rgb(0xD01818));
    canvas.FillRect(box.CentreX() - 15 * u, box.CentreY() - 4 * u, box.CentreX() + 15 * u, box.CentreY() + 4 * u,
                    kWhite);
}

void Ammo(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    OutlinedRoundedRect(canvas, box.x + 8 * u, box.y + 26 * u, box.x + box.w - 8 * u, box.y + box.h - 6 * u, 3 * u,
                        1.5f * u, Rgb(0x5A6A3A));
    for (int32_t k = 0; k < 3; ++k)
    {
        const float x = box.x + (18 + float(k) * 14) * u;
        // The rounds end at 30 units down and the box starts at 26, so they overlap its upper edge
        // and seem to stand in front of it.
        canvas.FillRoundedRect(x - 4 * u, box.y + 10 * u, x + 4 * u, box.y + 30 * u, 4 * u, Rgb(0xE0B040));
    }
}

void Beam(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    const float cy = box.CentreY();
    // Three layers narrow towards the middle at 1, 0.55 and 0.2 of this half height while the
    // alpha rises from 90 to 230. They run the full length without end caps, so pieces can be
    // joined.
    const float half = box.h * 0.35f;
    canvas.FillRect(box.x, cy - half, box.x + box.w, cy + half, WithAlpha(colour, 90));
    canvas.FillRect(box.x, cy - half * 0.55f, box.x + box.w, cy + half * 0.55f, WithAlpha(colour, 200));
    canvas.FillRect(box.x, cy - half * 0.2f, box.x + box.w, cy + half * 0.2f, Rgb(0xFFFFFF, 230));
}

void Boss(Canvas& canvas, const Box& box, int32_t row, int32_t frame, ColorRGBA32 hull, bool treadsOnBottom)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    // On its sheet the treads' rim reaches the box's bottom, the bottom of the collision box it stands on.
    const float ground = box.y + box.h - (treadsOnBottom ? u : 4 * u);
    // Treads whose links move on with the frame.
    OutlinedRoundedRect(canvas, cx - 26 * u, ground - 12 * u, cx + 26 * u, ground, 6 * u, u, Rgb(0x303030));
    for (int32_t k = 0; k < 9; ++k)
    {
        // Links are 6 units apart and move 1.5 a frame, so after four frames each has reached its
        // neighbour's place and the tread loops.
        const float x = cx - 24 * u + (float(k) * 6 + float(frame) * 1.5f) * u;
        // Drops links that would stick out past the right end. On frame 0 the ninth would lie at
        // 24 units and is left out.
        if (x < cx + 22 * u)
        {
            canvas.FillRect(x, ground - 11 * u, x + 2 * u, ground - u, Rgb(0x606060));
        }
    }
    // Row 3 raises head, visor, core and the hull's top by 2 units. Treads, arms and the hull's
    // lower edge stay put, so the body stretches upwards.
    const float lift = row == 3 ? 2 * u : 0.0f;
    OutlinedRoundedRect(canvas, cx - 20 * u, ground - 44 * u - lift, cx + 20 * u, ground - 12 * u, 6 * u, 1.5f * u,
                        hull);
    canvas.FillRect(cx - 20 * u, ground - 20 * u, cx + 20 * u, ground - 17 * u, Shade(hull, 0.6f));
    OutlinedRoundedRect(canvas, cx - 13 * u, ground - 55 * u - lift, cx + 13 * u, ground - 44 * u - lift, 5 * u, u,
                        Shade(hull, 1.2f));
    // The visor glows red while it fights and dims on the still rows.
    const ColorRGBA32 visor = row == 1 || row == 3 ? Rgb(0xFF3020) : Rgb(0x902018);
    canvas.FillRoundedRect(cx - 9 * u, ground - 52 * u - lift, cx + 9 * u, ground - 47 * u - lift, 2 * u, visor);
    // Goes through 0, 4, 0 and -4 units over four frames. The arms take it with opposite signs, so
    // one drops as the other rises.
    const float swing = std::sin(float(frame) * kPi / 2.0f) * 4 * u;
    canvas.Line(P{cx - 20 * u, ground - 36 * u}, P{cx - 29 * u, ground - 24 * u + swing}, 5 * u, Shade(hull, 0.7f));
    canvas.Line(P{cx + 20 * u, ground - 36 * u}, P{cx + 29 * u, ground - 24 * u - swing}, 5 * u, Shade(hull, 0.7f));
    canvas.FillCircle(cx, ground - 30 * u - lift, 5 * u, Rgb(0xFFC020));
}

void BossDrill(Canvas& canvas, const Box& box, int32_t frame)
{
    const float cx = box.CentreX();
    const float top = box.y + box.h * 0.08f;
    const float tip = box.y + box.h * 0.95f;
    const float half = box.w * 0.38f;
    // The shank runs a little past the cone's top edge, and the cone painted next covers the join.
    canvas.FillRect(cx - half * 0.7f, box.y + 2, cx + half * 0.7f, top + 4, Rgb(0x505860));
    canvas.FillTriangle(P{cx - half - 2, top}, P{cx + half + 2, top}, P{cx, tip + 2}, kInk);
    canvas.FillTriangle(P{cx - half, top}, P{cx + half, top}, P{cx, tip}, Rgb(0xB8C0C8));
    // Spiral grooves that slide down a quarter turn each frame.
    const float step = (tip - top) / 6.0f;
    for (int32_t k = 0; k < 6; ++k)
    {
        // A groove moves a quarter of the spacing each frame, so after four frames it reaches the
        // next one's place and the drill seems to turn without a jump.
        const float y = top + step * (float(k) + float(frame) / 4.0f);
        // The cone's half width at this height, so the groove spans it from side to side. With a
        // half width of 24, groove 2 on frame 2 is 2.5 / 6 of the way down and gets 24 * 0.583 =
        // 14.
        const float w = half * (1.0f - (y - top) / (tip - top));
        // The right end lies half a spacing lower than the left, which makes the line look wound
        // round the cone.
        canvas.Line(P{cx - w, y}, P{cx + w, y + step * 0.5f}, std::max(2.0f, box.w / 40), Rgb(0x5A6068));
    }
}

void BossFlamethrower(Canvas& canvas, const Box& box)
{
    // Thickness is measured by the height alone, while positions along the barrel are fractions of
    // the width, so a longer box stretches the barrel without thickening it.
    const float u = box.h / 64.0f;
    OutlinedRoundedRect(canvas, box.x + 6 * u, box.CentreY() - 12 * u, box.x + box.w * 0.8f, box.CentreY() + 12 * u,
                        5 * u, 1.5f * u, Rgb(0x6A5040));
    // The nozzle at the right end is taller than the barrel, 16 units to a side against 12, so
    // this end reads as the mouth.
    canvas.FillRect(box.x + box.w * 0.8f, box.CentreY() - 16 * u, box.x + box.w - 4 * u, box.CentreY() + 16 * u,
                    Rgb(0x3A3A3A));
    canvas.FillRect(box.x + box.w * 0.3f, box.CentreY() - 12 * u, box.x + box.w * 0.34f, box.CentreY() + 12 * u,
                    kOrange);
}

void BossShield(Canvas& canvas, const Box& box, int32_t frame)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillCircle(cx, cy, 30 * u, Rgb(0x60C0FF, 40));
    canvas.FillRing(cx, cy, 30 * u, 27 * u, Rgb(0x80D8FF, 200));
    for (int32_t k = 0; k < 6; ++k)
    {
        // Six studs 60 degrees apart move 15 a frame, so the picture repeats after four frames.
        const float a = float(k) * kPi / 3.0f + float(frame) * kPi / 12.0f;
        // 28.5 is the middle of the ring, which runs from 27 to 30, so the studs ride on it.
        canvas.FillCircle(cx + std::sin(a) * 28.5f * u, cy - std::cos(a) * 28.5f * u, 2.5f * u, kWhite);
    }
}

void BossWreck(Canvas& canvas, const Box& box, int32_t frame)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float ground = box.y + box.h - 4 * u;
    // Adding the frame number gives each frame its own heap of scrap, while drawing the same frame
    // again gives the same heap.
    uint32_t seed = 0xB055u + uint32_t(frame);
    canvas.FillRoundedRect(cx - 26 * u, ground - 12 * u, cx + 26 * u, ground, 6 * u, Rgb(0x303030));
    for (int32_t k = 0; k < 6; ++k)
    {
        // Pieces fall within -18 to 17 units of the middle and 14 to 33 above the ground, with
        // sizes from 5 to 10. The draws stay in separate statements so that their order is fixed.
        const float x = cx + (float(Scatter(seed) % 36) - 18.0f) * u;
        const float y = ground - (14.0f + float(Scatter(seed) % 20)) * u;
        const float s = (5.0f + float(Scatter(seed) % 6)) * u;
        canvas.FillTriangle(P{x - s, y + s}, P{x + s, y + s * 0.6f}, P{x + s * 0.2f, y - s}, Rgb(0x7A8088));
    }
    // The smoke comes last and lies over the pieces.
    canvas.SoftDot(cx, ground - 30 * u, 20 * u, Rgb(0x404040, 160));
}

void PowerupIcon(Canvas& canvas, const Box& box, int32_t which)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillCircle(cx, cy, 28 * u, kInk);
    canvas.FillCircle(cx, cy, 26 * u, Rgb(0x303848));
    // The numbers are the caller's choice of picture; one without a case gets the star, so an
    // unknown powerup still shows an icon on the common disc.
    switch (which)
    {
        case 0: // fireball
            canvas.FillCircle(cx, cy + 4 * u, 12 * u, kOrange);
            // The tip leans 4 units to the right, which sets this flame apart from the upright
            // drops of cases 5 and 6.
            canvas.FillTriangle(P{cx - 12 * u, cy + 2 * u}, P{cx + 12 * u, cy + 2 * u}, P{cx + 4 * u, cy - 20 * u},
                                kOrange);
            canvas.FillCircle(cx, cy + 6 * u, 6 * u, kYellow);
            break;
        case 1: // laser
            canvas.Line(P{cx - 18 * u, cy + 12 * u}, P{cx + 18 * u, cy - 12 * u}, 6 * u, Rgb(0xFF3030));
            canvas.Line(P{cx - 18 * u, cy + 12 * u}, P{cx + 18 * u, cy - 12 * u}, 2 * u, kWhite);
            break;
        case 2: // gravity
            canvas.FillRing(cx, cy, 18 * u, 13 * u, Rgb(0xB040FF));
            canvas.FillCircle(cx, cy, 6 * u, Rgb(0xE0A0FF));
            break;
        case 3: // bomb
            canvas.FillCircle(cx, cy + 3 * u, 14 * u, Rgb(0x101010));
            canvas.Line(P{cx, cy - 10 * u}, P{cx + 8 * u, cy - 18 * u}, 2.5f * u, Rgb(0xC8A070));
            canvas.FillStar(cx + 9 * u, cy - 19 * u, 5 * u, 2 * u, 6, 0.0f, kYellow);
            break;
        case 4: // shockwave
            for (float r : {20.0f, 13.0f, 6.0f})
            {
                // Three rings 3 units thick with gaps of 4 between them: 20 to 17, 13 to 10 and 6
                // to 3.
                canvas.FillRing(cx, cy, r * u, (r - 3) * u, Rgb(0x80E0FF));
            }
            break;
        case 5: // oil
            canvas.FillCircle(cx, cy + 5 * u, 11 * u, Rgb(0x101010));
            // The base lies 4 units above the circle's centre, where a radius of 11 is about 10
            // wide to a side, so the drop has a smooth shoulder.
            canvas.FillTriangle(P{cx - 10 * u, cy + u}, P{cx + 10 * u, cy + u}, P{cx, cy - 18 * u}, Rgb(0x101010));
            canvas.FillCircle(cx - 4 * u, cy + 3 * u, 3 * u, Rgb(0x707070));
            break;
        case 6: // water
            canvas.FillCircle(cx, cy + 5 * u, 11 * u, Rgb(0x3090F0));
            canvas.FillTriangle(P{cx - 10 * u, cy + u}, P{cx + 10 * u, cy + u}, P{cx, cy - 18 * u}, Rgb(0x3090F0));
            canvas.FillCircle(cx - 4 * u, cy + 3 * u, 3 * u, Rgb(0xC0E8FF));
            break;
        default:
            canvas.FillStar(cx, cy, 18 * u, 8 * u, 5, 0.0f, kYellow);
            break;
    }
}
} // namespace PlaceholderDrawings

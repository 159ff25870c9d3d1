// The level styles' backdrops and props: each style its own sky, land, landmarks and the weather it
// is known by, so a level shows at a glance which style it is played in.
#include "tools/databuilder/PlaceholderDrawings.h"

#include <cmath>
#include <iterator>

namespace PlaceholderDrawings
{
namespace
{
// Style indices in the order of the game's style table; anything past it is the plain set.
enum StyleIndex : int32_t
{
    // These values double as row numbers in kStyles, so both lists must keep the same order. A new
    // style goes in ahead of the plain one in each.
    kSnowy,
    kDesert,
    kAutumn,
    kSwamp,
    kTropics,
    kStorm,
    kPlain,
};

// Colours are 0xRRGGBB values that go through Rgb before they reach the canvas. Props and weather
// mostly bring their own fixed colours, so a change here recolours the scenery but not, say, the
// pines.
struct StyleColours
{
    uint32_t skyTop;
    uint32_t skyBottom;
    uint32_t far;
    uint32_t near;
    uint32_t sun;
};

// One row per StyleIndex value. The plain row has to stay last, because StyleOf falls back to the
// last row for an index it does not know.
constexpr StyleColours kStyles[] = {
    {0x9CC8EC, 0xE8F4FF, 0xA8B8CC, 0xF4F8FF, 0xFFFFF0},
    {0xF0A050, 0xFFE0A0, 0xC88A48, 0xE8B870, 0xFFF4C0},
    {0xD07840, 0xF8C890, 0x8A5030, 0xB06A30, 0xFFE0A0},
    {0x3A5040, 0x80A070, 0x2A4030, 0x3C5A30, 0xD0E0A0},
    {0x30B0F0, 0xB0F0FF, 0x30A060, 0x50C050, 0xFFFFA0},
    {0x1E222C, 0x5A6272, 0x282C34, 0x383E48, 0xC0C8D8},
    // The plain set behind the menus is pale, so their black and dark red texts stand out on it; its
    // sky is nearly white where the loading tip's words are picked out in pure red.
    {0xEAF0F5, 0xFBFCFE, 0xAEBCCA, 0x9EAEBE, 0xFFE8A8},
};

const StyleColours& StyleOf(int32_t style)
{
    // Both ends are tested before indexing, so -1 and 42 each give row 6, the plain set, and the
    // table is never read out of bounds.
    const int32_t count = int32_t(std::size(kStyles));
    return kStyles[style >= 0 && style < count ? style : count - 1];
}

// A range of hills: its crest at fraction t of the box's width, as a y in the box.
struct Range
{
    // Level and height are fractions of the box's height, the level counted from the top.
    // Frequency is in radians over the full width, so 9 gives about 1.4 slow waves.
    float level;
    float height;
    float frequency;
    float phase;

    // Hills draws its outline from this and the style drawings stand their props by it, so trees
    // and ground agree on where the crest is. The fraction is not clamped.
    float CrestY(const Box& box, float t) const
    {
        // The weights add up to 1, which keeps the wave within -1 and 1 and the crest within
        // `height` of `level`. The second, faster sine breaks up the regular swell.
        const float wave =
            std::sin(t * frequency + phase) * 0.6f + std::sin(t * frequency * 2.3f + phase * 1.7f) * 0.4f;
        // y grows downwards, so a positive wave is subtracted to raise the crest. With level 0.72
        // and height 0.04 in a box 960 high at y 0, the crest stays between 652.8 and 729.6.
        return box.y + box.h * level - box.h * height * wave;
    }
};

void Hills(Canvas& canvas, const Box& box, const Range& range, ColorRGBA32 colour)
{
    // 48 steps make 49 crest points, and the two bottom corners bring the polygon to 51, which is
    // kSteps + 3. The crest is straight between points, so it can differ slightly from CrestY;
    // callers sink their props a few texels to hide that.
    constexpr int32_t kSteps = 48;
    P corners[kSteps + 3];
    for (int32_t k = 0; k <= kSteps; ++k)
    {
        const float t = float(k) / float(kSteps);
        corners[k] = P{box.x + box.w * t, range.CrestY(box, t)};
    }
    // Bottom right comes before bottom left to carry on round the outline from the crest's right
    // end. Swapped, the sides would cross.
    corners[kSteps + 1] = P{box.x + box.w, box.y + box.h};
    corners[kSteps + 2] = P{box.x, box.y + box.h};
    canvas.FillPolygon(corners, colour);
}

// The props and landmarks, each standing on (x, ground) and `tall` texels high.
void Pine(Canvas& canvas, float x, float ground, float tall, bool snowy)
{
    const ColorRGBA32 needles = Rgb(0x24503A);
    canvas.FillRect(x - tall * 0.04f, ground - tall * 0.2f, x + tall * 0.04f, ground, Rgb(0x4A3020));
    for (int32_t tier = 0; tier < 3; ++tier)
    {
        // Tiers go from the widest at the bottom upwards, with bases at 0.15, 0.40 and 0.65 of the
        // height, each overlapping the one below. The last tip reaches 1.05 of `tall`, slightly
        // over the nominal height.
        const float base = ground - tall * (0.15f + 0.25f * float(tier));
        const float half = tall * (0.32f - 0.07f * float(tier));
        const float top = base - tall * 0.4f;
        // The ink triangle goes first and is larger by a few texels, so its rim shows as an
        // outline. The margin is in texels and does not grow with the tree.
        canvas.FillTriangle(P{x - half - 2, base + 2}, P{x + half + 2, base + 2}, P{x, top - 3}, kInk);
        canvas.FillTriangle(P{x - half, base}, P{x + half, base}, P{x, top}, needles);
        if (snowy)
        {
            // The cap reaches 0.14 of `tall` down a tier 0.4 high, which is 0.35 of the way, so
            // 0.35 of the half width puts its corners exactly on the tier's slopes.
            canvas.FillTriangle(P{x - half * 0.35f, top + tall * 0.14f}, P{x + half * 0.35f, top + tall * 0.14f},
                                P{x, top}, kWhite);
            canvas.FillRect(x - half, base - tall * 0.03f, x + half, base, Rgb(0xF0F6FF));
        }
    }
}

void Cactus(Canvas& canvas, float x, float ground, float tall)
{
    const ColorRGBA32 skin = Rgb(0x3E8A3A);
    // Half the trunk's width, also used as the corner radius, which gives the stems their round
    // ends.
    const float w = tall * 0.09f;
    const float r = tall * 0.02f;
    auto stem = [&](float x0, float y0, float x1, float y1)
    {
        canvas.FillRoundedRect(x0 - r, y0 - r, x1 + r, y1 + r, w, kInk);
        canvas.FillRoundedRect(x0, y0, x1, y1, w * 0.9f, skin);
    };
    stem(x - w, ground - tall, x + w, ground);
    stem(x - tall * 0.32f, ground - tall * 0.7f, x - tall * 0.32f + w * 1.4f, ground - tall * 0.35f);
    // The crossbar ends half a `w` from the axis, inside the trunk, so arm and trunk join without
    // a gap. The right arm is built the same way but sits higher.
    stem(x - tall * 0.32f, ground - tall * 0.42f, x - w * 0.5f, ground - tall * 0.35f + w * 0.2f);
    stem(x + tall * 0.3f - w * 1.4f, ground - tall * 0.85f, x + tall * 0.3f, ground - tall * 0.5f);
    stem(x + w * 0.5f, ground - tall * 0.57f, x + tall * 0.3f, ground - tall * 0.5f + w * 0.2f);
    // The rib goes on last, over the finished skin, and is kept at least one texel wide so it does
    // not vanish on a small cactus.
    canvas.Line(P{x, ground - tall * 0.95f}, P{x, ground - tall * 0.05f}, std::max(1.0f, w * 0.2f), Shade(skin, 0.7f));
}

void LeafTree(Canvas& canvas, float x, float ground, float tall, ColorRGBA32 leaves)
{
    const float trunk = tall * 0.06f;
    canvas.FillRect(x - trunk - 2, ground - tall * 0.55f, x + trunk + 2, ground, kInk);
    canvas.FillRect(x - trunk, ground - tall * 0.55f, x + trunk, ground, Rgb(0x5A3A20));
    const float cy = ground - tall * 0.68f;
    const float r = tall * 0.26f;
    // All three ink circles come before any leaf circle. Drawn in pairs, the outline of a later
    // clump would cut across the clump before it. The crown also hides the top of the trunk.
    canvas.FillCircle(x, cy, r + 3, kInk);
    canvas.FillCircle(x - r * 0.8f, cy + r * 0.35f, r * 0.7f + 3, kInk);
    canvas.FillCircle(x + r * 0.8f, cy + r * 0.35f, r * 0.7f + 3, kInk);
    canvas.FillCircle(x, cy, r, leaves);
    canvas.FillCircle(x - r * 0.8f, cy + r * 0.35f, r * 0.7f, Shade(leaves, 0.85f));
    canvas.FillCircle(x + r * 0.8f, cy + r * 0.35f, r * 0.7f, Shade(leaves, 1.15f));
}

// Bare and crooked; `lean` bends it away from the wind.
void DeadTree(Canvas& canvas, float x, float ground, float tall, float lean, ColorRGBA32 bark)
{
    // Every limb's width is a fraction of this one, and the lower bound of 2 keeps a small tree
    // from fading away.
    const float thick = std::max(2.0f, tall * 0.06f);
    const P foot{x, ground};
    // A positive lean moves the upper trunk to the right, a negative one to the left. With lean
    // 1.6 and a height of 180 the crown ends 72 texels right of the foot. The side branches keep
    // their sides whatever the lean.
    const P knee{x + lean * tall * 0.1f, ground - tall * 0.5f};
    const P crown{x + lean * tall * 0.25f, ground - tall};
    canvas.Line(foot, knee, thick, bark);
    canvas.Line(knee, crown, thick * 0.7f, bark);
    canvas.Line(knee, P{knee.x - tall * 0.3f, knee.y - tall * 0.25f}, thick * 0.5f, bark);
    // The twig starts 60% of the way along the branch just drawn (0.18 of 0.3 and 0.15 of 0.25),
    // so changing the branch's end means moving this start too.
    canvas.Line(P{knee.x - tall * 0.18f, knee.y - tall * 0.15f}, P{knee.x - tall * 0.24f, knee.y - tall * 0.38f},
                thick * 0.35f, bark);
    const P fork{(knee.x + crown.x) / 2, (knee.y + crown.y) / 2};
    canvas.Line(fork, P{fork.x + tall * 0.3f + lean * tall * 0.1f, fork.y - tall * 0.18f}, thick * 0.45f, bark);
    canvas.Line(crown, P{crown.x - tall * 0.12f, crown.y - tall * 0.08f}, thick * 0.3f, bark);
}

void Palm(Canvas& canvas, float x, float ground, float tall)
{
    const ColorRGBA32 trunk = Rgb(0x8A6038);
    constexpr int32_t kSegments = 7;
    P top{x, ground};
    for (int32_t k = 0; k < kSegments; ++k)
    {
        const float t = float(k + 1) / float(kSegments);
        // Height grows evenly with t but the sideways shift with its square, so the trunk rises
        // straight and then curves right. After the loop `top` is the trunk's head, for a height
        // of 200 at 36 right and 160 up, and the fronds hang from it.
        const P next{x + tall * 0.18f * t * t, ground - tall * 0.8f * t};
        canvas.Line(top, next, tall * 0.07f, kInk);
        canvas.Line(top, next, tall * 0.05f, k % 2 == 0 ? trunk : Shade(trunk, 1.2f));
        top = next;
    }
    const ColorRGBA32 frond = Rgb(0x2E9A3C);
    const float angles[] = {-2.8f, -2.2f, -1.5f, -0.9f, -0.3f};
    for (const float a : angles)
    {
        // The drop of 0.12 works against the lift from the sine: the frond at -1.5 ends about 0.04
        // of the height above the head, while the outermost ones end about 0.07 below it and
        // droop.
        const P tip{top.x + std::cos(a) * tall * 0.42f, top.y - std::sin(-a) * tall * 0.16f + tall * 0.12f};
        // The middle lies above the higher of the two ends, which makes each frond arch before it
        // falls.
        const P mid{(top.x + tip.x) / 2, std::min(top.y, tip.y) - tall * 0.06f};
        canvas.Line(top, mid, tall * 0.05f, frond);
        canvas.Line(mid, tip, tall * 0.035f, Shade(frond, 0.85f));
    }
    canvas.FillCircle(top.x, top.y + tall * 0.02f, tall * 0.035f, Rgb(0x6A4020));
    canvas.FillCircle(top.x + tall * 0.05f, top.y + tall * 0.03f, tall * 0.03f, Rgb(0x6A4020));
}

void Reeds(Canvas& canvas, float x, float ground, float tall)
{
    for (int32_t k = 0; k < 5; ++k)
    {
        const float dx = (float(k) - 2.0f) * tall * 0.08f;
        // The remainder runs 0, 2, 4, 1, 3, giving uneven heights from 0.70 to 0.94 of `tall`
        // without random numbers. The heads spread 1.6 times as wide as the feet, so the clump
        // fans out.
        const float h = tall * (0.7f + 0.06f * float((k * 7) % 5));
        const P head{x + dx * 1.6f, ground - h};
        canvas.Line(P{x + dx, ground}, head, std::max(1.0f, tall * 0.02f), Rgb(0x4A6A30));
        if (k % 2 == 0)
        {
            canvas.FillEllipse(head.x, head.y + tall * 0.08f, tall * 0.03f, tall * 0.09f, Rgb(0x5A3A20));
        }
    }
}

// A lamp on a post whose light sits at (x, light).
void LampPost(Canvas& canvas, float x, float light, float ground, float s)
{
    // The post starts at the light itself and the lantern is painted over its top; the glow goes
    // last so that it lies over both. `light` has to be above `ground`, that is, the smaller y.
    canvas.FillRect(x - 3 * s, light, x + 3 * s, ground, Rgb(0x2A2A30));
    canvas.FillRect(x - 10 * s, light - 10 * s, x + 10 * s, light + 8 * s, kInk);
    canvas.FillRect(x - 7 * s, light - 7 * s, x + 7 * s, light + 5 * s, Rgb(0xFFD890));
    canvas.SoftDot(x, light, 40 * s, Rgb(0xD8A579, 140));
}

void Lighthouse(Canvas& canvas, float x, float ground, float tall)
{
    const float foot = tall * 0.16f;
    const float head = tall * 0.1f;
    const P tower[] = {
        {x - foot, ground}, {x + foot, ground}, {x + head, ground - tall * 0.78f}, {x - head, ground - tall * 0.78f}};
    canvas.FillPolygon(tower, Rgb(0xD8D8D0));
    for (const float band : {0.25f, 0.55f})
    {
        const float y = ground - tall * band;
        // The tower's half width at the band's lower edge, interpolated between foot and head: at
        // 0.25 of the height it is about 0.141 of `tall`. The divisor must stay equal to the
        // height where the tower polygon ends.
        const float half = foot + (head - foot) * band / 0.78f;
        canvas.FillRect(x - half, y - tall * 0.08f, x + half, y, Rgb(0xB02020));
    }
    canvas.FillRect(x - head, ground - tall * 0.92f, x + head, ground - tall * 0.78f, Rgb(0xFFE880));
    canvas.FillTriangle(P{x - head * 1.4f, ground - tall * 0.92f}, P{x + head * 1.4f, ground - tall * 0.92f},
                        P{x, ground - tall}, Rgb(0x30343C));
}

void Cloud(Canvas& canvas, float cx, float cy, float w, ColorRGBA32 colour)
{
    canvas.FillEllipse(cx, cy, w * 0.5f, w * 0.16f, colour);
    canvas.FillCircle(cx - w * 0.18f, cy - w * 0.08f, w * 0.17f, colour);
    canvas.FillCircle(cx + w * 0.1f, cy - w * 0.14f, w * 0.22f, colour);
}

void Bolt(Canvas& canvas, P from, float tall, float s)
{
    const P points[] = {from,
                        {from.x - 30 * s, from.y + tall * 0.3f},
                        {from.x + 10 * s, from.y + tall * 0.35f},
                        {from.x - 25 * s, from.y + tall * 0.7f},
                        {from.x + 5 * s, from.y + tall * 0.72f},
                        {from.x - 20 * s, from.y + tall}};
    // The glow has a pass of its own. In a single loop the wide glow of each segment would be laid
    // over the bright core of the one before it at the corner.
    for (size_t k = 0; k + 1 < std::size(points); ++k)
    {
        canvas.Line(points[k], points[k + 1], 14 * s, Rgb(0xFFF0A0, 90));
    }
    for (size_t k = 0; k + 1 < std::size(points); ++k)
    {
        canvas.Line(points[k], points[k + 1], 5 * s, Rgb(0xFFFBE0));
    }
}

// Dots or flakes strewn over the box's upper part, the same on every run.
void Strew(Canvas& canvas, const Box& box, uint32_t seed, int32_t count, float bottom, float radius, ColorRGBA32 colour,
           bool soft)
{
    // The state starts from the seed on each call, so the pattern depends on the arguments alone.
    // x must be drawn before y; swapping the two statements would move every dot.
    uint32_t state = seed;
    for (int32_t k = 0; k < count; ++k)
    {
        const float x = box.x + box.w * float(Scatter(state) % 1000) / 1000.0f;
        const float y = box.y + box.h * bottom * float(Scatter(state) % 1000) / 1000.0f;
        if (soft)
        {
            // The halo is three times the dot's radius and goes underneath, so the dot keeps a
            // crisp centre.
            canvas.SoftDot(x, y, radius * 3.0f, WithAlpha(colour, 110));
        }
        canvas.FillCircle(x, y, radius, colour);
    }
}

void Snowy(Canvas& canvas, const Box& box, const StyleColours& c, float s)
{
    // Peaks with snow caps behind the hills.
    const float peaks[][3] = {{0.1f, 0.30f, 0.22f}, {0.33f, 0.24f, 0.28f}, {0.58f, 0.33f, 0.2f}, {0.84f, 0.27f, 0.26f}};
    // Each row holds a peak's centre, top and full width as fractions of the box.
    for (const auto& p : peaks)
    {
        const float px = box.x + box.w * p[0];
        const float top = box.y + box.h * p[1];
        const float half = box.w * p[2] * 0.5f;
        const float foot = box.y + box.h * 0.66f;
        canvas.FillTriangle(P{px - half, foot}, P{px + half, foot}, P{px, top}, Rgb(c.far));
        // The cap takes 30% of the peak's height and 30% of its half width, so its edges follow
        // the slopes. The two factors must change together.
        const float capY = top + (foot - top) * 0.3f;
        const float capHalf = half * 0.3f;
        canvas.FillTriangle(P{px - capHalf, capY}, P{px + capHalf, capY}, P{px, top}, kWhite);
    }
    const Range near{0.72f, 0.04f, 5.0f, 0.4f};
    Hills(canvas, box, near, Rgb(c.near));
    for (const float t : {0.05f, 0.14f, 0.52f, 0.9f, 0.97f})
    {
        Pine(canvas, box.x + box.w * t, near.CrestY(box, t) + 6 * s, 150 * s, true);
    }
    // The five lamps whose glows the play session lights in this style.
    const float lamps[][2] = {{260, 579}, {418, 601}, {631, 712}, {752, 510}, {848, 498}};
    for (const auto& lamp : lamps)
    {
        // Lamp positions are in a 1280 by 960 view and are scaled to the box: in a box 640 wide,
        // 260 becomes 130 from the left edge.
        const float x = box.x + lamp[0] * box.w / 1280.0f;
        const float y = box.y + lamp[1] * box.h / 960.0f;
        // The post reaches the hill or at least 60 units below its light, whichever is lower. At
        // full size the lamp at 510 gets a post down to the crest, while the one at 712 is already
        // near it and its post ends at 772.
        LampPost(canvas, x, y, std::max(y + 60 * s, near.CrestY(box, (x - box.x) / box.w) + 10 * s), s);
    }
    Strew(canvas, box, 0x5A0F1u, 160, 0.9f, 2.5f * s, kWhite, false);
}

void Desert(Canvas& canvas, const Box& box, const StyleColours& c, float s)
{
    canvas.FillCircle(box.x + box.w * 0.75f, box.y + box.h * 0.3f, 90 * s, Rgb(0xFFE8A0, 120));
    canvas.FillCircle(box.x + box.w * 0.75f, box.y + box.h * 0.3f, 70 * s, Rgb(c.sun));
    const float pyramids[][2] = {{0.22f, 0.2f}, {0.36f, 0.13f}, {0.62f, 0.1f}};
    for (const auto& p : pyramids)
    {
        const float px = box.x + box.w * p[0];
        const float half = box.w * p[1] * 0.5f;
        const float foot = box.y + box.h * 0.64f;
        const float top = foot - half * 0.9f;
        canvas.FillTriangle(P{px - half, foot}, P{px + half, foot}, P{px, top}, Rgb(c.far));
        // The right half is painted again in a darker shade, which turns the flat triangle into a
        // lit side and a shaded side.
        canvas.FillTriangle(P{px, foot}, P{px + half, foot}, P{px, top}, Shade(Rgb(c.far), 0.8f));
    }
    Hills(canvas, box, Range{0.66f, 0.03f, 3.0f, 1.0f}, Shade(Rgb(c.near), 0.9f));
    const Range near{0.76f, 0.04f, 4.0f, 2.6f};
    Hills(canvas, box, near, Rgb(c.near));
    for (const float t : {0.08f, 0.3f, 0.47f, 0.86f})
    {
        // The exact comparison works because t holds the very same float literal from the list.
        // Moving that cactus means changing both places.
        Cactus(canvas, box.x + box.w * t, near.CrestY(box, t) + 8 * s, (t == 0.3f ? 170 : 120) * s);
    }
}

void Autumn(Canvas& canvas, const Box& box, const StyleColours& c, float s)
{
    canvas.FillCircle(box.x + box.w * 0.8f, box.y + box.h * 0.26f, 60 * s, Rgb(c.sun));
    const Range far{0.62f, 0.06f, 7.0f, 2.0f};
    Hills(canvas, box, far, Rgb(c.far));
    const ColorRGBA32 crowns[] = {Rgb(0xE0602A), Rgb(0xF0A020), Rgb(0xB83020), Rgb(0xE88A30)};
    int32_t k = 0;
    for (const float t : {0.1f, 0.2f, 0.42f, 0.56f, 0.7f, 0.92f})
    {
        // Six trees share four colours, so the index wraps. The front row below has only three
        // trees and needs no wrap; more than four there would.
        LeafTree(canvas, box.x + box.w * t, far.CrestY(box, t) + 12 * s, 120 * s, Shade(crowns[k++ % 4], 0.8f));
    }
    const Range near{0.78f, 0.05f, 5.0f, 3.0f};
    Hills(canvas, box, near, Rgb(c.near));
    k = 0;
    for (const float t : {0.06f, 0.33f, 0.8f})
    {
        LeafTree(canvas, box.x + box.w * t, near.CrestY(box, t) + 10 * s, 200 * s, crowns[k++]);
    }
    // Leaves on the wind.
    uint32_t state = 0xA07Au;
    // Strew paints circles of one colour, so the leaves have their own loop, which cycles through
    // the crown colours. The fixed seed keeps them in place between runs.
    for (int32_t n = 0; n < 70; ++n)
    {
        const float x = box.x + box.w * float(Scatter(state) % 1000) / 1000.0f;
        const float y = box.y + box.h * 0.85f * float(Scatter(state) % 1000) / 1000.0f;
        canvas.FillEllipse(x, y, 7 * s, 3.5f * s, crowns[n % 4]);
    }
}

void Swamp(Canvas& canvas, const Box& box, const StyleColours& c, float s)
{
    canvas.FillCircle(box.x + box.w * 0.24f, box.y + box.h * 0.24f, 55 * s, Rgb(c.sun));
    // A smaller disc in the sky's colour, shifted right and up, covers most of the pale one and
    // leaves a crescent.
    canvas.FillCircle(box.x + box.w * 0.24f + 18 * s, box.y + box.h * 0.24f - 8 * s, 48 * s, Rgb(c.skyTop, 200));
    const Range far{0.6f, 0.05f, 8.0f, 4.0f};
    Hills(canvas, box, far, Rgb(c.far));
    for (const float t : {0.12f, 0.4f, 0.66f, 0.9f})
    {
        // Trees left of the middle lean right and the others left, so they frame the view.
        DeadTree(canvas, box.x + box.w * t, far.CrestY(box, t) + 14 * s, 190 * s, t < 0.5f ? 1.0f : -1.0f,
                 Rgb(0x2A2218));
    }
    // The still, dark water with its ripples, and the fog lying over it.
    const float water = box.y + box.h * 0.7f;
    canvas.FillRect(box.x, water, box.x + box.w, box.y + box.h, Rgb(0x22403C));
    for (int32_t k = 0; k < 14; ++k)
    {
        // Fourteen ripples fill seven rows, two to a row. The step of 37 modulo 100 sets the two
        // in a row 41 or 59 hundredths of the width apart.
        const float y = water + float(k % 7 + 1) * 28 * s;
        const float x = box.x + box.w * float((k * 37) % 100) / 100.0f;
        canvas.Line(P{x, y}, P{x + 90 * s, y}, 2 * s, Rgb(0x4A7A6A));
    }
    for (const float t : {0.04f, 0.28f, 0.54f, 0.78f, 0.96f})
    {
        Reeds(canvas, box.x + box.w * t, water + 12 * s, 110 * s);
    }
    // The fog bands are translucent and come after water, trees and reeds so that they veil them;
    // the fireflies follow and stay bright.
    canvas.FillRect(box.x, water - 60 * s, box.x + box.w, water + 20 * s, Rgb(0xC8D8C0, 60));
    canvas.FillRect(box.x, box.y + box.h * 0.5f, box.x + box.w, box.y + box.h * 0.56f, Rgb(0xC8D8C0, 40));
    // Fireflies.
    Strew(canvas, box, 0xF1F1u, 40, 0.85f, 3 * s, Rgb(0xF0FF80), true);
}

void Tropics(Canvas& canvas, const Box& box, const StyleColours& c, float s)
{
    canvas.FillCircle(box.x + box.w * 0.78f, box.y + box.h * 0.22f, 80 * s, Rgb(c.sun));
    // Clear of the top left, where the HUD draws its light counts.
    Cloud(canvas, box.x + box.w * 0.36f, box.y + box.h * 0.2f, 260 * s, kWhite);
    Cloud(canvas, box.x + box.w * 0.52f, box.y + box.h * 0.32f, 200 * s, Rgb(0xF4FCFF));
    Cloud(canvas, box.x + box.w * 0.95f, box.y + box.h * 0.4f, 180 * s, kWhite);
    // The sea to the horizon, an island on it and the beach in front.
    const float horizon = box.y + box.h * 0.58f;
    canvas.VerticalGradient(box.x, horizon, box.x + box.w, box.y + box.h, Rgb(0x1A78C0), Rgb(0x40C8E0));
    for (int32_t k = 0; k < 12; ++k)
    {
        const float y = horizon + float(k % 6 + 1) * 22 * s;
        const float x = box.x + box.w * float((k * 41) % 100) / 100.0f;
        canvas.Line(P{x, y}, P{x + 60 * s, y}, 2 * s, Rgb(0xD0F4FF));
    }
    canvas.FillEllipse(box.x + box.w * 0.3f, horizon + 6 * s, 140 * s, 40 * s, Rgb(c.far));
    // The foot lies 20 units above the horizon, inside the island's ellipse, whose top is 34 units
    // above it, so the palm does not float.
    Palm(canvas, box.x + box.w * 0.3f, horizon - 20 * s, 120 * s);
    const Range beach{0.8f, 0.03f, 4.0f, 5.0f};
    Hills(canvas, box, beach, Rgb(0xF0DCA0));
    for (const float t : {0.06f, 0.18f, 0.62f, 0.9f})
    {
        Palm(canvas, box.x + box.w * t, beach.CrestY(box, t) + 8 * s, (t == 0.62f ? 260 : 200) * s);
    }
}

void Storm(Canvas& canvas, const Box& box, const StyleColours& c, float s)
{
    // The bolts come first, so hills, trees and clouds are painted over them.
    Bolt(canvas, P{box.x + box.w * 0.7f, box.y + box.h * 0.2f}, box.h * 0.4f, s);
    Bolt(canvas, P{box.x + box.w * 0.2f, box.y + box.h * 0.25f}, box.h * 0.3f, s * 0.7f);
    const Range far{0.64f, 0.07f, 9.0f, 5.0f};
    Hills(canvas, box, far, Rgb(c.far));
    // A lighthouse on the far crest, its beam sweeping the dark.
    const float lx = box.x + box.w * 0.86f;
    const float ly = far.CrestY(box, 0.86f) + 10 * s;
    // The beam starts 150 units up, within the lamp room of a tower 170 high (about 133 to 156). A
    // change of the tower's height has to move this point. The tower is drawn afterwards and
    // covers the beam's tip.
    canvas.FillTriangle(P{lx, ly - 150 * s}, P{box.x + box.w, ly - 220 * s}, P{box.x + box.w, ly - 120 * s},
                        Rgb(0xFFF4C0, 70));
    Lighthouse(canvas, lx, ly, 170 * s);
    const Range near{0.8f, 0.05f, 6.0f, 1.0f};
    Hills(canvas, box, near, Rgb(c.near));
    for (const float t : {0.1f, 0.4f, 0.64f})
    {
        DeadTree(canvas, box.x + box.w * t, near.CrestY(box, t) + 10 * s, 180 * s, 1.6f, Rgb(0x16181C));
    }
    // Low clouds over everything, then the rain.
    for (int32_t k = 0; k < 7; ++k)
    {
        Cloud(canvas, box.x + box.w * (float(k) / 6.0f), box.y + box.h * (0.12f + 0.04f * float(k % 2)), 420 * s,
              Shade(Rgb(0x2A2E38), 0.8f + 0.1f * float(k % 3)));
    }
    for (int32_t k = 0; k < 160; ++k)
    {
        // 37 shares no factor with 160, so each of the 160 drops gets a column of its own, while
        // the step modulo 97 scatters their heights between 0.15 and 0.95 of the box.
        const float x = box.x + box.w * float((k * 37) % 160) / 160.0f;
        const float y = box.y + box.h * (0.15f + 0.8f * float((k * 53) % 97) / 97.0f);
        canvas.Line(P{x, y}, P{x - 12 * s, y + 40 * s}, std::max(1.0f, 2 * s), Rgb(0xA0B0C8, 180));
    }
}
} // namespace

void Backdrop(Canvas& canvas, const Box& box, int32_t style)
{
    const StyleColours& c = StyleOf(style);
    canvas.VerticalGradient(box.x, box.y, box.x + box.w, box.y + box.h, Rgb(c.skyTop), Rgb(c.skyBottom));
    // Sizes in the style drawings are given for a box 960 high, where s is 1. Only the height sets
    // the scale; a wider box spreads things out without enlarging them.
    const float s = box.h / 960.0f;
    switch (style)
    {
        case kSnowy:
            Snowy(canvas, box, c, s);
            return;
        case kDesert:
            Desert(canvas, box, c, s);
            return;
        case kAutumn:
            Autumn(canvas, box, c, s);
            return;
        case kSwamp:
            Swamp(canvas, box, c, s);
            return;
        case kTropics:
            Tropics(canvas, box, c, s);
            return;
        case kStorm:
            Storm(canvas, box, c, s);
            return;
        // An index outside the table ends up here as well, in step with StyleOf, which has already
        // given it the plain colours.
        default:
            break;
    }
    // The plain set behind the menus: sky, sun and two ranges of hills.
    canvas.FillCircle(box.x + box.w * 0.78f, box.y + box.h * 0.22f, std::min(box.w, box.h) * 0.09f, Rgb(c.sun));
    // The phases come out as 6 and 13. They are taken from the enum value, so adding a style
    // before the plain one also reshapes these hills.
    Hills(canvas, box, Range{0.62f, 0.08f, 9.0f, float(kPlain)}, Rgb(c.far));
    Hills(canvas, box, Range{0.8f, 0.06f, 6.0f, float(kPlain) * 2.0f + 1.0f}, Rgb(c.near));
}

void Prop(Canvas& canvas, const Box& box, int32_t style)
{
    const float ground = box.y + box.h - 2 * box.Unit();
    const float tall = box.h * 0.9f;
    const float x = box.CentreX();
    switch (style)
    {
        case kSnowy:
            Pine(canvas, x, ground, tall, true);
            break;
        case kDesert:
            Cactus(canvas, x, ground, tall);
            break;
        case kAutumn:
            LeafTree(canvas, x, ground, tall, Rgb(0xE0602A));
            break;
        case kSwamp:
            // Shifted left because the tree leans right by a quarter of its height, which centres
            // it better. The palm below is shifted for the same reason.
            DeadTree(canvas, x - box.w * 0.1f, ground, tall, 1.0f, Rgb(0x3A2E22));
            break;
        case kTropics:
            Palm(canvas, x - box.w * 0.15f, ground, tall * 0.8f);
            break;
        case kStorm:
            Lighthouse(canvas, x, ground, tall);
            break;
        default:
            LeafTree(canvas, x, ground, tall, Shade(Rgb(StyleOf(style).near), 0.8f));
            break;
    }
}
} // namespace PlaceholderDrawings

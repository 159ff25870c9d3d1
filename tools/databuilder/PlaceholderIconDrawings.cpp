// The shell's pictures, the HUD's icons and frames, and the particle and decal textures as
// placeholder drawings.
#include "tools/databuilder/PlaceholderDrawings.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace PlaceholderDrawings
{
// Builds pictures on the caller's canvas from plain shapes painted back to front, so a larger dark
// shape under a smaller coloured one shows as its outline. The box passed in sets the place and
// the scale, and nothing is kept between calls. Colour helpers derive lit and shaded tones from
// one base colour, while the pseudo-random helper advances a state its caller owns, so equal seeds
// repeat a picture. Key caps take two steps, a texture name turned into an index and that index
// drawn with its label; banner titles share the same stroke letters.
ColorRGBA32 Shade(ColorRGBA32 color, float factor)
{
    const auto channel = [factor](uint8_t v)
    {
        const float f = float(v);
        // Up to 1 the factor scales the channel towards black; above 1 its excess is the share of
        // the way to white, reached at 2. A channel of 100 becomes 50 at 0.5 and 100 + 155 * 0.6 =
        // 193 at 1.6.
        const float shaded = factor <= 1.0f ? f * factor : f + (255.0f - f) * std::min(factor - 1.0f, 1.0f);
        // Clamping comes before the narrowing cast, so a negative factor ends at black instead of
        // wrapping round. Rounding goes to the nearest step: 101 at 0.5 gives 50.5, stored as 51.
        return uint8_t(std::lround(std::clamp(shaded, 0.0f, 255.0f)));
    };
    // Alpha passes through unscaled, so shading a translucent colour leaves it just as
    // translucent.
    return ColorRGBA32(channel(color.r), channel(color.g), channel(color.b), color.a);
}

// Replaces the alpha outright rather than multiplying it, and works on a copy, so the caller's
// colour keeps its own.
ColorRGBA32 WithAlpha(ColorRGBA32 color, uint8_t alpha)
{
    color.a = alpha;
    return color;
}

// One xorshift step; the new state is both the result and the input of the next call, so adding or
// reordering draws changes everything drawn after them. The state must not be zero, which maps to
// itself for ever; callers with a variable seed in these icon drawings set its lowest bit for that
// reason. Starting from 1 the first result is 270369.
uint32_t Scatter(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void Logo(Canvas& canvas, const Box& box, bool bright)
{
    // Margins, radii and faces all follow the height, so a wider box gets more faces and not
    // stretched ones.
    const float h = box.h;
    const float x0 = box.x + h * 0.1f;
    const float x1 = box.x + box.w - h * 0.1f;
    // The ink plate is painted first and reaches 4 pixels past the gradient on each side, which
    // leaves the banner's rim.
    canvas.FillRoundedRect(x0 - 4, box.y + h * 0.1f - 4, x1 + 4, box.y + h * 0.9f + 4, h * 0.25f, kInk);
    canvas.VerticalGradient(x0, box.y + h * 0.1f, x1, box.y + h * 0.9f, bright ? Rgb(0xFFE070) : Rgb(0xF0A020),
                            bright ? Rgb(0xFF9040) : Rgb(0xB04010));
    // Rounded ends over the gradient's square ones.
    canvas.FillRoundedRect(x0, box.y + h * 0.1f, x1, box.y + h * 0.2f, h * 0.08f, Rgb(0xFFFFFF, 90));
    // A row of critter faces across the banner, one per letter it will hold.
    const ColorRGBA32 skins[] = {Rgb(0xF08030), Rgb(0x50C050), Rgb(0x4090F0), Rgb(0xF060A0)};
    // One face per 0.7 of the height, and at least one in a narrow box. A box 400 by 100 has a
    // banner 380 wide, and 380 / 70 gives 5 faces.
    const int32_t faces = std::max(1, int32_t((x1 - x0) / (h * 0.7f)));
    for (int32_t k = 0; k < faces; ++k)
    {
        // The half step centres a face in its own slot: with 5 faces over 380 the slots are 76
        // wide and the first centre lies 38 in.
        const float cx = x0 + (x1 - x0) * (float(k) + 0.5f) / float(faces);
        const Box face{cx - h * 0.3f, box.y + h * 0.2f, h * 0.6f, h * 0.6f};
        // The remainder must match the number of skins above; the colours repeat from the fifth
        // face on.
        CritterHead(canvas, face, skins[k % 4]);
    }
    // Painted last, so it lies over the last face where the two overlap near the top right corner.
    canvas.FillStar(x1 - h * 0.05f, box.y + h * 0.15f, h * 0.12f, h * 0.05f, 5, 0.0f, kWhite);
}

void MenuStrip(Canvas& canvas, const Box& box, int32_t variant)
{
    // A soft tint rising from the bottom edge, without a line or marks: the menus' captions, links and
    // page labels lie over it and must read through it.
    const ColorRGBA32 tints[] = {Rgb(0x8EA4C8), Rgb(0xA898C8), Rgb(0x8EC0B0), Rgb(0xC8A890)};
    // A variant outside the table takes the nearest end instead of reading past the array: 7 gives
    // the fourth tint, -1 the first.
    const ColorRGBA32 tint = tints[std::clamp(variant, 0, 3)];
    // Both ends use the same tint and differ only in alpha, 0 to 150, so the strip fades without
    // drifting towards another colour.
    canvas.VerticalGradient(box.x, box.y, box.x + box.w, box.y + box.h, WithAlpha(tint, 0), WithAlpha(tint, 150));
}

void SafeFrame(Canvas& canvas, const Box& box)
{
    // Taken from the shorter side so the margin is equal on both axes. In a 640 by 480 box the red
    // frame lies 24 in and the yellow one, at twice the inset, 48.
    const float inset = std::min(box.w, box.h) * 0.05f;
    canvas.StrokeRect(box.x + inset, box.y + inset, box.x + box.w - inset, box.y + box.h - inset, 3,
                      Rgb(0xFF4040, 200));
    canvas.StrokeRect(box.x + inset * 2, box.y + inset * 2, box.x + box.w - inset * 2, box.y + box.h - inset * 2, 2,
                      Rgb(0xFFFF40, 160));
}

void Grain(Canvas& canvas, const Box& box, uint32_t seed)
{
    // Specks rather than a texel-by-texel noise: a few hundred small dots keep the film look cheap.
    uint32_t state = seed | 1u;
    // One speck for every 96 square pixels: a 256 by 256 box gets 65536 / 96, cut to 682.
    const int32_t specks = int32_t(box.w * box.h / 96.0f);
    for (int32_t k = 0; k < specks; ++k)
    {
        // The lower bound of 1 keeps the remainder from dividing by zero in a box less than a
        // pixel wide. Position and shade are drawn in separate statements, which fixes the order
        // in which the random numbers are used.
        const float x = box.x + float(Scatter(state) % uint32_t(std::max(box.w, 1.0f)));
        const float y = box.y + float(Scatter(state) % uint32_t(std::max(box.h, 1.0f)));
        const uint8_t v = uint8_t(Scatter(state) % 256);
        // Even specks are one pixel wide and odd ones two, and the low alpha keeps them faint over
        // the picture.
        canvas.FillRect(x, y, x + 1 + float(k % 2), y + 1, ColorRGBA32(v, v, v, 60));
    }
}

void PadGlyph(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    // Radii are multiples of the box's unit: ink to 29 and colour to 26 leave a rim of 3, and the
    // lighter ring inside is derived from the same colour.
    const float u = box.Unit();
    canvas.FillCircle(box.CentreX(), box.CentreY(), 29 * u, kInk);
    canvas.FillCircle(box.CentreX(), box.CentreY(), 26 * u, colour);
    canvas.FillRing(box.CentreX(), box.CentreY(), 18 * u, 13 * u, Shade(colour, 1.6f));
}

namespace
{
// A stroke: from (x0, y0) to (x1, y1) on a letter's grid two units wide and four high, top down.
struct Stroke
{
    // A stroke may leave the grid a little. The tail of Q ends at 2.4 across and 4.4 down, which
    // still falls within the gap before the next letter.
    float x0, y0, x1, y1;
};

// One character and the strokes that draw it; a glyph has no width of its own, since StrokeLabel
// advances by the same amount for each character.
struct StrokeLetter
{
    char letter;
    // An initializer_list only refers to its elements. In the table below the brace initialisation
    // gives those arrays the table's lifetime; a StrokeLetter filled from braces in a local and
    // then copied out would refer to strokes that are gone.
    std::initializer_list<Stroke> strokes;
};

// Capital letters and the figure five: the key labels below and the menus' titles.
const StrokeLetter kStrokeLetters[] = {
    {'A', {{0, 4, 0, 1}, {0, 1, 1, 0}, {1, 0, 2, 1}, {2, 1, 2, 4}, {0, 2.2f, 2, 2.2f}}},
    {'B',
     {{0, 0, 0, 4},
      {0, 0, 1.4f, 0},
      {1.4f, 0, 2, 0.6f},
      {2, 0.6f, 2, 1.4f},
      {2, 1.4f, 1.4f, 2},
      {0, 2, 1.4f, 2},
      {1.4f, 2, 2, 2.6f},
      {2, 2.6f, 2, 3.4f},
      {2, 3.4f, 1.4f, 4},
      {1.4f, 4, 0, 4}}},
    {'C', {{2, 0, 0, 0}, {0, 0, 0, 4}, {0, 4, 2, 4}}},
    {'D', {{0, 0, 0, 4}, {0, 0, 1.3f, 0}, {1.3f, 0, 2, 1}, {2, 1, 2, 3}, {2, 3, 1.3f, 4}, {1.3f, 4, 0, 4}}},
    {'E', {{2, 0, 0, 0}, {0, 0, 0, 4}, {0, 4, 2, 4}, {0, 2, 1.5f, 2}}},
    {'F', {{2, 0, 0, 0}, {0, 0, 0, 4}, {0, 2, 1.5f, 2}}},
    {'G', {{2, 0, 0, 0}, {0, 0, 0, 4}, {0, 4, 2, 4}, {2, 4, 2, 2}, {2, 2, 1, 2}}},
    {'H', {{0, 0, 0, 4}, {2, 0, 2, 4}, {0, 2, 2, 2}}},
    {'I', {{1, 0, 1, 4}, {0.3f, 0, 1.7f, 0}, {0.3f, 4, 1.7f, 4}}},
    {'J', {{2, 0, 2, 4}, {2, 4, 0, 4}, {0, 4, 0, 3}}},
    {'K', {{0, 0, 0, 4}, {2, 0, 0, 2}, {0, 2, 2, 4}}},
    {'L', {{0, 0, 0, 4}, {0, 4, 2, 4}}},
    {'M', {{0, 4, 0, 0}, {0, 0, 1, 2}, {1, 2, 2, 0}, {2, 0, 2, 4}}},
    {'N', {{0, 4, 0, 0}, {0, 0, 2, 4}, {2, 4, 2, 0}}},
    {'O', {{0, 0, 2, 0}, {2, 0, 2, 4}, {2, 4, 0, 4}, {0, 4, 0, 0}}},
    {'P', {{0, 4, 0, 0}, {0, 0, 2, 0}, {2, 0, 2, 2}, {2, 2, 0, 2}}},
    {'Q', {{0, 0, 2, 0}, {2, 0, 2, 4}, {2, 4, 0, 4}, {0, 4, 0, 0}, {1.2f, 2.8f, 2.4f, 4.4f}}},
    {'R', {{0, 4, 0, 0}, {0, 0, 2, 0}, {2, 0, 2, 2}, {2, 2, 0, 2}, {0.8f, 2, 2, 4}}},
    {'S', {{2, 0, 0, 0}, {0, 0, 0, 2}, {0, 2, 2, 2}, {2, 2, 2, 4}, {2, 4, 0, 4}}},
    {'T', {{0, 0, 2, 0}, {1, 0, 1, 4}}},
    {'U', {{0, 0, 0, 4}, {0, 4, 2, 4}, {2, 4, 2, 0}}},
    {'V', {{0, 0, 1, 4}, {1, 4, 2, 0}}},
    {'W', {{0, 0, 0.5f, 4}, {0.5f, 4, 1, 2}, {1, 2, 1.5f, 4}, {1.5f, 4, 2, 0}}},
    {'X', {{0, 0, 2, 4}, {2, 0, 0, 4}}},
    {'Y', {{0, 0, 1, 2}, {2, 0, 1, 2}, {1, 2, 1, 4}}},
    {'Z', {{0, 0, 2, 0}, {2, 0, 0, 4}, {0, 4, 2, 4}}},
    {'5', {{2, 0, 0, 0}, {0, 0, 0, 2}, {0, 2, 2, 2}, {2, 2, 2, 4}, {2, 4, 0, 4}}},
};

// Ties the name of a texture to the text on its key.
struct KeyLabel
{
    const char* texture;
    const char* label;
};

// The position in this table is the key number that KeyCapIndex returns and KeyCap takes. Labels
// should use only characters found in kStrokeLetters, since others come out as gaps.
const KeyLabel kKeyLabels[] = {
    {"KeyEscape", "ESC"}, {"KeyF5", "F5"}, {"KeyPageUp", "PGUP"}, {"KeyPageDown", "PGDN"}, {"KeyQ", "Q"},
    {"KeyZ", "Z"},        {"KeyC", "C"},   {"KeyR", "R"},         {"KeyDelete", "DEL"},
};

// Linear search with an exact match, so lower case letters, spaces and digits other than 5 give
// nullptr, which the caller must test. A pointer found stays valid, as the table lives as long as
// the program.
const StrokeLetter* FindStrokeLetter(char letter)
{
    for (const StrokeLetter& known : kStrokeLetters)
    {
        if (known.letter == letter)
        {
            return &known;
        }
    }
    return nullptr;
}

// The label centred in the face, letters `unit` wide per grid step with a two-step gap between them;
// a space is a letter's width of nothing.
void StrokeLabel(Canvas& canvas, std::string_view label, float cx, float cy, float faceWidth, float faceHeight,
                 ColorRGBA32 ink = kInk)
{
    const float letters = float(label.size());
    // A character takes four grid steps, two for the letter and two for the gap, and the height
    // allows six steps for letters four high. Three letters on a 48 by 48 face give min(48 / 12,
    // 48 / 6) = 4 pixels a step.
    const float unit = std::min(faceWidth / (letters * 4.0f), faceHeight / 6.0f);
    // The last letter's gap is left out, so the visible text is centred and not the text plus a
    // trailing space. Three letters at 4 pixels a step are 40 wide, not 48.
    const float width = (letters * 4.0f - 2.0f) * unit;
    float x = cx - width / 2.0f;
    // Two steps up from the middle is the top of letters four steps high.
    const float y = cy - 2.0f * unit;
    for (char letter : label)
    {
        // A character without strokes draws nothing, yet x still moves on below, which is how
        // spaces come about.
        if (const StrokeLetter* strokes = FindStrokeLetter(letter))
        {
            for (const Stroke& s : strokes->strokes)
            {
                // The thickness follows the letter size but stops at 1.5 pixels, so small labels
                // don't thin out to nothing.
                canvas.Line(P{x + s.x0 * unit, y + s.y0 * unit}, P{x + s.x1 * unit, y + s.y1 * unit},
                            std::max(1.5f, unit * 0.7f), ink);
            }
        }
        x += 4.0f * unit;
    }
}
} // namespace

// The comparison is exact and case-sensitive. The -1 for an unknown name can go straight to
// KeyCap, which then draws a blank key.
int32_t KeyCapIndex(std::string_view name)
{
    for (size_t i = 0; i < std::size(kKeyLabels); ++i)
    {
        if (name == kKeyLabels[i].texture)
        {
            return int32_t(i);
        }
    }
    return -1;
}

// Three plates stacked from dark to light make the key; any index outside the label table leaves
// the face blank.
void KeyCap(Canvas& canvas, const Box& box, int32_t key)
{
    const float u = box.Unit();
    canvas.FillRoundedRect(box.x + 4 * u, box.y + 4 * u, box.x + box.w - 4 * u, box.y + box.h - 2 * u, 10 * u, kInk);
    canvas.FillRoundedRect(box.x + 6 * u, box.y + 6 * u, box.x + box.w - 6 * u, box.y + box.h - 6 * u, 8 * u,
                           Rgb(0x9098A0));
    const float x0 = box.x + 10 * u;
    const float y0 = box.y + 8 * u;
    const float x1 = box.x + box.w - 10 * u;
    // The face stops 14 units above the box's bottom but starts only 8 below its top, so the grey
    // body shows as the key's front edge.
    const float y1 = box.y + box.h - 14 * u;
    canvas.FillRoundedRect(x0, y0, x1, y1, 6 * u, Rgb(0xE0E4E8));
    if (key >= 0 && key < int32_t(std::size(kKeyLabels)))
    {
        // Inset so the strokes stay on the face.
        StrokeLabel(canvas, kKeyLabels[key].label, (x0 + x1) / 2.0f, (y0 + y1) / 2.0f, (x1 - x0) - 6 * u,
                    (y1 - y0) - 6 * u);
    }
}

void Mouse(Canvas& canvas, const Box& box, int32_t side)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillEllipse(cx, cy, 18 * u, 27 * u, kInk);
    canvas.FillEllipse(cx, cy, 16 * u, 25 * u, Rgb(0xE0E4E8));
    // The clip is the upper part of one half, the left for side 0 and the right for any other
    // value. Repainting the body's own ellipse in red inside it makes the button follow the
    // mouse's outline exactly.
    canvas.SetClip(int32_t(side == 0 ? cx - 16 * u : cx), int32_t(cy - 25 * u), int32_t(side == 0 ? cx : cx + 16 * u),
                   int32_t(cy - 4 * u));
    canvas.FillEllipse(cx, cy, 16 * u, 25 * u, Rgb(0xE04040));
    // The clip belongs to the canvas and would cut off everything drawn after it if it stayed set.
    canvas.ResetClip();
    // Drawn after the red so that the dividing line covers the button's straight edge.
    canvas.FillRect(cx - u, cy - 25 * u, cx + u, cy - 4 * u, kInk);
}

// Paints an ink plate, the coloured plate and a lighter strip, then either the title or a row of
// bars in its place. Rims are fixed in pixels while the rest follows the box's height.
void Banner(Canvas& canvas, const Box& box, ColorRGBA32 colour, std::string_view title)
{
    const float r = box.h * 0.3f;
    canvas.FillRoundedRect(box.x + 2, box.y + box.h * 0.12f, box.x + box.w - 2, box.y + box.h * 0.88f, r, kInk);
    canvas.FillRoundedRect(box.x + 5, box.y + box.h * 0.12f + 3, box.x + box.w - 5, box.y + box.h * 0.88f - 3, r - 3,
                           colour);
    canvas.FillRoundedRect(box.x + 10, box.y + box.h * 0.2f, box.x + box.w - 10, box.y + box.h * 0.4f, r * 0.5f,
                           Shade(colour, 1.35f));
    if (title.empty())
    {
        // Bars where a title's words would go.
        const float y = box.y + box.h * 0.55f;
        // A bar is 0.6 of the height long and must start more than 0.7 before the right edge, so
        // it ends at least 0.1 short of it. A box 400 by 100 gets bars at 50, 130, 210 and 290,
        // the last ending at 350.
        for (float x = box.x + box.h * 0.5f; x < box.x + box.w - box.h * 0.7f; x += box.h * 0.8f)
        {
            canvas.FillRoundedRect(x, y, x + box.h * 0.6f, y + box.h * 0.14f, box.h * 0.07f, Shade(colour, 0.55f));
        }
        return;
    }
    // The title in light capitals over a dark rim, across the banner's middle.
    const float cx = box.CentreX();
    const float cy = box.y + box.h * 0.5f;
    // Leaves 0.45 of the height free at either end, clear of the rounded corners; StrokeLabel
    // shrinks a long title to fit.
    const float faceWidth = box.w - box.h * 0.9f;
    const float faceHeight = box.h * 0.5f;
    // Two ink copies, shifted up and left and then down and right, form the rim. Both must come
    // before the light copy, or they would cover it.
    for (const float d : {-1.5f, 1.5f})
    {
        StrokeLabel(canvas, title, cx + d, cy + d, faceWidth, faceHeight, kInk);
    }
    StrokeLabel(canvas, title, cx, cy, faceWidth, faceHeight, Rgb(0xFFF6E0));
}

// The groove and the star are tones of the one colour passed in, so the caller changes the whole
// medal with a single argument.
void Medal(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillCircle(cx, cy, 29 * u, kInk);
    canvas.FillCircle(cx, cy, 27 * u, colour);
    canvas.FillRing(cx, cy, 23 * u, 20 * u, Shade(colour, 0.7f));
    canvas.FillStar(cx, cy, 14 * u, 6 * u, 5, 0.0f, Shade(colour, 1.6f));
}

void Lock(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    // The shackle is a full ring from 12 to 40 units down. The body, painted later from 28 down,
    // hides its lower part, so the order makes the arch.
    canvas.FillRing(cx, box.y + 26 * u, 14 * u, 9 * u, kInk);
    // Lies 1.5 units inside both edges of the ink ring, which leaves a rim outside and inside the
    // arch.
    canvas.FillRing(cx, box.y + 26 * u, 12.5f * u, 10.5f * u, Rgb(0xB0B8C0));
    canvas.FillRoundedRect(cx - 19 * u, box.y + 28 * u, cx + 19 * u, box.y + 58 * u, 4 * u, kInk);
    canvas.FillRoundedRect(cx - 17 * u, box.y + 30 * u, cx + 17 * u, box.y + 56 * u, 3 * u, Rgb(0xE0B030));
    canvas.FillCircle(cx, box.y + 40 * u, 4 * u, kInk);
    canvas.FillRect(cx - 1.5f * u, box.y + 40 * u, cx + 1.5f * u, box.y + 49 * u, kInk);
}

// The direction counts quarter turns clockwise from up: 1 is right, 2 down, 3 left.
void Arrow(Canvas& canvas, const Box& box, int32_t direction, ColorRGBA32 colour)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    // An arrow pointing up, turned a quarter at a time.
    const P up[] = {{0, -26}, {22, -2}, {9, -2}, {9, 24}, {-9, 24}, {-9, -2}, {-22, -2}};
    P outline[7];
    P fill[7];
    for (size_t k = 0; k < 7; ++k)
    {
        float x = up[k].x;
        float y = up[k].y;
        // Masking with 3 wraps the count, so 5 turns like 1 and -1 like 3. One turn sends (x, y)
        // to (-y, x): the tip (0, -26) becomes (26, 0), which points right as y grows downwards.
        for (int32_t q = 0; q < (direction & 3); ++q)
        {
            const float t = x;
            x = -y;
            y = t;
        }
        // Rim and fill are the same outline scaled about the centre, so the rim is widest far from
        // it: the tip reaches 28.6 units in ink and 24.7 in colour.
        outline[k] = P{cx + x * u * 1.1f, cy + y * u * 1.1f};
        fill[k] = P{cx + x * u * 0.95f, cy + y * u * 0.95f};
    }
    canvas.FillPolygon(outline, kInk);
    canvas.FillPolygon(fill, colour);
}

void Cross(Canvas& canvas, const Box& box, bool pressed)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillCircle(cx, cy, 27 * u, kInk);
    // Only the disc darkens when pressed; the white strokes keep their place and colour in both
    // states.
    canvas.FillCircle(cx, cy, 25 * u, pressed ? Rgb(0x901C1C) : Rgb(0xD03030));
    canvas.Line(P{cx - 12 * u, cy - 12 * u}, P{cx + 12 * u, cy + 12 * u}, 7 * u, kWhite);
    canvas.Line(P{cx - 12 * u, cy + 12 * u}, P{cx + 12 * u, cy - 12 * u}, 7 * u, kWhite);
}

void Share(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const P a{box.x + 44 * u, box.y + 16 * u};
    const P b{box.x + 18 * u, box.y + 32 * u};
    const P c{box.x + 44 * u, box.y + 48 * u};
    // The links go first so that the discs cover their ends.
    canvas.Line(a, b, 4 * u, Rgb(0x40A0E0));
    canvas.Line(b, c, 4 * u, Rgb(0x40A0E0));
    for (const P& p : {a, b, c})
    {
        canvas.FillCircle(p.x, p.y, 9 * u, kInk);
        canvas.FillCircle(p.x, p.y, 7 * u, Rgb(0x40A0E0));
    }
}

void Highlight(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    canvas.FillRoundedRect(box.x + 2 * u, box.y + 2 * u, box.x + box.w - 2 * u, box.y + box.h - 2 * u, 8 * u,
                           Rgb(0xFFFFFF, 70));
    canvas.FillRoundedRect(box.x + 2 * u, box.y + 2 * u, box.x + box.w - 2 * u, box.y + 14 * u, 8 * u,
                           Rgb(0xFFFFFF, 90));
}

void Check(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const P a{box.x + 12 * u, box.y + 34 * u};
    const P b{box.x + 26 * u, box.y + 48 * u};
    const P c{box.x + 52 * u, box.y + 16 * u};
    // Both ink strokes come before both green ones; otherwise the second ink stroke would cut
    // across the green at the bend.
    canvas.Line(a, b, 12 * u, kInk);
    canvas.Line(b, c, 12 * u, kInk);
    canvas.Line(a, b, 8 * u, Rgb(0x40D060));
    canvas.Line(b, c, 8 * u, Rgb(0x40D060));
}

void Star(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    // Both stars share a centre two units below the box's, so the rim stays even: 3 units at the
    // points and 2 in the notches.
    const float u = box.Unit();
    canvas.FillStar(box.CentreX(), box.CentreY() + 2 * u, 29 * u, 13 * u, 5, 0.0f, kInk);
    canvas.FillStar(box.CentreX(), box.CentreY() + 2 * u, 26 * u, 11 * u, 5, 0.0f, colour);
}

void Dot(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    // Half the shorter side, so the dot stays round and inside a box that isn't square; its rim is
    // a quarter of this radius.
    const float r = std::min(box.w, box.h) / 2.0f;
    canvas.FillCircle(box.CentreX(), box.CentreY(), r * 0.9f, kInk);
    canvas.FillCircle(box.CentreX(), box.CentreY(), r * 0.65f, colour);
}

// Has no ink rim and leaves the middle unpainted, so whatever is already on the canvas shows
// through.
void Ring(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    const float r = std::min(box.w, box.h) / 2.0f;
    canvas.FillRing(box.CentreX(), box.CentreY(), r * 0.9f, r * 0.72f, colour);
}

void ButtonFrame(Canvas& canvas, const Box& box, bool light)
{
    const float r = std::min(box.w, box.h) * 0.3f;
    const ColorRGBA32 face = light ? Rgb(0x70A8F0) : Rgb(0x3A5A90);
    canvas.FillRoundedRect(box.x + 1, box.y + 1, box.x + box.w - 1, box.y + box.h - 1, r, kInk);
    canvas.FillRoundedRect(box.x + 4, box.y + 4, box.x + box.w - 4, box.y + box.h - 4, r - 3, Shade(face, 1.4f));
    // The face starts 4 pixels below the lighter plate but only 2 inside its sides and bottom, so
    // the light edge is thickest on top. The radii shrink with each plate to keep the corners
    // roughly parallel.
    canvas.FillRoundedRect(box.x + 6, box.y + 8, box.x + box.w - 6, box.y + box.h - 6, r - 4, face);
}

void Panel(Canvas& canvas, const Box& box, ColorRGBA32 colour, bool textLines)
{
    const float r = std::min(box.w, box.h) * 0.08f;
    canvas.FillRoundedRect(box.x + 1, box.y + 1, box.x + box.w - 1, box.y + box.h - 1, r, kInk);
    canvas.FillRoundedRect(box.x + 4, box.y + 4, box.x + box.w - 4, box.y + box.h - 4, r, colour);
    if (!textLines)
    {
        return;
    }
    // Lines where the page's text will sit.
    const float line = std::max(4.0f, box.h / 12.0f);
    // Starts two line heights down and stops before the last one. A box 240 high has a line height
    // of 20 and gets lines at 40, 80, 120 and 160, each 12 thick.
    for (float y = box.y + line * 2; y + line < box.y + box.h - line; y += line * 2)
    {
        canvas.FillRect(box.x + line * 2, y, box.x + box.w - line * 2, y + line * 0.6f, Shade(colour, 1.5f));
    }
}

void Shadow(Canvas& canvas, const Box& box)
{
    // The radius is half the shorter side, so the shadow is round even in a wide box and doesn't
    // reach past it.
    canvas.SoftDot(box.CentreX(), box.CentreY(), std::min(box.w, box.h) / 2.0f, Rgb(0x000000, 200));
}

void Bar(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    const float r = std::min(box.h, box.w) * 0.3f;
    // The bar takes the middle 60 percent of the height and leaves the rest of the box unpainted.
    canvas.FillRoundedRect(box.x + 1, box.y + box.h * 0.2f, box.x + box.w - 1, box.y + box.h * 0.8f, r, kInk);
    canvas.FillRoundedRect(box.x + 3, box.y + box.h * 0.2f + 2, box.x + box.w - 3, box.y + box.h * 0.8f - 2, r - 2,
                           colour);
}

void Speaker(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    const P cone[] = {{cx - 20 * u, cy - 8 * u}, {cx - 10 * u, cy - 8 * u}, {cx + 2 * u, cy - 20 * u},
                      {cx + 2 * u, cy + 20 * u}, {cx - 10 * u, cy + 8 * u}, {cx - 20 * u, cy + 8 * u}};
    canvas.FillPolygon(cone, kWhite);
    // Cuts away all that lies left of the cone's mouth, so the two full rings below are left as
    // arcs, the sound waves. The reset afterwards gives later drawings the whole canvas back.
    canvas.SetClip(int32_t(cx + 6 * u), int32_t(box.y), int32_t(box.x + box.w), int32_t(box.y + box.h));
    canvas.FillRing(cx, cy, 16 * u, 12 * u, kWhite);
    canvas.FillRing(cx, cy, 26 * u, 22 * u, kWhite);
    canvas.ResetClip();
}

void Splat(Canvas& canvas, const Box& box, ColorRGBA32 colour, uint32_t seed)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    uint32_t state = seed | 1u;
    canvas.FillCircle(cx, cy, 14 * u, colour);
    for (int32_t k = 0; k < 9; ++k)
    {
        // Hundredths of a radian from 0 to 6.27, close to a full turn.
        const float a = float(Scatter(state) % 628) / 100.0f;
        const float d = (8.0f + float(Scatter(state) % 16)) * u;
        const float r = (3.0f + float(Scatter(state) % 7)) * u;
        // Blobs lie 8 to 23 units out with radii from 3 to 9; the cap keeps their edges within 30
        // units of the centre, so a blob at 23 has a radius of 7 at most.
        canvas.FillCircle(cx + std::cos(a) * d, cy + std::sin(a) * d, std::min(r, 30 * u - d), colour);
    }
}

void Drop(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    // The round part sits below the middle to leave room for the tip, which rises 30 units above
    // this centre.
    const float cy = box.CentreY() + 6 * u;
    canvas.FillCircle(cx, cy, 14 * u, colour);
    // At 5 units above its centre the circle of 14 is about 13 wide to either side, so the
    // triangle's base meets it without a step.
    canvas.FillTriangle(P{cx - 13 * u, cy - 5 * u}, P{cx + 13 * u, cy - 5 * u}, P{cx, cy - 30 * u}, colour);
    canvas.FillCircle(cx - 5 * u, cy - 3 * u, 3.5f * u, Shade(colour, 1.5f));
}

void NormalWaves(Canvas& canvas, const Box& box)
{
    // Whole waves across the box in both directions, so the tile repeats without a seam.
    const int32_t x0 = int32_t(box.x);
    const int32_t y0 = int32_t(box.y);
    const int32_t w = int32_t(box.w);
    const int32_t h = int32_t(box.h);
    for (int32_t y = 0; y < h; ++y)
    {
        // Two whole waves down the box, sampled at the middle of each texel.
        const float sy = std::cos(2.0f * kPi * 2.0f * (float(y) + 0.5f) / float(h));
        for (int32_t x = 0; x < w; ++x)
        {
            // Three whole waves across. Any other whole number would tile as well; a fraction
            // would leave a seam.
            const float sx = std::cos(2.0f * kPi * 3.0f * (float(x) + 0.5f) / float(w));
            const auto encode = [](float v)
            {
                // Maps -1..1 onto a byte with 0 at 128; the scale of 127 keeps both ends in range,
                // giving 1 and 255.
                return uint8_t(std::lround(127.5f + 127.0f * std::clamp(v, -1.0f, 1.0f)));
            };
            // The slopes are limited to 0.4, so red and green stay between 77 and 178, while blue
            // is the constant 232.
            canvas.FillRect(float(x0 + x), float(y0 + y), float(x0 + x + 1), float(y0 + y + 1),
                            ColorRGBA32(encode(sx * 0.4f), encode(sy * 0.4f), encode(0.82f), 255));
        }
    }
}

void WaterTile(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    canvas.FillRect(box.x, box.y, box.x + box.w, box.y + box.h, colour);
    // Eight bands to a box, with a light strip in every second one. In a box 64 high the strips
    // start at 4, 20, 36 and 52, so the spacing of 16 carries on across stacked tiles.
    const float band = box.h / 8.0f;
    for (int32_t k = 0; k < 4; ++k)
    {
        const float y = box.y + band * (float(k) * 2.0f + 0.5f);
        canvas.FillRect(box.x, y, box.x + box.w, y + band * 0.5f, Shade(colour, 1.25f));
    }
}

void Splash(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float base = box.y + box.h - 10 * u;
    const ColorRGBA32 water = Rgb(0x60B0FF, 200);
    canvas.FillEllipse(cx, base, 24 * u, 6 * u, water);
    for (int32_t k = 0; k < 5; ++k)
    {
        // Straight up is -pi / 2 as y grows downwards; the five jets fan out in steps of 0.45
        // radians on both sides of it.
        const float a = -kPi / 2.0f + (float(k) - 2.0f) * 0.45f;
        // Jets reach further up than sideways: the middle one rises 34 units and the outer ones
        // about 21.
        const P tip{cx + std::cos(a) * 26 * u, base + std::sin(a) * 34 * u};
        canvas.Line(P{cx + (float(k) - 2.0f) * 6 * u, base}, tip, 4 * u, water);
        canvas.FillCircle(tip.x, tip.y - 3 * u, 3 * u, water);
    }
}

void Spark(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    const float u = box.Unit();
    canvas.SoftDot(box.CentreX(), box.CentreY(), 24 * u, WithAlpha(colour, 160));
    canvas.FillStar(box.CentreX(), box.CentreY(), 28 * u, 4 * u, 4, 0.0f, colour);
    // Turned by an eighth of a circle, so its four points fall between those of the larger star.
    canvas.FillStar(box.CentreX(), box.CentreY(), 14 * u, 3 * u, 4, kPi / 4, kWhite);
}

void Bubble(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillCircle(cx, cy, 27 * u, Rgb(0xA0D8FF, 50));
    // The ring's inner edge at 25 lies inside the faint disc of 27, so no gap shows between film
    // and rim.
    canvas.FillRing(cx, cy, 28 * u, 25 * u, Rgb(0xC8ECFF, 220));
    canvas.FillCircle(cx - 10 * u, cy - 10 * u, 5 * u, Rgb(0xFFFFFF, 230));
}

void Leaf(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    P corners[16];
    for (int32_t k = 0; k < 16; ++k)
    {
        const float a = 2.0f * kPi * float(k) / 16.0f;
        // A lens: wide in the middle, pointed at both tips.
        corners[k] = P{cx + std::cos(a) * 26 * u, cy + std::sin(a) * 12 * u * std::abs(std::sin(a))};
    }
    canvas.FillPolygon(corners, colour);
    canvas.Line(P{cx - 26 * u, cy}, P{cx + 22 * u, cy}, 1.5f * u, Shade(colour, 0.6f));
}

void Streaks(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    for (int32_t k = 0; k < 4; ++k)
    {
        const float y = box.y + (14 + float(k) * 12) * u;
        // The remainder staggers the streaks at 0, 13, 6 and 19 units; the furthest, 40 long, ends
        // at 59.
        const float x = box.x + float((k * 13) % 20) * u;
        canvas.FillRoundedRect(x, y, x + 40 * u, y + 3 * u, 1.5f * u, Rgb(0xFFFFFF, 150));
    }
}

void Shards(Canvas& canvas, const Box& box, ColorRGBA32 colour)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    // The large shard gets its rim from a bigger ink triangle beneath; the small one below has
    // none and is told apart by its darker tone.
    canvas.FillTriangle(P{cx - 22 * u, cy + 16 * u}, P{cx + 6 * u, cy - 24 * u}, P{cx + 2 * u, cy + 20 * u}, kInk);
    canvas.FillTriangle(P{cx - 19 * u, cy + 14 * u}, P{cx + 5 * u, cy - 20 * u}, P{cx + 1 * u, cy + 17 * u}, colour);
    canvas.FillTriangle(P{cx + 8 * u, cy + 6 * u}, P{cx + 24 * u, cy - 8 * u}, P{cx + 20 * u, cy + 18 * u},
                        Shade(colour, 0.75f));
}

void Bone(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    const ColorRGBA32 bone = Rgb(0xF0E8D0);
    canvas.Line(P{cx - 16 * u, cy + 10 * u}, P{cx + 16 * u, cy - 10 * u}, 8 * u, bone);
    // Two knobs at either end of the shaft, set off to opposite sides of its end point.
    for (const P& end : {P{cx - 18 * u, cy + 11 * u}, P{cx + 18 * u, cy - 11 * u}})
    {
        canvas.FillCircle(end.x - 4 * u, end.y - 3 * u, 6 * u, bone);
        canvas.FillCircle(end.x + 4 * u, end.y + 3 * u, 6 * u, bone);
    }
}

void Gear(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    // The star supplies the eight teeth; the discs over it run from large to small, as each later
    // one must leave part of the one before in view.
    canvas.FillStar(box.CentreX(), box.CentreY(), 26 * u, 20 * u, 8, 0.0f, Rgb(0x8A8F96));
    canvas.FillCircle(box.CentreX(), box.CentreY(), 19 * u, Rgb(0x8A8F96));
    canvas.FillCircle(box.CentreX(), box.CentreY(), 10 * u, Rgb(0x5A5F66));
    canvas.FillCircle(box.CentreX(), box.CentreY(), 6 * u, kInk);
}

void Eyeball(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    canvas.FillCircle(box.CentreX(), box.CentreY(), 22 * u, kInk);
    canvas.FillCircle(box.CentreX(), box.CentreY(), 20 * u, kWhite);
    // Iris and pupil lie off centre by 4 and 5 units, so the eye looks to the right.
    canvas.FillCircle(box.CentreX() + 4 * u, box.CentreY(), 10 * u, Rgb(0x3080D0));
    canvas.FillCircle(box.CentreX() + 5 * u, box.CentreY(), 5 * u, kInk);
}

void Bolt(Canvas& canvas, const Box& box, uint32_t seed)
{
    uint32_t state = seed | 1u;
    const float thickness = std::max(2.0f, box.w / 16.0f);
    // A step is half the box's width high, 8 pixels at least, and there are four steps or more. A
    // strip 32 by 256 gets 256 / 16 = 16.
    const int32_t steps = std::max(4, int32_t(box.h / std::max(box.w / 2.0f, 8.0f)));
    // Kept a glow's width off the box's edges, so a strip's frames stay apart.
    const float margin = thickness * 1.5f;
    P previous{box.CentreX(), box.y + margin};
    for (int32_t k = 1; k <= steps; ++k)
    {
        // Swings up to 0.3 of the box's width to either side, drawn anew for each joint.
        const float swing = (float(Scatter(state) % 1000) / 1000.0f - 0.5f) * box.w * 0.6f;
        // The last joint drops its swing and returns to the middle, so the bolt starts and ends on
        // the box's centre line whatever the seed.
        const P next{box.CentreX() + (k == steps ? 0.0f : swing),
                     box.y + margin + (box.h - 2 * margin) * float(k) / float(steps)};
        // The glow reaches 1.25 thicknesses to either side of the line, less than the margin of
        // 1.5 kept at top and bottom.
        canvas.Line(previous, next, thickness * 2.5f, Rgb(0x80C0FF, 110));
        canvas.Line(previous, next, thickness, Rgb(0xF0F8FF));
        previous = next;
    }
}

void Burst(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    canvas.FillStar(box.CentreX(), box.CentreY(), 29 * u, 14 * u, 12, 0.0f, Rgb(0xFFFFFF, 220));
    canvas.FillCircle(box.CentreX(), box.CentreY(), 10 * u, kWhite);
}

void Housing(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    // A ring, not a disc: the middle stays open, and the grey one inside it leaves a dark edge on
    // both sides.
    canvas.FillRing(box.CentreX(), box.CentreY(), 29 * u, 20 * u, kInk);
    canvas.FillRing(box.CentreX(), box.CentreY(), 27 * u, 22 * u, Rgb(0x707880));
}

void Emblem(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillCircle(cx, cy, 28 * u, kInk);
    canvas.FillCircle(cx, cy, 26 * u, Rgb(0xC02020));
    // The eyes mirror each other about the centre line, so a change to one needs the same change
    // with the sign of x turned in the other.
    canvas.FillTriangle(P{cx - 18 * u, cy - 12 * u}, P{cx - 4 * u, cy - 4 * u}, P{cx - 16 * u, cy - 2 * u}, kInk);
    canvas.FillTriangle(P{cx + 18 * u, cy - 12 * u}, P{cx + 4 * u, cy - 4 * u}, P{cx + 16 * u, cy - 2 * u}, kInk);
    canvas.FillRoundedRect(cx - 12 * u, cy + 8 * u, cx + 12 * u, cy + 14 * u, 3 * u, kInk);
}

void Reticle(Canvas& canvas, const Box& box)
{
    const float u = box.Unit();
    const float cx = box.CentreX();
    const float cy = box.CentreY();
    canvas.FillRing(cx, cy, 24 * u, 20 * u, kWhite);
    // The four hairs run from 12 to 30 units out. They cross the ring at 20 to 24 and leave the
    // space round the centre dot free.
    canvas.FillRect(cx - 1.5f * u, cy - 30 * u, cx + 1.5f * u, cy - 12 * u, kWhite);
    canvas.FillRect(cx - 1.5f * u, cy + 12 * u, cx + 1.5f * u, cy + 30 * u, kWhite);
    canvas.FillRect(cx - 30 * u, cy - 1.5f * u, cx - 12 * u, cy + 1.5f * u, kWhite);
    canvas.FillRect(cx + 12 * u, cy - 1.5f * u, cx + 30 * u, cy + 1.5f * u, kWhite);
    canvas.FillCircle(cx, cy, 3 * u, Rgb(0xFF3030));
}

void Spectrum(Canvas& canvas, const Box& box)
{
    // Five bands need six stops, since the loop reads k + 1. The first and last are the same red,
    // so the hues close into a circle.
    const ColorRGBA32 stops[] = {Rgb(0xFF3030), Rgb(0xFFD030), Rgb(0x30E060),
                                 Rgb(0x30C0FF), Rgb(0xA040FF), Rgb(0xFF3030)};
    const float step = box.w / 5.0f;
    for (int32_t k = 0; k < 5; ++k)
    {
        canvas.HorizontalGradient(box.x + step * float(k), box.y, box.x + step * float(k + 1), box.y + box.h, stops[k],
                                  stops[k + 1]);
    }
}

void FillScale(Canvas& canvas, const Box& box)
{
    const float half = box.w / 2.0f;
    canvas.HorizontalGradient(box.x, box.y, box.x + half, box.y + box.h, Rgb(0xE02020), Rgb(0xF0D020));
    // Starts with the yellow the left half ends on, so the join in the middle doesn't show.
    canvas.HorizontalGradient(box.x + half, box.y, box.x + box.w, box.y + box.h, Rgb(0xF0D020), Rgb(0x30D050));
}
} // namespace PlaceholderDrawings

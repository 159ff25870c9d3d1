// A dynamic font's glyph texture: the glyph requests of a text, the packer that places rendered
// glyphs in square blocks of the texture, the uploads, and the rebuild and growth when it is full.
#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFormatStack.h"
#include "Runtime/Text/FontGlyphStore.h"
#include "Runtime/Text/GlyphBitmap.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace TextRenderingPrivate
{
namespace
{
// Counts rebuilds in progress, so only the outermost one tells the scripts.
int32_t g_RebuildNesting = 0;

// The upper bound on either side of the texture; ResetCachedTexture takes the smaller of this and
// the device's own limit.
constexpr int32_t kMaxFontTextureSize = 4096;

// Caps what a single Reserve call asks for: with 5000 characters left to scan, RenderMissingGlyphs
// asks for 2048.
constexpr size_t kStoreReserveStep = 2048;

// clang-format off
constexpr char kTextureTooLarge[] = "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. Try using less text or a smaller font size.";

// clang-format on

int32_t CurrentFrameCount()
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the frame reads as 0, so the comparison with lastUsedFrame in
    // CollectUsedCharacters still has a defined value.
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Rounds up to a power of two: 200 gives 256, 256 stays 256, and zero or negative values give 1.
// The loop stops at 2^30, so the result fits the int32_t it is cast to even for larger input.
int32_t NextPowerOfTwo(int64_t value)
{
    int64_t power = 1;
    while (power < value && power < (int64_t(1) << 30))
    {
        power <<= 1;
    }
    return int32_t(power);
}

bool UsesPixelCopy()
{
    return GetGraphicsCaps().fontTexturesUsePixelCopy != 0;
}

// Writes a tight Alpha8 rectangle into the texture: on the device, or into its pixel copy.
void WriteTextureRectangle(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t rows)
{
    // On the device path the pixels go straight to the texture and are dropped if there is no
    // device. On the pixel copy path only the copy changes, so the caller has to call Apply
    // afterwards for the change to reach the device.
    if (!UsesPixelCopy())
    {
        if (HasGfxDevice())
        {
            GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), pixels, width * rows, 0, x, y, width, rows,
                                                  int32_t(TextureFormat::Alpha8), texture.GetActiveTextureColorSpace());
        }
        return;
    }
    PixelBufferRef image;
    if (!texture.GetWritablePixelBuffer(image, 0, 0))
    {
        return;
    }
    // Alpha8 takes one byte a pixel, so the row pitch equals the width. The const_cast only lets
    // the read-only pixels be wrapped as the source of the blit.
    const PixelBufferRef source(width, rows, width, TextureFormat::Alpha8, const_cast<uint8_t*>(pixels));
    PixelBufferRef::BlitImage(PixelBufferRef::GetSubRect(image, x, y, width, rows), source, 0);
}

// Renders a glyph tight (turned when wider than tall) at the end of `bytes`; its record there.
GlyphStore::Stored RenderIntoStore(Font& font, uint32_t character, int32_t size, uint32_t style,
                                   FontVector<uint8_t>& bytes)
{
    GlyphStore::Stored glyph;
    glyph.character = character;
    glyph.size = size;
    glyph.style = style;
    RenderedGlyph rendered;
    font.RenderGlyph(character, size, style | font.GetFields().m_DefaultStyle, rendered);
    // A glyph that reports an area but brings no pixels is turned into an empty one with no
    // advance. A glyph with no area, such as a blank, keeps its advance.
    if (rendered.pixels == nullptr && int64_t(rendered.width) * rendered.rows != 0)
    {
        rendered.width = 0;
        rendered.rows = 0;
        rendered.advance = 0.0f;
    }
    glyph.width = rendered.width;
    glyph.rows = rendered.rows;
    glyph.vert = rendered.vert;
    glyph.advance = rendered.advance;
    glyph.hasPixels = rendered.pixels != nullptr;
    if (glyph.hasPixels)
    {
        const size_t area = size_t(glyph.width) * size_t(glyph.rows);
        // The place is kept as an offset, not a pointer, because a later glyph can make `bytes`
        // reallocate.
        glyph.offset = bytes.size();
        const bool turn = glyph.width > glyph.rows;
        if (!turn)
        {
            bytes.resize(glyph.offset + area);
            CopyGlyphRows(rendered.pixels, glyph.width, glyph.rows, rendered.pitch, bytes.data() + glyph.offset);
        }
        else
        {
            // The upright copy goes past the glyph's place, and only the turned one is kept.
            bytes.resize(glyph.offset + 2 * area);
            CopyGlyphRows(rendered.pixels, glyph.width, glyph.rows, rendered.pitch, bytes.data() + glyph.offset + area);
            TurnGlyph(bytes.data() + glyph.offset + area, glyph.width, glyph.rows, bytes.data() + glyph.offset);
            bytes.resize(glyph.offset + area);
            std::swap(glyph.width, glyph.rows);
            glyph.flipped = true;
        }
    }
    return glyph;
}
} // namespace

// Leaves exactly one base state on the stack. It has to run before ApplyFormatChange, which reads
// the top of the stack without checking for an empty one.
void InitFormatStack(FontFormatStack& stack, uint32_t color, int32_t size, int32_t style)
{
    stack.clear();
    FontFormatState state;
    state.style = style;
    state.color = color;
    state.size = size;
    stack.push_back(state);
}

void ApplyFormatChange(FontFormatStack& stack, const FormatChange& change)
{
    // A closing change pops the top state and ignores its other flags. The base state stays, so
    // surplus closing tags do nothing and back() remains valid.
    if ((change.flags & kFormatClosing) != 0)
    {
        if (stack.size() > 1)
        {
            stack.pop_back();
        }
        return;
    }
    // An opening change copies the state on top and overrides just the flagged parts, so nested
    // tags inherit the rest. Bold inside size 20 gives bold at 20, and closing it returns to plain
    // at 20.
    FontFormatState state = stack.back();
    if ((change.flags & kFormatBold) != 0)
    {
        state.style |= kStyleBold;
    }
    if ((change.flags & kFormatItalic) != 0)
    {
        state.style |= kStyleItalic;
    }
    if ((change.flags & kFormatColor) != 0)
    {
        state.color = change.color;
    }
    if ((change.flags & kFormatSize) != 0)
    {
        state.size = change.size;
    }
    if ((change.flags & kFormatMaterial) != 0)
    {
        state.material = change.material;
    }
    stack.push_back(state);
}

// Empties the current block and leaves a single free corner at its origin. The block index,
// history and replay are left alone, because PlaceCell calls this when it moves on to the next
// block and CatchUpPlacedCells when it rebuilds the current one.
void Font::ResetPacker()
{
    m_Packer.placed.clear();
    // Side 0 differs from any real block size, so the next IndexPlacedRectangles sets the
    // occupancy up again at the proper size.
    m_Packer.occupancy.Reset(0);
    m_Packer.indexedCount = 0;
    m_Packer.corners.clear();
    m_Packer.corners.insert(PackerCorner{0, 0});
    m_Packer.candidate = PackerCorner{0, 0};
    m_Packer.candidateAtEnd = false;
}

// Brings the occupancy in step with `placed`. Only rectangles past indexedCount are added, so a
// call after one placement adds one; a changed block size or a shortened list starts over from an
// empty occupancy.
void Font::IndexPlacedRectangles()
{
    FontPackerState& packer = m_Packer;
    if (packer.occupancy.GetSide() != packer.blockSize || packer.indexedCount > packer.placed.size())
    {
        packer.occupancy.Reset(packer.blockSize);
        packer.indexedCount = 0;
    }
    for (; packer.indexedCount < packer.placed.size(); ++packer.indexedCount)
    {
        const FontPackerState::Placed& r = packer.placed[packer.indexedCount];
        packer.occupancy.Add(PackerOccupancy::Rect{r.x, r.y, r.width, r.height});
    }
}

bool Font::PackerIsIndexed() const
{
    // The occupancy can answer for the block only when it has the block's size and holds every
    // placed rectangle; otherwise callers scan the list.
    return m_Packer.occupancy.GetSide() == m_Packer.blockSize && m_Packer.indexedCount == m_Packer.placed.size();
}

// Tests a cell in block coordinates, first against the block's edges and then against the placed
// rectangles. The sums are 64 bit so that large sizes cannot wrap round. Cells with no area skip
// the occupancy and are compared with the list.
bool Font::RectangleFits(int64_t x, int64_t y, int64_t width, int64_t height) const
{
    const int64_t side = m_Packer.blockSize;
    if (x < 0 || y < 0 || x + width > side || y + height > side)
    {
        return false;
    }
    if (width > 0 && height > 0 && PackerIsIndexed())
    {
        return m_Packer.occupancy.Fits(x, y, width, height);
    }
    return std::none_of(m_Packer.placed.begin(), m_Packer.placed.end(),
                        [&](const FontPackerState::Placed& r) {
                            return PackerOccupancy::Rect{r.x, r.y, r.width, r.height}.Overlaps(x, y, width, height);
                        });
}

// Finds how far a cell at `from` can move towards zero along one axis. `across` and `extent` are
// its position and size on the other axis. Moving left from x 40, a rectangle covering x 0 to 30
// in overlapping rows stops it at 30; with nothing in the way it stops at 1.
int64_t Font::SlideTarget(int64_t from, int64_t across, int64_t length, int64_t extent, bool horizontal) const
{
    // A cell already at the block's edge stays there; the floor of 1 would otherwise push it away
    // from the edge.
    if (from < 1)
    {
        return from;
    }
    if (length > 0 && extent > 0 && PackerIsIndexed())
    {
        return m_Packer.occupancy.SlideTarget(from, across, extent, horizontal);
    }
    int64_t target = 1;
    for (const FontPackerState::Placed& r : m_Packer.placed)
    {
        const int64_t start = horizontal ? r.y : r.x;
        const int64_t size = horizontal ? r.height : r.width;
        // The side of the rectangle facing the cell. Rectangles whose facing side lies beyond
        // `from` are not on the way and are skipped.
        const int64_t near = horizontal ? int64_t(r.x) + r.width : int64_t(r.y) + r.height;
        if (start < across + extent && across < start + size && near <= from)
        {
            target = std::max(target, near);
        }
    }
    return target;
}

// Doubles the shorter side, or the height when both are equal: 256x256 becomes 256x512, then
// 512x512. Just the wanted size changes here; ResetCachedTexture has to follow to check the limit,
// resize the texture and restart the packing.
void Font::GrowTexture(int32_t largestSize)
{
    if (m_Packer.textureWidth < m_Packer.textureHeight)
    {
        m_Packer.textureWidth *= 2;
    }
    else
    {
        m_Packer.textureHeight *= 2;
    }
    // Blocks do not shrink here unless the texture width caps them, and are made at least four
    // times the largest font size: size 50 gives 200, rounded up to 256.
    m_Packer.blockSize = std::min(m_Packer.textureWidth,
                                  std::max(m_Packer.blockSize, NextPowerOfTwo(int64_t(4) * std::max(largestSize, 0))));
}

// Drops every cached character and starts an empty texture of the size held in the packer.
// Anything still needed must be collected beforehand, as CacheFontForText does, since the
// character list is cleared even when the call then fails.
bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
    {
        return true;
    }
    GetWritableFields().m_CharacterRects.clear();
    RebuildCharacterTables();
    const int32_t limit = std::min(GetGraphicsCaps().maxTextureSize, kMaxFontTextureSize);
    // GrowTexture does not check the limit, so this is where growth ends. The size is set back to
    // the limit, and the false return stops the rebuild loop in CacheFontForText.
    if (m_Packer.textureWidth > limit || m_Packer.textureHeight > limit)
    {
        ErrorStringObject(kTextureTooLarge, GetInstanceID());
        m_Packer.textureWidth = limit;
        m_Packer.textureHeight = limit;
        return false;
    }
    Texture2D* texture = GetDynamicTexture();
    if (texture == nullptr)
    {
        return false;
    }
    const bool pixelCopy = UsesPixelCopy();
    if (pixelCopy)
    {
        texture->SetIsReadable(true);
    }
    else
    {
        texture->SetIsUnreloadable(true);
    }
    const int32_t width = m_Packer.textureWidth;
    const int32_t height = m_Packer.textureHeight;
    // The texture is created again only when its size changed or it is not uploaded; a rebuild at
    // the same size reuses it.
    if (texture->GetDataWidth() != width || texture->GetDataHeight() != height || !texture->IsUploaded())
    {
        if (!texture->InitTexture(width, height, int32_t(TextureFormat::Alpha8), 0, 1, 0))
        {
            return false;
        }
        texture->Apply(false, false);
    }
    const size_t bytes = size_t(width) * size_t(height);
    // The whole texture is cleared, because new glyphs fill only their own rectangles and remains
    // of the old layout would show in the gaps between them.
    TempArrayHolder zeros(bytes);
    std::memset(zeros.Get(), 0, bytes);
    WriteTextureRectangle(*texture, static_cast<const uint8_t*>(zeros.Get()), 0, 0, width, height);
    if (pixelCopy)
    {
        texture->Apply(false, false);
    }
    if (m_GlyphStore != nullptr)
    {
        // Queued writes hold positions of the layout being dropped. The rendered bytes stay in the
        // store, so the glyphs can be placed again without rendering.
        m_GlyphStore->writes.clear();
    }
    ResetPacker();
    m_Packer.blockIndex = 0;
    // A rebuild tends to place the same cells again in the same order.
    if (!m_Packer.history.empty())
    {
        std::swap(m_Packer.replay, m_Packer.history);
    }
    m_Packer.history.clear();
    m_Packer.historyClosed = false;
    m_Packer.cellsBehind = false;
    // The block side is at least eight times the font's size, rounded up, but no wider than the
    // texture: font size 16 gives 128. An earlier, larger block size is kept.
    m_Packer.blockSize =
        std::min(width, std::max(m_Packer.blockSize, NextPowerOfTwo(int64_t(8) * GetFields().m_FontSize)));
    return true;
}

void Font::CommitPlacement(FontPackerState::CornerSet::const_iterator used, int64_t x, int64_t y, int64_t width,
                           int64_t height)
{
    FontPackerState::CornerSet& corners = m_Packer.corners;
    // The following corner is read before the erase and the inserts, so the next search goes on
    // from there. New corners sorting before it are reached when the search in PlaceCell wraps
    // round.
    const auto next = std::next(used);
    m_Packer.candidateAtEnd = next == corners.end();
    if (!m_Packer.candidateAtEnd)
    {
        m_Packer.candidate = *next;
    }
    corners.erase(used);
    // The used corner is replaced by two: one at the cell's right edge and one at its far edge in
    // y. For a 10x12 cell at 5,5 these are 15,5 and 5,17.
    m_Packer.placed.push_back(FontPackerState::Placed{int32_t(x), int32_t(y), int32_t(width), int32_t(height)});
    corners.insert(PackerCorner{int32_t(x + width), int32_t(y)});
    corners.insert(PackerCorner{int32_t(x), int32_t(y + height)});
}

// Takes the position from the previous layout in place of a search. The number of cells placed so
// far selects the entry, so this works as long as cells arrive with the same sizes in the same
// order.
bool Font::ReplayPlacement(int64_t width, int64_t height, PackerCorner& found)
{
    FontPackerState& packer = m_Packer;
    const size_t at = packer.history.size();
    if (packer.historyClosed || at >= packer.replay.size())
    {
        return false;
    }
    const FontPackerState::Placement& entry = packer.replay[at];
    const int64_t side = packer.blockSize;
    const int64_t blocks = (packer.textureHeight / side) * (packer.textureWidth / side);
    // An entry counts only if the cell and block sizes match and its block exists and is the
    // current or the next one. The first mismatch discards the whole replay, since later positions
    // assume that all earlier cells were placed alike.
    if (entry.width != width || entry.height != height || entry.blockSize != side || entry.blockIndex >= blocks ||
        (entry.blockIndex != packer.blockIndex && int64_t(entry.blockIndex) != int64_t(packer.blockIndex) + 1))
    {
        packer.replay.clear();
        return false;
    }
    packer.blockIndex = entry.blockIndex;
    packer.history.push_back(entry);
    // The cell is in the history but not yet in `placed` or `corners`; CatchUpPlacedCells has to
    // run before the next real search.
    packer.cellsBehind = true;
    found = entry.position;
    return true;
}

// Rebuilds the rectangles and corners of the current block from the history after replayed
// placements. Doing it once at the end of a run spares the corner set updates for each replayed
// cell.
void Font::CatchUpPlacedCells()
{
    FontPackerState& packer = m_Packer;
    if (!packer.cellsBehind)
    {
        return;
    }
    packer.cellsBehind = false;
    // Only the current block's cells are held; they are committed as their searches did.
    size_t first = packer.history.size();
    // Blocks are filled in order, so the current block's cells are the tail of the history: with
    // block indices 0, 0, 1, 1 the walk back stops at entry 2.
    while (first > 0 && packer.history[first - 1].blockIndex == packer.blockIndex)
    {
        --first;
    }
    ResetPacker();
    for (size_t i = first; i < packer.history.size(); ++i)
    {
        const FontPackerState::Placement& entry = packer.history[i];
        // Looks up the corner the search started from, not the position after sliding, because
        // that corner is the one to be taken out of the set.
        const auto used = packer.corners.lower_bound(entry.corner);
        assert(used != packer.corners.end() && !(entry.corner < *used));
        CommitPlacement(used, entry.position.x, entry.position.y, entry.width, entry.height);
    }
}

// Finds room for a cell and returns its position within the current block. A replayed position is
// tried first; otherwise the corners are searched from the remembered candidate, then from the
// first corner, then in the next block. False means that the last block has no room either.
bool Font::PlaceCell(int64_t cellWidth, int64_t cellHeight, PackerCorner& found)
{
    if (ReplayPlacement(cellWidth, cellHeight, found))
    {
        return true;
    }
    CatchUpPlacedCells();
    // A cell of positive size is tested on the occupancy straight away: it is indexed in the loop.
    const bool plainCell = cellWidth > 0 && cellHeight > 0;
    for (;;)
    {
        IndexPlacedRectangles();
        const int64_t side = m_Packer.blockSize;
        auto& corners = m_Packer.corners;
        auto start = m_Packer.candidateAtEnd ? corners.end() : corners.lower_bound(m_Packer.candidate);
        const bool fromFirst = start == corners.begin();
        for (auto it = start; it != corners.end(); ++it)
        {
            // The same test as RectangleFits, without asking for each corner whether the occupancy
            // is up to date.
            const bool fits = plainCell ? it->x >= 0 && it->y >= 0 && it->x + cellWidth <= side &&
                                              it->y + cellHeight <= side &&
                                              m_Packer.occupancy.Fits(it->x, it->y, cellWidth, cellHeight)
                                        : RectangleFits(it->x, it->y, cellWidth, cellHeight);
            if (!fits)
            {
                continue;
            }
            // Slid left, then down, a pixel at a time while it fits and stays off the block's edge:
            // it stops at the nearest placed rectangle on its way, or at 1.
            int64_t x = it->x;
            int64_t y = it->y;
            x = SlideTarget(x, y, cellWidth, cellHeight, true);
            // The downward slide uses the x already slid left, so it has to come second.
            y = SlideTarget(y, x, cellHeight, cellWidth, false);
            // Copied because CommitPlacement erases the element `it` points to, and the history
            // needs the corner as well as the final position.
            const PackerCorner corner = *it;
            CommitPlacement(it, x, y, cellWidth, cellHeight);
            found = PackerCorner{int32_t(x), int32_t(y)};
            if (!m_Packer.historyClosed)
            {
                m_Packer.history.push_back(FontPackerState::Placement{
                    int32_t(cellWidth), int32_t(cellHeight), m_Packer.blockSize, m_Packer.blockIndex, corner, found});
            }
            return true;
        }
        // The search began past the first corner, so some corners are untested. It runs once more
        // from the beginning, and only a search begun there gives the block up.
        if (!fromFirst)
        {
            m_Packer.candidate = corners.empty() ? PackerCorner{} : *corners.begin();
            m_Packer.candidateAtEnd = corners.empty();
            continue;
        }
        // A 512x256 texture with blocks of 128 has 2 rows of 4, so 8 blocks, the last with index
        // 7.
        const int64_t blocks = (m_Packer.textureHeight / side) * (m_Packer.textureWidth / side);
        if (m_Packer.blockIndex + 1 >= blocks)
        {
            // The history ends at the first cell that did not fit. Cells placed after that are
            // left out of it and so are not replayed by the next layout.
            m_Packer.historyClosed = true;
            m_Packer.replay.clear();
            return false;
        }
        // Moving on forgets the free corners of the block just left; it gets no more cells until
        // the texture is reset.
        ++m_Packer.blockIndex;
        ResetPacker();
    }
}

// Takes the glyph from the store or renders it, places its cell, and records its texture
// coordinates. False means that there was no room; nothing is recorded as a character then, but a
// store keeps the rendered glyph for the next try.
bool Font::AddCharacterToTexture(uint32_t character, int32_t size, uint32_t style)
{
    const FontFields& fields = GetFields();
    GlyphStore::Stored glyph;
    FontVector<uint8_t> ownBytes;
    FontVector<uint8_t>& bytes = m_GlyphStore != nullptr ? m_GlyphStore->bytes : ownBytes;
    const GlyphStore::Stored* stored = m_GlyphStore != nullptr ? m_GlyphStore->Find(character, size, style) : nullptr;
    if (stored != nullptr)
    {
        glyph = *stored;
    }
    else
    {
        glyph = RenderIntoStore(*this, character, size, style, bytes);
        if (m_GlyphStore != nullptr)
        {
            m_GlyphStore->Add(glyph);
        }
    }
    const int32_t width = glyph.width;
    const int32_t rows = glyph.rows;
    const bool flipped = glyph.flipped;
    const int32_t padding = fields.m_CharacterPadding;
    Rectf vert = glyph.vert;
    // Widens the quad by the padding on each side. The height is handled as negative: with padding
    // 1, y 10 and height -12 become 11 and -14, so the edges 10 and -2 move to 11 and -3.
    vert.x -= float(padding);
    vert.y += float(padding);
    vert.width += float(2 * padding);
    vert.height -= float(2 * padding);
    // The padding counts on both sides and the spacing once, so spacing separates neighbouring
    // cells without becoming part of the drawn quad.
    const int64_t cellWidth = int64_t(width) + fields.m_CharacterSpacing + 2 * int64_t(padding);
    const int64_t cellHeight = int64_t(rows) + fields.m_CharacterSpacing + 2 * int64_t(padding);

    PackerCorner found;
    if (!PlaceCell(cellWidth, cellHeight, found))
    {
        return false;
    }

    const int64_t side = m_Packer.blockSize;
    // Blocks are numbered along rows. In a texture 512 wide with blocks of 128, block 5 has origin
    // 640, which gives x 640 % 512 = 128 and y 128 * (640 / 512) = 128.
    const int64_t origin = int64_t(m_Packer.blockIndex) * side;
    const int64_t textureX = origin % m_Packer.textureWidth + found.x;
    const int64_t textureY = side * (origin / m_Packer.textureWidth) + found.y;
    if (glyph.hasPixels)
    {
        if (m_GlyphStore != nullptr)
        {
            // With a store the write is only queued, so a rebuild later in the same pass can drop
            // it before anything is uploaded. The offset refers to the store's bytes, which
            // outlive this call.
            m_GlyphStore->writes.push_back(
                GlyphStore::Write{glyph.offset, int32_t(textureX + padding), int32_t(textureY + padding), width, rows});
        }
        else if (Texture2D* texture = GetDynamicTexture())
        {
            WriteTextureRectangle(*texture, bytes.data() + glyph.offset, int32_t(textureX + padding),
                                  int32_t(textureY + padding), width, rows);
        }
    }
    const float textureWidth = float(m_Packer.textureWidth);
    const float textureHeight = float(m_Packer.textureHeight);
    const float paddedRows = float(rows + 2 * padding);
    // The rectangle starts at the cell's far edge in y and has a negative height. It takes in the
    // padding but not the spacing, and for a turned glyph uses the swapped measures, which
    // `flipped` tells the reader of the record.
    const Rectf uv(float(textureX) / textureWidth, float(textureY + rows + 2 * padding) / textureHeight,
                   float(width + 2 * padding) / textureWidth, -paddedRows / textureHeight);
    AddCharacterInfo(character, uv, vert, glyph.advance, size, style, flipped);
    return true;
}

// Builds the list for a rebuild: the text first, then every character used in this frame. The
// text's entries get -1 as size and style, meaning that the format stack decides; the others carry
// their own. It reads the character tables, so it must run before ResetCachedTexture empties them.
void Font::CollectUsedCharacters(const char16_t* text, int32_t count, FontVector<char16_t>& characters,
                                 FontVector<int32_t>& sizes, FontVector<int32_t>& styles) const
{
    const int32_t frame = CurrentFrameCount();
    size_t used = 0;
    for (const CharacterInfo& entry : m_DirectTable)
    {
        used += entry.lastUsedFrame == frame && entry.width != 0.0f ? 1 : 0;
    }
    for (const CharacterInfo& entry : m_SortedTable)
    {
        used += entry.lastUsedFrame == frame ? 1 : 0;
    }
    characters.assign(text, text + count);
    sizes.assign(size_t(count), -1);
    styles.assign(size_t(count), -1);
    characters.reserve(size_t(count) + used);
    const int32_t offset = GetFields().m_AsciiStartOffset;
    const auto append = [&](const CharacterInfo& entry)
    {
        // The tables hold the index less the font's start offset, so the offset is added back to
        // get the character. One that is also in the text may appear twice; the second is skipped
        // once the first is in the texture.
        characters.push_back(char16_t(entry.index + uint32_t(offset)));
        sizes.push_back(entry.size);
        styles.push_back(entry.style);
    };
    for (const CharacterInfo& entry : m_DirectTable)
    {
        if (entry.lastUsedFrame == frame && entry.width != 0.0f)
        {
            append(entry);
        }
    }
    for (const CharacterInfo& entry : m_SortedTable)
    {
        if (entry.lastUsedFrame == frame)
        {
            append(entry);
        }
    }
}

// Renders the glyphs that are neither in the texture nor in the store, before anything is placed.
// It needs m_GlyphStore to be set, and it walks the text and its format changes as
// CacheFontForText does.
void Font::RenderMissingGlyphs(const char16_t* text, int32_t length, int32_t size, uint32_t style,
                               const FormatChange* changes, size_t changeCount)
{
    GlyphStore& store = *m_GlyphStore;
    FontFormatStack stack;
    InitFormatStack(stack, 0xFFFFFFFFu, size, int32_t(style));
    size_t nextChange = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        while (nextChange < changeCount && i >= changes[nextChange].start)
        {
            ApplyFormatChange(stack, changes[nextChange]);
            // The characters of a tag are part of the text and are stepped over: a tag of length 3
            // at index 3 moves on to 6. The loop goes on for tags that follow directly, and the
            // check after it covers a tag that ends the text.
            i += changes[nextChange].length;
            ++nextChange;
        }
        if (i >= length)
        {
            break;
        }
        // Size 0 stands for the font's own size. Size and style must come out as in the placing
        // pass, or AddCharacterToTexture would not find the glyph in the store and would render it
        // again.
        const int32_t s = ClampFontSize(stack.back().size != 0 ? stack.back().size : GetFields().m_FontSize);
        const uint32_t t = uint32_t(stack.back().style);
        const char16_t c = text[i];
        if (c >= 32 && FindCharacterInTexture(c, s, t) == nullptr && store.Find(c, s, t) == nullptr)
        {
            // Room for the rest of the text once one glyph is missing, a bounded amount at a time.
            if (store.glyphs.size() == store.glyphs.capacity())
            {
                store.Reserve(std::min<size_t>(size_t(length - i), kStoreReserveStep));
            }
            store.Add(RenderIntoStore(*this, c, s, t, store.bytes));
        }
    }
}

// Makes sure that the characters of a text are in the texture. Glyphs are placed with their writes
// queued; if one does not fit, the texture is reset, perhaps larger, and the pass starts again
// with the text plus everything used this frame. The writes are carried out once a pass completes.
bool Font::CacheFontForText(const char16_t* text, int32_t length, int32_t size, uint32_t style,
                            const FormatChange* changes, size_t changeCount)
{
    if (!IsDynamic())
    {
        return true;
    }
    if (GetDynamicTexture() == nullptr && !ResetCachedTexture())
    {
        return false;
    }
    // A rebuild below places every glyph in use again; the store spares rendering them twice.
    GlyphStore store;

    struct StoreScope
    {
        GlyphStore*& current;
        GlyphStore* const outer;
        Texture2D*& texture;
        Texture2D* const outerTexture;

        // Restores both members on the early return as well, so the font is not left pointing to
        // the local store after it is destroyed.
        ~StoreScope()
        {
            current = outer;
            texture = outerTexture;
        }
    } scope{m_GlyphStore, m_GlyphStore, m_CachingTexture, m_CachingTexture};

    // Nothing the passes below call can destroy the texture or point the font at another one.
    m_CachingTexture = GetDynamicTexture();

    // A call made while an outer one is caching shares the outer store and what it has already
    // rendered.
    if (m_GlyphStore == nullptr)
    {
        m_GlyphStore = &store;
    }
    RenderMissingGlyphs(text, length, size, style, changes, changeCount);
    int32_t largest = 0;
    bool overrides = false;
    bool added = false;
    FontVector<char16_t> characters;
    FontVector<int32_t> sizes;
    FontVector<int32_t> styles;
    const char16_t* chars = text;
    int32_t count = length;
    FontFormatStack stack;
    for (bool pass = true; pass;)
    {
        pass = false;
        InitFormatStack(stack, 0xFFFFFFFFu, size, int32_t(style));
        size_t nextChange = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            while (nextChange < changeCount && i >= changes[nextChange].start)
            {
                ApplyFormatChange(stack, changes[nextChange]);
                i += changes[nextChange].length;
                ++nextChange;
            }
            if (i >= count)
            {
                break;
            }
            int32_t s = stack.back().size;
            int32_t t = stack.back().style;
            // Entries added by CollectUsedCharacters bring their own size and style; those with -1
            // take them from the format stack.
            if (overrides && sizes[size_t(i)] != -1)
            {
                s = sizes[size_t(i)];
                t = styles[size_t(i)];
            }
            if (s == 0)
            {
                s = GetFields().m_FontSize;
            }
            s = ClampFontSize(s);
            // Kept across the passes, so a growth sizes the blocks for the largest font size seen
            // so far.
            largest = std::max(largest, s);
            const char16_t c = chars[i];
            if (c < 32)
            {
                continue;
            }
            if (HasCharacterInTexture(c, s, uint32_t(t)))
            {
                continue;
            }
            if (AddCharacterToTexture(c, s, uint32_t(t)))
            {
                added = true;
                continue;
            }
            // The rebuild already holds nothing but needed characters and still runs out of room,
            // so only a larger texture can help.
            if (overrides)
            {
                GrowTexture(largest);
            }
            else
            {
                CollectUsedCharacters(text, length, characters, sizes, styles);
                chars = characters.data();
                count = int32_t(characters.size());
                overrides = true;
                // The first time, growth depends on how much of the texture is in use. With 100
                // cached characters, 90 needed ones grow it, while for 50 a rebuild at the same
                // size drops enough unused glyphs. Both counts are taken before the reset clears
                // the list.
                if (double(count) > 0.8 * double(GetFields().m_CharacterRects.size()))
                {
                    GrowTexture(largest);
                }
            }
            // This ends the loop once growth passes the size limit. Otherwise the texture is empty
            // again, so the pass restarts at the first character.
            if (!ResetCachedTexture())
            {
                return false;
            }
            pass = true;
            break;
        }
    }
    if (m_CachingTexture != nullptr)
    {
        for (const GlyphStore::Write& write : m_GlyphStore->writes)
        {
            WriteTextureRectangle(*m_CachingTexture, m_GlyphStore->bytes.data() + write.offset, write.x, write.y,
                                  write.width, write.rows);
        }
    }
    // Emptied so that an outer call sharing this store does not carry out the same writes again.
    m_GlyphStore->writes.clear();
    if (UsesPixelCopy() && added)
    {
        if (Texture2D* texture = GetDynamicTexture())
        {
            texture->Apply(false, false);
        }
    }
    // Replayed cells may still be missing from the corner set; this leaves the packer complete for
    // the next call.
    CatchUpPlacedCells();
    // The outer state is put back before the text users are refreshed, so a call to this function
    // from there starts with its own store. The scope's destructor then sets the same values
    // again.
    m_GlyphStore = scope.outer;
    m_CachingTexture = scope.outerTexture;
    if (overrides)
    {
        // Other texts may hold coordinates of the old layout, so they are refreshed after any
        // rebuild. A rebuild nested in that refresh finds the counter above zero and leaves the
        // callback to the outermost call.
        ++g_RebuildNesting;
        RefreshTextUsers();
        --g_RebuildNesting;
        if (g_RebuildNesting == 0)
        {
            InvokeTextureRebuiltCallback();
        }
    }
    return true;
}
} // namespace TextRenderingPrivate

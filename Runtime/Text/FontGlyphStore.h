#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Text/FontTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace TextRenderingPrivate
{
// Glyphs rendered during one CacheFontForText, ready to be placed: the tight (and turned) pixels
// of each sit in one shared buffer, and an open-addressed table finds a glyph by its key.
struct GlyphStore
{
    struct Stored
    {
        uint32_t character = 0;
        int32_t size = 0;
        uint32_t style = 0;
        size_t offset = 0;
        int32_t width = 0;
        int32_t rows = 0;
        bool flipped = false;
        bool hasPixels = false;
        Rectf vert;
        float advance = 0.0f;

        bool Is(uint32_t c, int32_t s, uint32_t t) const { return character == c && size == s && style == t; }
    };

    // Glyphs are asked for mostly in the order they were stored, so the one after the last found
    // is tried before the table.
    const Stored* Find(uint32_t character, int32_t size, uint32_t style) const
    {
        if (next < glyphs.size() && glyphs[next].Is(character, size, style))
        {
            return &glyphs[next++];
        }
        if (places.empty())
        {
            return nullptr;
        }
        for (size_t at = PlaceOf(character, size, style);; at = (at + 1) & (places.size() - 1))
        {
            const int32_t index = places[at];
            if (index < 0)
            {
                return nullptr;
            }
            const Stored& glyph = glyphs[size_t(index)];
            if (glyph.Is(character, size, style))
            {
                next = size_t(index) + 1;
                return &glyph;
            }
        }
    }

    // The glyph must not be held yet.
    void Add(const Stored& glyph)
    {
        glyphs.push_back(glyph);
        if (glyphs.size() * 2 > places.size())
        {
            Rehash(std::max<size_t>(64, places.size() * 2));
            return;
        }
        Place(glyphs.size() - 1);
    }

    // Room for `count` more glyphs without growing.
    void Reserve(size_t count)
    {
        glyphs.reserve(glyphs.size() + count);
        size_t size = std::max<size_t>(64, places.size());
        while (size < 2 * (glyphs.size() + count))
        {
            size *= 2;
        }
        if (size != places.size())
        {
            Rehash(size);
        }
    }

    // A glyph's pixels bound for the texture at (x, y).
    struct Write
    {
        size_t offset;
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t rows;
    };

    FontVector<Stored> glyphs;
    FontVector<int32_t> places;
    FontVector<uint8_t> bytes;
    // The texture writes of the pass under way, made once it has placed every glyph: a pass that
    // finds the texture full is undone by the clear of the rebuild after it, so its writes are
    // dropped instead.
    FontVector<Write> writes;

private:
    mutable size_t next = 0;

    size_t PlaceOf(uint32_t character, int32_t size, uint32_t style) const
    {
        const uint32_t hash = character * 0x9E3779B1u ^ uint32_t(size) * 0x85EBCA6Bu ^ style * 0xC2B2AE35u;
        return size_t(hash ^ (hash >> 15)) & (places.size() - 1);
    }

    void Rehash(size_t size)
    {
        places.assign(size, -1);
        for (size_t index = 0; index < glyphs.size(); ++index)
        {
            Place(index);
        }
    }

    void Place(size_t index)
    {
        const Stored& glyph = glyphs[index];
        size_t at = PlaceOf(glyph.character, glyph.size, glyph.style);
        while (places[at] >= 0)
        {
            at = (at + 1) & (places.size() - 1);
        }
        places[at] = int32_t(index);
    }
};
} // namespace TextRenderingPrivate

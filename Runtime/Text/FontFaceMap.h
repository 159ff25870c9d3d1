#pragma once

#include "Runtime/Text/FontTypes.h"

#include <cstdint>
#include <map>
#include <utility>

struct FT_FaceRec_;

namespace TextRenderingPrivate
{
// A face's key: family name and style bits. Ordered by name, then style.
struct FontRef
{
    FontString family;
    uint32_t style = 0;

    bool operator<(const FontRef& o) const { return family != o.family ? family < o.family : style < o.style; }

    bool operator==(const FontRef& o) const { return family == o.family && style == o.style; }
};

// A font's open FreeType faces. A face that failed to open stays as a null entry, so it is not
// tried again. The map closes every face it holds.
class FontFaceMap
{
public:
    using Map = std::map<FontRef, FT_FaceRec_*, std::less<FontRef>,
                         stl_allocator<std::pair<const FontRef, FT_FaceRec_*>, kMemFont>>;

    FontFaceMap() = default;
    ~FontFaceMap();
    FontFaceMap(const FontFaceMap&) = delete;
    FontFaceMap& operator=(const FontFaceMap&) = delete;

    // Null and false when the key was never entered.
    FT_FaceRec_* Find(const FontRef& key, bool& present) const;
    // Takes the face; a face already under the key is closed first.
    void Insert(const FontRef& key, FT_FaceRec_* face);
    void Clear();

    const Map& GetFaces() const { return m_Faces; }

    size_t size() const { return m_Faces.size(); }

private:
    Map m_Faces;
};
} // namespace TextRenderingPrivate

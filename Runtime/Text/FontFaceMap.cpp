/*
 * Keeps FreeType faces by family and style and closes each with FT_Done_Face when it is replaced
 * or the map is cleared or destroyed, so the FreeType library must still be alive at that point.
 */
#include "Runtime/Text/FontFaceMap.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace TextRenderingPrivate
{
FontFaceMap::~FontFaceMap()
{
    Clear();
}

FT_FaceRec_* FontFaceMap::Find(const FontRef& key, bool& present) const
{
    const auto it = m_Faces.find(key);
    present = it != m_Faces.end();
    return present ? it->second : nullptr;
}

void FontFaceMap::Insert(const FontRef& key, FT_FaceRec_* face)
{
    auto [it, inserted] = m_Faces.emplace(key, face);
    if (!inserted)
    {
        // Entering the same face again must not close it, or the entry would be left with a
        // dangling pointer.
        if (it->second != nullptr && it->second != face)
        {
            FT_Done_Face(it->second);
        }
        it->second = face;
    }
}

void FontFaceMap::Clear()
{
    for (auto& [key, face] : m_Faces)
    {
        if (face != nullptr)
        {
            FT_Done_Face(face);
        }
    }
    m_Faces.clear();
}
} // namespace TextRenderingPrivate

/*
 * Works out which font file and face holds a given family and style on this system.
 * ScanOSFontFiles lists the files in the configured folders, GetOSFontFileInfo names a face from
 * the preset rows or else by opening the file with FreeType, and BuildOSFontTable enters the
 * scalable faces under family and style bits. The table, the presets and the fallback names are
 * reached through GetFontGlobals(), filled at first use and then kept. Folders and version flags
 * must therefore be set before the first look-up.
 */
#include "Runtime/Text/SystemFonts.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Text/FontGlobals.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <new>
#include <set>

namespace TextRenderingPrivate
{
namespace
{
std::vector<std::string>& FolderSetting()
{
    static std::vector<std::string> folders = {"/usr/share/fonts/truetype/dejavu",
                                               "/usr/share/fonts/truetype/liberation2"};
    return folders;
}

constexpr const char* kFallbackNames[] = {
    "Arial",
    "Arial Unicode MS",
    "Microsoft Sans Serif",
    "Microsoft YaHei",
    "Gulim",
    "MS Gothic",
    "Hiragino Kaku Gothic ProN",
    "Heiti TC",
    "AppleGothic",
    ".LastResort",
    "LastResort",
};

// The style names that win a family's key over another file's face of the same style.
constexpr const char* kCanonicalStyleNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};

void ToLowerAscii(EngineString& text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = char(c + ('a' - 'A'));
        }
    }
}

// While the globals have no preset table, an empty one that is never filled or freed stands in.
// Look-ups then miss, and GetOSFontFileInfo goes on to FreeType.
SystemFontTable& Presets()
{
    SystemFontTable* presets = GetFontGlobals().systemFontPresets;
    static SystemFontTable* const none = new SystemFontTable();
    if (presets == nullptr)
    {
        return *none;
    }
    FillPlatformFontPresets(*presets);
    return *presets;
}

SystemFontVersionFlags& VersionFlags()
{
    static SystemFontVersionFlags flags;
    return flags;
}

// One face of a font file. The key is the file's name without folder and extension; both flag
// words use FreeType's bits, and of the face flags just the scalable bit is tested here.
struct FaceRow
{
    const char* key;
    int32_t face;
    const char* family;
    const char* style;
    uint32_t styleFlags;
    uint32_t faceFlags;
};

// The installed Liberation Sans files presented as "Arial", so the game's Arial look-ups find a file.
constexpr FaceRow kLiberationRows[] = {
    {"LiberationSans-Regular", 0, "Arial", "Regular", 0, 0x1},
    {"LiberationSans-Bold", 0, "Arial", "Bold", 2, 0x1},
    {"LiberationSans-Italic", 0, "Arial", "Italic", 1, 0x1},
    {"LiberationSans-BoldItalic", 0, "Arial", "Bold Italic", 3, 0x1},
};

// The rows of the newest set that are known here. The other rows of the phone's sets are what
// FreeType reads from font files this system does not have; they are not made up, so a look-up of
// any other key falls back to FreeType.
constexpr FaceRow kRows8_2[] = {
    {"AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, 0x819},
    {"AlNile", 0, "Al Nile", "Regular", 0, 0x819},
    {"AlNile", 1, "Al Nile", "Bold", 2, 0x819},
    {"AlNile", 2, ".Al Nile PUA", "Regular", 0, 0x819},
    {"AlNile", 3, ".Al Nile PUA", "Bold", 2, 0x819},
    {"AmericanTypewriter", 0, "American Typewriter", "Regular", 0, 0x819},
    {"AmericanTypewriter", 1, "American Typewriter", "Light", 0, 0x819},
    {"AmericanTypewriter", 2, "American Typewriter", "Bold", 2, 0x819},
    {"AmericanTypewriter", 3, "American Typewriter", "Condensed", 0, 0x819},
    {"AmericanTypewriter", 4, "American Typewriter", "Condensed Bold", 2, 0x819},
    {"AmericanTypewriter", 5, "American Typewriter", "Condensed Light", 0, 0x819},
    {"AppleColorEmoji_1x", 0, "Apple Color Emoji", "Regular", 0, 0x839},
    {"AppleGothic", 0, "AppleGothic", "Regular", 0, 0x219},
    {"Courier", 0, "Courier", "Regular", 0, 0x819},
    {"Courier", 1, "Courier", "Bold", 2, 0x819},
    {"Courier", 2, "Courier", "Oblique", 1, 0x819},
    {"Courier", 3, "Courier", "Bold Oblique", 3, 0x819},
    {"Menlo", 0, "Menlo", "Regular", 0, 0x81D},
    {"Menlo", 1, "Menlo", "Bold", 2, 0x81D},
    {"Menlo", 2, "Menlo", "Italic", 1, 0x81D},
    {"Menlo", 3, "Menlo", "Bold Italic", 3, 0x81D},
    {"Symbol", 0, "Symbol", "Regular", 0, 0x81B},
    {"Zapfino", 0, "Zapfino", "Regular", 1, 0x819},
};

// Every older set ends so.
constexpr FaceRow kOlderSetsLastRow = {"_H_ZapfDingbats", 0, "Zapf Dingbats", "Regular", 0, 0x819};

void AddRows(SystemFontTable& table, const FaceRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        AddSystemFontFace(table, rows[i].key, rows[i].face, rows[i].family, rows[i].style, rows[i].styleFlags,
                          rows[i].faceFlags);
    }
}
} // namespace

// FreeType has italic as 1 and bold as 2, so the bits are translated by name rather than copied,
// and other bits are dropped.
uint32_t StyleBitsFromFreeTypeFlags(uint32_t flags)
{
    return ((flags & FT_STYLE_FLAG_BOLD) != 0 ? uint32_t(kStyleBold) : 0u) |
           ((flags & FT_STYLE_FLAG_ITALIC) != 0 ? uint32_t(kStyleItalic) : 0u);
}

const std::vector<std::string>& GetSystemFontFolders()
{
    return FolderSetting();
}

void SetSystemFontFolders(std::vector<std::string> folders)
{
    // References from GetSystemFontFolders stay bound to this vector and see the new folders, but
    // iterators into it become invalid. A font table already built is not redone.
    FolderSetting() = std::move(folders);
}

void SetSystemFontVersionFlags(const SystemFontVersionFlags& flags)
{
    VersionFlags() = flags;
}

const SystemFontVersionFlags& GetSystemFontVersionFlags()
{
    return VersionFlags();
}

SystemFontRowSet SelectSystemFontRowSet(const SystemFontVersionFlags& flags)
{
    // Tested from the newest down, so when several flags are set the newest wins: atLeast8_2 with
    // atLeast7_0 gives From8_2.
    return flags.atLeast8_2   ? SystemFontRowSet::From8_2
           : flags.atLeast8_1 ? SystemFontRowSet::From8_1
           : flags.atLeast8_0 ? SystemFontRowSet::From8_0
           : flags.atLeast7_0 ? SystemFontRowSet::From7_0
                              : SystemFontRowSet::Before7_0;
}

void AddSystemFontFace(SystemFontTable& table, const char* key, int32_t faceIndex, const char* familyName,
                       const char* styleName, uint32_t styleFlags, uint32_t faceFlags)
{
    // Both map levels are created on demand, and a second call with the same key and face index
    // overwrites the earlier row.
    SystemFontPreset& row = table[FontString(key)][faceIndex];
    row.file = key;
    row.faceIndex = faceIndex;
    row.family = familyName;
    row.style = styleName;
    row.styleFlags = styleFlags;
    row.faceFlags = faceFlags;
}

void FillPlatformFontPresets(SystemFontTable& presets)
{
    // Presets() calls this at each look-up, so a filled table must return at once. Rows added
    // beforehand also keep the platform's rows out.
    if (!presets.empty())
    {
        return;
    }
    AddRows(presets, kLiberationRows, std::size(kLiberationRows));
    if (SelectSystemFontRowSet(VersionFlags()) == SystemFontRowSet::From8_2)
    {
        AddRows(presets, kRows8_2, std::size(kRows8_2));
    }
    else
    {
        AddRows(presets, &kOlderSetsLastRow, 1);
    }
}

FontVector<FontString> ScanOSFontFiles()
{
    FontVector<FontString> result;
    FontVector<FontString>* folders = GetFontGlobals().systemFontFolders;
    if (folders != nullptr)
    {
        folders->clear();
        for (const std::string& folder : GetSystemFontFolders())
        {
            folders->emplace_back(folder.c_str());
        }
    }
    for (const std::string& folder : GetSystemFontFolders())
    {
        // The set yields paths in sorted order, whatever order the directory has. That order
        // matters when several faces compete for one key in BuildOSFontTable.
        std::set<FileString> contents;
        GetDirectoryContents(folder.c_str(), contents);
        for (const FileString& path : contents)
        {
            EngineString extension = GetPathNameExtension(std::string_view(path.data(), path.size()));
            ToLowerAscii(extension);
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
            {
                result.emplace_back(path.c_str());
            }
        }
    }
    return result;
}

// An unknown file gives null and leaves `faceCount` untouched; a known file without that face
// gives null but sets `faceCount`. Otherwise the result points into the preset table and is valid
// as long as that row exists.
const SystemFontPreset* LookupSystemFontPreset(const char* fileName, int32_t faceIndex, int32_t& faceCount)
{
    const SystemFontTable& presets = Presets();
    const auto file = presets.find(FontString(fileName));
    if (file == presets.end() || file->second.empty())
    {
        return nullptr;
    }
    // The highest face index plus one, not the number of rows, so gaps count too.
    // AmericanTypewriter, with faces 0 to 5, gives 6.
    faceCount = file->second.rbegin()->first + 1;
    const auto face = file->second.find(faceIndex);
    return face != file->second.end() ? &face->second : nullptr;
}

void GetOSFontFileInfo(const char* path, int32_t faceIndex, OSFontFileInfo& info)
{
    info.found = false;
    const EngineString name = DeletePathNameExtension(GetLastPathNameComponent(path));
    // Still -1 after the look-up when the file has no presets, which a null result alone can't
    // tell. A file with presets is not opened, even when the face asked for has no row.
    int32_t presetFaces = -1;
    const SystemFontPreset* preset = LookupSystemFontPreset(name.c_str(), faceIndex, presetFaces);
    if (presetFaces > 0)
    {
        info.faceCount = presetFaces;
        info.found = preset != nullptr;
        if (preset != nullptr)
        {
            info.family = preset->family;
            info.style = preset->style;
            info.styleFlags = preset->styleFlags;
            info.scalable = (preset->faceFlags & FT_FACE_FLAG_SCALABLE) != 0;
        }
        return;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(GetFontGlobals().library, path, faceIndex, &face) != 0 || face == nullptr)
    {
        return;
    }
    // Set even when the face has no family name, so the caller's loop still reaches the file's
    // other faces.
    info.faceCount = int32_t(face->num_faces);
    if (face->family_name != nullptr)
    {
        info.found = true;
        info.family = face->family_name;
        info.style = face->style_name != nullptr ? face->style_name : "";
        info.styleFlags = uint32_t(face->style_flags);
        info.scalable = (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
    }
    // The name strings belong to the face, so they are read before it is released.
    FT_Done_Face(face);
}

OSFontTable* BuildOSFontTable()
{
    // Built in memory from the labelled allocator, so it must be released with DestroyOSFontTable
    // and not with delete.
    auto* table = new (MemAllocLabelled(sizeof(OSFontTable), kMemFont, 16, "", __LINE__)) OSFontTable();
    for (const FontString& path : ScanOSFontFiles())
    {
        OSFontFileInfo info;
        // A start of 1 lets the loop ask about face 0, and that call stores the real count here.
        // If the file can't be opened, the count stays 1 and the loop ends after one round.
        info.faceCount = 1;
        for (int32_t faceIndex = 0; faceIndex < info.faceCount; ++faceIndex)
        {
            GetOSFontFileInfo(path.c_str(), faceIndex, info);
            if (!info.found || !info.scalable)
            {
                continue;
            }
            FontRef key{info.family, StyleBitsFromFreeTypeFlags(info.styleFlags)};
            OSFontLocation location{path, faceIndex};
            auto [it, inserted] = table->entries.emplace(key, location);
            // Several faces can share a key, as the style bits can't tell Regular from Light or
            // Condensed. The first one in holds the key until a face with the canonical style name
            // comes: Light does not displace American Typewriter's Regular, but Regular would
            // displace Light. Among canonical faces the last one scanned stays. The names are
            // indexed by style bits, so their order must follow those values.
            if (!inserted && !(it->second == location) && info.style == kCanonicalStyleNames[key.style & 3])
            {
                it->second = location;
            }
        }
    }
    return table;
}

OSFontTable& GetOSFontTable()
{
    FontGlobals& globals = GetFontGlobals();
    if (globals.osFontTable == nullptr)
    {
        globals.osFontTable = BuildOSFontTable();
    }
    return *globals.osFontTable;
}

const FontVector<FontString>& GetFallbackFontNames()
{
    FontVector<FontString>* names = GetFontGlobals().fallbackFontNames;
    // Outside the class hooks' lifetime a list of its own serves, never freed.
    static FontVector<FontString>* const unused = new FontVector<FontString>();
    FontVector<FontString>& list = names != nullptr ? *names : *unused;
    // A list found empty is filled in the order of kFallbackNames, so clearing it makes the next
    // call fill it again.
    if (list.empty())
    {
        for (const char* name : kFallbackNames)
        {
            list.emplace_back(name);
        }
    }
    return list;
}

// Placement new built the table, so the destructor is run by hand before the memory goes back
// under the same label. The pointer in the globals is not reset here; a caller that frees that
// table must clear it, or GetOSFontTable would return freed memory.
void DestroyOSFontTable(OSFontTable* table)
{
    if (table != nullptr)
    {
        table->~OSFontTable();
        MemFreeLabelled(table, kMemFont);
    }
}
} // namespace TextRenderingPrivate

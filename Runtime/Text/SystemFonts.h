#pragma once

#include "Runtime/Text/FontFaceMap.h"
#include "Runtime/Text/FontTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TextRenderingPrivate
{
struct SystemFontPreset;

// Where a system face lies: its file and face index.
struct OSFontLocation
{
    FontString path;
    int32_t faceIndex = 0;

    bool operator==(const OSFontLocation& o) const { return faceIndex == o.faceIndex && path == o.path; }
};

// The system fonts by family and style bits; built once per process on first need.
struct OSFontTable
{
    std::map<FontRef, OSFontLocation, std::less<FontRef>,
             stl_allocator<std::pair<const FontRef, OSFontLocation>, kMemFont>>
        entries;
};

// What a system font file says about one of its faces.
struct OSFontFileInfo
{
    bool found = false;
    FontString family;
    FontString style;
    uint32_t styleFlags = 0;
    bool scalable = false;
    int32_t faceCount = 1;
};

// FreeType's style flags (1 italic, 2 bold) as style bits (bit 0 bold, bit 1 italic).
uint32_t StyleBitsFromFreeTypeFlags(uint32_t flags);

// The platform's system font folders, a setting: on Linux the folders of Debian's DejaVu and
// Liberation packages. Tests point it at a folder of their own.
const std::vector<std::string>& GetSystemFontFolders();
void SetSystemFontFolders(std::vector<std::string> folders);
// The platform's presets: the four Liberation Sans files answer for the family "Arial".
void FillPlatformFontPresets(FontVector<SystemFontPreset>& presets);

// The font files (ttf, ttc, otf, dfont) of every system folder, each folder in sorted order.
FontVector<FontString> ScanOSFontFiles();
// The preset of a file name (no folder, no extension) and face; null when the table lacks the face.
// faceCount is set to the largest preset face index + 1 when the file has any.
const SystemFontPreset* LookupSystemFontPreset(const char* fileName, int32_t faceIndex, int32_t& faceCount);
void GetOSFontFileInfo(const char* path, int32_t faceIndex, OSFontFileInfo& info);
OSFontTable* BuildOSFontTable();
// The process's table, built on first need.
OSFontTable& GetOSFontTable();
// The eleven fallback family names, in the order they are tried.
const FontVector<FontString>& GetFallbackFontNames();
} // namespace TextRenderingPrivate

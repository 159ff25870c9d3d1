#pragma once

#include "Runtime/Text/FontFaceMap.h"
#include "Runtime/Text/FontGlobals.h"
#include "Runtime/Text/FontTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TextRenderingPrivate
{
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

// The system versions the shell compared at launch; the newest reached picks the presets' row set.
struct SystemFontVersionFlags
{
    bool atLeast7_0 = true;
    bool atLeast8_0 = true;
    bool atLeast8_1 = true;
    bool atLeast8_2 = true;
};

enum class SystemFontRowSet
{
    Before7_0,
    From7_0,
    From8_0,
    From8_1,
    From8_2,
};

// Handed over by the shell at start-up; until then the kit's default version, 8.2, stands.
void SetSystemFontVersionFlags(const SystemFontVersionFlags& flags);
const SystemFontVersionFlags& GetSystemFontVersionFlags();
SystemFontRowSet SelectSystemFontRowSet(const SystemFontVersionFlags& flags);

// Finds or makes the key's faces and the face's row and sets the row (a later call overwrites it).
void AddSystemFontFace(SystemFontTable& table, const char* key, int32_t faceIndex, const char* familyName,
                       const char* styleName, uint32_t styleFlags, uint32_t faceFlags);
// Fills an empty table with the row set of the system version (a table that holds rows is left as it
// is). Every set starts with the four Liberation Sans files answering for the family "Arial".
void FillPlatformFontPresets(SystemFontTable& presets);

// The font files (ttf, ttc, otf, dfont) of every system folder, each folder in sorted order.
FontVector<FontString> ScanOSFontFiles();
// The preset of a file name (no folder, no extension) and face; null when the table lacks the face.
// faceCount is set to the largest preset face index + 1 when the table holds the file.
const SystemFontPreset* LookupSystemFontPreset(const char* fileName, int32_t faceIndex, int32_t& faceCount);
void GetOSFontFileInfo(const char* path, int32_t faceIndex, OSFontFileInfo& info);
OSFontTable* BuildOSFontTable();
// The process's table, built on first need.
OSFontTable& GetOSFontTable();
// The eleven fallback family names, in the order they are tried.
const FontVector<FontString>& GetFallbackFontNames();
} // namespace TextRenderingPrivate

#pragma once

#include "Runtime/Text/FontTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

struct FT_LibraryRec_;
struct FT_Bitmap_;

namespace TextRenderingPrivate
{
struct OSFontTable;

// A face of a system font file the platform knows by name, so it need not be opened to be listed.
struct SystemFontPreset
{
    // The file name without folder and extension.
    FontString file;
    int32_t faceIndex = 0;
    FontString family;
    FontString style;
    // FreeType's style flags: 1 italic, 2 bold.
    uint32_t styleFlags = 0;
    // FreeType's face flags: bit 0 scalable.
    uint32_t faceFlags = 1;
};

// The platform's known faces: by file name (byte-wise order), then by face index.
using SystemFontFaces = std::map<int32_t, SystemFontPreset, std::less<int32_t>,
                                 stl_allocator<std::pair<const int32_t, SystemFontPreset>, kMemFont>>;
using SystemFontTable = std::map<FontString, SystemFontFaces, std::less<FontString>,
                                 stl_allocator<std::pair<const FontString, SystemFontFaces>, kMemFont>>;

// The process-wide font state the Font class's hooks own. Null lists and library before the class
// initialise hook and after its clean-up.
struct FontGlobals
{
    FT_LibraryRec_* library = nullptr;
    bool libraryInitialized = false;
    OSFontTable* osFontTable = nullptr;
    FontVector<FontString>* systemFontFolders = nullptr;
    SystemFontTable* systemFontPresets = nullptr;
    FontVector<FontString>* fallbackFontNames = nullptr;
    // The bitmap non-8-bit glyph bitmaps are converted into, and whether it holds storage.
    FT_Bitmap_* conversionBitmap = nullptr;
    bool conversionBitmapUsed = false;
};

FontGlobals& GetFontGlobals();

// Creates the FreeType library on a memory record whose functions allocate on the "Font" label with
// 16-byte alignment, with FreeType's default modules. Answers FreeType's error code, 0 on success.
int InitializeFreeTypeLibrary(FT_LibraryRec_** library);

// Makes the memory record's allocation answer null, so its failure can be seen. Tests only.
void SetFreeTypeRecordAllocationFails(bool fails);

// The Font class's initialise and clean-up hooks.
void FontClassInitialize();
void FontClassCleanup();

// Frees the table of system fonts; the hooks of the face lookup fill it on first use.
void DestroyOSFontTable(OSFontTable* table);
} // namespace TextRenderingPrivate

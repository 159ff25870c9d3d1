#pragma once

#include "Runtime/Text/FontTypes.h"

#include <cstddef>
#include <cstdint>

struct FT_LibraryRec_;
struct FT_Bitmap_;

namespace TextRenderingPrivate
{
struct OSFontTable;

// A system font file the platform knows by name, so it need not be opened to be listed.
struct SystemFontPreset
{
    FontString file;
    FontString family;
    FontString style;
    // FreeType's style flags of the face: bit 0 italic, bit 1 bold.
    uint32_t styleFlags = 0;
    int32_t faceCount = 1;
};

// The process-wide font state the Font class's hooks own. Null lists and library before the class
// initialise hook and after its clean-up.
struct FontGlobals
{
    FT_LibraryRec_* library = nullptr;
    bool libraryInitialized = false;
    OSFontTable* osFontTable = nullptr;
    FontVector<FontString>* systemFontFolders = nullptr;
    FontVector<SystemFontPreset>* systemFontPresets = nullptr;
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

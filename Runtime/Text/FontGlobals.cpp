/*
 * Sets up and tears down the process-wide font state. FontClassInitialize allocates the lists and
 * creates a FreeType library whose memory requests all go through the font-labelled allocator;
 * FontClassCleanup releases everything again. The order there matters, since the conversion
 * bitmap's storage belongs to the library's memory and the library frees itself through the memory
 * record.
 */
#include "Runtime/Text/FontGlobals.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <new>

namespace TextRenderingPrivate
{
namespace
{
FontGlobals g_FontGlobals;
bool g_RecordAllocationFails = false;
// FreeType's memory record behind the library, freed with it.
FT_MemoryRec_* g_MemoryRecord = nullptr;
// The bitmap structure itself is static; only the pixel storage FreeType attaches to it needs
// freeing.
FT_Bitmap g_ConversionBitmap;

void* FontAllocate(FT_Memory, long size)
{
    return MemAllocLabelled(size_t(size), kMemFont, 16, "", __LINE__);
}

void FontFree(FT_Memory, void* block)
{
    MemFreeLabelled(block, kMemFont);
}

void* FontReallocate(FT_Memory, long, long newSize, void* block)
{
    return MemReallocLabelled(block, size_t(newSize), 16, kMemFont, 0, "", __LINE__);
}

template <class T>
T* NewOnFontLabel()
{
    return new (MemAllocLabelled(sizeof(T), kMemFont, 16, "", __LINE__)) T();
}

// Takes the pointer by reference and nulls it, so a second clean-up finds nothing to free.
template <class T>
void DeleteOnFontLabel(T*& object)
{
    if (object != nullptr)
    {
        object->~T();
        MemFreeLabelled(object, kMemFont);
        object = nullptr;
    }
}
} // namespace

FontGlobals& GetFontGlobals()
{
    return g_FontGlobals;
}

void SetFreeTypeRecordAllocationFails(bool fails)
{
    g_RecordAllocationFails = fails;
}

int InitializeFreeTypeLibrary(FT_LibraryRec_** library)
{
    *library = nullptr;
    // This allocation may answer null instead of failing hard, so running out of memory is
    // reported as an error code.
    void* memory = g_RecordAllocationFails
                       ? nullptr
                       : MemAllocLabelledWithOptions(sizeof(FT_MemoryRec_), 16, kMemFont,
                                                     kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    FT_MemoryRec_* record = new (memory) FT_MemoryRec_();
    record->user = nullptr;
    record->alloc = &FontAllocate;
    record->free = &FontFree;
    record->realloc = &FontReallocate;
    const FT_Error error = FT_New_Library(record, library);
    if (error != 0)
    {
        // FreeType does not free a record handed to it, and g_MemoryRecord is not set yet, so the
        // clean-up would never find this one.
        MemFreeLabelled(record, kMemFont);
        *library = nullptr;
        return error;
    }
    FT_Add_Default_Modules(*library);
    g_MemoryRecord = record;
    return 0;
}

void FontClassInitialize()
{
    FontGlobals& globals = g_FontGlobals;
    globals.systemFontFolders = NewOnFontLabel<FontVector<FontString>>();
    globals.systemFontPresets = NewOnFontLabel<SystemFontTable>();
    globals.fallbackFontNames = NewOnFontLabel<FontVector<FontString>>();
    FT_Bitmap_Init(&g_ConversionBitmap);
    globals.conversionBitmap = &g_ConversionBitmap;
    if (InitializeFreeTypeLibrary(&globals.library) != 0)
    {
        ErrorString("Could not initialize FreeType");
    }
    globals.libraryInitialized = true;
}

void FontClassCleanup()
{
    FontGlobals& globals = g_FontGlobals;
    if (globals.conversionBitmapUsed)
    {
        // Must come before FT_Done_Library, because the storage is returned through the library's
        // memory functions.
        FT_Bitmap_Done(globals.library, &g_ConversionBitmap);
        globals.conversionBitmapUsed = false;
    }
    if (globals.libraryInitialized)
    {
        if (globals.library != nullptr)
        {
            // This also closes faces that are still open, so every FontFaceMap must be cleared
            // earlier or it would close its faces a second time.
            FT_Done_Library(globals.library);
            globals.library = nullptr;
        }
        // Freed after the library, which calls the record's free function until its very end.
        if (g_MemoryRecord != nullptr)
        {
            MemFreeLabelled(g_MemoryRecord, kMemFont);
            g_MemoryRecord = nullptr;
        }
        globals.libraryInitialized = false;
    }
    DestroyOSFontTable(globals.osFontTable);
    globals.osFontTable = nullptr;
    DeleteOnFontLabel(globals.systemFontFolders);
    DeleteOnFontLabel(globals.systemFontPresets);
    DeleteOnFontLabel(globals.fallbackFontNames);
    globals.conversionBitmap = nullptr;
}
} // namespace TextRenderingPrivate

#include "Runtime/Text/SystemFonts.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Text/FontGlobals.h"

namespace TextRenderingPrivate
{
void DestroyOSFontTable(OSFontTable* table)
{
    if (table != nullptr)
    {
        table->~OSFontTable();
        MemFreeLabelled(table, kMemFont);
    }
}
} // namespace TextRenderingPrivate

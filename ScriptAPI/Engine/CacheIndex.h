#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.CacheIndex: one download-cache entry as scripts see it. A value type; its native form
// holds the name as newly allocated UTF-8.
namespace VorlaEngine
{
struct CacheIndex
{
    Managed::String* name;
    int32_t bytesUsed;
    int32_t expires;
};

struct CacheIndexNative
{
    char* name;
    int32_t bytesUsed;
    int32_t expires;
};

// The name becomes a new UTF-8 text (null for null) that CleanUpCacheIndexNative frees.
void CacheIndexToNative(const CacheIndex& managed, CacheIndexNative& native);
void CacheIndexFromNative(const CacheIndexNative& native, CacheIndex& managed);
// Frees the native name and clears the pointer; a second call does nothing.
void CleanUpCacheIndexNative(CacheIndexNative& native);
} // namespace VorlaEngine

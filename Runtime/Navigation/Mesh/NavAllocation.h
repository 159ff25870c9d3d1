#pragma once

// The process-wide hooks through which all navigation memory goes. A null hook stands for the
// default: 16-byte aligned blocks on "AI", temporary ones on "TempAlloc", so a mesh made before the
// hooks were cleared still frees through the allocator that made it.
#include <cstddef>

namespace VorlaNav
{
using NavAllocFunc = void* (*)(size_t size);
using NavFreeFunc = void (*)(void* ptr);
using NavReallocFunc = void* (*)(void* ptr, size_t size);

void setNavAllocationHooks(NavAllocFunc alloc, NavFreeFunc free, NavAllocFunc allocTemp, NavFreeFunc freeTemp,
                           NavReallocFunc realloc);

// Null on failure, never a report; a size of 0 still gives a block.
void* navAlloc(size_t size);
void* navRealloc(void* ptr, size_t size);
void navFree(void* ptr);
void* navAllocTemp(size_t size);
void navFreeTemp(void* ptr);
} // namespace VorlaNav

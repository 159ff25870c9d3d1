#pragma once

#include <cstddef>

// A two-level segregated fit heap inside one memory pool: 64-bit sizes, 8-byte block alignment,
// 32 second-level classes per power of two and first-level classes up to 2^32 bytes. The control
// structure sits at the start of the pool's memory, the blocks follow it.
struct TlsfControl;
using TlsfPool = TlsfControl*;

// Bytes taken by the control structure and the smallest memory a pool can be created in.
constexpr size_t kTlsfControlSize = 6536;
constexpr size_t kTlsfMinimumPoolSize = 6576;

// Builds a heap covering [memory, memory + bytes); memory must be 8-byte aligned. A size below
// kTlsfMinimumPoolSize prints a message and gives null.
TlsfPool TlsfCreateWithPool(void* memory, size_t bytes);

void* TlsfMalloc(TlsfPool pool, size_t size);
// Alignment is a power of two.
void* TlsfMemalign(TlsfPool pool, size_t alignment, size_t size);
// Resizes in place when the pointer has the alignment and the neighbouring space allows, else
// moves the block inside the pool; null leaves the old block as it was.
void* TlsfReallocAligned(TlsfPool pool, void* ptr, size_t size, size_t alignment);
void TlsfFree(TlsfPool pool, void* ptr);
size_t TlsfBlockSize(const void* ptr);

// Walks the free lists and the physical blocks and counts the inconsistencies; 0 means sound.
int TlsfCheckPool(TlsfPool pool);

using TlsfWalker = void (*)(void* ptr, size_t size, int used, void* user);
// Calls the walker for every physical block in address order; without a walker each block is
// printed to the standard output.
void TlsfWalkPool(TlsfPool pool, TlsfWalker walker, void* user);

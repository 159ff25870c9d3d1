#pragma once

#include <cstddef>

// Offers the main thread's C heap to transparent huge pages, for a process that is about to make
// many large blocks and write them whole (the GL driver zeroes every render target, depth buffer
// and code buffer it makes). On a virtual machine each first write to a fresh 4 KiB page is a fault
// that costs tens of microseconds, so a 2 MiB page in its place saves hundreds of faults.
//
// It fixes the C library's mmap threshold at 32 MiB, so that blocks below it come from the heap
// (and no longer each from a fresh mapping), keeps up to 64 MiB free at the heap's top before
// returning it to the system, grows the heap by about 30 MiB now and advises that growth for huge
// pages. Memory is only resident once written. Answers the bytes advised: 0 when the heap did not
// grow (the sanitizers' allocators do not use it) or the advice was refused.
size_t ReserveHugePageHeap();

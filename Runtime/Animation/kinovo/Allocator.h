#pragma once

#include "Runtime/Serialize/TransferAllocator.h"

namespace kinovo::memory
{
// The one allocator interface of the animation runtime: Allocate (size, alignment, a power of two
// of at most 16) and Deallocate (null accepted). It is the transfer's current allocator, so a
// blob read takes its records from whatever allocator the owner set. No virtual destructor:
// allocators are owned by value by the object that uses them.
using Allocator = ::TransferAllocator;
} // namespace kinovo::memory

#pragma once

class MemoryPool;

// The process-wide pool of the objects' event callback nodes (three pointers each), in 4096-byte
// chunks under "PoolAlloc". Main thread only. Made by the start-up callbacks (or on first use
// before they run) and freed by the clean-up callbacks.
MemoryPool& GetEventNodePool();
void CleanupEventNodePool();

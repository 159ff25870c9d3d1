#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"

#include <cstdint>

// Deleting objects in two halves: the main thread unregisters them in batches (after which no id
// finds them) and the "BatchDeleteObjects" thread runs their destructors and frees their memory.
// The two talk through one threaded stream buffer; each record is a 32-bit slot count (0 stops
// the thread) followed by that many 8-byte pointer slots.
constexpr int32_t kMaxObjectsPerDeleteBatch = 256;

struct DeleteBatch
{
    DeleteBatch() = default;
    DeleteBatch(const DeleteBatch&) = delete;
    DeleteBatch& operator=(const DeleteBatch&) = delete;

    int32_t capacity = 0;
    int32_t used = 0;
    Object** slots = nullptr;
    // Set when the ring had no room (or no thread runs): the slots are `ownSlots` and the writer
    // frees the objects itself.
    bool direct = false;
    Object* ownSlots[kMaxObjectsPerDeleteBatch];
};

constexpr uint32_t kBatchDeleteStreamSize = 1024 * 1024;

// The stream size is there for tests; the engine uses the default.
void StartBatchDeleteThread(uint32_t streamSize = kBatchDeleteStreamSize);
// Frees everything written before the stop record, then ends the thread.
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();

void BeginDeleteBatch(DeleteBatch& batch, int32_t objectCount);
// A full batch is submitted and followed by a new one of 256 slots.
void AddToDeleteBatch(Object* object, DeleteBatch& batch);
// Unregisters the batch's objects and hands them to the deletion thread.
void SubmitDeleteBatch(DeleteBatch& batch);
// Ids that find no loaded object leave their slot empty; nothing is read from files.
void DeleteObjectsByID(const InstanceID* ids, int32_t count);

// Called on the deletion thread for every record it frees: the slot count and how many held an
// object. For tests; none removes it. Set only while the thread is stopped.
using BatchDeleteObserver = void (*)(int32_t slots, int32_t objects);
void SetBatchDeleteObserver(BatchDeleteObserver observer);

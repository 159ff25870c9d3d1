#pragma once

#include "Platform/Managed/ManagedTypes.h"

// Lifecycle of the managed runtime: the collector, thread attachment, handles, collection,
// finalizers and the reachability pass.
namespace Managed
{
// Starts the collector on the calling (main) thread, registers the class library, completes every
// class registered so far and starts the "GC Finalizer" thread. Idempotent.
void InitializeRuntime();
void ShutdownRuntime();
bool IsRuntimeInitialized();

// Every thread that touches managed objects is attached first: its stack becomes a root.
// Attaching again is harmless; detaching a thread that is not attached does nothing. These two
// are what the engine's thread start and exit hooks call.
void AttachCurrentThread();
void DetachCurrentThread();
bool IsCurrentThreadAttached();

// A full collection; it blocks until the finalizers it queued have run.
void CollectGarbage();
bool IsCollectionEnabled();
// Runs, on the calling thread, the finalizer of every object that still has one, reachable or not.
// For shutdown only: the collector never finalizes what is still reachable, so the native records
// of wrappers held to the end would otherwise outlive the program's own clean-up.
void FinalizeAllObjects();
// The object's finalizer no longer runs (System.GC.SuppressFinalize); null does nothing.
void SuppressFinalize(Object* object);

GCHandle NewHandle(Object* object, HandleKind kind);
Object* GetHandleTarget(GCHandle handle);
void FreeHandle(GCHandle handle);

// The reachability pass: objects reached from statics or from a root whose class derives from the
// filter class are reported once each to the callback.
using LivenessCallback = void (*)(Object** objects, int32_t count, void* userData);
struct LivenessState;
LivenessState* BeginLiveness(Class* filter, int32_t maxCount, LivenessCallback callback, void* userData);
void LivenessFromStatics(LivenessState* state);
void LivenessFromRoot(Object* root, LivenessState* state);
void EndLiveness(LivenessState* state);

// Native statics that hold managed references must be roots: the collector scans the executable's
// data segments, but not memory from the native allocators.
void** AllocateRootSlots(size_t count);
} // namespace Managed

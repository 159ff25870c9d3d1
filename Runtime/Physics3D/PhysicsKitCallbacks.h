#pragma once

// The process's kit callback objects and completion tasks: made before the engine starts,
// destroyed at exit.
class CompletionTask;
class ErrorStream;
class NovodexAllocator;
class PhysxJobDispatcher;

NovodexAllocator& GetNovodexAllocator();
ErrorStream& GetErrorStream();
PhysxJobDispatcher& GetPhysxJobDispatcher();
CompletionTask& GetPhysicsCompletionTask();
CompletionTask& GetClothCompletionTask();

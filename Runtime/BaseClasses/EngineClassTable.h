#pragma once

#include "Runtime/BaseClasses/ClassRegistry.h"

#include <cstdint>
#include <span>

enum EngineClassHookBits : uint8_t
{
    kHasInit = 1,
    kHasPostInit = 2,
    kHasCleanup = 4,
};

// One row of the table of every engine class. Names are the bare class names.
struct EngineClassInfo
{
    int32_t classID;
    int32_t baseClassID; // -1 only for Object
    const char* name;
    bool isAbstract;
    uint8_t hooks; // EngineClassHookBits the class installs besides its register hook
};

// All engine classes in ascending class-id order.
std::span<const EngineClassInfo> GetEngineClassTable();
const EngineClassInfo* FindEngineClassInfo(int32_t classID);

// A module's real class in place of the stand-in the table registers for classes whose module has
// not provided one. Called from static initialisers, before RegisterAllEngineClasses runs; the
// storage is constant-initialised, so the order of static initialisation does not matter. Without
// a factory the stand-in stays and only the hooks are the module's. Registrations of one class
// combine: each sets the entries it gives and keeps the others.
struct ClassImplementation
{
    ObjectFactory factory;
    int32_t instanceSize;
    ClassHookFunction initialize;
    ClassHookFunction postInitialize;
    ClassHookFunction cleanup;
};

void RegisterClassImplementation(int32_t classID, const ClassImplementation& implementation);

// True while a concrete class is served by the table's stand-in: a bare object of the nearest
// built base class that answers the class's id.
bool IsPlaceholderClass(int32_t classID);

// Installs the life-cycle hooks of every engine class. Called once at engine start, just before
// RunClassRegistration.
void RegisterAllEngineClasses();

// The whole start of the engine's classes, in order: RegisterAllEngineClasses, RunClassRegistration,
// AssignMessageIDs, RunClassInitHooks, RunClassPostInitHooks and BuildMessageDispatch. Call once,
// after the init callbacks and every RegisterClassImplementation; a caller that needs a step of its
// own between these runs them one by one instead.
void StartEngineClasses();

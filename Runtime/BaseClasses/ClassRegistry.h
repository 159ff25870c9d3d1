#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

// Makes a constructed object of one class with the given label, or none.
using ObjectFactory = Object* (*)(MemLabelIdentifier label, int32_t mode);
using ClassHookFunction = void (*)();

// One per registered class; owned by the registry and alive until the registry is cleaned up.
struct ClassRecord
{
    const ClassRecord* base = nullptr;
    ObjectFactory factory = nullptr;
    int32_t classID = 0;
    LabelledString<kMemBaseObject> name;
    int32_t instanceSize = 0;
    bool isAbstract = false;
};

struct ClassLifecycleHooks
{
    ClassHookFunction registerClass = nullptr;
    ClassHookFunction initialize = nullptr;
    ClassHookFunction postInitialize = nullptr;
    ClassHookFunction cleanup = nullptr;
};

// Adds the class's record; the first registration of an id wins. A base id of -1 means no base.
// Ids outside [0, kClassIDLimit) are refused with an error.
void RegisterObjectClass(int32_t classID, int32_t baseClassID, const char* name, int32_t instanceSize,
                         ObjectFactory factory, bool isAbstract);

const ClassRecord* FindClassRecord(int32_t classID);

// "" for an unregistered id.
const char* ClassIDToName(int32_t classID);

// Byte-wise, case-sensitive; -1 when no class has that name.
int32_t NameToClassID(const char* name);

// 0 when the class has no base (Object itself included) or is not registered.
int32_t GetBaseClassID(int32_t classID);

// True when `classID` is `baseClassID` or derives from it. False for ids out of range and before
// the derivation table is built.
bool ClassDerivesFrom(int32_t classID, int32_t baseClassID);

// Appends every registered class deriving from `baseClassID` (itself included) in ascending id order.
void CollectDerivedClassIDs(int32_t baseClassID, dynamic_array<int32_t>& out, bool leaveOutAbstract);

void RegisterClassHooks(int32_t classID, ClassHookFunction registerClass, ClassHookFunction initialize,
                        ClassHookFunction postInitialize, ClassHookFunction cleanup);

// The hooks of one class id, or none.
const ClassLifecycleHooks* FindClassHooks(int32_t classID);

// Start-up and shutdown phases; each runs the hooks in ascending class-id order.
void RunClassRegistration();
void RunClassInitHooks();
void RunClassPostInitHooks();
void RunClassCleanupHooks();

// The registry's process-wide state: made by the start-up table (order 0) or on first use, freed
// by the matching clean-up.
void InitializeClassRegistry();
void CleanupClassRegistry();

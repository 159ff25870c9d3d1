#pragma once

#include <cstdint>

class Object;

// Signed 32-bit object id: 0 is no object, run-time objects are negative and even, objects of
// serialized files positive.
using InstanceID = int32_t;

// Six bits of an object's header; a game object passes its flags on to its components.
using HideFlags = uint32_t;

// Every class id lies in [0, kClassIDLimit).
constexpr int32_t kClassIDLimit = 301;

// Ids of classes defined above the object model that lower modules must recognise by id.
constexpr int32_t kMonoBehaviourClassID = 114;
constexpr int32_t kLightmapSettingsClassID = 157;

// The after-load step's modes in use.
enum ObjectAfterLoadMode : int32_t
{
    kAfterLoadPlain = 0,
    kAfterLoadFromFile = 3,
    kAfterLoadCreatedFromCode = 4,
    kAfterLoadActivated = 8,
};

// How CreateObjectByClassID registers the new object.
enum ObjectCreationMode : int32_t
{
    kCreateAndRegister = 0,        // registered under the object-creation lock
    kCreateWithoutRegistering = 1, // a given id is stored but the caller registers later
    kCreateAndRegisterNoLock = 2,  // the caller already holds the lock
};

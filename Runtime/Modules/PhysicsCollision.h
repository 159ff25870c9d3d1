#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Object;

// A 3D collision report: one touching pair of colliders of one fixed step, as the physics module
// records it and hands it to each side's game object and the scripting bridge.
struct PhysicsContactNode
{
    PhysicsContactNode* next = nullptr;
    Object* colliders[2] = {nullptr, nullptr};
    Vector3f point;
    Vector3f normal;
};

struct PhysicsCollision
{
    // The kit's pair events: 4 touch found, 8 touch persists, 16 touch lost.
    uint32_t events = 0;
    // Set when the report goes to the second of the two parties.
    bool reversed = false;
    Object* rigidBodies[2] = {nullptr, nullptr};
    Object* colliders[2] = {nullptr, nullptr};
    // Summed normal times impulse of the recorded contacts when the kit gave impulses.
    Vector3f impulse;
    // Body 0's linear velocity minus body 1's (a side without a moving body counts as still).
    Vector3f relativeVelocity;
    PhysicsContactNode* contacts = nullptr; // in contact order
    int32_t contactCount = 0;
};

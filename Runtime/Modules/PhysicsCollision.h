#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Object;

// A 3D collision report as the physics module fills it for the scripting bridge.
struct PhysicsContactNode
{
    PhysicsContactNode* next = nullptr;
    Object* colliders[2] = {nullptr, nullptr};
    Vector3f point;
    Vector3f normal;
};

struct PhysicsCollision
{
    // Set when the report goes to the second of the two parties.
    bool reversed = false;
    Object* rigidBodies[2] = {nullptr, nullptr};
    Object* colliders[2] = {nullptr, nullptr};
    Vector3f relativeVelocity;
    PhysicsContactNode* contacts = nullptr; // in contact order
    int32_t contactCount = 0;
};

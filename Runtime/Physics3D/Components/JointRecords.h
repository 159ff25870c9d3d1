#pragma once

// The limit, spring, motor and drive records of the 3D joints. Angles are stored in degrees (speeds
// in degrees per second), linear limits in world units.
#include "Runtime/Serialize/SafeReadTransfer.h"

#include <cstdint>
#include <type_traits>

namespace Vorla
{
// Stored degrees as the kit's radians.
inline float JointRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}
} // namespace Vorla

// An angular spring towards a target angle.
struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;

    static const char* GetTypeString() { return "JointSpring"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
        transfer.Transfer(targetPosition, "targetPosition", 0x800);
    }
};

// A motor's speed, its force limit and whether it only ever speeds the joint up.
struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    int32_t freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", 0x800);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 0x100);
    }
};

// Angle limits; the bounces are kept and stored but reach no kit joint.
struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float contactDistance = 0.0f;

    static const char* GetTypeString() { return "JointLimits"; }

    // Stored in an order of its own: both bounds first.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(min, "min", 0x800);
        transfer.Transfer(max, "max", 0x800);
        transfer.Transfer(minBounce, "minBounce", 0x800);
        transfer.Transfer(maxBounce, "maxBounce", 0x800);
        transfer.Transfer(contactDistance, "contactDistance", 0x800);
    }
};

// A drive: mode bit 1 uses the position spring, bit 2 the position damper.
struct JointDrive
{
    static constexpr int32_t kVersion = 2;

    int32_t mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 0.0f;

    static const char* GetTypeString() { return "JointDrive"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(kVersion);
        transfer.Transfer(mode, "mode", 0x800);
        transfer.Transfer(positionSpring, "positionSpring", 0x800);
        transfer.Transfer(positionDamper, "positionDamper", 0x800);
        transfer.Transfer(maximumForce, "maximumForce", 0x800);
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            // Older position-only drives had no force limit.
            if (transfer.FileVersionEquals(1) && mode == 1)
            {
                maximumForce = 3.4028235e38f;
            }
        }
    }
};

// One limit; bounciness reaches the kit as restitution.
struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimit"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(limit, "limit", 0x800);
        transfer.Transfer(bounciness, "bounciness", 0x800);
        transfer.Transfer(contactDistance, "contactDistance", 0x800);
    }
};

// Makes the limits of one group soft.
struct SoftJointLimitSpring
{
    float spring = 0.0f;
    float damper = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimitSpring"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
    }
};

// The older stored form of one limit with its own spring, read only from older data.
struct SoftJointLimit_Vorla4
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimit_Vorla4"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(limit, "limit", 0x800);
        transfer.Transfer(bounciness, "bounciness", 0x800);
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
    }
};

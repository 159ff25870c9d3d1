#pragma once

// The limit records of the 3D joints. Angles are stored in degrees, linear limits in world units.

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

#pragma once

#include "Runtime/BaseClasses/Object.h"

// The abstract bases of every singleton manager that the manager table holds.
class GameManager : public Object
{
public:
    static constexpr int32_t kClassID = 9;

    explicit GameManager(MemLabelIdentifier label)
        : Object(label)
    {
    }

    // Clears every manager-table slot that holds this manager.
    void CleanupBeforeDelete() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The frame's network step (while playing) and the quit path's; nothing in the base.
    virtual void QuitNetworking() {}

    virtual void UpdateNetworking() {}

protected:
    ~GameManager() override = default;
};

// Project-wide managers, stored in "mainData".
class GlobalGameManager : public GameManager
{
public:
    static constexpr int32_t kClassID = 6;

    explicit GlobalGameManager(MemLabelIdentifier label)
        : GameManager(label)
    {
    }

    // The registered name of the manager's class, for example "TagManager".
    const char* GetName() const override { return GetClassName(); }

    int32_t ClassIDOfInstance() const override { return kClassID; }

protected:
    ~GlobalGameManager() override = default;
};

// Per-scene managers.
class LevelGameManager : public GameManager
{
public:
    static constexpr int32_t kClassID = 3;

    explicit LevelGameManager(MemLabelIdentifier label)
        : GameManager(label)
    {
    }

    const char* GetName() const override { return GetClassName(); }

    int32_t ClassIDOfInstance() const override { return kClassID; }

protected:
    ~LevelGameManager() override = default;
};

// The manager table installs how a deleted manager leaves its slots; none clears nothing.
using ManagerSlotRelease = void (*)(GameManager& manager);
void SetManagerSlotRelease(ManagerSlotRelease release);

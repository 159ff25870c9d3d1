#pragma once

#include "Runtime/Serialize/PPtr.h"
#include "tools/databuilder/ControllerConstantBuilder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AnimationClip;
class AnimatorController;
class MonoBehaviour;

// Animator controller assets from controller descriptions: the constant the description builds,
// its clips by reference (the clip of each id of the constant's clip list), the texts of every
// id the description hashed, and the state-machine behaviours with their index by state.
struct AnimatorControllerDescription
{
    struct Behaviour
    {
        // The state's full path (or a nested machine's path) the behaviour belongs to.
        std::string statePath;
        int32_t layer = 0;
        PPtr<MonoBehaviour> behaviour;
    };

    ControllerDescription controller;
    std::map<uint32_t, PPtr<AnimationClip>> clips;
    std::vector<Behaviour> behaviours;
    bool multiThreadedStateMachine = true;
};

// Fills a new asset; false with `error` set when the description is refused (an unknown name, a
// clip id without a clip), leaving the asset as it was. The constant is the one a read of its
// stream makes, in the asset's allocator, whose first block is the recorded size.
bool BuildAnimatorController(const AnimatorControllerDescription& description, AnimatorController& asset,
                             std::string* error);

// The bytes a read of the constant's stream takes from a fresh chained allocator.
uint32_t MeasureControllerConstant(const std::vector<uint8_t>& stream);

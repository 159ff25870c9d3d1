#pragma once

#include <cstdint>

struct AvatarConstant;
struct ControllerConstant;
struct ValueArray;
struct ValueArrayConstant;

namespace kinovo
{
struct AnimationSet;
} // namespace kinovo

// What an animator's evaluation reads of its bindings: the value layout and defaults it starts
// from, where each avatar skeleton node's transform sits among the values, which layers move the
// root-motion bone, and the constants it was bound for. Made by the animator's bindings at bind
// time and only read while evaluating.

// Per skeleton node, its position, rotation and scale element of the transform values, -1 when
// the node is not animated.
struct NodeValueIndices
{
    int32_t position;
    int32_t rotation;
    int32_t scale;
};

struct ControllerInputBindings
{
    // The leading entries of the animation set's value constant that the animator evaluates.
    ValueArrayConstant* valueConstant;
    // Laid out by valueConstant: what the evaluation starts from.
    ValueArray* defaultValues;
    // One per avatar skeleton node; null without skeleton nodes.
    NodeValueIndices* nodeValueIndices;
    // One per controller layer: 1 when the layer moves the root-motion bone.
    uint8_t* layerRootMotionFlags;
    const AvatarConstant* avatar;
    const ControllerConstant* controller;
    const kinovo::AnimationSet* animationSet;
};

// The name the evaluation gives the record.
using ControllerBindingConstant = ControllerInputBindings;

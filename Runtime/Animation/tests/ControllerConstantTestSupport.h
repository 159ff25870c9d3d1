#pragma once

// Controller constants for tests: a sample description that uses every record, and the write and
// the three reads of any blob record over a chained allocator.
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "tools/databuilder/ControllerConstantBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ControllerTest
{
using Description = ControllerDescription;
using Destination = ControllerDescription::Destination;
using Motion = ControllerDescription::Motion;

inline Description::Condition When(uint32_t mode, const char* parameter, float threshold = 0.0f)
{
    return Description::Condition{mode, parameter, threshold};
}

inline Description::Transition To(Destination destination, std::vector<Description::Condition> conditions = {})
{
    Description::Transition transition;
    transition.destination = std::move(destination);
    transition.conditions = std::move(conditions);
    return transition;
}

inline Description::BlendChild Child(Motion motion, float threshold, Vector2f position = {},
                                     const char* directParameter = "")
{
    return Description::BlendChild{std::move(motion), threshold, position, directParameter};
}

// Two machines (one of two motion sets played by a base and a synchronised layer, one without
// states), a layer without a machine, parameters of every kind, every blend type, a nested blend,
// transitions with conditions, an any-state transition to an entry selector and an exit selector.
inline Description SampleDescription()
{
    Description d;
    d.parameters = {
        {"Speed", kValueTypeFloat, 0.5f},
        {"DirX", kValueTypeFloat},
        {"DirY", kValueTypeFloat},
        {"W1", kValueTypeFloat, 1.0f},
        {"W2", kValueTypeFloat},
        {"Mode", kValueTypeInt, 0.0f, 2},
        {"Grounded", kValueTypeBool, 0.0f, 0, true},
        {"Jump", kValueTypeTrigger},
        {"Crouch", kValueTypeBool},
    };
    Description::Layer base;
    base.name = "Base Layer";
    Description::Layer upper;
    upper.name = "Upper";
    upper.motionSet = 1;
    upper.syncedLayerAffectsTiming = true;
    upper.blendingMode = kLayerBlendingModeAdditive;
    upper.defaultWeight = 0.5f;
    upper.bodyMask = HumanPoseMask{0x0000FFFF, 0x80000001};
    upper.skeletonMask = {{"Hips/Spine", 0.5f}, {"Hips/Spine/Head", 1.0f}};
    Description::Layer none;
    none.name = "No Machine";
    none.stateMachine = kLayerWithoutStateMachine;
    none.ikPass = false;
    d.layers = {base, upper, none};

    Description::StateMachine machine;
    machine.name = "Base Layer";
    machine.motionSetCount = 2;
    machine.defaultState = "Idle";
    Description::State idle;
    idle.name = "Idle";
    idle.tag = "Rest";
    idle.loop = true;
    idle.motions = {Motion::Clip(101)};
    idle.transitions = {To(Destination::State("Move"), {When(kConditionModeGreater, "Speed", 0.1f)})};
    Description::State move;
    move.name = "Move";
    move.speed = 1.5f;
    move.motions = {
        Motion::Blend(kBlendTreeSimple1D, "Speed", "",
                      {Child(Motion::Clip(102), 0.0f), Child(Motion::Clip(103), 0.5f),
                       Child(Motion::Blend(kBlendTreeFreeformDirectional2D, "DirX", "DirY",
                                           {Child(Motion::Clip(104), 0, {0, 0}), Child(Motion::Clip(105), 0, {1, 0}),
                                            Child(Motion::Clip(106), 0, {0, 1}), Child(Motion::Clip(107), 0, {-1, 0})}),
                             1.0f)}),
        Motion::Clip(108)};
    Description::Transition back = To(Destination::State("Idle"), {When(kConditionModeLess, "Speed", 0.1f)});
    back.hasExitTime = true;
    back.exitTime = 0.75f;
    back.duration = 0.25f;
    back.interruptionSource = kInterruptionSourceSourceThenDestination;
    back.name = "Stop";
    move.transitions = {back};
    Description::State strafe;
    strafe.name = "Strafe";
    strafe.mirror = true;
    strafe.cycleOffset = 0.25f;
    strafe.motions = {Motion::Blend(kBlendTreeFreeformCartesian2D, "DirX", "DirY",
                                    {Child(Motion::Clip(109), 0, {-1, -1}), Child(Motion::Clip(110), 0, {1, -1}),
                                     Child(Motion::Clip(111), 0, {0, 1})}),
                      Motion::Blend(kBlendTreeSimpleDirectional2D, "DirX", "DirY",
                                    {Child(Motion::Clip(112), 0, {0, 0}), Child(Motion::Clip(113), 0, {1, 0}),
                                     Child(Motion::Clip(114), 0, {0, 1})})};
    Description::State mix;
    mix.name = "Mix";
    mix.ikOnFeet = false;
    mix.writeDefaultValues = false;
    Motion direct = Motion::Blend(kBlendTreeDirect, "", "",
                                  {Child(Motion::Clip(115), 0, {}, "W1"), Child(Motion::Clip(116), 0, {}, "W2")});
    direct.normalizedBlendValues = true;
    mix.motions = {direct};
    machine.states = {idle, move, strafe, mix};
    machine.anyStateTransitions = {To(Destination::Selector(0), {When(kConditionModeIf, "Jump")})};
    Description::Selector entry;
    entry.fullPath = "Base Layer.Air";
    entry.transitions = {{Destination::State("Strafe"), {When(kConditionModeEquals, "Mode", 2)}},
                         {Destination::Selector(1), {}}};
    Description::Selector exit;
    exit.fullPath = "Base Layer.Air";
    exit.isEntry = false;
    exit.transitions = {{Destination::State("Mix"), {When(kConditionModeIfNot, "Crouch")}}, {Destination::None(), {}}};
    machine.selectors = {entry, exit};

    Description::StateMachine empty;
    empty.name = "Empty";
    d.stateMachines = {machine, empty};
    return d;
}

enum ReadKind
{
    kBinaryRead,
    kSwappedRead,
    kCheckedRead,
};

inline const char* ReadKindName(ReadKind kind)
{
    return kind == kBinaryRead ? "binary" : kind == kSwappedRead ? "swapped" : "checked";
}

template <class T>
const TypeTree& RecordTree()
{
    static TypeTree tree;
    static const bool made = []
    {
        T described{};
        GenerateTypeTree(described, T::GetTypeString(), tree, 0);
        return true;
    }();
    (void)made;
    return tree;
}

template <class T>
std::vector<uint8_t> WriteRecord(T& record, kinovo::memory::Allocator& allocator)
{
    return TransferTest::Write(0,
                               [&](BinaryWriteTransfer& t)
                               {
                                   TransferAllocatorScope scope(t, &allocator);
                                   record.Transfer(t);
                               });
}

// A fresh record read from native-order `bytes` (the swapped read gets them byte-swapped through
// the record's own tree; the checked read uses `tree`).
template <class T>
T* ReadRecord(ReadKind kind, const std::vector<uint8_t>& bytes, kinovo::memory::Allocator& allocator,
              const TypeTree& tree = RecordTree<T>())
{
    T* record = CreateBlobRecord<T>(allocator);
    if (kind == kBinaryRead)
    {
        TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                               [&](BinaryReadTransfer& t)
                                               {
                                                   TransferAllocatorScope scope(t, &allocator);
                                                   record->Transfer(t);
                                               });
    }
    else if (kind == kSwappedRead)
    {
        std::vector<uint8_t> swapped = bytes;
        EXPECT_TRUE(SwapSerializedObjectBytes(RecordTree<T>(), swapped));
        TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                [&](SwappedReadTransfer& t)
                                                {
                                                    TransferAllocatorScope scope(t, &allocator);
                                                    record->Transfer(t);
                                                });
    }
    else
    {
        TransferTest::SafeRead(tree, bytes, 0,
                               [&](SafeReadTransfer& t)
                               {
                                   TransferAllocatorScope scope(t, &allocator);
                                   t.TransferRoot(*record, T::GetTypeString());
                               });
    }
    return record;
}

// Builds the description into `allocator`; fails the test when the builder refuses it.
inline ControllerConstant* BuildConstant(ControllerConstantBuilder& builder, kinovo::memory::Allocator& allocator)
{
    ControllerConstant* constant = builder.Build(allocator);
    EXPECT_NE(constant, nullptr) << builder.GetError();
    return constant;
}
} // namespace ControllerTest

#pragma once

#include "Runtime/Animation/StaticArray.h"
#include "Runtime/Animation/xform.h"

#include <cstdint>

// The pose records of a humanoid, as blob records: a goal (hand or foot target), a hand and the
// whole body. A new pose has identity transforms and every weight, hint and value zero.

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
    float4 m_HintT;
    float m_HintWeightT = 0.0f;

    static constexpr size_t kMinimumSerializedSize = 76;

    static const char* GetTypeString() { return "HumanGoal"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
        transfer.Transfer(m_HintT, "m_HintT");
        transfer.Transfer(m_HintWeightT, "m_HintWeightT");
    }
};

struct HandPose
{
    static constexpr uint32_t kDoFCount = 20;

    xform m_GrabX;
    StaticArray<float, kDoFCount> m_DoFArray;
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    // With an empty value array; 148 as written.
    static constexpr size_t kMinimumSerializedSize = 68;

    static const char* GetTypeString() { return "HandPose"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }
};

struct HumanPose
{
    static constexpr uint32_t kGoalCount = 4;
    static constexpr uint32_t kDoFCount = 52;

    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    StaticArray<HumanGoal, kGoalCount> m_GoalArray;
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    StaticArray<float, kDoFCount> m_DoFArray;

    // With empty fixed-capacity arrays; 896 as written.
    static constexpr size_t kMinimumSerializedSize = 224;

    static const char* GetTypeString() { return "HumanPose"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        transfer.Transfer(m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
    }
};

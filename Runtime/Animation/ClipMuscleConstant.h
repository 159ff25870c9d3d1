#pragma once

#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/OffsetPtrField.h"
#include "Runtime/Animation/StaticArray.h"
#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Animation/xform.h"

#include <cstdint>

// A clip in the form the animator evaluates: the human delta pose, the root and feet transforms
// at the start, the sampled curve data with the binding of its values, the time range and the
// loop and keep-original flags. It and everything below it are plain records of one blob.

// The streamed key words of the clip's curves and the number of curves they cover.
struct StreamedClip
{
    BlobArray<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        OffsetPtrArray::Transfer(transfer, data, "data");
        transfer.Transfer(curveCount, "curveCount");
    }
};

// Curves sampled at a fixed rate: m_FrameCount frames of m_CurveCount values from m_BeginTime on.
struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    BlobArray<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        OffsetPtrArray::Transfer(transfer, m_SampleArray, "m_SampleArray");
    }
};

// One value per curve that does not change over the clip.
struct ConstantClip
{
    BlobArray<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        OffsetPtrArray::Transfer(transfer, data, "data");
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
        OffsetPtrField::Transfer(transfer, m_Binding, "m_Binding");
    }
};

// The range of one value over the clip.
struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    static constexpr bool kStoredAsWords = true;
    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "ValueDelta"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

struct ClipMuscleConstant
{
    // One entry per curve of the clip muscle curve table.
    static constexpr uint32_t kIndexCount = 134;
    static constexpr int32_t kVersion = 2;

    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    // For each muscle curve the index of the clip curve that carries it, or -1.
    StaticArray<int32_t, kIndexCount> m_IndexArray;
    BlobArray<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }

    // Every kind walks the same fields. A stored version 1 takes "m_LoopTime" from "m_LoopBlend"
    // in the checked read.
    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// A default constant without a clip, from the allocator at 16-byte alignment; null when it has no
// room.
ClipMuscleConstant* CreateClipMuscleConstant(kinovo::memory::Allocator& allocator);

// Reads the constant with any reading kind; false when an array or record was refused or the
// stream broke (what was read stays in the constant).
template <class TransferT>
bool ReadClipMuscleConstant(TransferT& transfer, ClipMuscleConstant& constant)
{
    constant.Transfer(transfer);
    return !OffsetPtrArray::ReadStopped(transfer);
}

extern template void ClipMuscleConstant::Transfer(TypeTreeTransfer&);
extern template void ClipMuscleConstant::Transfer(BinaryWriteTransfer&);
extern template void ClipMuscleConstant::Transfer(BinaryReadTransfer&);
extern template void ClipMuscleConstant::Transfer(SwappedReadTransfer&);
extern template void ClipMuscleConstant::Transfer(SafeReadTransfer&);
extern template void ClipMuscleConstant::Transfer(RemapTransfer&);

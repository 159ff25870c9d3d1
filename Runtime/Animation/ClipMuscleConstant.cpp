/*
 * Sets up, walks and creates the clip constant that the animator evaluates. One Transfer template
 * serves all transfer kinds, and its call order is the stored field order, with the nested clip
 * and the value deltas going through the offset pointer helpers. Only the checked read departs
 * from the plain walk, to fill in a flag for older data.
 */
#include "Runtime/Animation/ClipMuscleConstant.h"

ClipMuscleConstant::ClipMuscleConstant()
{
    // 0 is a valid curve index, so an entry without a curve has to start at -1.
    m_IndexArray.Fill(-1);
}

template <class TransferT>
void ClipMuscleConstant::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kVersion);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(m_StartX, "m_StartX");
    transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
    OffsetPtrField::Transfer(transfer, m_Clip, "m_Clip");
    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    transfer.Transfer(m_IndexArray, "m_IndexArray");
    OffsetPtrArray::Transfer(transfer, m_ValueArrayDelta, "m_ValueArrayDelta");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Before version 2 a blended loop was the only looping there was.
        if (transfer.FileVersionAtMost(1))
        {
            // Has to come after m_LoopBlend was read: a version 1 clip with m_LoopBlend set ends
            // with both flags true, one without it with both false.
            m_LoopTime = m_LoopBlend;
        }
    }
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    // The ten flags above are transferred back to back, with padding only after the last, so a new
    // flag belongs before this call.
    transfer.Align();
}

template void ClipMuscleConstant::Transfer(TypeTreeTransfer&);
template void ClipMuscleConstant::Transfer(BinaryWriteTransfer&);
template void ClipMuscleConstant::Transfer(BinaryReadTransfer&);
template void ClipMuscleConstant::Transfer(SwappedReadTransfer&);
template void ClipMuscleConstant::Transfer(SafeReadTransfer&);
template void ClipMuscleConstant::Transfer(RemapTransfer&);

ClipMuscleConstant* CreateClipMuscleConstant(kinovo::memory::Allocator& allocator)
{
    return CreateBlobRecord<ClipMuscleConstant>(allocator);
}

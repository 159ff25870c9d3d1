// The stored "Camera" record in the six transfer kinds.
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <type_traits>

VORLA_PPTR_TYPE_STRING(RenderTexture, "RenderTexture")

namespace
{
constexpr int32_t kCameraHideFlags = 0x800;

// The stored fields, for putting them back when a checked read finds the record corrupt.
struct CameraStoredFields
{
    Vorla::GameObject* gameObject;
    uint8_t enabled;
    uint32_t clearFlags;
    ColorRGBAf background;
    Rectf viewport;
    float nearClip;
    float farClip;
    float fieldOfView;
    bool orthographic;
    float orthographicSize;
    float depth;
    BitField cullingMask;
    int32_t renderingPath;
    PPtr<RenderTexture> targetTexture;
    uint32_t targetDisplay;
    bool hdr;
    bool occlusionCulling;
    float stereoConvergence;
    float stereoSeparation;
};
} // namespace

// One body serves all the transfer kinds, so the order of these calls is the stored order for
// reading and writing alike. The names belong to the stored record too, including the ones with
// spaces, and differ from the member names on purpose of the format. The definition is visible
// only in this source file, and the functions below instantiate it for their kinds.
template <class TransferT>
void Camera::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(2);
    // The base class fields come first. They cover state outside this class's own members, which
    // is why the checked read also saves the game object and the enabled byte.
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kCameraHideFlags);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kCameraHideFlags | kMathRecordMetaFlag);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kCameraHideFlags);
    transfer.Transfer(m_Orthographic, "orthographic");
    // The single bool before this leaves the position off the alignment boundary; the padding puts
    // the following float back on it.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    // The two bools above are packed side by side and share this one alignment step. A further
    // bool belongs before it, or it needs its own.
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

void Camera::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Camera::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Camera::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

// The stored tree has the class's "Base" node as its root.
void Camera::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // Wraps the fields in a root node, so they become its children. BeginField and EndField must
    // stay paired around the transfer.
    transfer.BeginField(CommonName::Base(), "Camera", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Camera::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record the checked read finds corrupt part-way leaves the camera as it was.
void Camera::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Taken before the read, which overwrites the members in place. The initialiser is positional:
    // it must follow the order of CameraStoredFields, and swapping neighbours of one type, such as
    // the two clip planes, would still compile. A new stored field needs an entry in the struct,
    // in this list, in Transfer and in the restore below.
    const CameraStoredFields saved{GetGameObjectPtr(),
                                   EnabledByteForTransfer(),
                                   m_ClearFlags,
                                   m_BackGroundColor,
                                   m_NormalizedViewPortRect,
                                   m_NearClip,
                                   m_FarClip,
                                   m_FieldOfView,
                                   m_Orthographic,
                                   m_OrthographicSize,
                                   m_Depth,
                                   m_CullingMask,
                                   m_RenderingPath,
                                   m_TargetTexture,
                                   m_TargetDisplay,
                                   m_HDR,
                                   m_OcclusionCulling,
                                   m_StereoConvergence,
                                   m_StereoSeparation};
    transfer.TransferRoot(*this, "Camera");
    // A sound record keeps its new values and the saved copy is dropped.
    if (!transfer.IsCorrupt())
    {
        return;
    }
    SetGameObjectInternal(saved.gameObject);
    // Assigns through the returned reference, so the raw byte goes back as it was saved.
    EnabledByteForTransfer() = saved.enabled;
    m_ClearFlags = saved.clearFlags;
    m_BackGroundColor = saved.background;
    m_NormalizedViewPortRect = saved.viewport;
    m_NearClip = saved.nearClip;
    m_FarClip = saved.farClip;
    m_FieldOfView = saved.fieldOfView;
    m_Orthographic = saved.orthographic;
    m_OrthographicSize = saved.orthographicSize;
    m_Depth = saved.depth;
    m_CullingMask = saved.cullingMask;
    m_RenderingPath = saved.renderingPath;
    m_TargetTexture = saved.targetTexture;
    m_TargetDisplay = saved.targetDisplay;
    m_HDR = saved.hdr;
    m_OcclusionCulling = saved.occlusionCulling;
    m_StereoConvergence = saved.stereoConvergence;
    m_StereoSeparation = saved.stereoSeparation;
}

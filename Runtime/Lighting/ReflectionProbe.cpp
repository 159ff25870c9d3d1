/*
 * Holds a probe's settings, moves them to and from stored records, and runs the probe's side of
 * run-time rendering. One Transfer template lists the stored fields for every transfer kind, and
 * the checked read brackets it with Save and Restore. ScheduleRender and RenderProbe put requests
 * in the manager's queue; FinishRender later copies the finished cube into a target texture or
 * into the probe's own map, which GetTexture then hands out. The setters store values as given, so
 * ranges hold only after CheckConsistency has run. m_RenderPending, m_RenderJob and
 * m_TargetTexture carry a render from its request onwards.
 */
#include "Runtime/Lighting/ReflectionProbe.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GameCode/TimeManagerClock.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <type_traits>

namespace
{
constexpr HideFlags kRealtimeTextureHideFlags = HideFlags(61);
// One bit per cube face, bits 0 to 5, matching the `1 << face` masks that RenderProbe queues one
// at a time.
constexpr int32_t kAllFaces = 63;
constexpr int32_t kDimension2D = 2;
constexpr int32_t kDimensionCube = 4;

// The lambda runs during static initialization, so the class is registered without anyone calling
// into this source; the bool exists to give that call something to initialize.
const bool g_ReflectionProbeRegistered = []
{
    RegisterClassImplementation(ReflectionProbe::kClassID,
                                ClassImplementation{&ProduceObject<ReflectionProbe>, int32_t(sizeof(ReflectionProbe)),
                                                    &ReflectionProbe::InitializeClass, nullptr,
                                                    &ReflectionProbe::CleanupClass});
    return true;
}();

float Finite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Each component falls back on its own: (NaN, 5, infinity) with a fallback of (10, 10, 10) becomes
// (10, 5, 10), keeping the part that was usable.
Vector3f Finite(const Vector3f& value, const Vector3f& fallback)
{
    return Vector3f(Finite(value.x, fallback.x), Finite(value.y, fallback.y), Finite(value.z, fallback.z));
}

// Older layouts stored the intensity as a linear value.
float LinearIntensityToGamma(float value)
{
    // Zero and negative values stop here, so pow below is not given a negative base. NaN fails all
    // three comparisons and comes out of the last pow still NaN; CheckConsistency is what replaces
    // it.
    if (value <= 0.0f)
    {
        return 0.0f;
    }
    // The straight piece of the sRGB curve near black; it meets the power piece at about 0.0405.
    if (value <= 0.0031308f)
    {
        return value * 12.92f;
    }
    // The curved piece: a stored 0.5 becomes 1.055 * 0.749 - 0.055, about 0.735.
    if (value < 1.0f)
    {
        return 1.055f * std::pow(value, 0.41666f) - 0.055f;
    }
    // Intensities may exceed 1, where a plain power is used: 1 stays 1 and 2 becomes about 1.37.
    return std::pow(value, 0.45454547f);
}

bool RenderTextureFormatSupported(int32_t format)
{
    // The range is tested first because the format is used directly as an index into the caps
    // table.
    return format >= 0 && format < GfxDeviceCaps::kRenderTextureFormatCount &&
           GetGraphicsCaps().supportsRenderTextureFormat[format] != 0;
}
} // namespace

// The stored fields, for putting them back when a checked read finds the record corrupt.
struct ReflectionProbe::StoredFields
{
    // The game object and the enabled byte belong to the base classes, but the checked read
    // overwrites them too, so they are kept with the probe's own fields. The pointer is a plain
    // copy and owns nothing.
    Vorla::GameObject* gameObject;
    uint8_t enabled;
    int32_t type, mode, refreshMode, timeSlicingMode, resolution, updateFrequency, importance;
    Vector3f boxSize, boxOffset;
    float nearClip, farClip, shadowDistance;
    BitField cullingMask;
    uint32_t clearFlags;
    ColorRGBAf backgroundColor;
    PPtr<Texture> bakedTexture, customBakedTexture;
    float intensity;
    bool hdr, boxProjection, renderDynamicObjects, useOcclusionCulling;
};

ReflectionProbe::ReflectionProbe(MemLabelIdentifier label)
    : Behaviour(label)
{
}

// The run-time texture is not deleted here; ReleaseRealtime does that, reached through
// RemoveFromManager.
ReflectionProbe::~ReflectionProbe() = default;

// Gives the settings their defaults. The box becomes 10 units wide here, while the member
// initializer leaves it at zero size, so a probe made in code needs this call to cover any space.
// The texture references and, apart from the render id, the run-time state are left alone.
void ReflectionProbe::Reset()
{
    Behaviour::Reset();
    m_Type = kTypeCube;
    m_Mode = kModeBaked;
    m_RefreshMode = kRefreshOnAwake;
    m_TimeSlicingMode = kTimeSliceAllFacesAtOnce;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_IntensityMultiplier = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    // Stands for no render asked for yet; RenderProbe replaces it with a frame count.
    m_RenderId = -1;
}

// The order and names of these calls are the stored layout, shared by all the transfer kinds
// instantiated below, so reading and writing cannot drift apart. Adding a stored field also means
// extending StoredFields, Save and Restore, or a corrupt record would leave that field half
// changed.
template <class TransferT>
void ReflectionProbe::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kLayoutVersion);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
    transfer.Transfer(m_Importance, "m_Importance");
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    // The alignment is part of the layout as well, and must stay between the bools and the texture
    // references for all the transfer kinds.
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    // Decided at compile time, so the other transfer kinds need not offer a file version at all.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Runs after the field has been read, and for version 1 or older only. A record of the
        // current version 2 already holds the gamma value, and converting it again would brighten
        // 0.5 to 0.735.
        if (transfer.FileVersionAtMost(1))
        {
            m_IntensityMultiplier = LinearIntensityToGamma(m_IntensityMultiplier);
        }
    }
}

void ReflectionProbe::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ReflectionProbe::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ReflectionProbe::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void ReflectionProbe::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // The type tree needs a root node to hang the fields under; BeginField and EndField must stay
    // paired around the transfer.
    transfer.BeginField(CommonName::Base(), "ReflectionProbe", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void ReflectionProbe::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// The values are matched to StoredFields by position, so they must follow its declaration order;
// two swapped int32_t members would still compile. The const_cast is there because the enabled
// byte is exposed through a non-const accessor, and it is only read here.
ReflectionProbe::StoredFields ReflectionProbe::Save() const
{
    return StoredFields{GetGameObjectPtr(),
                        const_cast<ReflectionProbe*>(this)->EnabledByteForTransfer(),
                        m_Type,
                        m_Mode,
                        m_RefreshMode,
                        m_TimeSlicingMode,
                        m_Resolution,
                        m_UpdateFrequency,
                        m_Importance,
                        m_BoxSize,
                        m_BoxOffset,
                        m_NearClip,
                        m_FarClip,
                        m_ShadowDistance,
                        m_CullingMask,
                        m_ClearFlags,
                        m_BackGroundColor,
                        m_BakedTexture,
                        m_CustomBakedTexture,
                        m_IntensityMultiplier,
                        m_HDR,
                        m_BoxProjection,
                        m_RenderDynamicObjects,
                        m_UseOcclusionCulling};
}

// The mirror of Save, writing the members directly. Render state such as the pending flag and the
// job is not covered, because Transfer does not touch it.
void ReflectionProbe::Restore(const StoredFields& saved)
{
    SetGameObjectInternal(saved.gameObject);
    EnabledByteForTransfer() = saved.enabled;
    m_Type = saved.type;
    m_Mode = saved.mode;
    m_RefreshMode = saved.refreshMode;
    m_TimeSlicingMode = saved.timeSlicingMode;
    m_Resolution = saved.resolution;
    m_UpdateFrequency = saved.updateFrequency;
    m_Importance = saved.importance;
    m_BoxSize = saved.boxSize;
    m_BoxOffset = saved.boxOffset;
    m_NearClip = saved.nearClip;
    m_FarClip = saved.farClip;
    m_ShadowDistance = saved.shadowDistance;
    m_CullingMask = saved.cullingMask;
    m_ClearFlags = saved.clearFlags;
    m_BackGroundColor = saved.backgroundColor;
    m_BakedTexture = saved.bakedTexture;
    m_CustomBakedTexture = saved.customBakedTexture;
    m_IntensityMultiplier = saved.intensity;
    m_HDR = saved.hdr;
    m_BoxProjection = saved.boxProjection;
    m_RenderDynamicObjects = saved.renderDynamicObjects;
    m_UseOcclusionCulling = saved.useOcclusionCulling;
}

// A record the checked read finds corrupt part-way leaves the probe as it was.
void ReflectionProbe::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The copy has to be taken first: the transfer writes straight into the members, and
    // corruption may show up only after several have changed.
    const StoredFields saved = Save();
    transfer.TransferRoot(*this, "ReflectionProbe");
    if (transfer.IsCorrupt())
    {
        Restore(saved);
    }
}

// The template's body exists only in this source, so each transfer kind that other sources use
// must be instantiated here for them to link.
template void ReflectionProbe::Transfer(BinaryWriteTransfer&);
template void ReflectionProbe::Transfer(BinaryReadTransfer&);
template void ReflectionProbe::Transfer(SwappedReadTransfer&);
template void ReflectionProbe::Transfer(SafeReadTransfer&);
template void ReflectionProbe::Transfer(TypeTreeTransfer&);
template void ReflectionProbe::Transfer(RemapTransfer&);

void ReflectionProbe::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Clamps let NaN through, and a NaN box would make every overlap and weight NaN.
    m_NearClip = Finite(m_NearClip, 0.3f);
    // The non-finite values must be replaced before the clamps below, which compare against them.
    m_FarClip = Finite(m_FarClip, 1000.0f);
    m_ShadowDistance = Finite(m_ShadowDistance, 100.0f);
    m_IntensityMultiplier = Finite(m_IntensityMultiplier, 1.0f);
    m_BoxSize = Finite(m_BoxSize, Vector3f(10.0f, 10.0f, 10.0f));
    m_BoxOffset = Finite(m_BoxOffset, Vector3f(0.0f, 0.0f, 0.0f));

    // A cube 2 texels wide still has one smaller level to blur; at width 1, ConvolveCube's
    // starting size of width / 2 would be 0.
    m_Resolution = std::max(m_Resolution, 2);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    m_NearClip = std::max(m_NearClip, 0.01f);
    m_ShadowDistance = std::max(m_ShadowDistance, 0.0f);
    // Must follow the near clamp, as it builds on the corrected value: near -1 and far 0 become
    // 0.01 and 0.01001, so the view depth is not empty.
    m_FarClip = std::max(m_FarClip, m_NearClip + 0.00001f);
    if (m_IntensityMultiplier < 0.0f)
    {
        m_IntensityMultiplier = 0.0f;
    }
}

void ReflectionProbe::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    if (m_RefreshMode != kRefreshViaScripting)
    {
        ScheduleRender();
    }
    // HasGfxDevice has to be tested before the device is fetched; without a device the setting
    // stays as loaded.
    if (m_Mode == kModeRealtime && m_HDR && HasGfxDevice() &&
        !RenderTextureFormatSupported(GetGfxDevice().GetDefaultHDRRTFormat()))
    {
        WarningString("HDR Render Texture not supported, disabling HDR on reflection probe.");
        // This changes the stored setting itself, so CreateRealtimeTexture picks the ordinary
        // format from now on, and a later write of the probe saves HDR as off.
        m_HDR = false;
    }
}

void ReflectionProbe::AddToManager()
{
    if (ReflectionProbesManager* manager = GetReflectionProbesManager())
    {
        manager->AddProbe(*this);
    }
}

// The manager lets go of the probe before its texture is deleted. The release is outside the
// manager test, so the texture goes even when there is no manager.
void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbesManager* manager = GetReflectionProbesManager())
    {
        manager->RemoveProbe(*this);
    }
    ReleaseRealtime();
}

int32_t ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
        case kModeBaked:
            return m_BakedTexture.GetInstanceID();
        case kModeRealtime:
            // Until a first render has finished, or after the map was released, the built-in black
            // cube stands in, so renderers sample black instead of nothing.
            if (m_RealtimeTexture != nullptr && m_RealtimeTextureValid)
            {
                return m_RealtimeTexture->GetInstanceID();
            }
            {
                // The inner braces matter: without them the later case labels would jump past this
                // initialized variable, which C++ rejects.
                const Cubemap* black = GetBuiltinBlackCubeTexture();
                return black != nullptr ? black->GetInstanceID() : 0;
            }
        case kModeCustom:
            return m_CustomBakedTexture.GetInstanceID();
        default:
            // Reachable from data, because neither SetMode nor CheckConsistency limits the mode to
            // the known values.
            ErrorString(FormatString("Unknown probe mode: %d", m_Mode).c_str());
            return 0;
    }
}

// The offset is added in world space, without the transform's rotation or scale: a probe at (1, 2,
// 3) with offset (0, 1, 0) has its centre at (1, 3, 3) whichever way it is turned. Without a
// transform the offset alone is the centre.
Vector3f ReflectionProbe::GetBoxCenter() const
{
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    return position + m_BoxOffset;
}

// Half the size on each axis, with the sign dropped: a size of -4 gives an extent of 2, so the box
// cannot turn inside out.
Vector3f ReflectionProbe::GetBoxExtents() const
{
    return Vector3f(std::fabs(m_BoxSize.x * 0.5f), std::fabs(m_BoxSize.y * 0.5f), std::fabs(m_BoxSize.z * 0.5f));
}

// Baked and custom probes fall through without a message, which lets AfterLoad call this without
// looking at the mode.
void ReflectionProbe::ScheduleRender()
{
    ReflectionProbesManager* manager = GetReflectionProbesManager();
    if (m_Mode == kModeRealtime && manager != nullptr)
    {
        // The manager ignores a probe it does not list.
        manager->QueueRequest(ProbeRenderRequest::FullUpdate, *this, kAllFaces);
    }
}

int32_t ReflectionProbe::RenderProbe(int32_t timeSlicingMode, int32_t targetTextureId, bool force)
{
    if (m_RenderPending && !force)
    {
        return m_RenderId;
    }
    m_RenderPending = false;
    // A forced render drops the job of the one under way; it goes back to the pool.
    if (m_RenderJob != nullptr)
    {
        // Giving the job back and forgetting the pointer belong together: once available, the job
        // may serve another probe, and this one must not go on using it.
        m_RenderJob->available = true;
        m_RenderJob = nullptr;
    }
    // Set before anything is queued, because FinishRender reads it when the work is done, possibly
    // frames later.
    m_TargetTexture = targetTextureId;
    // This mode leaves the pending flag clear, so a second unforced call queues again instead of
    // returning the earlier id.
    if (timeSlicingMode == kTimeSliceNone)
    {
        ScheduleRender();
    }
    else if (ReflectionProbesManager* manager = GetReflectionProbesManager())
    {
        if (timeSlicingMode == kTimeSliceIndividualFaces)
        {
            // Six requests with masks 1, 2, 4, 8, 16 and 32, so the manager can spread the faces
            // over frames. With the two convolution steps below, that makes eight requests,
            // against three when all faces share one.
            for (int32_t face = 0; face < 6; ++face)
            {
                manager->QueueRequest(ProbeRenderRequest::RenderFaces, *this, 1 << face);
            }
        }
        else
        {
            manager->QueueRequest(ProbeRenderRequest::RenderFaces, *this, kAllFaces);
        }
        // Queued after the faces, and the first level before the rest, since each blurred level is
        // made from the one above it.
        manager->QueueRequest(ProbeRenderRequest::ConvolveFirstLevel, *this, kAllFaces);
        manager->QueueRequest(ProbeRenderRequest::ConvolveAndFinish, *this, kAllFaces);
        m_RenderPending = true;
    }
    // The id is the frame count, so two renders asked for in the same frame share an id.
    m_RenderId = GetTimeManagerClock().GetFrameCount();
    return m_RenderId;
}

RenderTexture* ReflectionProbe::CreateRealtimeTexture() const
{
    // Without a device neither format query may be made, so the default format is taken.
    const bool device = HasGfxDevice();
    const int32_t format = !device ? RenderTexture::kFormatDefault
                           : m_HDR ? GetGfxDevice().GetDefaultHDRRTFormat()
                                   : GetGfxDevice().GetDefaultRTFormat();
    // An HDR map holds linear values already; only an ordinary one in linear colour space needs
    // the sRGB conversion.
    const bool srgb = GetActiveColorSpace() == kLinearColorSpace && !m_HDR;
    auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    // Reset comes first, because it would otherwise wipe the settings made below; Create comes
    // after them, because it builds the texture from them.
    texture->Reset();
    texture->SetHideFlags(kRealtimeTextureHideFlags);
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    texture->SetName(gameObject != nullptr ? gameObject->GetName() : "");
    texture->SetWidth(m_Resolution);
    texture->SetHeight(m_Resolution);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(0);
    texture->SetDimension(m_Type == kTypeCube ? kDimensionCube : kDimension2D);
    texture->SetSRGB(srgb);
    texture->SetMipMap(true);
    // The levels are allocated but not generated: BlendCubes writes each one, and automatic
    // mipmaps would replace the blurred levels with plain averages.
    texture->SetGenerateMips(false);
    texture->Create();
    texture->AfterLoad(kAfterLoadCreatedFromCode);
    return texture;
}

void ReflectionProbe::FinishRender(ProbeRenderJob& job)
{
    IReflectionProbeCapture& capture = GetReflectionProbeCapture();
    // The id is resolved only now, so a target destroyed while the render was under way comes back
    // as null, and the cube goes to the probe's own map instead.
    Object* targetObject = m_TargetTexture != 0 ? DereferenceInstanceID(m_TargetTexture) : nullptr;
    if (auto* target = dynamic_cast<Texture*>(targetObject); target != nullptr)
    {
        if (job.faceTexture != nullptr)
        {
            // Both sources are the same cube, so the blend amounts to a copy of every level.
            capture.BlendCubes(*job.faceTexture, *job.faceTexture, 1.0f, *target);
        }
        if (m_RealtimeTexture != nullptr)
        {
            // With an outside target the own map is no longer needed. GetTexture tests the pointer
            // as well as the valid flag, so it falls back to the black cube.
            DeleteObjectNow(m_RealtimeTexture);
            m_RealtimeTexture = nullptr;
        }
        return;
    }
    // Made when the first render finishes and reused by later ones until it is released.
    if (m_RealtimeTexture == nullptr)
    {
        m_RealtimeTexture = CreateRealtimeTexture();
    }
    if (m_RealtimeTexture != nullptr && job.faceTexture != nullptr)
    {
        capture.BlendCubes(*job.faceTexture, *job.faceTexture, 1.0f, *m_RealtimeTexture);
    }
    m_RealtimeTextureValid = m_RealtimeTexture != nullptr;
    m_RenderPending = false;
}

// Can be called repeatedly, since the pointer is cleared after the delete.
void ReflectionProbe::ReleaseRealtime()
{
    if (m_RealtimeTexture != nullptr)
    {
        DeleteObjectNow(m_RealtimeTexture);
    }
    m_RealtimeTextureValid = false;
    m_RealtimeTexture = nullptr;
    m_RenderJob = nullptr;
}

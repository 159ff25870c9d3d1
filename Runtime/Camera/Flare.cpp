/*
 * Draws lens flares as quads of a texture atlas, faded by whether the current camera can see their
 * source. LensFlare components copy their settings into FlareManager records, and the record's
 * index is the handle they keep. A FlareLayer beside a camera gives that camera its own list of
 * fade values, parallel to the records. The camera's render step calls RenderFlares, which first
 * steps those fades and then has the Flare asset behind a visible record write and draw its
 * elements. Without a fade list for the current camera nothing is drawn.
 */
#include "Runtime/Camera/Flare.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/FixedFunctionApply.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* kFlareShaderName = "Hidden/Internal-Flare";
// Not saved, not shown and kept when scenes unload.
constexpr HideFlags kFlareMaterialHideFlags = 61;
// Three position floats (12 bytes), a packed colour (4) and two texture coordinates (8). This must
// agree with the offsets WriteElementVertices copies to and with the channels below.
constexpr uint32_t kFlareVertexStride = 24;
constexpr uint32_t kFlareChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
// A directional source's occlusion ray.
constexpr float kDirectionalRayLength = 10000.0f;
constexpr int32_t kFogModeOff = 0;

// A function-local static, so the format is built at the first draw and not during static
// initialisation.
StaticVertexFormat& FlareVertexFormat()
{
    static StaticVertexFormat format(kFlareChannels);
    return format;
}

// The static cast holds because the handler is registered under LensFlare's own class ID. A handle
// of -1 means the component has no record to refresh.
void OnLensFlareTransformChanged(Object* receiver, int32_t, MessageData&)
{
    auto* flare = static_cast<LensFlare*>(receiver);
    if (flare->GetHandle() != -1)
    {
        flare->UpdateRecord();
    }
}

Camera* CameraOfObject(const Behaviour& behaviour)
{
    Vorla::GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::kClassID))
                                 : nullptr;
}

Camera* CurrentCamera()
{
    const RenderManager* renderManager = GetRenderManagerPtr();
    return renderManager != nullptr ? dynamic_cast<Camera*>(FindLoadedObject(renderManager->GetCurrentCameraID()))
                                    : nullptr;
}

// Clamps before converting, since casting an out-of-range float to a byte is undefined. The
// negated comparison also sends NaN to 0. In range it rounds to nearest: 0.5 gives 127.5 + 0.5, so
// 128.
uint8_t ToByte(float value)
{
    return !(value >= 0.0f) ? uint8_t(0) : value > 1.0f ? uint8_t(255) : uint8_t(value * 255.0f + 0.5f);
}

// The camera's render step: its enabled flare layer draws the flares, then the render manager's
// OnRenderObject callbacks run.
void RenderCameraFlaresAndCallbacks(Camera& camera)
{
    Vorla::GameObject* gameObject = camera.GetGameObjectPtr();
    auto* layer = gameObject != nullptr
                      ? dynamic_cast<FlareLayer*>(gameObject->FindComponentOfExactClass(FlareLayer::kClassID))
                      : nullptr;
    // A missing or disabled layer skips just the flares; the callbacks below still run.
    if (layer != nullptr && layer->GetEnabled())
    {
        FlareManager::Get().RenderFlares();
    }
    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        renderManager->InvokeOnRenderObjectCallbacks();
    }
}

void InstallFlareServices()
{
    // The current services are read, changed in one entry and written back, so the other entries
    // keep their values.
    CameraRenderServices services = GetCameraRenderServices();
    services.renderFlaresAndCallbacks = &RenderCameraFlaresAndCallbacks;
    SetCameraRenderServices(services);
}

void RemoveFlareServices()
{
    // Clears the same single entry, again leaving the rest of the services alone.
    CameraRenderServices services = GetCameraRenderServices();
    services.renderFlaresAndCallbacks = nullptr;
    SetCameraRenderServices(services);
}

const RegisterInitCallbacksOnLoad g_FlareServices(&InstallFlareServices, &RemoveFlareServices, 1);

template <class T>
void RegisterFlareClass(int32_t classID, ClassHookFunction initialize)
{
    RegisterClassImplementation(
        classID, ClassImplementation{&ProduceObject<T>, int32_t(sizeof(T)), initialize, nullptr, nullptr});
}

// The bool exists so that its initialiser runs during static initialisation and registers the
// three classes. LensFlare alone passes an initialise hook, because it has a message handler to
// register.
const bool g_FlareClassesRegistered = []
{
    RegisterFlareClass<Flare>(Flare::kClassID, nullptr);
    RegisterFlareClass<LensFlare>(LensFlare::kClassID, &LensFlare::InitializeClass);
    RegisterFlareClass<FlareLayer>(FlareLayer::kClassID, nullptr);
    return true;
}();
} // namespace

// The transfers that run the templated one as it is, and a checked read that leaves a record found
// corrupt part-way as it was.
#define FLARE_TRANSFERS(Class)                                                                                         \
    void Class::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_BinaryRead(BinaryReadTransfer& transfer)                                                      \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_Remap(RemapTransfer& transfer)                                                                \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_TypeTree(TypeTreeTransfer& transfer)                                                          \
    {                                                                                                                  \
        transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);                                              \
        Transfer(transfer);                                                                                            \
        transfer.EndField();                                                                                           \
    }                                                                                                                  \
    void Class::Transfer_SwappedRead(SwappedReadTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    template void Class::Transfer(BinaryWriteTransfer&);                                                               \
    template void Class::Transfer(BinaryReadTransfer&);                                                                \
    template void Class::Transfer(SwappedReadTransfer&);                                                               \
    template void Class::Transfer(SafeReadTransfer&);                                                                  \
    template void Class::Transfer(TypeTreeTransfer&);                                                                  \
    template void Class::Transfer(RemapTransfer&);

// The order of these calls is the order of the fields in the serialised data, so moving one
// changes the binary layout.
template <class TransferT>
void FlareElement::Transfer(TransferT& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", 0x800);
    transfer.Transfer(m_Position, "m_Position", 0x800);
    transfer.Transfer(m_Size, "m_Size", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
    transfer.Align();
}

Flare::Flare(MemLabelIdentifier label)
    : NamedObject(label)
{
}

void Flare::Reset()
{
    NamedObject::Reset();
    m_TextureLayout = 0;
    // Starts with one default element, because DrawElements returns early on an empty list.
    m_Elements.assign(1, FlareElement());
    m_UseFog = true;
}

// A negative half texel marks the cached size as unknown. The texture reference may have changed
// with the load, so WriteElementVertices has to look the size up again at the next draw.
void Flare::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    m_HalfTexelX = -1.0f;
    m_HalfTexelY = -1.0f;
}

// A field added here also needs a copy and a restore in Transfer_SafeRead, or a corrupt read would
// leave it half changed.
template <class TransferT>
void Flare::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", 0x800);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", 0x800);
    transfer.Transfer(m_Elements, "m_Elements", 0x800);
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
}

FLARE_TRANSFERS(Flare)

void Flare::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The read writes straight into the members, so copies are taken first. The element list may
    // already be replaced when a later field turns out corrupt. The half texels are not part of
    // the transfer and need no copy.
    const EngineString name = NameForTransfer();
    const PPtr<Texture> texture = m_FlareTexture;
    const int32_t layout = m_TextureLayout;
    const std::vector<FlareElement> elements = m_Elements;
    const bool useFog = m_UseFog;
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        NameForTransfer() = name;
        m_FlareTexture = texture;
        m_TextureLayout = layout;
        m_Elements = elements;
        m_UseFog = useFog;
    }
}

// Writes the cell as left, top, right, bottom in 0 to 1, with y counted downwards;
// WriteElementVertices flips it. The insets ix and iy are half a texel, which keeps texture
// filtering from blending in the neighbouring cell.
void Flare::GetAtlasCell(int32_t layout, uint32_t index, float ix, float iy, float cell[4])
{
    const auto set = [cell](float x0, float y0, float x1, float y1)
    {
        cell[0] = x0;
        cell[1] = y0;
        cell[2] = x1;
        cell[3] = y1;
    };
    // Layout 0 has one full-width image in the upper half and rows of two half-width cells below
    // it.
    if (layout == 0)
    {
        if (index == 0)
        {
            set(ix, iy, 1.0f - ix, 0.5f - iy);
            return;
        }
        // Index 4 gives c = 3 % 2 = 1 and r = 3 / 2 = 1, so before the inset the cell spans x 0.5
        // to 1 and y 0.75 to 1.
        const float c = float((index - 1) % 2);
        const float r = float((index - 1) / 2);
        set(0.5f * c + ix, 0.5f + 0.25f * r + iy, 0.5f * (c + 1.0f) - ix, 0.5f + 0.25f * (r + 1.0f) - iy);
        return;
    }
    // Layout 1 has a full-width image in the upper half, two half-width images stacked at the
    // lower left, and small quarter-width cells at the lower right.
    if (layout == 1)
    {
        if (index == 0)
        {
            set(0.0f, 0.0f, 1.0f - ix, 0.5f - iy);
            return;
        }
        if (index == 1)
        {
            set(0.0f, 0.5f, 0.5f - ix, 0.75f - iy);
            return;
        }
        if (index == 2)
        {
            set(0.0f, 0.75f, 0.5f - ix, 1.0f - iy);
            return;
        }
        // Counting starts after the three larger images. Index 6 gives c = 1 and r = 1, so the
        // cell spans x 0.75 to 1 and y 0.625 to 0.75 before the inset.
        const float c = float((index - 3) % 2);
        const float r = float((index - 3) / 2);
        set(0.5f + 0.25f * c + ix, 0.5f + 0.125f * r + iy, 0.5f + 0.25f * (c + 1.0f) - ix,
            0.5f + 0.125f * (r + 1.0f) - iy);
        return;
    }
    // Layouts from 2 on are grids of layout - 1 cells a side; those below 0 use the same formula,
    // with a side of at least one cell so that nothing divides by zero.
    const int64_t side = std::max<int64_t>(int64_t(layout) - 1, 1);
    // Cells run left to right, then down. Layout 3 has a side of 2, so index 3 gives c = 1 and r =
    // 1 and covers x and y from 0.5 to 1. Layout 2 has a side of 1, and index 0 is the whole
    // texture.
    const float c = float(int64_t(index) % side);
    const float r = float(int64_t(index) / side);
    const float s = 1.0f / float(side);
    set(c * s + ix, r * s + iy, (c + 1.0f) * s - ix, (r + 1.0f) * s - iy);
}

// Follows the sRGB encoding curve up to 1 and a plain 1/2.2 power from there on. Both give 1 at b
// = 1, so there is no jump, and brightness above 1 is not cut off. For example, 0.5 becomes about
// 0.735. Zero and negative input give 0.
float Flare::BrightnessToGamma(float b)
{
    if (b <= 0.0f)
    {
        return 0.0f;
    }
    if (b <= 0.0031308f)
    {
        return 12.92f * b;
    }
    if (b < 1.0f)
    {
        return 1.055f * std::pow(b, 0.41666f) - 0.055f;
    }
    return std::pow(b, 0.45454547f);
}

// Needs room at out for four vertices of 24 bytes per element, which is what DrawElements
// requests. The position p is in camera space, and b is the fade multiplied by the record's
// brightness.
void Flare::WriteElementVertices(uint8_t* out, const Vector3f& p, const FlareRecord& record, float b)
{
    // The half texels are looked up once and cached. A missing texture stores 0, which counts as
    // known, so there is no new lookup until the values are negative again, as AfterLoad makes
    // them.
    if (m_HalfTexelX < 0.0f || m_HalfTexelY < 0.0f)
    {
        const auto* texture = dynamic_cast<const Texture*>(FindLoadedObject(m_FlareTexture.GetInstanceID()));
        m_HalfTexelX = texture != nullptr ? texture->GetTexelSizeX() * 0.5f : 0.0f;
        m_HalfTexelY = texture != nullptr ? texture->GetTexelSizeY() * 0.5f : 0.0f;
    }
    // The unit direction from the view axis to the source, used to turn rotating elements. A
    // source almost on the axis has no usable direction, so it keeps (1, 0) and avoids a division
    // by zero.
    float dx = 1.0f;
    float dy = 0.0f;
    const float lengthSquared = p.x * p.x + p.y * p.y;
    if (lengthSquared > 1e-5f)
    {
        const float length = std::sqrt(lengthSquared);
        dx = p.x / length;
        dy = p.y / length;
    }
    if (m_UseFog)
    {
        float fog = 0.0f;
        // Any mode other than off uses the same squared exponential. With density 0.01 and p.z =
        // -100 the exponent is -1, fog is about 0.632 and b keeps about 0.368 of its value.
        // Squaring makes the sign of p.z irrelevant.
        if (Prismark::GetGlobalFogMode() != kFogModeOff)
        {
            const float density = Prismark::GetGlobalFogDensity();
            fog = 1.0f - std::exp(-(density * density * p.z * p.z));
        }
        b *= 1.0f - fog;
    }
    // Colours are scaled by this gamma-encoded value, while the size of zooming elements uses b
    // itself.
    const float g = BrightnessToGamma(b);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (const FlareElement& element : m_Elements)
    {
        float cell[4];
        GetAtlasCell(m_TextureLayout, element.m_ImageIndex, m_HalfTexelX, m_HalfTexelY, cell);
        // Scaling by depth cancels the perspective divide, so the size on screen does not depend
        // on distance. Size 10 at p.z = -20 gives a = -2, and at p.z = -40 it gives -4. A zooming
        // element also shrinks as b falls.
        const float a = element.m_Size * p.z * (element.m_Zoom ? 0.01f * b : 0.01f);
        // The factor 1.4 is close to the square root of 2, so a rotated quad's corners lie about
        // as far from its centre as an unrotated one's. With direction (1, 0) the corners fall on
        // the axes and the quad stands on its tip.
        const float A = element.m_Rotate ? 1.4f * a * dx : a;
        const float B = element.m_Rotate ? 1.4f * a * dy : a;
        // Position 0 sits on the source, 1 on the view axis and 2 mirrored on the opposite side.
        // With p.x = 4, position 0.5 gives cx = 2 and 1.5 gives -2.
        const float cx = (1.0f - element.m_Position) * p.x;
        const float cy = (1.0f - element.m_Position) * p.y;
        ColorRGBAf col;
        if (element.m_UseLightColor)
        {
            col = ColorRGBAf(element.m_Color.r * record.color.r, element.m_Color.g * record.color.g,
                             element.m_Color.b * record.color.b, element.m_Color.a * record.color.a);
            // For light-coloured elements brightness is optional and leaves alpha alone. The other
            // branch applies it to all four channels and does not look at m_Fade.
            if (element.m_Fade)
            {
                col.r *= g;
                col.g *= g;
                col.b *= g;
            }
        }
        else
        {
            col =
                ColorRGBAf(element.m_Color.r * g, element.m_Color.g * g, element.m_Color.b * g, element.m_Color.a * g);
        }
        ColorRGBA32 color(ToByte(col.r), ToByte(col.g), ToByte(col.b), ToByte(col.a));
        // The conversion works on the clamped bytes, so a channel that overflowed is already at
        // 255. Alpha is coverage rather than colour and is kept as it is.
        if (linear)
        {
            color =
                ColorRGBA32(ToByte(GammaToLinearSpace(color.r / 255.0f)), ToByte(GammaToLinearSpace(color.g / 255.0f)),
                            ToByte(GammaToLinearSpace(color.b / 255.0f)), color.a);
        }
        // Rows hold x, y, u, v. When p.z is negative, A is too for an unrotated element, so cx - A
        // is the right-hand side and takes the cell's right edge. Taking v from 1 turns the
        // downward y round: a cell from 0 to 0.5 gets v from 1 to 0.5.
        const float corners[4][4] = {{cx - A, cy - B, cell[2], 1.0f - cell[1]},
                                     {cx + B, cy - A, cell[0], 1.0f - cell[1]},
                                     {cx + A, cy + B, cell[0], 1.0f - cell[3]},
                                     {cx - B, cy + A, cell[2], 1.0f - cell[3]}};
        for (const auto& corner : corners)
        {
            const float position[3] = {corner[0], corner[1], p.z};
            const float uv[2] = {corner[2], corner[3]};
            // Copied bytewise because out is raw vertex memory; the offsets 0, 12 and 16 follow
            // the order of the channels.
            std::memcpy(out, position, 12);
            std::memcpy(out + 12, &color, 4);
            std::memcpy(out + 16, uv, 8);
            out += kFlareVertexStride;
        }
    }
}

void Flare::DrawElements(const Vector3f& position, const FlareRecord& record, const ShaderChannelBindings& bindings,
                         float brightness)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // An empty list leaves here, before a chunk of zero vertices could be requested.
    if (device == nullptr || m_Elements.empty())
    {
        return;
    }
    const uint32_t count = uint32_t(m_Elements.size()) * 4u;
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    // When no vertex memory is available this flare is skipped for the frame.
    if (!vbo.GetChunk(kFlareVertexStride, count, 0, kPrimitiveQuads, &vertices, nullptr) || vertices == nullptr)
    {
        return;
    }
    WriteElementVertices(static_cast<uint8_t*>(vertices), position, record, brightness);
    // Writing has to be finished and the chunk released before DrawChunk can use it. The vertices
    // are in camera space already, so the caller must have set identity view and world matrices.
    vbo.ReleaseChunk(count, 0);
    VertexFormat* format = FlareVertexFormat().Get();
    vbo.DrawChunk(bindings, format != nullptr ? format->GetVertexDeclaration(kFlareChannels, nullptr) : nullptr);
}

LensFlare::LensFlare(MemLabelIdentifier label)
    : Behaviour(label)
{
}

void LensFlare::InitializeClass()
{
    // With this handler a moved component refreshes its record, and the manager does not have to
    // poll transforms.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnLensFlareTransformChanged, kMessageParamInt);
}

void LensFlare::Reset()
{
    Behaviour::Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Brightness = 1.0f;
    // The value has bits 1 and 2 set, so by default the occlusion ray passes through objects on
    // those two layers. The fade speed and the directional flag are not set here.
    m_IgnoreLayers.m_Bits = 6;
}

void LensFlare::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // A component that already has a record copies the loaded values into it. One without a handle
    // gets its record filled in AddToUpdateLists.
    if ((mode & 1) == 0 && m_Handle != -1)
    {
        UpdateRecord();
    }
}

void LensFlare::AddToUpdateLists()
{
    // The handle must come first, since UpdateRecord returns without one. The update must follow,
    // since a reused slot still holds the values of its former owner.
    m_Handle = FlareManager::Get().AddFlare();
    UpdateRecord();
}

void LensFlare::RemoveFromUpdateLists()
{
    if (m_Handle != -1)
    {
        FlareManager::Get().DeleteFlare(m_Handle);
    }
    // Clearing the handle makes a second removal harmless and stops a later transform change from
    // writing to a slot that another flare may have taken.
    m_Handle = -1;
}

void LensFlare::UpdateRecord()
{
    if (m_Handle == -1)
    {
        return;
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const auto* transform = gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr;
    Vector3f position(0.0f, 0.0f, 0.0f);
    if (transform != nullptr)
    {
        // The record's position has two meanings: the world-space forward axis for a directional
        // source, and the world position otherwise. Without a transform it stays at zero.
        position = m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    }
    // The asset's ID is recorded if the asset is loaded at this moment, and 0 otherwise.
    const InstanceID flare = FindLoadedObject(m_Flare.GetInstanceID()) != nullptr ? m_Flare.GetInstanceID() : 0;
    // Masking with 31 keeps the shift within 32 bits, beyond which it is undefined. Layer 5 gives
    // 32; without a GameObject layer 0 is assumed.
    const uint32_t layerBit = gameObject != nullptr ? 1u << (gameObject->GetLayer() & 31u) : 1u;
    FlareManager::Get().UpdateFlare(m_Handle, flare, position, m_Directional, m_Color, layerBit, m_IgnoreLayers.m_Bits,
                                    m_Brightness, m_FadeSpeed);
}

// The handle is left out on purpose of the layout: it is an index into the running manager's
// records and means nothing in saved data.
template <class TransferT>
void LensFlare::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
    transfer.Align();
}

FLARE_TRANSFERS(LensFlare)

void LensFlare::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The base class fields are read by the same transfer, so the GameObject and the enabled byte
    // are saved and put back along with the component's own.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const PPtr<Flare> flare = m_Flare;
    const ColorRGBAf color = m_Color;
    const float brightness = m_Brightness;
    const float fadeSpeed = m_FadeSpeed;
    const BitField ignore = m_IgnoreLayers;
    const bool directional = m_Directional;
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_Flare = flare;
        m_Color = color;
        m_Brightness = brightness;
        m_FadeSpeed = fadeSpeed;
        m_IgnoreLayers = ignore;
        m_Directional = directional;
    }
}

FlareLayer::FlareLayer(MemLabelIdentifier label)
    : Behaviour(label)
{
}

// Registers the camera on the same GameObject. Without one there is nothing to hold fades for, and
// the layer has no effect.
void FlareLayer::AddToUpdateLists()
{
    if (Camera* camera = CameraOfObject(*this))
    {
        FlareManager::Get().AddCamera(*camera);
    }
}

void FlareLayer::RemoveFromUpdateLists()
{
    if (Camera* camera = CameraOfObject(*this))
    {
        FlareManager::Get().RemoveCamera(*camera);
    }
}

template <class TransferT>
void FlareLayer::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
}

FLARE_TRANSFERS(FlareLayer)

void FlareLayer::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The layer has no serialised fields of its own, so the two base values are all there is to
    // restore.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
    }
}

#undef FLARE_TRANSFERS

FlareManager& FlareManager::Get()
{
    // Allocated once and never deleted, so components torn down during static destruction can
    // still reach it.
    static FlareManager* const manager = new FlareManager();
    // Checked on each call, so a destroyed material is made again, and a shader that could not be
    // found earlier gets another try.
    if (manager->GetMaterial() == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShaderByName(kFlareShaderName) : nullptr;
        Material* material = shader != nullptr ? Material::CreateWithShader(shader, kFlareMaterialHideFlags) : nullptr;
        manager->m_Material = material != nullptr ? material->GetInstanceID() : 0;
    }
    return *manager;
}

// The material is held by ID and looked up at each use, so a destroyed one shows up as null and
// not as a dangling pointer.
Material* FlareManager::GetMaterial() const
{
    return dynamic_cast<Material*>(FindLoadedObject(m_Material));
}

// Takes the first free slot before growing the list. Slots never move, which is what lets an index
// serve as a lasting handle.
int32_t FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if (!m_Records[i].used)
        {
            m_Records[i].used = true;
            // The new owner must not inherit the old one's fade, whichever camera is looking.
            // Indexing with i relies on the fade lists being as long as the records, which
            // AddCamera and the push_back below maintain.
            for (auto& [camera, fades] : m_Fades)
            {
                fades[i] = 0.0f;
            }
            return int32_t(i);
        }
    }
    m_Records.emplace_back();
    for (auto& [camera, fades] : m_Fades)
    {
        fades.push_back(0.0f);
    }
    return int32_t(m_Records.size() - 1);
}

void FlareManager::UpdateFlare(int32_t handle, InstanceID flare, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, uint32_t layerBit, uint32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    // An out-of-range handle, -1 included, is ignored.
    if (handle < 0 || size_t(handle) >= m_Records.size())
    {
        return;
    }
    FlareRecord& record = m_Records[size_t(handle)];
    record.flare = flare;
    record.position = position;
    record.directional = directional;
    record.color = color;
    record.layerBit = layerBit;
    record.ignoreLayers = ignoreLayers;
    record.brightness = brightness;
    record.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int32_t handle)
{
    if (handle >= 0 && size_t(handle) < m_Records.size())
    {
        // The slot is freed and not erased, because erasing would shift the later handles. After
        // deleting 1 out of 0 to 2, handle 2 still works and the next AddFlare returns 1.
        m_Records[size_t(handle)].used = false;
    }
}

void FlareManager::AddCamera(const Camera& camera)
{
    // All fades start at 0, so flares fade in for a new camera. Adding the same camera again
    // restarts them.
    m_Fades[camera.GetInstanceID()].assign(m_Records.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera& camera)
{
    m_Fades.erase(camera.GetInstanceID());
}

// Returns a pointer into the manager's own map, or null when the camera has no entry; it must not
// be kept after RemoveCamera.
const std::vector<float>* FlareManager::GetFades(const Camera& camera) const
{
    const auto found = m_Fades.find(camera.GetInstanceID());
    return found != m_Fades.end() ? &found->second : nullptr;
}

void FlareManager::Update()
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr || m_Records.empty())
    {
        return;
    }
    const auto found = m_Fades.find(camera->GetInstanceID());
    if (found == m_Fades.end())
    {
        return;
    }
    std::vector<float>& fades = found->second;
    // Guarantees a fade for each record before the loop indexes the list.
    fades.resize(m_Records.size(), 0.0f);
    const float farPlane = camera->GetFar();
    const Vector3f origin = camera->GetPosition();
    const TimeManager* time = GetTimeManager();
    // Outside play mode, or without a time manager, a whole second is assumed, so a fade speed of
    // 1 or more completes a fade-in in one update.
    const float delta = IsApplicationPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f;
    // With no raycast module the viewport and far-plane tests alone decide visibility.
    IRaycast* raycast = GetIPhysXRaycast();
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        if (!record.used)
        {
            continue;
        }
        float& f = fades[i];
        const float step = record.fadeSpeed * delta;
        // A directional source lies against its direction, where its ray runs and its flare is drawn.
        const Vector3f point = record.directional ? origin - record.position : record.position;
        const Vector3f viewport = camera->WorldToViewportPoint(point);
        float target = 0.0f;
        // A directional source has no real distance and is exempt. The negated comparison makes a
        // NaN depth count as beyond the far plane.
        const bool beyondFar = !record.directional && !(viewport.z < farPlane);
        if (!beyondFar && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f)
        {
            target = 1.0f;
            if (raycast != nullptr)
            {
                Vector3f direction = record.directional ? -record.position : record.position - origin;
                // For a positioned source the ray ends at the source, so objects behind it do not
                // hide it.
                float distance = record.directional ? kDirectionalRayLength : Magnitude(direction);
                const float length = Magnitude(direction);
                // A camera exactly at the source has no ray direction. The division and the ray
                // are skipped and the flare counts as visible.
                if (length > 0.0f)
                {
                    direction = direction / length;
                    // The inverted mask lets the ray hit everything except the ignored layers. Any
                    // hit hides the flare, however near the source it is.
                    if (raycast->RaycastFirstHitObject(Ray(origin, direction), distance, ~record.ignoreLayers) !=
                        nullptr)
                    {
                        target = 0.0f;
                    }
                }
            }
        }
        // Fading out runs at half the speed of fading in. With fade speed 3 and a delta of 0.02
        // the step is 0.06, so 0 to 1 takes 17 updates and the way back 34. The clamps keep f
        // between 0 and 1.
        if (target > f)
        {
            f = std::min(f + step, 1.0f);
        }
        else if (target < f)
        {
            f = std::max(f - step * 0.5f, 0.0f);
        }
    }
}

void FlareManager::RenderFlares()
{
    Material* material = GetMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Camera* camera = CurrentCamera();
    GfxDevice* device = GetUncheckedGfxDevice();
    // Leaves before any device state has changed, so there is nothing to restore.
    if (shader == nullptr || camera == nullptr || device == nullptr)
    {
        return;
    }
    // Must run before the fades are read, as it steps them and matches their number to the
    // records. It also means that fades advance once per flare render of a camera.
    Update();
    const std::vector<float>* fades = GetFades(*camera);
    if (fades == nullptr)
    {
        return;
    }
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The quads are built in camera space, so the device must not apply the view transform a
    // second time.
    device->SetViewMatrix(identity);
    // The last object drawn may have left its own world matrix.
    device->SetWorldMatrix(identity);
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    const float nearPlane = camera->GetNear();
    const FastPropertyName flareTexture("_FlareTexture");
    const Texture* previousTexture = nullptr;
    const ShaderChannelBindings* bindings = nullptr;
    for (size_t i = 0; i < m_Records.size() && i < fades->size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        const float f = (*fades)[i];
        // Freed and fully faded records are dropped before the asset lookup.
        auto* flare = record.used && f > 0.0f ? dynamic_cast<Flare*>(FindLoadedObject(record.flare)) : nullptr;
        auto* texture = flare != nullptr ? dynamic_cast<Texture*>(FindLoadedObject(flare->GetTextureID())) : nullptr;
        if (texture == nullptr)
        {
            continue;
        }
        // A directional source is placed against its direction at twice the near distance, 0.6
        // units for a near plane of 0.3. It is transformed as a vector, so the camera's position
        // plays no part. The short distance does not change its size on screen, as elements scale
        // with depth.
        const Vector3f p = record.directional ? worldToCamera.MultiplyVector3(record.position * (-2.0f * nearPlane))
                                              : worldToCamera.MultiplyPoint3(record.position);
        // Consecutive flares with the same texture share one pass setup. The texture is put in the
        // global sheet before the pass is set, so that the pass is set up with it.
        if (texture != previousTexture)
        {
            if (Prismark::PropertySheet* global = Prismark::GetGlobalPropertySheet())
            {
                global->SetTexture(flareTexture, texture);
            }
            ShaderKeywordState& keywords = GetGlobalKeywordState();
            bindings = material->SetPassWithShader(0, shader, keywords);
            previousTexture = texture;
        }
        // If the pass gave no bindings, this flare and those directly after it with the same
        // texture are not drawn.
        if (bindings != nullptr)
        {
            flare->DrawElements(p, record, *bindings, f * record.brightness);
        }
    }
    // Later drawing, such as the OnRenderObject callbacks that follow in the render step, expects
    // the matrices that were set before.
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

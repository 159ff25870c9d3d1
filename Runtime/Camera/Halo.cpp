/*
 * Draws halos as squares that face the camera, all in one triangle strip. A halo gets a handle
 * from the manager when it joins the update lists, and through it pushes its colour, layer,
 * position and size into a record, again whenever its transform changes. The manager, entered with
 * the render manager as a camera renderable, turns the records into view-space vertices and draws
 * them with a shared material made on demand. A handle of 0 means that the halo has no record. The
 * layer component adds no data of its own.
 */
#include "Runtime/Camera/Halo.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* kHaloShaderName = "Hidden/Internal-Halo";
// Not saved, not shown and kept when scenes unload.
constexpr HideFlags kHaloMaterialHideFlags = 61;
// 12 bytes of position, 4 of colour and 8 of texture coordinates. The stride, the channel mask
// below and the offsets in WriteHaloVertex describe the same layout and must change together.
constexpr uint32_t kHaloVertexStride = 24;
constexpr uint32_t kHaloChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// An id and not a pointer, so a material that has been destroyed is noticed at the next lookup and
// made again.
InstanceID g_HaloMaterial = 0;

void OnHaloTransformChanged(Object* receiver, int32_t, MessageData&)
{
    // The cast is unchecked; it relies on the handler being registered under Halo's class id.
    static_cast<Halo*>(receiver)->UpdateHalo();
}

// The halo's colour at view depth z (negative in front) for radius r: faded out over the nearest
// radius of its disc, 1/256 of itself at z = -r.
ColorRGBA32 FadedColor(ColorRGBA32 color, float z, float r)
{
    // The fade reaches a scale of 256, the full colour, exactly at two radii, so there is no jump
    // where this return takes over.
    if (z <= -2.0f * r)
    {
        return color;
    }
    // At z = -1.5r the scale is floor(127.5 + 0.5) + 1 = 129, and a channel of 200 becomes 200 *
    // 129 / 256 = 100. The caller must pass r above 0 and z no greater than -r; nearer than that
    // the value could turn negative, which does not convert to an unsigned integer.
    const uint32_t scale = uint32_t(std::floor(-255.0f * (z / r + 1.0f) + 0.5f)) + 1u;
    return ColorRGBA32(uint8_t((color.r * scale) >> 8), uint8_t((color.g * scale) >> 8),
                       uint8_t((color.b * scale) >> 8), uint8_t((color.a * scale) >> 8));
}

ColorRGBA32 ToActiveColorSpace(ColorRGBA32 color)
{
    if (GetActiveColorSpace() != kLinearColorSpace)
    {
        return color;
    }
    // Only red, green and blue go through the curve; alpha is merely scaled to 0..1.
    const ColorRGBAf linear(GammaToLinearSpace(color.r / 255.0f), GammaToLinearSpace(color.g / 255.0f),
                            GammaToLinearSpace(color.b / 255.0f), color.a / 255.0f);
    return ColorRGBA32::FromColorRGBAf(linear);
}

// Copies bytes, so the buffer needs no particular alignment, and moves the caller's pointer on by
// one vertex so that calls can follow one another.
void WriteHaloVertex(uint8_t*& out, float x, float y, float z, ColorRGBA32 color, float u, float v)
{
    const float position[3] = {x, y, z};
    const float uv[2] = {u, v};
    std::memcpy(out, position, 12);
    std::memcpy(out + 12, &color, 4);
    std::memcpy(out + 16, uv, 8);
    out += kHaloVertexStride;
}

VertexDeclaration* HaloVertexDeclaration()
{
    VertexFormatManager* formats = GetVertexFormatManager();
    VertexFormat* format = formats != nullptr ? formats->GetVertexFormatForChannelMask(kHaloChannels) : nullptr;
    return format != nullptr ? format->GetVertexDeclaration(kHaloChannels, nullptr) : nullptr;
}

// Despite its name it needs nothing of Behaviour, only a type that ProduceObject can make, which
// is why the manager can use it too.
template <class T>
void RegisterBehaviourClass(int32_t classID, ClassHookFunction initialize, ClassHookFunction cleanup)
{
    RegisterClassImplementation(
        classID, ClassImplementation{&ProduceObject<T>, int32_t(sizeof(T)), initialize, nullptr, cleanup});
}

const bool g_HaloClassesRegistered = []
{
    RegisterBehaviourClass<Halo>(Halo::kClassID, &Halo::InitializeClass, &Halo::CleanupClass);
    RegisterBehaviourClass<HaloLayer>(HaloLayer::kClassID, nullptr, nullptr);
    RegisterBehaviourClass<HaloManager>(HaloManager::kClassID, nullptr, nullptr);
    return true;
}();
} // namespace

// The transfers that run the templated one as it is; the checked read of each class is its own.
#define HALO_PLAIN_TRANSFERS(Class)                                                                                    \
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
    }

// Null when the slot is empty or holds another type, so callers check the result.
HaloManager* GetHaloManagerPtr()
{
    return dynamic_cast<HaloManager*>(GetManagerBySlot(kHaloManagerSlot));
}

// Makes the material on the first call and finds it by id afterwards. A failure stores nothing, so
// a later call tries again, for instance once the shader can be found.
Material* GetHaloMaterial()
{
    if (auto* material = dynamic_cast<Material*>(FindLoadedObject(g_HaloMaterial)))
    {
        return material;
    }
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(kHaloShaderName) : nullptr;
    if (shader == nullptr)
    {
        return nullptr;
    }
    Material* material = Material::CreateWithShader(shader, kHaloMaterialHideFlags);
    if (material == nullptr)
    {
        return nullptr;
    }
    if (Texture2D* falloff = GetBuiltinHaloTexture())
    {
        material->SetTexture(FastPropertyName("_HaloFalloff"), falloff);
    }
    g_HaloMaterial = material->GetInstanceID();
    return material;
}

// Writes 21 vertices: one leading centre, nine pairs of centre and rim, and two trailing centres.
// Render sizes its chunk and moves its pointer by kVerticesPerHalo, so that constant must agree
// with this count.
void WriteHaloStrip(uint8_t* out, const Vector3f& view, float size, ColorRGBA32 color)
{
    const float x = view.x;
    const float y = view.y;
    const float z = view.z;
    const float r = size;
    // Negative z is in front, so this brings the centre a third of the radius towards the camera
    // and makes the disc a shallow cone. At z = -10 and r = 3 the centre lies at -9.001. As Render
    // admits only z up to -r, the centre stays in front of the camera.
    const float centreZ = z + r * 0.333f;
    // The rim's eight points around the square of half-size r, with their texture coordinates.
    const float rim[8][4] = {{x - r, y, 0.0f, 0.5f},     {x - r, y - r, 0.0f, 0.0f}, {x, y - r, 0.5f, 0.0f},
                             {x + r, y - r, 1.0f, 0.0f}, {x + r, y, 1.0f, 0.5f},     {x + r, y + r, 1.0f, 1.0f},
                             {x, y + r, 0.5f, 1.0f},     {x - r, y + r, 0.0f, 1.0f}};
    // A fan around the centre written as one strip; the doubled first and last vertices join one
    // halo to the next through degenerate triangles.
    WriteHaloVertex(out, x, y, centreZ, color, 0.5f, 0.5f);
    // Nine rounds for eight points: the last one returns to rim[0] and closes the fan. In the run
    // centre, rim 0, centre, rim 1, the triangle of rim 0, centre and rim 1 is visible, while
    // those using the centre twice have no area.
    for (int i = 0; i <= 8; ++i)
    {
        WriteHaloVertex(out, x, y, centreZ, color, 0.5f, 0.5f);
        const float* p = rim[i % 8];
        WriteHaloVertex(out, p[0], p[1], z, color, p[2], p[3]);
    }
    WriteHaloVertex(out, x, y, centreZ, color, 0.5f, 0.5f);
    WriteHaloVertex(out, x, y, centreZ, color, 0.5f, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Halo

Halo::Halo(MemLabelIdentifier label)
    : Behaviour(label)
{
}

Halo::~Halo() = default;

void Halo::InitializeClass()
{
    // The manager draws from copied positions, so without this message a moved halo would stay
    // where it was.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnHaloTransformChanged, kMessageParamInt);
}

template <class TransferT>
void Halo::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    // Kinds that do not read leave the word as it was.
    SerializedColorRGBA color{m_Color.GetWord()};
    // The colour travels through a local wrapper and is written back afterwards, whichever kind of
    // transfer runs.
    transfer.Transfer(color, "m_Color");
    m_Color = ColorRGBA32::FromWord(color.rgba);
    transfer.Transfer(m_Size, "m_Size");
}

// Supplies five of the six transfers. The checked read is written by hand because it has to
// restore this class's own fields.
HALO_PLAIN_TRANSFERS(Halo)

// A record found corrupt part-way leaves the component as it was.
void Halo::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    // Saved before the read, which writes into the members as it goes. The handle is not
    // serialized and needs no copy.
    const ColorRGBA32 color = m_Color;
    const float size = m_Size;
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_Color = color;
        m_Size = size;
    }
}

// Transfer is defined only in this source file, so each kind used elsewhere must be instantiated
// here.
template void Halo::Transfer(BinaryWriteTransfer&);
template void Halo::Transfer(BinaryReadTransfer&);
template void Halo::Transfer(SwappedReadTransfer&);
template void Halo::Transfer(SafeReadTransfer&);
template void Halo::Transfer(TypeTreeTransfer&);
template void Halo::Transfer(RemapTransfer&);

void Halo::Reset()
{
    Behaviour::Reset();
    // Only the members change here; the manager's record keeps its copy until UpdateHalo next
    // runs.
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // A halo that already has a record must send its newly loaded values. One without a handle has
    // nothing to refresh, since AddToUpdateLists sends them when it registers.
    if (m_Handle != 0 && (mode & 1) == 0)
    {
        UpdateHalo();
    }
    // Called for its side effect, to have the material made by the time of drawing; Render asks
    // for it again and copes with a failure.
    GetHaloMaterial();
}

void Halo::AddToUpdateLists()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
    {
        return;
    }
    // AddHalo returns a blank record, so the values are sent at once. Each call must be paired
    // with a removal: a second one would overwrite the handle, and the first record could no
    // longer be reached.
    m_Handle = manager->AddHalo();
    UpdateHalo();
}

void Halo::RemoveFromUpdateLists()
{
    if (HaloManager* manager = GetHaloManagerPtr(); manager != nullptr && m_Handle != 0)
    {
        manager->RemoveHalo(m_Handle);
    }
    // Cleared even when the manager is gone, so that a later transform message finds no handle and
    // UpdateHalo returns early.
    m_Handle = 0;
}

void Halo::UpdateHalo()
{
    HaloManager* manager = GetHaloManagerPtr();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr || m_Handle == 0)
    {
        return;
    }
    auto* transform = static_cast<Transform*>(gameObject->GetTransform());
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // Layer 5 gives the mask 32, in the form that Render tests against the camera's culling mask.
    // The & 31 keeps the shift within the width of the word. A halo without a transform is placed
    // at the origin.
    manager->UpdateHalo(m_Handle, m_Color, 1u << (gameObject->GetLayer() & 31u), position, m_Size);
}

// ---------------------------------------------------------------------------------------------
// HaloLayer

HaloLayer::HaloLayer(MemLabelIdentifier label)
    : Behaviour(label)
{
}

// There are no fields beyond the base's, so the record is simply that of a Behaviour.
template <class TransferT>
void HaloLayer::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
}

HALO_PLAIN_TRANSFERS(HaloLayer)

// A record found corrupt part-way leaves the component as it was.
void HaloLayer::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The owner and the enabled byte are all that needs saving, as the class has no serialized
    // fields of its own.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
    }
}

template void HaloLayer::Transfer(BinaryWriteTransfer&);
template void HaloLayer::Transfer(BinaryReadTransfer&);
template void HaloLayer::Transfer(SwappedReadTransfer&);
template void HaloLayer::Transfer(SafeReadTransfer&);
template void HaloLayer::Transfer(TypeTreeTransfer&);
template void HaloLayer::Transfer(RemapTransfer&);

// ---------------------------------------------------------------------------------------------
// HaloManager

HaloManager::HaloManager(MemLabelIdentifier label)
    : LevelGameManager(label)
{
}

HaloManager::~HaloManager() = default;

void HaloManager::AfterLoad(int32_t mode)
{
    LevelGameManager::AfterLoad(mode);
    // Once, however often the manager is loaded: every entry would draw the halos again.
    RenderManager& manager = GetRenderManager();
    manager.RemoveCameraRenderable(this);
    manager.AddCameraRenderable(this, kRenderQueue);
}

void HaloManager::CleanupBeforeDelete()
{
    // The render manager was given this object's pointer, so the entry has to go before the object
    // does. If the render manager no longer exists, there is nothing to remove.
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveCameraRenderable(this);
    }
    LevelGameManager::CleanupBeforeDelete();
}

int32_t HaloManager::AddHalo()
{
    // Handles start at 1, which leaves 0 free to mean none. The records stay in ascending order,
    // so the last handle plus one is unique among them: after 1, 2, 3 lose 2, the next is 4. If 3
    // is removed instead, 3 is given out again, which is harmless because its halo has cleared its
    // own copy.
    const int32_t handle = m_Records.empty() ? 1 : m_Records.back().handle + 1;
    Record& record = m_Records.emplace_back();
    record.handle = handle;
    return handle;
}

// A linear search that stops at the first match, as handles are unique. An unknown handle changes
// nothing.
void HaloManager::UpdateHalo(int32_t handle, ColorRGBA32 color, uint32_t layerMask, const Vector3f& position,
                             float size)
{
    for (Record& record : m_Records)
    {
        if (record.handle == handle)
        {
            record.position = position;
            record.color = color;
            record.layerMask = layerMask;
            record.size = size;
            return;
        }
    }
}

void HaloManager::RemoveHalo(int32_t handle)
{
    const auto it =
        std::find_if(m_Records.begin(), m_Records.end(), [handle](const Record& r) { return r.handle == handle; });
    if (it != m_Records.end())
    {
        // Erasing keeps the order of the rest. Filling the gap with the last record would break
        // AddHalo, which expects the greatest handle at the end.
        m_Records.erase(it);
    }
}

void HaloManager::Render(const CullResults& results, const ShaderKeywordState& keywords)
{
    // Halos are left out altogether when the camera renders with a replacement shader.
    if (m_Records.empty() || results.replacementShader != nullptr)
    {
        return;
    }
    Material* material = GetHaloMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr
                         ? dynamic_cast<Camera*>(FindLoadedObject(renderManager->GetCurrentCameraID()))
                         : nullptr;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (shader == nullptr || camera == nullptr || device == nullptr)
    {
        return;
    }
    // The limit applies before culling: only the first kMaxHalos records are considered, and one
    // that is culled still uses up a place.
    const size_t count = std::min(m_Records.size(), size_t(kMaxHalos));
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    // Sized for the case that each record is visible; the number really used is given at release.
    if (!vbo.GetChunk(kHaloVertexStride, uint32_t(count * kVerticesPerHalo), 0, kPrimitiveTriangleStrip, &vertices,
                      nullptr) ||
        vertices == nullptr)
    {
        return;
    }
    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    auto* out = static_cast<uint8_t*>(vertices);
    uint32_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Record& record = m_Records[i];
        const float r = record.size;
        // A size of zero or less (or not a number) has no disc; its fade would divide by it.
        if (!(r > 0.0f))
        {
            continue;
        }
        const Vector3f view = worldToCamera.MultiplyPoint3(record.position);
        // Skips a halo whose centre is nearer than its radius, so at r = 2 a z of -1.5 is not
        // drawn. FadedColor depends on this limit. Written as a negation, the test also rejects a
        // z that is not a number.
        if (!(view.z <= -r) || (cullingMask & record.layerMask) == 0)
        {
            continue;
        }
        // The fade works on the stored colour, and the faded result is then converted for the
        // active colour space.
        const ColorRGBA32 color = ToActiveColorSpace(FadedColor(record.color, view.z, r));
        WriteHaloStrip(out, view, r, color);
        // Moves on only for halos that were written, so the vertices stay packed from the start
        // and the count alone describes them.
        out += kHaloVertexStride * kVerticesPerHalo;
        ++written;
    }
    vbo.ReleaseChunk(written * kVerticesPerHalo, 0);

    const Matrix4x4f savedView = device->GetViewMatrix();
    // Saved as well, although only the view is set here, so that the caller gets both matrices
    // back whatever the pass does to them.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in view space; with the camera's view matrix left in place they
    // would be transformed twice.
    device->SetViewMatrix(identity);
    // A copy, so the caller's keywords cannot be changed by setting the pass.
    ShaderKeywordState passKeywords = keywords;
    if (const ShaderChannelBindings* bindings = material->SetPassWithShader(0, shader, passKeywords, 0))
    {
        vbo.DrawChunk(*bindings, HaloVertexDeclaration());
    }
    // Outside the condition above, so the matrices return even when the pass gave no bindings and
    // nothing was drawn.
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

#undef HALO_PLAIN_TRANSFERS

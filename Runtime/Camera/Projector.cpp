#include "Runtime/Camera/Projector.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/RendererLighting.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
constexpr int32_t kGeometryQueue = 2000;
constexpr float kMinimumClipDepth = 0.01f;
constexpr float kMinimumMagnitude = 1e-8f;

// Away from zero by at least the minimum magnitude, keeping the sign (zero becomes positive).
float AwayFromZero(float value)
{
    if (std::fabs(value) >= kMinimumMagnitude)
    {
        return value;
    }
    return value < 0.0f ? -kMinimumMagnitude : kMinimumMagnitude;
}

// The identity with its first row (0, 0, 1, 0): x of the result is the input's z.
Matrix4x4f DepthToX()
{
    Matrix4x4f m;
    m.SetIdentity();
    m[0] = 0.0f;
    m[4] = 0.0f;
    m[8] = 1.0f;
    m[12] = 0.0f;
    return m;
}

Material* ResolveMaterial(const PPtr<Material>& reference)
{
    return dynamic_cast<Material*>(FindLoadedObject(reference.GetInstanceID()));
}

bool ShaderIgnoresProjectors(const Material* material)
{
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && runtime->ignoreProjector;
}

const bool g_ProjectorRegistered = []
{
    RegisterClassImplementation(
        Projector::kClassID,
        ClassImplementation{&ProduceObject<Projector>, int32_t(sizeof(Projector)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

Projector::Projector(MemLabelIdentifier label)
    : Behaviour(label)
{
}

Projector::~Projector()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveCameraRenderable(this);
    }
}

template <class TransferT>
void Projector::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Fields.nearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_Fields.farClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_Fields.fieldOfView, "m_FieldOfView");
    transfer.Transfer(m_Fields.aspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Fields.orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_Fields.orthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Fields.material, "m_Material");
    transfer.Transfer(m_Fields.ignoreLayers, "m_IgnoreLayers");
}

void Projector::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Projector::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Projector::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Projector::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Projector::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the projector as it was.
void Projector::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const Fields fields = m_Fields;
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_Fields = fields;
    }
}

template void Projector::Transfer(BinaryWriteTransfer&);
template void Projector::Transfer(BinaryReadTransfer&);
template void Projector::Transfer(SwappedReadTransfer&);
template void Projector::Transfer(SafeReadTransfer&);
template void Projector::Transfer(TypeTreeTransfer&);
template void Projector::Transfer(RemapTransfer&);

void Projector::Reset()
{
    Behaviour::Reset();
    m_Fields = Fields();
}

void Projector::CheckConsistency()
{
    Behaviour::CheckConsistency();
    Fields& f = m_Fields;
    // A non-finite plane would keep every comparison below false; such a value is put back to its
    // default first.
    const Fields defaults;
    if (!std::isfinite(f.nearClipPlane))
    {
        f.nearClipPlane = defaults.nearClipPlane;
    }
    if (!std::isfinite(f.farClipPlane))
    {
        f.farClipPlane = defaults.farClipPlane;
    }
    if (f.orthographic)
    {
        if (std::fabs(f.farClipPlane - f.nearClipPlane) < kMinimumClipDepth)
        {
            f.farClipPlane = f.farClipPlane < f.nearClipPlane ? f.nearClipPlane - kMinimumClipDepth
                                                              : f.nearClipPlane + kMinimumClipDepth;
        }
    }
    else
    {
        f.nearClipPlane = std::fmax(f.nearClipPlane, kMinimumClipDepth);
        f.farClipPlane = std::fmax(f.farClipPlane, f.nearClipPlane + kMinimumClipDepth);
    }
    f.fieldOfView = std::isfinite(f.fieldOfView) ? AwayFromZero(f.fieldOfView) : defaults.fieldOfView;
    f.aspectRatio = std::isfinite(f.aspectRatio) ? AwayFromZero(f.aspectRatio) : defaults.aspectRatio;
    f.orthographicSize =
        std::isfinite(f.orthographicSize) ? AwayFromZero(f.orthographicSize) : defaults.orthographicSize;
}

int32_t Projector::GetRenderQueueKey() const
{
    const Material* material = ResolveMaterial(m_Fields.material);
    if (material == nullptr)
    {
        return kAfterOpaqueQueue;
    }
    const int32_t queue = material->GetEffectiveRenderQueue();
    return queue == kGeometryQueue ? kAfterOpaqueQueue : queue;
}

void Projector::AddToUpdateLists()
{
    RenderManager& manager = GetRenderManager();
    manager.RemoveCameraRenderable(this);
    manager.AddCameraRenderable(this, GetRenderQueueKey());
}

void Projector::RemoveFromUpdateLists()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveCameraRenderable(this);
    }
}

Projector::Matrices Projector::ComputeMatrices(const Fields& f, const Matrix4x4f& worldToLocal)
{
    Matrix4x4f projection;
    if (f.orthographic)
    {
        const float halfWidth = f.orthographicSize * f.aspectRatio;
        projection.SetOrtho(-halfWidth, halfWidth, -f.orthographicSize, f.orthographicSize, f.nearClipPlane,
                            f.farClipPlane);
    }
    else
    {
        projection.SetPerspective(f.fieldOfView, f.aspectRatio, f.nearClipPlane, f.farClipPlane);
    }
    // The projector looks along its local +z; the projection looks along -z.
    const Vector3f lookAlongZ(1.0f, 1.0f, -1.0f);

    Matrices m;
    m.projector.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    m.projector *= projection;
    m.projector.Scale(lookAlongZ);
    m.projector.Scale(Vector3f(0.5f, 0.5f, 1.0f));
    m.projector *= worldToLocal;

    const float inverseFar = 1.0f / f.farClipPlane;
    m.distance = DepthToX();
    m.distance.Scale(Vector3f(inverseFar, inverseFar, inverseFar));
    m.distance *= worldToLocal;

    const float inverseRange = 1.0f / (f.farClipPlane - f.nearClipPlane);
    m.clip = DepthToX();
    m.clip.Scale(Vector3f(inverseRange, inverseRange, inverseRange));
    m.clip.Translate(Vector3f(-f.nearClipPlane, -f.nearClipPlane, -f.nearClipPlane));
    m.clip *= worldToLocal;

    m.culling = projection;
    m.culling.Scale(lookAlongZ);
    m.culling *= worldToLocal;
    return m;
}

void Projector::Render(const CullResults& results, const ShaderKeywordState& keywords)
{
    Material* material = ResolveMaterial(m_Fields.material);
    if (material == nullptr || results.replacementShader != nullptr)
    {
        return;
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera =
        manager != nullptr ? dynamic_cast<const Camera*>(FindLoadedObject(manager->GetCurrentCameraID())) : nullptr;
    if (gameObject == nullptr || camera == nullptr || (camera->GetCullingMask() & (1u << gameObject->GetLayer())) == 0)
    {
        return;
    }
    auto* transform = static_cast<Transform*>(gameObject->GetTransform());
    Shader* shader = material->GetShader();
    const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (transform == nullptr || runtime == nullptr || runtime->GetSubShaderCount() == 0)
    {
        return;
    }

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrices matrices = ComputeMatrices(m_Fields, transform->GetWorldToLocalMatrix());
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(matrices.culling, planes);

    ShaderKeywordState passKeywords = keywords;
    const int32_t passCount = runtime->GetSubShader(0).GetPassCount();
    BuiltinShaderValues& builtins = device.GetBuiltinValues();
    for (const VisibleNode& node : results.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBFrustum(node.worldAABB, planes) ||
            (m_Fields.ignoreLayers.m_Bits & (1u << (uint32_t(renderer->GetLayer()) & 31u))) != 0)
        {
            continue;
        }
        Matrix4x4f value = matrices.projector;
        value *= node.worldMatrix;
        builtins.matrices[kBuiltinMatrixProjector] = value;
        value = matrices.distance;
        value *= node.worldMatrix;
        builtins.matrices[kBuiltinMatrixProjectorDistance] = value;
        value = matrices.clip;
        value *= node.worldMatrix;
        builtins.matrices[kBuiltinMatrixProjectorClip] = value;
        ApplyWorldMatrixAndType(node.worldMatrix, node.transformType);
        for (int32_t pass = 0; pass < passCount; ++pass)
        {
            const ShaderChannelBindings* bindings = material->SetPassWithShader(pass, shader, passKeywords, 0);
            if (bindings == nullptr)
            {
                continue;
            }
            for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                if (ShaderIgnoresProjectors(dynamic_cast<Material*>(FindLoadedObject(renderer->GetMaterial(slot)))))
                {
                    continue;
                }
                renderer->Render(renderer->GetSubsetIndex(slot), *bindings);
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

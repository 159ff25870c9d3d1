/*
 * Draws the GUI elements for a camera and finds the one under a screen position. Elements queue
 * their instance IDs into one set shared by all layers; a render applies that queue, sorts the
 * elements by local z and draws those the camera's culling mask admits. Hit tests walk the same
 * set but leave the queue alone. The camera renderer and GUIElement's hit-test slot reach this
 * code through functions installed at start-up and taken out again at shutdown.
 */
#include "Runtime/Camera/GUILayer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
// Elements on this layer are drawn but never hit.
constexpr uint32_t kIgnoreRaycastLayer = 2;

// Created by InitializeClass and freed by CleanupClass, so users of GetGUIElementSet have to allow
// for null.
std::unique_ptr<GUIElementSet> g_GUIElementSet;

// An element without a game object or transform counts as z 0 for both drawing order and hit
// tests.
float LocalZ(const GUIElement& element)
{
    const Vorla::GameObject* gameObject = element.GetGameObjectPtr();
    const auto* transform = gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

uint32_t LayerBit(const GUIElement& element)
{
    const Vorla::GameObject* gameObject = element.GetGameObjectPtr();
    // The & 31 keeps the shift within 32 bits: layer 33 would give bit 1. Without a game object
    // the result is 0, which matches no mask, so such an element is neither drawn nor hit.
    return gameObject != nullptr ? 1u << (gameObject->GetLayer() & 31u) : 0u;
}

Camera* CameraOf(GUILayer& layer)
{
    Vorla::GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::kClassID))
                                 : nullptr;
}

// The camera render's entry: the camera's own enabled layer draws.
void RenderCameraGUILayer(Camera& camera)
{
    Vorla::GameObject* gameObject = camera.GetGameObjectPtr();
    auto* layer = gameObject != nullptr
                      ? dynamic_cast<GUILayer*>(gameObject->FindComponentOfExactClass(GUILayer::kClassID))
                      : nullptr;
    if (layer != nullptr && layer->GetEnabled())
    {
        layer->RenderGUILayer();
    }
}

GUIElement* HitTestLayer(Behaviour& layer, const Vector3f& screenPosition)
{
    auto* guiLayer = dynamic_cast<GUILayer*>(&layer);
    return guiLayer != nullptr ? guiLayer->HitTest(Vector2f(screenPosition.x, screenPosition.y)) : nullptr;
}

void InstallGUILayerServices()
{
    // The current services are read, changed in one slot and written back, so that entries set by
    // others survive.
    CameraRenderServices services = GetCameraRenderServices();
    services.renderGUILayer = &RenderCameraGUILayer;
    SetCameraRenderServices(services);
    SetGUILayerHitTest(&HitTestLayer);
}

void RemoveGUILayerServices()
{
    CameraRenderServices services = GetCameraRenderServices();
    services.renderGUILayer = nullptr;
    SetCameraRenderServices(services);
    SetGUILayerHitTest(nullptr);
}

const RegisterInitCallbacksOnLoad g_GUILayerServices(&InstallGUILayerServices, &RemoveGUILayerServices, 1);

const bool g_GUILayerRegistered = []
{
    RegisterClassImplementation(GUILayer::kClassID,
                                ClassImplementation{&ProduceObject<GUILayer>, int32_t(sizeof(GUILayer)),
                                                    &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass});
    return true;
}();
} // namespace

void GUIElementSet::ApplyPendingChanges()
{
    // Changes apply in the order they were queued, so the last one for an ID decides: an element
    // enabled and then disabled between two renders ends up outside the set.
    for (const auto& [add, id] : m_Pending)
    {
        if (add)
        {
            m_Elements.insert(id);
        }
        else
        {
            m_Elements.erase(id);
        }
    }
    m_Pending.clear();
}

GUIElementSet* GetGUIElementSet()
{
    return g_GUIElementSet.get();
}

GUILayer::GUILayer(MemLabelIdentifier label)
    : Behaviour(label)
{
}

template <class TransferT>
void GUILayer::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
}

void GUILayer::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void GUILayer::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void GUILayer::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void GUILayer::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // Unlike the other transfers, this one wraps the fields in a root field carrying the class
    // name; BeginField and EndField must stay paired.
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void GUILayer::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the layer as it was.
void GUILayer::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Both values are saved before the read because the transfer writes straight into this object;
    // they are put back if the record proves corrupt.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
    }
}

template void GUILayer::Transfer(BinaryWriteTransfer&);
template void GUILayer::Transfer(BinaryReadTransfer&);
template void GUILayer::Transfer(SwappedReadTransfer&);
template void GUILayer::Transfer(SafeReadTransfer&);
template void GUILayer::Transfer(TypeTreeTransfer&);
template void GUILayer::Transfer(RemapTransfer&);

void GUILayer::InitializeClass()
{
    g_GUIElementSet = std::make_unique<GUIElementSet>();
}

void GUILayer::CleanupClass()
{
    g_GUIElementSet.reset();
}

void GUILayer::RenderGUILayer()
{
    GUIElementSet* set = GetGUIElementSet();
    if (set == nullptr)
    {
        return;
    }
    // This comes before the empty check; otherwise the first elements ever queued would find the
    // set empty, return early and never get in.
    set->ApplyPendingChanges();
    Camera* camera = CameraOf(*this);
    if (set->GetElements().empty() || camera == nullptr)
    {
        return;
    }
    std::vector<GUIElement*> elements;
    elements.reserve(set->GetElements().size());
    for (const InstanceID id : set->GetElements())
    {
        // The set holds IDs, not pointers, so an ID that no longer leads to a GUI element is
        // simply skipped.
        if (auto* element = dynamic_cast<GUIElement*>(FindLoadedObject(id)))
        {
            elements.push_back(element);
        }
    }
    // Lower z draws first, so higher z lands on top, in line with HitTest preferring the highest
    // z. The sort is not stable: elements with equal z have no guaranteed order.
    std::sort(elements.begin(), elements.end(),
              [](const GUIElement* a, const GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    const uint32_t cullingMask = camera->GetCullingMask();
    const Rectf pixelRect = camera->GetPixelRect(true);
    for (GUIElement* element : elements)
    {
        if ((LayerBit(*element) & cullingMask) != 0)
        {
            element->RenderGUIElement(pixelRect);
        }
    }
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = CameraOf(*this);
    GUIElementSet* set = GetGUIElementSet();
    if (camera == nullptr || set == nullptr)
    {
        return nullptr;
    }
    const Rectf pixelRect = camera->GetPixelRect(true);
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, 0.0f));
    // Written as a negated range test so that a NaN coordinate is rejected too. The upper bounds
    // are exclusive, as in GUIElement::HitTest.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
    {
        return nullptr;
    }
    // The point is scaled by the window's size while element rects use the camera's: callers rely on it.
    const Rectf& window = GetRenderManager().GetWindowRect();
    // In an 800 x 600 window, viewport (0.5, 0.25) becomes the point (400, 150).
    const Vector2f point(window.width * viewport.x, window.height * viewport.y);
    // Clears bit 2 from the culling mask: 0xFFFFFFFF becomes 0xFFFFFFFB.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);
    GUIElement* best = nullptr;
    // Starting at negative infinity lets any finite z win, negative ones included.
    float bestZ = -std::numeric_limits<float>::infinity();
    // Pending changes are not applied here, so an element enabled since the last layer render
    // cannot be hit yet.
    for (const InstanceID id : set->GetElements())
    {
        auto* element = dynamic_cast<GUIElement*>(FindLoadedObject(id));
        if (element == nullptr || (LayerBit(*element) & mask) == 0 || !element->HitTest(point, pixelRect))
        {
            continue;
        }
        const float z = LocalZ(*element);
        // The strict comparison keeps the first element met in the set's order when two share the
        // same z.
        if (z > bestZ)
        {
            bestZ = z;
            best = element;
        }
    }
    return best;
}

/*
 * Queues elements in and out of the set that GUI layers draw from, tests a point against an
 * element's rectangle, and forwards layer hit tests through a function slot. The slot is filled by
 * the GUI layer code, so callers reach its test without naming the layer class.
 */
#include "Runtime/Camera/GUIElement.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Serialize/TransferPrimitives.h"

namespace
{
GUILayerHitTestFunction g_GUILayerHitTest = nullptr;

Object* ProduceNothing(MemLabelIdentifier, int32_t)
{
    return nullptr;
}

// Abstract: the factory makes nothing; the subclasses register themselves.
const bool g_GUIElementRegistered = []
{
    RegisterClassImplementation(GUIElement::kClassID,
                                ClassImplementation{&ProduceNothing, sizeof(GUIElement), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

GUIElement::GUIElement(MemLabelIdentifier label)
    : Behaviour(label)
{
}

GUIElement::~GUIElement() = default;

void GUIElement::AddToUpdateLists()
{
    // The set exists only between GUILayer's InitializeClass and CleanupClass; outside that span
    // the change is dropped, not kept for later.
    if (GUIElementSet* set = GetGUIElementSet())
    {
        set->QueueAdd(GetInstanceID());
    }
}

void GUIElement::RemoveFromUpdateLists()
{
    if (GUIElementSet* set = GetGUIElementSet())
    {
        set->QueueRemove(GetInstanceID());
    }
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // With x 10 and width 20, points from 10 up to but not including 30 hit, so two elements
    // sharing an edge never both claim it.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

template <class TransferT>
void GUIElement::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(GUIElement)

template void GUIElement::Transfer(BinaryWriteTransfer&);
// The template's body is in this source file, so each transfer type used elsewhere needs its
// instantiation here.
template void GUIElement::Transfer(BinaryReadTransfer&);
template void GUIElement::Transfer(SwappedReadTransfer&);
template void GUIElement::Transfer(SafeReadTransfer&);
template void GUIElement::Transfer(TypeTreeTransfer&);
template void GUIElement::Transfer(RemapTransfer&);

void SetGUILayerHitTest(GUILayerHitTestFunction hitTest)
{
    g_GUILayerHitTest = hitTest;
}

GUIElement* GUILayerHitTest(Behaviour& layer, const Vector3f& screenPosition)
{
    return g_GUILayerHitTest != nullptr ? g_GUILayerHitTest(layer, screenPosition) : nullptr;
}

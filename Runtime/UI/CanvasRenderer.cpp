/*
 * Holds one UI element's vertices, colour, material and texture and copies them into batch
 * elements in its canvas's draw list. Setters store a value, record dirty bits and queue the
 * renderer with CanvasManager; SyncToElements later writes the marked fields. AttachToCanvas gives
 * the renderer its own slot and, for masks, a closing one. Hierarchy changes flag the draw list
 * for regathering instead. Elements borrow the vertex array, so they must let go of it before it
 * is freed.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/ComponentQueries.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIStencilProperties.h"

#include <cstring>
#include <limits>

namespace UI
{
namespace
{
constexpr HideFlags kStencilMaterialHideFlags = 61;

void HandleRendererTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(uint32_t(data.GetInt()));
}

void HandleRendererGroupChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

Material* FindMaterial(InstanceID id)
{
    // Looked up afresh on each call, so a material destroyed in the meantime gives null, as do ID
    // 0 and an object of another type.
    Object* object = id != 0 ? FindLoadedObject(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Material::kClassID) ? static_cast<Material*>(object) : nullptr;
}

MinMaxAABB BoundsOfVertices(const UIVertex* vertices, int32_t count)
{
    MinMaxAABB box;
    // With a count of 0 the array isn't touched and may be null; the box is returned in its
    // default state.
    for (int32_t i = 0; i < count; ++i)
    {
        box.Encapsulate(vertices[i].position);
    }
    return box;
}

Transform* RendererTransformOf(const Vorla::Component& component)
{
    Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

// Marks the canvas and, going up, each parent canvas for regathering, passing a parent only while
// its element list is empty (a list with elements already has a placeholder to regather from).
void RegatherUpwards(Canvas& canvas)
{
    canvas.MarkRegather();
    for (Canvas* parent = canvas.GetParentCanvas(); parent != nullptr; parent = parent->GetParentCanvas())
    {
        // Marked before the test, so the first parent that has elements is included and the walk
        // ends there.
        parent->MarkRegather();
        if (!parent->GetDrawList().GetElements().empty())
        {
            break;
        }
    }
}
} // namespace

CanvasRenderer::CanvasRenderer(MemLabelIdentifier label)
    : Vorla::Component(label)
{
}

CanvasRenderer::~CanvasRenderer() = default;

void CanvasRenderer::InitializeClass()
{
    // Registered with an int parameter because the handler takes the mask of transform changes
    // from it.
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleRendererTransformChanged, kMessageParamInt);
    RegisterMessageHandler(kClassID, kCanvasGroupChanged, &HandleRendererGroupChanged);
}

template <class TransferT>
void CanvasRenderer::Transfer(TransferT& transfer)
{
    // Nothing of the renderer's own is stored: vertices, colour, material and texture have to be
    // set again after a load.
    Vorla::Component::Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(CanvasRenderer)

template void CanvasRenderer::Transfer(BinaryWriteTransfer&);
template void CanvasRenderer::Transfer(BinaryReadTransfer&);
template void CanvasRenderer::Transfer(SwappedReadTransfer&);
template void CanvasRenderer::Transfer(SafeReadTransfer&);
template void CanvasRenderer::Transfer(TypeTreeTransfer&);
template void CanvasRenderer::Transfer(RemapTransfer&);

Canvas* CanvasRenderer::GetCanvas() const
{
    // The canvas is remembered by ID, not by pointer, so one that has been destroyed reads as
    // null.
    Object* object = m_CanvasID != 0 ? FindLoadedObject(m_CanvasID) : nullptr;
    return object != nullptr && object->ClassIDOfInstance() == Canvas::kClassID ? static_cast<Canvas*>(object)
                                                                                : nullptr;
}

void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    const InstanceID id = canvas != nullptr ? canvas->GetInstanceID() : 0;
    if (id != m_CanvasID)
    {
        if (CanvasManager* manager = GetCanvasManager())
        {
            // Has to run while m_CanvasID still names the old canvas; after the assignment
            // GetCanvas would lead to the new canvas's set, and the old set would keep this
            // renderer. Queueing with the new canvas is left to the next MarkDirty.
            manager->RemoveDirtyRenderer(GetCanvas(), *this);
        }
    }
    m_CanvasID = id;
}

void CanvasRenderer::MarkDirty(uint16_t bits)
{
    // Bits add up until a sync writes them, and they are kept even when there is no manager or
    // canvas to queue with.
    m_DirtyBits = uint16_t(m_DirtyBits | bits);
    if (CanvasManager* manager = GetCanvasManager())
    {
        manager->AddDirtyRenderer(GetCanvas(), *this);
    }
}

void CanvasRenderer::DropElementVertexReferences()
{
    // Elements point into m_Vertices, so this must run before that array is released or replaced.
    // The list is flagged because its content changes outside a sync.
    for (DrawElementSlot* slot : {&m_OwnSlot, &m_ClosingSlot})
    {
        if (CanvasBatchElement* element = slot->GetElement())
        {
            element->vertices = nullptr;
            element->vertexCount = 0;
            slot->list->elementsChanged = true;
        }
    }
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (color.r != m_Color.r || color.g != m_Color.g || color.b != m_Color.b || color.a != m_Color.a)
    {
        m_Color = color;
    }
    MarkDirty(kDirtyColor);
}

void CanvasRenderer::SetIsMask(bool isMask)
{
    // Repeating the current state must stop here: CreateStencilMaterials overwrites the stored
    // IDs, and the copies they named would be left behind.
    if ((m_IsMask != 0) == isMask)
    {
        return;
    }
    m_IsMask = isMask ? 1 : 0;
    if (isMask)
    {
        CreateStencilMaterials();
    }
    else
    {
        DestroyStencilMaterials();
    }
    // The canvas regathers, adding or dropping the closing element.
    OnTransformChanged(kSiblingOrderChanged);
    MarkDirty(kDirtyMaterial);
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    const InstanceID materialID = material != nullptr ? material->GetInstanceID() : 0;
    const InstanceID textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    const bool changed = materialID != m_MaterialID || textureID != m_TextureID;
    if (materialID != m_MaterialID)
    {
        // Set before the copies are rebuilt, since CreateStencilMaterials finds its source through
        // this ID. The old copies go first, while their IDs are still known. A change of texture
        // alone leaves the copies as they are.
        m_MaterialID = materialID;
        DestroyStencilMaterials();
        if (m_IsMask != 0)
        {
            CreateStencilMaterials();
        }
    }
    m_TextureID = textureID;
    if (changed)
    {
        MarkDirty(kDirtyMaterial);
    }
}

void CanvasRenderer::SetVertices(const UIVertex* vertices, int32_t count)
{
    if (count < 0)
    {
        count = 0;
    }
    // With an unchanged count the array is overwritten in place and the pointers held by elements
    // stay valid. A new count means a new array, so the elements are detached first.
    if (count != m_VertexCount)
    {
        DropElementVertexReferences();
        m_Vertices.reset();
        m_VertexCount = 0;
        if (count > 0)
        {
            m_Vertices.reset(new UIVertex[size_t(count)]);
        }
        m_VertexCount = count;
    }
    if (count > 0 && vertices != nullptr)
    {
        std::memcpy(m_Vertices.get(), vertices, size_t(count) * sizeof(UIVertex));
    }
    // The three bits belong together: local bounds come from the vertices and the rect comes from
    // the bounds.
    MarkDirty(kDirtyRect | kDirtyLocalBounds | kDirtyVertices);
}

void CanvasRenderer::Clear()
{
    DropElementVertexReferences();
    m_Vertices.reset();
    m_VertexCount = 0;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The stencil copies are made from this material, so with ID 0 there are none to destroy.
    if (m_MaterialID != 0)
    {
        m_MaterialID = 0;
        DestroyStencilMaterials();
    }
    m_TextureID = 0;
    // The last bit lets the next sync pass its inactive check, so a renderer cleared while hidden
    // still empties its elements.
    MarkDirty(kDirtyRect | kDirtyLocalBounds | kDirtyMaterial | kDirtyVertices | kDirtyColor | kDirtyEvenWhileInactive);
}

void CanvasRenderer::CreateStencilMaterials()
{
    // A mask is drawn with two altered copies of its material, one for the opening and one for the
    // closing element. If the source isn't loaded, no copies are made and their IDs stay as they
    // were.
    Material* source = FindMaterial(m_MaterialID);
    if (source == nullptr)
    {
        return;
    }
    const FastPropertyName stencil(UIStencilProperties::kStencil);
    const FastPropertyName stencilOp(UIStencilProperties::kStencilOp);
    const FastPropertyName readMask(UIStencilProperties::kStencilReadMask);
    const FastPropertyName writeMask(UIStencilProperties::kStencilWriteMask);
    const FastPropertyName colorMask(UIStencilProperties::kColorMask);
    const bool hasStencil = source->HasProperty(stencil);
    // A source without the property counts as 0; the values derived from it are then unused, since
    // the writes that need them check hasStencil.
    const float s = hasStencil ? source->GetFloat(stencil) : 0.0f;
    // Truncation of a stored float: out-of-range values count as 0 rather than overflow.
    const int32_t n = s > -2147483648.0f && s < 2147483648.0f ? int32_t(s) : 0;
    // The stencil value picks the bit this mask adds: 1 gives bit 2 and a combined value of 3.
    // Masking with 31 keeps the shift inside 32 bits, so 33 also picks bit 2, and shifting an
    // unsigned 1 allows for the top bit.
    const int32_t bit = int32_t(1u << (uint32_t(n) & 31u));

    Material* opening = Material::CreateWithMaterial(source, kStencilMaterialHideFlags);
    if (opening != nullptr)
    {
        if (source->HasProperty(stencilOp))
        {
            opening->SetFloat(stencilOp, 2.0f);
        }
        if (hasStencil && source->HasProperty(readMask))
        {
            // Reads with the source's value alone, without the new bit, while the write mask below
            // is limited to the new bit. For a value of 1 that is read mask 1, write mask 2 and
            // reference 3.
            opening->SetFloat(readMask, s);
        }
        if (hasStencil && source->HasProperty(writeMask))
        {
            opening->SetFloat(writeMask, float(bit));
        }
        if (hasStencil)
        {
            opening->SetFloat(stencil, float(n | bit));
        }
        m_OpeningMaterialID = opening->GetInstanceID();
    }

    Material* closing = Material::CreateWithMaterial(source, kStencilMaterialHideFlags);
    if (closing != nullptr)
    {
        closing->SetFloat(stencilOp, 1.0f);
        closing->SetFloat(colorMask, 0.0f);
        if (hasStencil && source->HasProperty(readMask))
        {
            // Includes the added bit, unlike the opening copy: for a value of 1 the read mask is
            // 3, which covers the bit the opening copy has in its write mask.
            closing->SetFloat(readMask, float(n | bit));
        }
        if (hasStencil && source->HasProperty(writeMask))
        {
            closing->SetFloat(writeMask, float(bit));
        }
        if (hasStencil)
        {
            closing->SetFloat(stencil, float(n | bit));
        }
        m_ClosingMaterialID = closing->GetInstanceID();
    }
}

void CanvasRenderer::DestroyStencilMaterials()
{
    for (InstanceID* id : {&m_OpeningMaterialID, &m_ClosingMaterialID})
    {
        // A copy that is already gone is skipped, but its ID is zeroed all the same, so calling
        // this twice does no harm.
        if (Material* material = FindMaterial(*id))
        {
            DestroyObjectChecked(material, false);
        }
        *id = 0;
    }
}

Canvas* CanvasRenderer::AttachToCanvas(Canvas& canvas, int32_t which)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Canvas* found = gameObject != nullptr
                        ? static_cast<Canvas*>(Vorla::FindComponentInParents(*gameObject, Canvas::kClassID))
                        : nullptr;
    // Binds to the canvas found above this object, even when it isn't the one that asked. In that
    // case no element is added, and the caller can tell from the returned canvas.
    SetCanvas(found);
    if (found == &canvas)
    {
        // A value of 2 picks the closing slot; anything else picks the renderer's own.
        canvas.GetDrawList().AddElement(which == 2 ? m_ClosingSlot : m_OwnSlot);
        // A newly added element has none of this renderer's data yet, so every field has to be
        // written at the next sync.
        MarkDirty(kDirtyAllElementFields);
    }
    return found;
}

void CanvasRenderer::SyncToElements()
{
    // Without an element there is nowhere to write, so the bits stay for a later sync.
    if (m_DirtyBits == 0 || (!m_OwnSlot.IsAttached() && !m_ClosingSlot.IsAttached()))
    {
        return;
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    // An inactive renderer also keeps its bits, unless Clear asked for the write to go through.
    if (!active && (m_DirtyBits & kDirtyEvenWhileInactive) == 0)
    {
        return;
    }
    const uint16_t bits = m_DirtyBits;
    CanvasBatchElement* own = m_OwnSlot.GetElement();
    CanvasBatchElement* closing = m_ClosingSlot.GetElement();
    // Runs a write on whichever of the two elements exist and flags their lists as changed. The
    // bool tells the write whether it has the closing element.
    auto each = [&](auto&& write)
    {
        if (own != nullptr)
        {
            write(*own, false);
            m_OwnSlot.list->elementsChanged = true;
        }
        if (closing != nullptr)
        {
            write(*closing, true);
            m_ClosingSlot.list->elementsChanged = true;
        }
    };

    // The order of the blocks from here on matters, because later ones read element fields that
    // earlier ones write: the rect needs bounds and matrix, the material needs the mask kind.
    if ((bits & kDirtyOrderKey) != 0)
    {
        // Both elements share the own element's index as their key; it is -1 if just the closing
        // one is attached.
        const int32_t ownIndex = own != nullptr ? m_OwnSlot.elementIndex : -1;
        each([&](CanvasBatchElement& e, bool) { e.orderKey = ownIndex; });
    }
    if ((bits & kDirtyMatrix) != 0)
    {
        Transform* transform = RendererTransformOf(*this);
        const Matrix4x4f localToWorld =
            transform != nullptr ? transform->GetLocalToWorldMatrix() : MakeCanvasIdentityMatrix();
        each(
            [&](CanvasBatchElement& e, bool isClosing)
            {
                const DrawElementSlot& slot = isClosing ? m_ClosingSlot : m_OwnSlot;
                // Each element uses the canvas-space matrix of the list it sits in, so the matrix
                // is taken per slot.
                MultiplyMatrices3x4(slot.list->canvasSpaceMatrix, localToWorld, e.matrix);
            });
    }
    if ((bits & kDirtyVertices) != 0)
    {
        each(
            [&](CanvasBatchElement& e, bool)
            {
                // The element gets the address, not a copy; the renderer stays the owner of the
                // array.
                e.vertices = m_Vertices.get();
                e.vertexCount = m_VertexCount;
            });
    }
    if ((bits & kDirtyLocalBounds) != 0)
    {
        const MinMaxAABB box = BoundsOfVertices(m_Vertices.get(), m_VertexCount);
        each([&](CanvasBatchElement& e, bool) { e.localBounds = box; });
    }
    if ((bits & kDirtyRect) != 0)
    {
        // Reads the bounds and matrix as they stand in the element, whether they were refreshed
        // above or kept from an earlier sync.
        each([&](CanvasBatchElement& e, bool) { e.rect = ComputeElementRect(e.localBounds, e.matrix); });
    }
    if ((bits & kDirtyMaskKind) != 0)
    {
        each([&](CanvasBatchElement& e, bool isClosing)
             { e.maskKind = isClosing ? kElementMaskClose : (m_IsMask != 0 ? kElementMaskOpen : kElementOrdinary); });
    }
    if ((bits & kDirtyColor) != 0)
    {
        each([&](CanvasBatchElement& e, bool) { e.color = m_Color; });
    }
    if ((bits & kDirtyGroupAlpha) != 0)
    {
        Canvas* canvas = GetCanvas();
        // The canvas's transform is passed as the stop for the group alpha, or null if the canvas
        // is gone. One result serves both elements.
        Transform* stop = canvas != nullptr ? RendererTransformOf(*canvas) : nullptr;
        const float alpha = ComputeGroupAlpha(RendererTransformOf(*this), stop, 1.0f);
        each([&](CanvasBatchElement& e, bool) { e.alpha = alpha; });
    }
    if ((bits & kDirtyMaterial) != 0)
    {
        each(
            [&](CanvasBatchElement& e, bool)
            {
                // Goes by the mask kind in the element, so a mask's own element gets the opening
                // copy and an ordinary one the plain material. The ID is 0 where no stencil copy
                // could be made.
                e.materialID = e.maskKind == kElementMaskClose  ? m_ClosingMaterialID
                               : e.maskKind == kElementMaskOpen ? m_OpeningMaterialID
                                                                : m_MaterialID;
                e.textureID = m_TextureID;
            });
    }
    // Cleared after all the writes; the early returns above leave the bits in place.
    m_DirtyBits = 0;
}

Canvas* CanvasRenderer::FindCanvasAndRegather()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Canvas* canvas = gameObject != nullptr
                         ? static_cast<Canvas*>(Vorla::FindComponentInParents(*gameObject, Canvas::kClassID))
                         : nullptr;
    SetCanvas(canvas);
    if (canvas != nullptr)
    {
        // Attaches nothing by itself: the slots are filled later, when AttachToCanvas is called
        // for this renderer.
        RegatherUpwards(*canvas);
    }
    return canvas;
}

void CanvasRenderer::OnTransformChanged(uint32_t mask)
{
    if ((mask & kParentChanged) != 0)
    {
        if (CanvasManager* manager = GetCanvasManager())
        {
            // SetCanvas drops the queue entry just when the canvas differs; here it goes even if
            // the canvas stays the same. The MarkDirty at the end queues the renderer again if no
            // regather is pending.
            manager->RemoveDirtyRenderer(GetCanvas(), *this);
        }
        Vorla::GameObject* gameObject = GetGameObjectPtr();
        Canvas* canvas = gameObject != nullptr
                             ? static_cast<Canvas*>(Vorla::FindComponentInParents(*gameObject, Canvas::kClassID))
                             : nullptr;
        SetCanvas(canvas);
        if (canvas != nullptr)
        {
            canvas->MarkRegather();
            // After a move to another canvas the old draw list still holds this renderer's
            // element, so that list must regather as well as the new one.
            if (m_OwnSlot.IsAttached() && m_OwnSlot.list != &canvas->GetDrawList())
            {
                m_OwnSlot.list->regather = true;
            }
            for (Canvas* parent = canvas->GetParentCanvas(); parent != nullptr; parent = parent->GetParentCanvas())
            {
                parent->MarkRegather();
                if (!parent->GetDrawList().GetElements().empty())
                {
                    break;
                }
            }
        }
        else if (m_OwnSlot.IsAttached())
        {
            // No canvas is above any more, which leaves the old list as the one place that needs
            // to regather.
            m_OwnSlot.list->regather = true;
        }
    }
    if ((mask & kSiblingOrderChanged) != 0 && m_OwnSlot.IsAttached())
    {
        m_OwnSlot.list->regather = true;
    }
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0)
    {
        Canvas* canvas = GetCanvas();
        // Under a pixel-perfect canvas that isn't in world space, a move, turn or scale is passed
        // on to this object's components as a change of dimensions.
        if (canvas != nullptr && canvas->GetEffectiveRenderMode() != kRenderModeWorldSpace &&
            canvas->GetEffectivePixelPerfect())
        {
            if (Vorla::GameObject* gameObject = GetGameObjectPtr())
            {
                MessageData data;
                gameObject->SendMessageToComponents(kRectTransformDimensionsChange, data);
            }
        }
    }
    // When the own list is about to regather, marking can be skipped, because AttachToCanvas marks
    // all element fields once the renderer is added again.
    if (!(m_OwnSlot.IsAttached() && m_OwnSlot.list->regather))
    {
        MarkDirty(kDirtyRect | kDirtyMatrix | kDirtyMaskKind | kDirtyGroupAlpha | kDirtyOrderKey);
    }
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    // Group changes touch nothing but the alpha, so the other element fields aren't rewritten.
    MarkDirty(kDirtyGroupAlpha);
}

void CanvasRenderer::AfterLoad(int32_t mode)
{
    Vorla::Component::AfterLoad(mode);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // An attached renderer already has its canvas, and a mode with bit 1 set skips the search, so
    // modes 1 and 5 don't look for one here.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && !m_OwnSlot.IsAttached() && (mode & 1) == 0)
    {
        FindCanvasAndRegather();
    }
}

void CanvasRenderer::CheckConsistency()
{
    Vorla::Component::CheckConsistency();
    if (m_OwnSlot.IsAttached())
    {
        m_OwnSlot.list->regather = true;
    }
}

void CanvasRenderer::CleanupBeforeDelete()
{
    // The order counts. The slots are released first, so Clear finds no elements to update. Clear
    // ends in MarkDirty, which can queue this renderer again, so it has to be removed from the
    // manager's sets after that, or a set would keep a pointer to a deleted object.
    m_OwnSlot.Release();
    m_ClosingSlot.Release();
    Clear();
    if (CanvasManager* manager = GetCanvasManager())
    {
        manager->RemoveRendererEverywhere(*this);
    }
    // With the ID at 0, a MarkDirty from here on finds no canvas and can't put the renderer back
    // into a set.
    m_CanvasID = 0;
    Vorla::Component::CleanupBeforeDelete();
}
} // namespace UI

#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Text/UIVertex.h"
#include "Runtime/UI/CanvasBatchBuilder.h"

#include <cstdint>
#include <memory>

class Material;
class Texture;

namespace UI
{
class Canvas;

// What a renderer's sync refreshes in its elements.
enum CanvasRendererDirtyBits : uint16_t
{
    kDirtyRect = 0x001,
    kDirtyMatrix = 0x002,
    kDirtyLocalBounds = 0x004,
    kDirtyMaterial = 0x008,
    kDirtyMaskKind = 0x010,
    kDirtyVertices = 0x020,
    kDirtyColor = 0x040,
    kDirtyGroupAlpha = 0x080,
    kDirtyOrderKey = 0x100,
    kDirtyEvenWhileInactive = 0x200,
    kDirtyAllElementFields = 0x1ff,
};

// The component through which a UI graphic hands its geometry to its canvas. Every change only sets
// dirty bits and joins the canvas's sync set; the canvas syncs right before it builds batches.
class CanvasRenderer final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 222;

    explicit CanvasRenderer(MemLabelIdentifier label);

    static void InitializeClass();

    static void CleanupClass() {}

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void SetColor(const ColorRGBAf& color);

    const ColorRGBAf& GetColor() const { return m_Color; }

    void SetIsMask(bool isMask);

    bool GetIsMask() const { return m_IsMask != 0; }

    void SetMaterial(Material* material, Texture* texture);
    void SetVertices(const UIVertex* vertices, int32_t count);
    void Clear();

    // The own element's place in its canvas tree's drawing order; -1 while no canvas gathered it.
    int32_t GetAbsoluteDepth() const { return m_OwnSlot.IsAttached() ? m_OwnSlot.absoluteDepth : -1; }

    // Finds the renderer's canvas again; when that is `canvas`, adds an element for it (`which` 0 or
    // 1 the own element, 2 the closing one) and marks everything for the next sync.
    Canvas* AttachToCanvas(Canvas& canvas, int32_t which);
    void SyncToElements();

    void OnTransformChanged(uint32_t mask);
    void OnCanvasGroupChanged();

    // The stored canvas when it still exists.
    Canvas* GetCanvas() const;

    InstanceID GetMaterialID() const { return m_MaterialID; }

    InstanceID GetTextureID() const { return m_TextureID; }

    InstanceID GetOpeningStencilMaterialID() const { return m_OpeningMaterialID; }

    InstanceID GetClosingStencilMaterialID() const { return m_ClosingMaterialID; }

    uint16_t GetDirtyBits() const { return m_DirtyBits; }

    int32_t GetVertexCount() const { return m_VertexCount; }

    const UIVertex* GetVertices() const { return m_Vertices.get(); }

    DrawElementSlot& GetOwnSlot() { return m_OwnSlot; }

    DrawElementSlot& GetClosingSlot() { return m_ClosingSlot; }

    void CreateStencilMaterials();
    void DestroyStencilMaterials();

protected:
    ~CanvasRenderer() override;

private:
    void MarkDirty(uint16_t bits);
    // Stores the canvas; a different one takes the renderer out of the old canvas's sync set.
    void SetCanvas(Canvas* canvas);
    // Finds and stores the nearest canvas above; when there is one, marks it and the parent canvases
    // whose element lists are still empty for regathering.
    Canvas* FindCanvasAndRegather();
    // The elements stop referring to the vertex array at once, even while this renderer's sync is
    // held back, so that no build reads an array that was replaced or freed.
    void DropElementVertexReferences();

    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<UIVertex[]> m_Vertices;
    int32_t m_VertexCount = 0;
    InstanceID m_MaterialID = 0;
    InstanceID m_OpeningMaterialID = 0;
    InstanceID m_ClosingMaterialID = 0;
    InstanceID m_TextureID = 0;
    uint16_t m_DirtyBits = 0;
    uint8_t m_IsMask = 0;
    // Kept by id so that a destroyed canvas is never reached through it.
    InstanceID m_CanvasID = 0;
    DrawElementSlot m_OwnSlot;
    DrawElementSlot m_ClosingSlot;
};
} // namespace UI

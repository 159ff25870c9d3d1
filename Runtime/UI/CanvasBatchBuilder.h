#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Text/UIVertex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Mesh;
class MaterialPropertyBlock;

inline Matrix4x4f MakeCanvasIdentityMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// One thing a canvas may draw: a canvas renderer's own element, a mask's closing element, or the
// placeholder of a nested canvas (drawn in its place by the canvas).
struct CanvasBatchElement
{
    InstanceID materialID = 0;
    InstanceID textureID = 0;
    // A renderer's own element: its index in the element list. A mask's closing element: the index
    // of the renderer's own element (-1 without one). Placeholders: 0.
    int32_t orderKey = 0;
    Matrix4x4f matrix = MakeCanvasIdentityMatrix(); // renderer local space to canvas space
    MinMaxAABB localBounds;                         // of the vertex positions; empty without vertices
    Rectf rect{0.0f, 0.0f, 0.0f, 0.0f};             // canvas space
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;                 // the canvas groups' product between the renderer and its canvas
    const UIVertex* vertices = nullptr; // the renderer's array, not owned
    int32_t vertexCount = 0;
    int32_t maskKind = 0; // 0 ordinary, 1 a mask's opening element, 2 its closing element
    uint8_t nestedCanvas = 0;
};

namespace UI
{
class CanvasDrawList;

enum ElementMaskKind : int32_t
{
    kElementOrdinary = 0,
    kElementMaskOpen = 1,
    kElementMaskClose = 2,
};

// Moves whenever a slot is attached, detached or given another depth: caches of renderers' depths
// stay right while it reads as when they were filled.
uint64_t GetDrawOrderChangeCount();
void CountDrawOrderChange();

// A renderer's hold on one element of a canvas's draw list; detached it is (none, -1, -1, -1).
struct DrawElementSlot
{
    CanvasDrawList* list = nullptr;
    int32_t elementIndex = -1;
    int32_t slotIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsAttached() const { return list != nullptr; }

    // Detaches from `list` (when this slot points at it) and marks the list for regathering.
    void Release();

    void Detach()
    {
        *this = DrawElementSlot();
        CountDrawOrderChange();
    }

    // The element this slot holds; null when detached.
    CanvasBatchElement* GetElement() const;
};

// A canvas's flat list of draw elements, written by its renderers and read by the batch builder.
class CanvasDrawList
{
public:
    CanvasDrawList() = default;

    ~CanvasDrawList() { Destroy(); }

    CanvasDrawList(const CanvasDrawList&) = delete;
    CanvasDrawList& operator=(const CanvasDrawList&) = delete;

    // A fresh element for `slot`, which then points at it.
    void AddElement(DrawElementSlot& slot);
    // A placeholder element appended without a slot.
    CanvasBatchElement& AddUnslottedElement();
    // Detaches every slot still pointing here and empties both lists (capacity kept).
    void Clear();
    // As Clear, and frees both lists.
    void Destroy();
    // Called by DrawElementSlot::Release.
    void ReleaseSlot(DrawElementSlot& slot);

    std::vector<CanvasBatchElement>& GetElements() { return m_Elements; }

    const std::vector<CanvasBatchElement>& GetElements() const { return m_Elements; }

    const std::vector<DrawElementSlot*>& GetSlots() const { return m_Slots; }

    Matrix4x4f canvasSpaceMatrix = MakeCanvasIdentityMatrix();
    bool elementsChanged = false;
    bool regather = false;

    void MarkChangedAndRegather()
    {
        elementsChanged = true;
        regather = true;
    }

private:
    std::vector<DrawElementSlot*> m_Slots;
    std::vector<CanvasBatchElement> m_Elements;
};

struct ElementSortKey
{
    int32_t depth = -1; // -1: not drawn
    int32_t elementIndex = 0;
    int32_t orderKey = 0;
    InstanceID materialID = 0;
    InstanceID textureID = 0;
};

struct CanvasBatch
{
    int32_t vertexCount = 0;
    const CanvasBatchElement* firstElement = nullptr; // into the sorted copy
    int32_t elementCount = 0;
    uint8_t drawable = 1; // 0 for a nested canvas's placeholder
};

// One batch mesh of a canvas: batch i is sub-mesh i.
struct CanvasBatchMesh
{
    CanvasBatchMesh() = default;
    ~CanvasBatchMesh();
    CanvasBatchMesh(const CanvasBatchMesh&) = delete;
    CanvasBatchMesh& operator=(const CanvasBatchMesh&) = delete;

    std::vector<InstanceID> materialIDs;
    std::vector<std::unique_ptr<MaterialPropertyBlock>> propertyBlocks; // null without a texture
    std::vector<uint8_t> nestedFlags;
    Mesh* mesh = nullptr; // owned

    size_t GetBatchCount() const { return materialIDs.size(); }

    // Makes the mesh ("BatchedMesh", hide flags 61) when there is none.
    Mesh& EnsureMesh();
    // The mesh's local bounds; all zero without a mesh.
    AABB GetBounds() const;
    // Deletes the mesh at once and frees the per-batch lists.
    void Release();
};

using CanvasBatchMeshMap = std::map<int32_t, CanvasBatchMesh>;

constexpr int32_t kMaxCanvasBatchVertices = 65535;

// The element's canvas-space rect from its local bounds and matrix (box through its eight corners;
// a corner with a NaN component counts as (0, 0)).
Rectf ComputeElementRect(const MinMaxAABB& localBounds, const Matrix4x4f& matrix);

// Touching edges overlap.
bool CanvasRectsOverlap(const Rectf& a, const Rectf& b);

// Rebuilds every batch mesh of one canvas from its elements; `count` is 0 while the canvas alpha is
// 0 or less.
void BuildCanvasBatches(const CanvasBatchElement* elements, size_t count, CanvasBatchMeshMap& meshes,
                        float canvasAlpha);

void ReleaseBatchMeshes(CanvasBatchMeshMap& meshes);

// One depth per element, -1 for elements that take no part (no vertices or no material and not a
// placeholder). Overlapping elements keep their list order; others may share a depth.
void AssignDrawElementDepths(const CanvasBatchElement* elements, size_t count, int32_t* depths);

// The drawn elements in batch order; returns how many were written to `sorted` (room for `count`).
size_t SortDrawElements(const CanvasBatchElement* elements, size_t count, const int32_t* depths,
                        CanvasBatchElement* sorted);

// Cuts the sorted elements into batches; returns how many were written (room for `count`).
size_t MergeDrawElements(const CanvasBatchElement* sorted, size_t count, CanvasBatch* batches);

// Fills `record`'s mesh and lists with batches [first, last).
void FillBatchMesh(const CanvasBatch* batches, size_t first, size_t last, CanvasBatchMesh& record, float canvasAlpha);
} // namespace UI

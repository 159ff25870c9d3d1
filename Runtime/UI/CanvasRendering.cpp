// Drawing canvases: one-frame renderers for world and camera canvases, direct drawing for overlay
// canvases, and the frame passes that run them.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

#include <cstring>
#include <vector>

namespace UI
{
namespace
{
// The value SetGUIZTestMode writes before canvas batches go to renderer lists; the one below is
// written before overlay canvases are drawn directly.
constexpr float kZTestWhileSubmitting = 4.0f;
constexpr float kZTestWhileOverlay = 8.0f;

void SetGUIZTestMode(float mode)
{
    // The property is global and stays in force until it is written again, so each pass that
    // submits or draws canvases sets its own value first. Without a global sheet nothing is set.
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        sheet->SetFloat(FastPropertyName("vorla_GUIZTestMode"), mode);
    }
}

// One batch of a canvas as a one-frame renderer: the mesh intermediate renderer with the canvas's
// sorting value, its submission order as distance-sorting order and its own copy of the batch's
// property block.
class CanvasBatchRenderer final : public MeshIntermediateRenderer
{
public:
    // The sorting value becomes the layering key and the order is handed out by
    // GetDistanceSortingOrder. A null or empty block leaves the renderer without custom
    // properties.
    CanvasBatchRenderer(uint32_t sortingValue, int16_t order, const MaterialPropertyBlock* block)
        : m_Order(order)
    {
        m_LayeringKey = sortingValue;
        if (block != nullptr && !block->IsEmpty())
        {
            // Copied because the renderer is used later in the frame than it is made, when the
            // canvas may already have replaced its block. The pointers in m_Values are taken from
            // this copy, so the copy and its hash have to be finished first.
            m_Block = *block;
            m_Block.ComputeHash();
            m_Values.records = m_Block.GetPropertiesBegin();
            m_Values.recordCount = int32_t(m_Block.GetPropertyCount());
            m_Values.values = m_Block.GetValuesBegin();
            m_Values.valueCount = int32_t(m_Block.GetValueCount());
            SetCustomProperties(&m_Values);
        }
    }

    int16_t GetDistanceSortingOrder() const override { return m_Order; }

    // Matches the plain new in Canvas::SubmitBatch.
    void Destroy() override { delete this; }

private:
    int16_t m_Order;
    MaterialPropertyBlock m_Block;
    // Points into m_Block, so both have to live in the same object and m_Block must not change
    // after the constructor.
    ShaderPropertyValues m_Values;
};

// The camera component has to be enabled and its game object active in the hierarchy; a camera
// without a game object counts as inactive.
bool IsCameraEnabledAndActive(Camera& camera)
{
    Vorla::GameObject* gameObject = camera.GetGameObjectPtr();
    return camera.GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Copied so that a canvas changing the list while it draws does not disturb the walk.
std::vector<Canvas*> RootCanvasesCopy()
{
    CanvasManager* manager = GetCanvasManager();
    return manager != nullptr ? manager->GetRootCanvases() : std::vector<Canvas*>();
}

// The hooks are plain functions whose addresses fit PlayerLoopHooks. The manager is looked up at
// each call, so a pass that runs without one does nothing.
void SubmitWorldCanvasesHook()
{
    if (CanvasManager* manager = GetCanvasManager())
    {
        manager->SubmitWorldCanvases();
    }
}

void SubmitCameraCanvasesHook()
{
    if (CanvasManager* manager = GetCanvasManager())
    {
        manager->SubmitCameraCanvases();
    }
}

void SendWillRenderCanvasesHook()
{
    SendWillRenderCanvases();
}

void DrawOverlayCanvasesHook()
{
    DrawOverlayCanvases();
}

// A camera rendered on request: camera canvases are aligned first, then the world canvases and
// this camera's canvases go to its one-frame list.
void StandaloneRenderEntry(Camera& camera)
{
    CanvasManager* manager = GetCanvasManager();
    if (manager == nullptr)
    {
        return;
    }
    // Alignment and the script callback both come before the first SubmitBatches, which prepares
    // the batches, so what they change is still picked up for this render.
    manager->AlignCameraCanvases();
    SendWillRenderCanvases();
    SetGUIZTestMode(kZTestWhileSubmitting);
    // One counter runs through all canvases of this render, so batches of a later canvas get
    // higher orders than those of an earlier one.
    int32_t counter = 0;
    for (Canvas* canvas : RootCanvasesCopy())
    {
        const int32_t mode = canvas->GetEffectiveRenderMode();
        if (mode == kRenderModeWorldSpace || (mode == kRenderModeScreenSpaceCamera && canvas->GetCamera() == &camera))
        {
            // World canvases are also given this camera, which puts them in its own list instead
            // of the scene's. Overlay canvases match neither mode and are left out.
            canvas->SubmitBatches(&camera, counter);
        }
    }
}
} // namespace

// Takes layer and order from the nearest canvas, starting with this one, that overrides sorting,
// or else from the root, so nested canvases sort together with their parent by default.
uint32_t Canvas::GetSortingValue()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_Fields.overrideSorting)
    {
        canvas = canvas->m_ParentCanvas;
    }
    TagManager* tags = GetTagManager();
    const int32_t layer = tags != nullptr ? tags->SortingLayerOrderOfID(uint32_t(canvas->m_Fields.sortingLayerID)) : 0;
    // The layer fills the high half and the order the low half, both shifted so that negative
    // values compare below positive ones as unsigned numbers. Layer 1 with order 5 gives
    // 0x80018005; layer -1 gives a high half of 0x7fff, below layer 0's 0x8000. The order has to
    // lie within -32768 to 32767 to stay out of the layer's bits.
    return ((uint32_t(layer) << 16) ^ 0x80000000u) | uint32_t(int32_t(canvas->m_Fields.sortingOrder) + 32768);
}

// Walks the canvas tree in drawing order. The counter is passed by reference so that numbering
// continues through nested canvases and back into the parent.
void Canvas::SubmitBatches(Camera* camera, int32_t& counter)
{
    // A null camera stands for the scene's list and passes. A disabled or inactive one stops here,
    // which also leaves out the nested canvases.
    if (camera != nullptr && !IsCameraEnabledAndActive(*camera))
    {
        return;
    }
    const bool any = PrepareBatches();
    if (!any && m_Children.empty())
    {
        return;
    }
    // A copy: submitting a child may change the hierarchy through its preparation.
    const std::vector<Canvas*> children = m_Children;
    // A canvas with no batches has no placeholders to say where its children belong, so they are
    // submitted one after another in list order.
    if (!any)
    {
        for (Canvas* child : children)
        {
            child->SubmitBatches(camera, counter);
        }
        return;
    }
    const Matrix4x4f rootMatrix = GetRootLocalToWorld();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const int32_t layer = gameObject != nullptr ? int32_t(gameObject->GetLayer()) : 0;
    // Counts across all mesh records, not per record, because the placeholders of one canvas can
    // be spread over several meshes.
    size_t child = 0;
    for (auto& entry : m_BatchMeshes)
    {
        CanvasBatchMesh& record = entry.second;
        for (size_t i = 0; i < record.GetBatchCount(); ++i)
        {
            // A flagged batch holds no geometry of its own and only marks where the next child is
            // drawn, so placeholders and children have to be in the same order. With flags 0, 1, 0
            // and a child of two batches, the orders are 1 for the first batch, 2 and 3 for the
            // child's, and 4 for the last.
            if (record.nestedFlags[i] != 0 && child < children.size())
            {
                children[child++]->SubmitBatches(camera, counter);
                continue;
            }
            ++counter;
            SubmitBatch(record, int32_t(i), rootMatrix, layer, camera, counter);
        }
    }
}

void Canvas::SubmitBatch(CanvasBatchMesh& record, int32_t index, const Matrix4x4f& rootMatrix, int32_t layer,
                         Camera* camera, int32_t counter)
{
    // The camera's list is seen by that camera only, while the scene's list serves the world pass,
    // which passes no camera.
    IntermediateRendererList* list =
        camera != nullptr ? &camera->GetIntermediateRenderers() : GetSceneIntermediateRenderers();
    if (list == nullptr || record.mesh == nullptr)
    {
        return;
    }
    auto* renderer = new CanvasBatchRenderer(GetSortingValue(), int16_t(uint16_t(counter)),
                                             record.propertyBlocks[size_t(index)].get());
    // The batch index doubles as the submesh index, as the builder makes one submesh per batch.
    renderer->SetMesh(record.mesh, index);
    // The bounds are those of the root canvas, not of the batch, so all batches of a canvas tree
    // are given the same ones.
    renderer->Initialize(rootMatrix, GetRootCanvas().GetBounds(), record.materialIDs[size_t(index)], layer, 0, false);
    list->Add(renderer);
}

Matrix4x4f Canvas::GetOverlayProjection()
{
    float width = 0.0f;
    float height = 0.0f;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = float(screen->GetWidth());
        height = float(screen->GetHeight());
    }
    Matrix4x4f ortho;
    // Maps screen pixels to clip space: at a width of 800, x = 0 lands on the left edge and x =
    // 800 on the right. Depths from -1000 to 1000 are kept.
    ortho.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    // The root's matrix is folded into the projection because DrawOverlay sets the world and view
    // matrices to identity.
    ortho *= GetRootLocalToWorld();
    return ortho;
}

// The same walk as SubmitBatches, but each batch is drawn at once, so the walk itself is the
// painting order and no counter is needed.
void Canvas::DrawOverlay()
{
    const bool any = PrepareBatches();
    if (!any && m_Children.empty())
    {
        return;
    }
    const std::vector<Canvas*> children = m_Children;
    if (!any)
    {
        for (Canvas* child : children)
        {
            child->DrawOverlay();
        }
        return;
    }
    size_t child = 0;
    for (auto& entry : m_BatchMeshes)
    {
        CanvasBatchMesh& record = entry.second;
        for (size_t i = 0; i < record.GetBatchCount(); ++i)
        {
            if (record.nestedFlags[i] != 0 && child < children.size())
            {
                children[child++]->DrawOverlay();
                continue;
            }
            // Set again for each batch, so that whatever a nested canvas or an earlier draw left
            // in the device does not carry over.
            GfxDevice& device = GetGfxDevice();
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetProjectionMatrix(GetOverlayProjection());
            device.SetWorldMatrix(identity);
            device.SetViewMatrix(identity);
            DrawOverlayBatch(record, int32_t(i));
        }
    }
}

void Canvas::DrawOverlayBatch(CanvasBatchMesh& record, int32_t index)
{
    // Batches keep materials by id, so one destroyed since the build is simply not found and its
    // batch is skipped.
    Object* object = FindLoadedObject(record.materialIDs[size_t(index)]);
    if (object == nullptr || !object->IsDerivedFrom(Material::kClassID) || record.mesh == nullptr)
    {
        return;
    }
    auto* material = static_cast<Material*>(object);
    Shader* shader = material->GetShader();
    Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
    {
        return;
    }
    const Prismark::SubShader& subShader = runtime->GetSubShader(0);
    const MaterialPropertyBlock* block = record.propertyBlocks[size_t(index)].get();
    // Bounded by both counts, since the pass number indexes the material and the first subshader
    // alike.
    for (int32_t pass = 0; pass < material->GetPassCount() && pass < subShader.GetPassCount(); ++pass)
    {
        // Overlay drawing runs no lighting, so passes meant for another light mode are passed
        // over.
        if (subShader.passes[size_t(pass)]->lightMode != Prismark::kLightModeAlways)
        {
            continue;
        }
        const ShaderChannelBindings* bindings = material->SetPass(pass, GetGlobalKeywordState());
        if (bindings == nullptr)
        {
            continue;
        }
        // Applied after SetPass so that the batch's own values, such as its texture, come on top
        // of the material's.
        if (block != nullptr && !block->IsEmpty())
        {
            ShaderPropertyValues values;
            values.records = block->GetPropertiesBegin();
            values.recordCount = int32_t(block->GetPropertyCount());
            values.values = block->GetValuesBegin();
            values.valueCount = int32_t(block->GetValueCount());
            GetGfxDevice().ApplyShaderProperties(values);
        }
        DrawMeshWithChannelBindings(*bindings, *record.mesh, index, nullptr);
    }
}

// Calls the script class's static method of the same name so that scripts can update their UI
// before batches are prepared. Without scripting, the class or the method, it does nothing.
void SendWillRenderCanvases()
{
    if (GetScriptingManagerPtr() == nullptr)
    {
        return;
    }
    ScriptingClassPtr klass = GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine", "Canvas");
    if (klass == nullptr)
    {
        return;
    }
    std::vector<ScriptingMethodPtr> methods;
    GetScriptingClassMethods(klass, methods);
    for (ScriptingMethodPtr method : methods)
    {
        // The name alone is not enough: overloads with parameters and instance methods are
        // skipped, because the invocation passes neither arguments nor an object. The first match
        // ends the search.
        if (std::strcmp(GetScriptingMethodName(method), "SendWillRenderCanvases") == 0 &&
            GetScriptingMethodParamCount(method) == 0 && !IsScriptingMethodInstance(method))
        {
            ScriptingInvocation invocation(method);
            invocation.Invoke();
            return;
        }
    }
}

} // namespace UI

void CanvasManager::SubmitWorldCanvases()
{
    UI::SetGUIZTestMode(UI::kZTestWhileSubmitting);
    int32_t counter = 0;
    for (UI::Canvas* canvas : UI::RootCanvasesCopy())
    {
        if (canvas->GetEffectiveRenderMode() == UI::kRenderModeWorldSpace)
        {
            // No camera is given, so the batches land in the scene's list.
            canvas->SubmitBatches(nullptr, counter);
        }
    }
}

void CanvasManager::SubmitCameraCanvases()
{
    UI::SetGUIZTestMode(UI::kZTestWhileSubmitting);
    int32_t counter = 0;
    for (UI::Canvas* canvas : UI::RootCanvasesCopy())
    {
        if (canvas->GetEffectiveRenderMode() == UI::kRenderModeScreenSpaceCamera)
        {
            // Each canvas goes to its own camera's list, yet the counter is shared, so the orders
            // within one list still rise but may have gaps.
            canvas->SubmitBatches(canvas->GetCamera(), counter);
        }
    }
}

namespace UI
{
void InstallCanvasDrawingHooks(PlayerLoopHooks& hooks)
{
    hooks.canvasWillRender = &SendWillRenderCanvasesHook;
    hooks.canvasWorldPass = &SubmitWorldCanvasesHook;
    hooks.canvasCameraPass = &SubmitCameraCanvasesHook;
    hooks.canvasOverlay = &DrawOverlayCanvasesHook;
    // Unregistering first keeps a single registration when the hooks are installed more than once;
    // a second one would submit the canvases twice per requested render.
    GetGlobalCallbacks().cameraStandaloneRender.Unregister(&StandaloneRenderEntry);
    GetGlobalCallbacks().cameraStandaloneRender.Register(&StandaloneRenderEntry);
}

void RemoveCanvasDrawingHooks(PlayerLoopHooks& hooks)
{
    hooks.canvasWillRender = nullptr;
    hooks.canvasWorldPass = nullptr;
    hooks.canvasCameraPass = nullptr;
    hooks.canvasOverlay = nullptr;
    GetGlobalCallbacks().cameraStandaloneRender.Unregister(&StandaloneRenderEntry);
}

void DrawOverlayCanvases()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return;
    }
    // DrawOverlay overwrites the projection, view and world matrices; the scope puts the earlier
    // ones back on return.
    DeviceMatrixScope saved(*device);
    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        const PixelRect pixels = RoundRectToPixels(renderManager->GetWindowRect());
        int32_t viewport[4] = {pixels.x, pixels.y, pixels.width, pixels.height};
        // Adjusts the rectangle's y for the device's viewport convention before it is set.
        FlipViewportRectY(*device, viewport);
        device->SetViewport(viewport);
    }
    SetGUIZTestMode(kZTestWhileOverlay);
    for (Canvas* canvas : RootCanvasesCopy())
    {
        if (canvas->GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
        {
            canvas->DrawOverlay();
        }
    }
}
} // namespace UI

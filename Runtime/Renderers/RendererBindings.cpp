// The internal calls of the script-side Mesh, Renderer and LineRenderer classes.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The element count of a script array (0 for null) and its first element, through the runtime's
// element accessor.
template <class T>
const T* ArrayData(ScriptingArrayPtr array, uint32_t& count)
{
    // Null, empty or a negative length all end as count 0 with a null pointer, so the two results
    // agree and element 0 is not asked for when there is none.
    const int32_t length = GetScriptingArrayLength(array);
    count = length > 0 ? uint32_t(length) : 0;
    // The cast checks nothing, so T has to have the size and layout of the script array's
    // elements: the caller steps through the data in units of T.
    return count > 0 ? static_cast<const T*>(GetScriptingArrayElementPtr(array, 0, int32_t(sizeof(T)))) : nullptr;
}

// An unreadable mesh reports which of its data the call wanted (a message with the mesh's name in
// its one "%s") and is left alone.
Mesh* ReadableMesh(ScriptingObjectPtr self, const char* refusal)
{
    Mesh& mesh = ResolveSelfAs<Mesh>(self);
    if (!mesh.IsReadable())
    {
        // The refusal goes out through ErrorString, not through a raise. The setters test the null
        // result and simply return, so a script that writes to such a mesh carries on after the
        // call.
        ErrorString(FormatString(refusal, mesh.GetName()).c_str());
        return nullptr;
    }
    return &mesh;
}

// Gives the already existing script object `mono` its native mesh. The null test stands before the
// creation, so no mesh is made that would have no script object to connect to.
void Mesh_Internal_Create(ScriptingObjectPtr mono)
{
    if (mono == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    // The class id alone decides the type of the new object, so the unchecked cast holds only
    // while this id and the cast name the same class.
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    // Reset comes before the connection and AfterLoad last, so the script object is tied to a mesh
    // that has been through its reset.
    mesh->Reset();
    ConnectScriptingWrapper(mono, *mesh);
    mesh->AfterLoad(4);
}

// A null or empty array is not refused: it reaches SetVertices as a null pointer with count 0.
// Readability is tested before the array is looked at.
void Mesh_set_vertices(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access vertices on mesh '%s'"))
    {
        uint32_t count = 0;
        const Vector3f* data = ArrayData<Vector3f>(value, count);
        mesh->SetVertices(data, count);
    }
}

// Shared by both uv setters. The message comes from the caller, so that a refusal names the
// property the script wrote to and not the channel number.
void SetMeshUv(ScriptingObjectPtr self, ScriptingArrayPtr value, int channel, const char* refusal)
{
    if (Mesh* mesh = ReadableMesh(self, refusal))
    {
        uint32_t count = 0;
        const Vector2f* data = ArrayData<Vector2f>(value, count);
        mesh->SetUv(channel, data, count);
    }
}

void Mesh_set_uv(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    SetMeshUv(self, value, 0, "Not allowed to access uv on mesh '%s'");
}

// Script names count from one and channels from zero: uv is channel 0 and uv2 is channel 1.
void Mesh_set_uv2(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    SetMeshUv(self, value, 1, "Not allowed to access uv2 on mesh '%s'");
}

void Mesh_set_triangles(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access triangles on mesh '%s'"))
    {
        uint32_t count = 0;
        // Indices are taken as unsigned 32-bit values, so the bytes of a script int of -1 would
        // read as 4294967295.
        const uint32_t* data = ArrayData<uint32_t>(value, count);
        // Assigning triangles makes this a mesh of one sub-mesh: the count goes to 1 whatever it
        // was, for example from 3. It has to come before SetTriangles, which writes to sub-mesh 0
        // and needs it to exist.
        mesh->SetSubMeshCount(1, false);
        mesh->SetTriangles(data, count, 0, kPrimitiveTriangles);
    }
}

// The Renderer calls below get their native object here. The result is a reference, so they make
// no null test, and a failed lookup has to be dealt with inside ResolveSelfAs.
Renderer& RendererSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Renderer>(self);
}

bool Renderer_get_enabled(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetEnabled();
}

void Renderer_set_enabled(ScriptingObjectPtr self, bool value)
{
    RendererSelf(self).SetEnabled(value);
}

// The native setter takes a number: true becomes 1 and false 0, and no other value can be set
// through this call.
void Renderer_set_castShadows(ScriptingObjectPtr self, bool value)
{
    RendererSelf(self).SetCastShadows(value ? 1 : 0);
}

void Renderer_set_receiveShadows(ScriptingObjectPtr self, bool value)
{
    RendererSelf(self).SetReceiveShadows(value);
}

// Reading can change the renderer: GetMaterialInstance may put the renderer's own copy into slot 0
// in place of the material that was there. It returns null when no material access is installed.
ScriptingObjectPtr Renderer_get_material(ScriptingObjectPtr self)
{
    return ScriptObjectOf(RendererSelf(self).GetMaterialInstance(0, false));
}

void Renderer_set_material(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Renderer& renderer = RendererSelf(self);
    // Only the instance id is needed, so the object stays a plain Object and its type is not
    // tested here. A null result becomes id 0, which stands for no material.
    const Object* material = ResolveLiveOrNull(value);
    // Slot 0 must exist before it is written. The count grows from 0 to 1 but never shrinks: with
    // 3 materials it stays 3, and slots 1 and 2 keep theirs.
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    renderer.SetMaterial(0, PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0));
}

ScriptingArrayPtr Renderer_get_materials(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererSelf(self);
    // Reading the count once is enough. Each index in the loop is below it, so GetMaterialInstance
    // may replace a slot's material but has no reason to lengthen the list.
    const int32_t count = renderer.GetMaterialCount();
    // The element class of VorlaEngine.Material[] is the script class of class id 21.
    ScriptingArrayPtr array = NewScriptingArray(GetScriptingManager().ClassIDToScriptingClass(21),
                                                int32_t(sizeof(ScriptingObjectPtr)), count);
    for (int32_t i = 0; i < count; ++i)
    {
        // As with the single material getter, each slot read may be given the renderer's own copy,
        // so asking for the array can instantiate every material of the renderer.
        SetScriptingArrayElement(array, i, ScriptObjectOf(renderer.GetMaterialInstance(i, false)));
    }
    return array;
}

AABB Renderer_get_bounds(ScriptingObjectPtr self)
{
    const AABB bounds = RendererSelf(self).GetWorldAABB();
    // A box without extent on all three axes is replaced by a default one, so its centre is lost
    // too. A flat box with extents (1, 0, 1) is returned as it is.
    if (bounds.m_Extent == Vector3f(0.0f, 0.0f, 0.0f))
    {
        return AABB();
    }
    return bounds;
}

// The renderer copies the script block, so later changes to it wait for the next call.
void Renderer_SetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr properties)
{
    Renderer& renderer = RendererSelf(self);
    // A null argument is a valid request to drop the block, unlike a script object whose native
    // pointer is null, which raises below.
    if (properties == nullptr)
    {
        renderer.ClearPropertyBlock();
        return;
    }
    // The native block's address is read from the script object's first field, so the script class
    // must keep that pointer first.
    const auto* block = static_cast<const MaterialPropertyBlock*>(*FirstFieldOf(properties));
    if (block == nullptr)
    {
        // The raise must not return here, since the next statement dereferences the block.
        RaiseNullReferenceException("GetRef");
    }
    renderer.SetPropertyBlock(*block);
}

void Renderer_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    // The string needs a name of its own: the view passed on points into its characters, so it has
    // to live until the setter is done. Passing the size spares a search for the terminator.
    const EngineString name = ScriptingStringArg(value).ToEngineString();
    RendererSelf(self).SetSortingLayerName(std::string_view(name.c_str(), name.size()));
}

int32_t Renderer_get_sortingLayerID(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetSortingLayerID();
}

void Renderer_set_sortingLayerID(ScriptingObjectPtr self, int32_t value)
{
    RendererSelf(self).SetSortingLayerID(value);
}

int32_t Renderer_get_sortingOrder(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetSortingOrder();
}

void Renderer_set_sortingOrder(ScriptingObjectPtr self, int32_t value)
{
    RendererSelf(self).SetSortingOrder(value);
}

// The line calls resolve to LineRenderer directly, because RendererSelf would give a Renderer
// reference without these methods.
void LineRenderer_INTERNAL_CALL_SetWidth(ScriptingObjectPtr self, float start, float end)
{
    ResolveSelfAs<LineRenderer>(self).SetWidth(start, end);
}

void LineRenderer_INTERNAL_CALL_SetVertexCount(ScriptingObjectPtr self, int32_t count)
{
    ResolveSelfAs<LineRenderer>(self).SetVertexCount(count);
}

// The vector comes by address and is dereferenced without a test, so `position` must point to a
// vector. The index goes on unchecked to LineRenderer.
void LineRenderer_INTERNAL_CALL_SetPosition(ScriptingObjectPtr self, int32_t index, const Vector3f* position)
{
    ResolveSelfAs<LineRenderer>(self).SetPosition(index, *position);
}

bool LineRenderer_get_useWorldSpace(ScriptingObjectPtr self)
{
    return ResolveSelfAs<LineRenderer>(self).GetUseWorldSpace();
}

void LineRenderer_set_useWorldSpace(ScriptingObjectPtr self, bool value)
{
    ResolveSelfAs<LineRenderer>(self).SetUseWorldSpace(value);
}

// These objects are there for their constructors, which run during static initialisation and tie a
// script method name to its function. No other code refers to them, so in a static library the
// linker must be made to keep this object file. The function's parameters have to match the script
// method's declaration.
const InternalCallRegistration s_MeshCreate("VorlaEngine.Mesh::Internal_Create", &Mesh_Internal_Create);
const InternalCallRegistration s_MeshSetVertices("VorlaEngine.Mesh::set_vertices", &Mesh_set_vertices);
const InternalCallRegistration s_MeshSetUv("VorlaEngine.Mesh::set_uv", &Mesh_set_uv);
const InternalCallRegistration s_MeshSetUv2("VorlaEngine.Mesh::set_uv2", &Mesh_set_uv2);
const InternalCallRegistration s_MeshSetTriangles("VorlaEngine.Mesh::set_triangles", &Mesh_set_triangles);
const InternalCallRegistration s_RendererGetEnabled("VorlaEngine.Renderer::get_enabled", &Renderer_get_enabled);
const InternalCallRegistration s_RendererSetEnabled("VorlaEngine.Renderer::set_enabled", &Renderer_set_enabled);
const InternalCallRegistration s_RendererCastShadows("VorlaEngine.Renderer::set_castShadows",
                                                     &Renderer_set_castShadows);
const InternalCallRegistration s_RendererReceiveShadows("VorlaEngine.Renderer::set_receiveShadows",
                                                        &Renderer_set_receiveShadows);
const InternalCallRegistration s_RendererGetMaterial("VorlaEngine.Renderer::get_material", &Renderer_get_material);
const InternalCallRegistration s_RendererSetMaterial("VorlaEngine.Renderer::set_material", &Renderer_set_material);
const InternalCallRegistration s_RendererGetMaterials("VorlaEngine.Renderer::get_materials", &Renderer_get_materials);
const InternalCallRegistration s_RendererGetBounds("VorlaEngine.Renderer::get_bounds", &Renderer_get_bounds);
const InternalCallRegistration s_RendererSetPropertyBlock("VorlaEngine.Renderer::SetPropertyBlock",
                                                          &Renderer_SetPropertyBlock);
const InternalCallRegistration s_RendererSortingLayerName("VorlaEngine.Renderer::set_sortingLayerName",
                                                          &Renderer_set_sortingLayerName);
const InternalCallRegistration s_RendererGetSortingLayerID("VorlaEngine.Renderer::get_sortingLayerID",
                                                           &Renderer_get_sortingLayerID);
const InternalCallRegistration s_RendererSetSortingLayerID("VorlaEngine.Renderer::set_sortingLayerID",
                                                           &Renderer_set_sortingLayerID);
const InternalCallRegistration s_RendererGetSortingOrder("VorlaEngine.Renderer::get_sortingOrder",
                                                         &Renderer_get_sortingOrder);
const InternalCallRegistration s_RendererSetSortingOrder("VorlaEngine.Renderer::set_sortingOrder",
                                                         &Renderer_set_sortingOrder);
// The INTERNAL_CALL_ prefix belongs to the registered name. A name has to match the script method
// exactly, so it cannot be dropped to look like the property entries.
const InternalCallRegistration s_LineSetWidth("VorlaEngine.LineRenderer::INTERNAL_CALL_SetWidth",
                                              &LineRenderer_INTERNAL_CALL_SetWidth);
const InternalCallRegistration s_LineSetVertexCount("VorlaEngine.LineRenderer::INTERNAL_CALL_SetVertexCount",
                                                    &LineRenderer_INTERNAL_CALL_SetVertexCount);
const InternalCallRegistration s_LineSetPosition("VorlaEngine.LineRenderer::INTERNAL_CALL_SetPosition",
                                                 &LineRenderer_INTERNAL_CALL_SetPosition);
const InternalCallRegistration s_LineGetUseWorldSpace("VorlaEngine.LineRenderer::get_useWorldSpace",
                                                      &LineRenderer_get_useWorldSpace);
const InternalCallRegistration s_LineSetUseWorldSpace("VorlaEngine.LineRenderer::set_useWorldSpace",
                                                      &LineRenderer_set_useWorldSpace);
} // namespace

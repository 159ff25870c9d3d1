#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/TextGenerator.h"

// The interfaces a graphic consults on the components of its own game object, and those of the
// masks. A component registers `.Implements<IVertexModifier>()` (and so on) with public virtual
// methods of these names; the members here call the implementing object's methods.
namespace VorlaEngine
{
class Material;
}

namespace VorlaEngine::UI
{
// Changes the material a graphic renders with (the masks).
struct IMaterialModifier : Managed::Object
{
    Material* GetModifiedMaterial(Material* baseMaterial);
};

// Rewrites a graphic's vertex list in place after the graphic filled it (the vertex effects).
struct IVertexModifier : Managed::Object
{
    void ModifyVertices(Managed::List<UIVertex>* verts);
};

// Told when a graphic on the same game object is enabled or disabled.
struct IGraphicEnabledDisabled : Managed::Object
{
    void OnSiblingGraphicEnabledDisabled();
};

struct IMask : Managed::Object
{
    bool MaskEnabled();
};

struct IMaskable : Managed::Object
{
    void ParentMaskStateChanged();
};
} // namespace VorlaEngine::UI

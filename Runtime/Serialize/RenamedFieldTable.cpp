#include "Runtime/Serialize/RenamedFieldTable.h"

#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <memory>

void RenamedFieldTable::Register(const char* typeName, const char* oldName, const char* newName)
{
    m_Table[std::make_pair(typeName, newName)].insert(oldName);
}

const RenamedFieldTable::OldNames* RenamedFieldTable::FindOldNames(const char* typeName, const char* fieldName) const
{
    if (typeName == nullptr || fieldName == nullptr)
    {
        return nullptr;
    }
    auto found = m_Table.find(std::make_pair(typeName, fieldName));
    return found != m_Table.end() ? &found->second : nullptr;
}

namespace
{
std::unique_ptr<RenamedFieldTable> g_RenamedFields;

struct Rename
{
    const char* typeName;
    const char* oldName;
    const char* newName;
};

// Fields of the engine's classes that files written by older versions store under another name.
const Rename kBuiltinRenames[] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
    {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
    {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
    {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
    {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
    {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
    {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"PolygonCollider2D", "m_Poly", "m_Points"},
    {"Joint2D", "m_CollideConnected", "m_EnableCollision"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"AreaEffector2D", "m_ForceDirection", "m_ForceAngle"},
    {"PlatformEffector2D", "m_OneWay", "m_UseOneWay"},
    {"PlatformEffector2D", "m_SideFriction", "m_UseSideFriction"},
    {"PlatformEffector2D", "m_SideBounce", "m_UseSideBounce"},
    {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
    {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders"},
};

void CreateRenamedFieldTable()
{
    if (g_RenamedFields != nullptr)
    {
        return;
    }
    g_RenamedFields = std::make_unique<RenamedFieldTable>();
    for (const Rename& rename : kBuiltinRenames)
    {
        g_RenamedFields->Register(rename.typeName, rename.oldName, rename.newName);
    }
}

void DestroyRenamedFieldTable()
{
    g_RenamedFields.reset();
}

RegisterInitCallbacksOnLoad g_RegisterRenamedFields(CreateRenamedFieldTable, DestroyRenamedFieldTable, 0);
} // namespace

RenamedFieldTable* GetRenamedFieldTable()
{
    return g_RenamedFields.get();
}

void RegisterRenamedField(const char* typeName, const char* oldName, const char* newName)
{
    if (g_RenamedFields != nullptr)
    {
        g_RenamedFields->Register(typeName, oldName, newName);
    }
}

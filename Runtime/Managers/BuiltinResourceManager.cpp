/*
 * Maps the name and class of an engine resource to its local id in the default resources file and
 * to an instance id. InitializeBuiltinResources registers the table, sorts the entries and marks
 * the manager as initialized; after that, look-ups are binary searches. Registering appends
 * without sorting, so SortEntries must run before the next look-up.
 */
#include "Runtime/Managers/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <cstring>

namespace
{
// One row of the table. The name alone is not a key: "Arial.ttf" appears as a Material, a Font and
// a Texture2D, so look-ups also need the class.
struct BuiltinResource
{
    int64_t localID;
    const char* name;
    const char* className;
};

// The engine's resources in registration order. The skin texture name "slidert humb hover.png" is
// the stored name, space included.
constexpr BuiltinResource kBuiltinResources[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {46, "Standard.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {69, "Internal-DeferredShading.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {110, "Internal-CubeCopy.shader", "Shader"},
    {111, "Internal-CubeBlur.shader", "Shader"},
    {112, "Internal-CubeBlend.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10753, "Sprites-Default.shader", "Shader"},
    {10754, "Sprites-Default.mat", "Material"},
    {10770, "UI-Default.shader", "Shader"},
    {10782, "UI-DefaultFont.shader", "Shader"},
    {10790, "Unlit-ReflectionProbe.shader", "Shader"},
    {10791, "Unlit-Color.shader", "Shader"},
    {10792, "GIDebug-TextureUV.shader", "Shader"},
    {10793, "GIDebug-UV1sAsPositions.shader", "Shader"},
    {10800, "Legacy-Diffuse.shader", "Shader"},
    {10801, "Terrain-Diffuse.shader", "Shader"},
    {10802, "Terrain-Diffuse-AddPass.shader", "Shader"},
    {10803, "Terrain-Standard.shader", "Shader"},
    {10804, "Terrain-Standard-AddPass.shader", "Shader"},
    {10805, "Terrain-Specular.shader", "Shader"},
    {10806, "Terrain-Specular-AddPass.shader", "Shader"},
    {10807, "Terrain-Specular-Base.shader", "Shader"},
    {10808, "TerrainDetails-WavingGrass.shader", "Shader"},
    {10809, "TerrainDetails-BillboardWavingGrass.shader", "Shader"},
    {10810, "TerrainDetails-Vertexlit.shader", "Shader"},
    {10811, "Nature-SoftOcclusionBark.shader", "Shader"},
    {10812, "Nature-SoftOcclusionLeaves.shader", "Shader"},
    {10813, "TerrainEngine-TreeImposter.shader", "Shader"},
    {10814, "TerrainEngine-BillboardTree.shader", "Shader"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "MonoScript"},
    {11999, "UserAuthorizationDialog", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};

BuiltinResourceManager g_BuiltinResourceManager;

// Orders by name and then by class id, which keeps entries that share a name next to each other.
// strcmp compares bytes, so case matters and "Quad.fbx" sorts before "cube.fbx". Sorting and
// searching both go through this function, because a binary search works only on the order the
// entries were sorted in.
bool EntryLess(const BuiltinResourceManager::Entry& entry, int32_t classID, const char* name)
{
    const int order = std::strcmp(entry.name, name);
    return order != 0 ? order < 0 : entry.classID < classID;
}
} // namespace

// Appends an entry and returns its instance id, or 0 when there is neither a resolver nor a
// persistent manager. The id is looked up once, here, and stored, so one of the two must be in
// place before registration for the entry to get a usable id.
InstanceID BuiltinResourceManager::RegisterResource(int64_t localID, const char* name, const char* className)
{
    InstanceID id = 0;
    // A resolver takes precedence; the persistent manager is not asked when one is set.
    if (m_Resolver != nullptr)
    {
        id = m_Resolver(kDefaultResourcesPath, localID);
    }
    else if (PersistentManager* persistent = GetPersistentManagerPtr())
    {
        id = persistent->GetInstanceIDForPathAndLocalID(kDefaultResourcesPath, localID);
    }
    // Duplicates are not checked for. The class name is turned into its id now, so look-ups
    // compare numbers.
    m_Entries.push_back(Entry{name, NameToClassID(className), localID, id});
    return id;
}

void BuiltinResourceManager::SortEntries()
{
    // Being stable, the sort leaves entries with equal name and class in registration order, and
    // Find returns the first of them.
    std::stable_sort(m_Entries.begin(), m_Entries.end(),
                     [](const Entry& a, const Entry& b) { return EntryLess(a, b.classID, b.name); });
}

const BuiltinResourceManager::Entry* BuiltinResourceManager::Find(int32_t classID, const char* name) const
{
    // The 0 is a dummy, since lower_bound insists on a value; the real key is the captured class
    // id and name. With Material as 21 and Texture2D as 28, searching for "Arial.ttf" as 28 passes
    // the Material entry, because the names are equal and 21 is below 28, and stops at the
    // texture.
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), 0,
                                  [&](const Entry& entry, int) { return EntryLess(entry, classID, name); });
    // lower_bound gives the first entry not below the key, which can be the end or a different
    // resource, so both parts of the key are compared again.
    if (found == m_Entries.end() || found->classID != classID || std::strcmp(found->name, name) != 0)
    {
        return nullptr;
    }
    return &*found;
}

InstanceID BuiltinResourceManager::GetResourceInstanceID(int32_t classID, const char* name) const
{
    const Entry* entry = Find(classID, name);
    // 0 can mean two things: no such entry, or an entry whose id could not be resolved when it was
    // registered.
    return entry != nullptr ? entry->instanceID : 0;
}

int64_t BuiltinResourceManager::GetResourceLocalID(int32_t classID, const char* name) const
{
    const Entry* entry = Find(classID, name);
    // Needs no resolved instance id, so it also answers for entries registered without a resolver
    // or persistent manager. -1 marks an unknown resource.
    return entry != nullptr ? entry->localID : -1;
}

// Turns the key into a live object. An unknown name, an object that cannot be had and an object of
// an unrelated class all end in the same error message and a null result, so callers must handle
// null.
Object* BuiltinResourceManager::GetResource(int32_t classID, const char* name) const
{
    Object* object = DereferenceInstanceID(GetResourceInstanceID(classID, name));
    // The stored class id comes from the table, not from the object, so the object's real class is
    // tested; a derived class is accepted.
    if (object != nullptr && object->IsDerivedFrom(classID))
    {
        return object;
    }
    EngineString message("The resource ");
    message += name;
    message += " could not be loaded from the resource file!";
    ErrorString(message.c_str());
    return nullptr;
}

void BuiltinResourceManager::Clear()
{
    m_Entries.clear();
    // Without this reset InitializeBuiltinResources would return early and leave the table empty.
    // The resolver is kept, so a new registration uses it again.
    m_Initialized = false;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return g_BuiltinResourceManager;
}

// Repeated calls do nothing until Clear has run, which keeps the entries from being registered
// twice.
void InitializeBuiltinResources()
{
    BuiltinResourceManager& manager = GetBuiltinResourceManager();
    if (manager.IsInitialized())
    {
        return;
    }
    for (const BuiltinResource& resource : kBuiltinResources)
    {
        manager.RegisterResource(resource.localID, resource.name, resource.className);
    }
    // The table is in neither name nor class order, so a look-up before this point could miss
    // entries that are present. One sort after the loop is enough for the whole table.
    manager.SortEntries();
    manager.MarkInitialized(true);
}

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameManager;
class Object;

// The data folder's files, relative to the folder. The default resources are reached at run time
// under "library/vorla default resources", which start-up maps to this file.
inline constexpr const char* kMainDataFileName = "mainData";
inline constexpr const char* kDefaultResourcesFileName = "vorla default resources";
inline constexpr const char* kExtraResourcesFileName = "Resources/vorla_builtin_extra";
// The sprite renderers' default material in the default resources, over the sprite shader.
inline constexpr const char* kSpriteDefaultMaterialName = "Sprites-Default.mat";
inline constexpr const char* kSpriteDefaultShaderName = "Sprites-Default.shader";
// The first scene's assets; its PreloadData sits at local id 1.
inline constexpr const char* kFirstSharedAssetsFileName = "sharedassets0.assets";
// The assets scripts load by path at run time, which "mainData"'s resource manager names.
inline constexpr const char* kScriptResourcesFileName = "scriptresources.assets";

// What a build left out: one line per object whose class this build does not have.
struct DataBuildReport
{
    std::vector<std::string> skipped;
};

// The local id of a project manager in "mainData": its slot plus one.
constexpr int64_t MainDataLocalID(int32_t slot)
{
    return int64_t(slot) + 1;
}

// Registers the engine classes, resolves the manager table's classes and the built-in resource
// table, as engine start-up does. Call once before building.
void InitializeDataBuilder();

// The instance id by which a built scene names a default resource that the default resource file
// stores (the built-in shaders and "Sprites-Default.mat"): "mainData" writes references to it as
// (that file, the resource's local id). 0 for a resource the file does not store.
int32_t DefaultResourceReferenceID(const char* name);

// Objects made for a build; registered ones are deleted through the object model.
struct BuiltObjectDeleter
{
    void operator()(Object* object) const;
};

using BuiltObject = std::unique_ptr<Object, BuiltObjectDeleter>;

// The project manager of a slot (0 to 17) with the values a new project has. A class this build
// lacks gets its least record: the class with no fields of its own. None for an unregistered slot.
// Only one scripting manager may exist at a time, so slot 5 needs none loaded.
BuiltObject MakeNewProjectManager(int32_t slot);

// True when the slot's class is only a stand-in in this build, so its record holds no fields.
bool IsStandInManager(int32_t slot);

// An object a build stores. The objects are made and owned by the caller and must be registered
// (references are written by instance id). `scriptLocalID` names the script asset of a script
// behaviour, in "sharedassets0.assets"; 0 for none.
struct StoredObject
{
    int64_t localID = 0;
    Object* object = nullptr;
    int64_t scriptLocalID = 0;
};

// The first scene: its objects are stored in "mainData" after the managers (local ids above
// MainDataLocalID of the last slot), its assets in "sharedassets0.assets" above local id 1.
// References from scene objects to the assets cross the two files.
struct FirstScene
{
    std::vector<StoredObject> sceneObjects;
    std::vector<StoredObject> sharedAssets;
};

// Assets stored in kScriptResourcesFileName under local ids from 1, each loaded by its path (matched
// without regard to A to Z case, stored lower-cased).
struct ScriptResource
{
    std::string path;
    StoredObject stored;
};

using ScriptResources = std::vector<ScriptResource>;

// A project's own settings over a new project's: called on each project manager before it is stored.
using ProjectSettings = std::function<void(GameManager&)>;

// "mainData": the eighteen project managers, in slot order under MainDataLocalID, then the first
// scene's objects when a scene is given. With resources, the resource manager names each by its path;
// with settings, each manager holds them.
bool BuildMainData(std::vector<uint8_t>& bytes, DataBuildReport* report = nullptr, const FirstScene* scene = nullptr,
                   const ScriptResources* resources = nullptr, const ProjectSettings& settings = {});
// kScriptResourcesFileName: the resources' objects, nothing else.
bool BuildScriptResources(std::vector<uint8_t>& bytes, const ScriptResources& resources);
// "sharedassets0.assets": the PreloadData listing the scene's assets, then the assets.
bool BuildFirstSharedAssets(std::vector<uint8_t>& bytes, const FirstScene& scene);
// The default resource file: each engine resource whose class exists so far, under its fixed
// local id; the others are reported as skipped.
bool BuildDefaultResources(std::vector<uint8_t>& bytes, DataBuildReport* report = nullptr);
// The extra resource file: no entry exists yet, so it holds no objects.
bool BuildExtraResources(std::vector<uint8_t>& bytes, DataBuildReport* report = nullptr);

// The scenes after the first, from build index 1: each one's objects, stored under local ids from 1
// in "level<index - 1>", with a "sharedassets<index>.assets" that lists no assets. The project's
// build settings must list them.
using LaterScenes = std::vector<std::vector<StoredObject>>;

// A later scene's two files (see LaterScenes).
bool BuildLaterScene(int32_t index, const std::vector<StoredObject>& objects, std::vector<uint8_t>& scene,
                     std::vector<uint8_t>& sharedAssets);

// Writes the three files into the folder, creating it and "Resources" when missing. Each file is
// written beside its target and renamed into place, so an existing file survives any failure.
// With a scene, "sharedassets0.assets" is written too; with resources, kScriptResourcesFileName;
// with later scenes, their files; "mainData"'s managers hold the settings.
bool BuildDataFolder(const char* folder, DataBuildReport* report = nullptr, const FirstScene* scene = nullptr,
                     const ScriptResources* resources = nullptr, const ProjectSettings& settings = {},
                     const LaterScenes* laterScenes = nullptr);

#pragma once

#include "Runtime/Core/Utilities/Hash128.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/WebStreamBuilder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Object;

// One container entry of a built bundle: the path scripts load it by (lower case, so that it can
// be found by name) and the objects to load before it, in order.
struct BundleAssetEntry
{
    std::string path;
    Object* asset = nullptr;
    std::vector<Object*> preload;
};

// An object stored in another file that this bundle's runs name, by that file's path.
struct BundleExternalObject
{
    Object* object = nullptr;
    std::string filePath;
    int64_t localID = 0;
};

// An asset bundle: one serialized file named "CAB-" and the bundle name, holding its AssetBundle
// object at local id 1 and the objects (local ids from 2), and optionally a resource entry. Every
// object is made and owned by the caller and registered.
struct AssetBundleBuild
{
    std::string name;
    std::vector<StoredObject> objects;
    std::vector<BundleAssetEntry> assets;
    int mainAsset = -1; // index into `assets`, -1 for none
    std::vector<std::string> dependencies;
    std::vector<BundleExternalObject> externals;
    bool withTypeTrees = true;
    uint32_t runtimeCompatibility = 1;
    // Written as "CAB-<name>.resS" when not empty.
    std::vector<uint8_t> resource;
    // The layout hash written for each class id; classes left out get zeros.
    std::map<int32_t, Hash128> typeHashes;
};

// The first entry's name: "CAB-" and the bundle name.
std::string AssetBundleFileName(const std::string& bundleName);
// "archive:/CAB-<name>/CAB-<name>", where a loaded bundle's file is found.
std::string AssetBundleFilePath(const std::string& bundleName);

// The bundle's serialized file alone.
bool BuildAssetBundleFile(const AssetBundleBuild& build, std::vector<uint8_t>& bytes);
// The bundle's entries packed as a streamed container ("VorlaRaw" or "VorlaWeb" by the options).
bool BuildAssetBundle(const AssetBundleBuild& build, const WebStreamBuildOptions& options,
                      std::vector<uint8_t>& container);

// One scene of a scene bundle: its objects and the assets they use.
struct BundleScene
{
    std::string name;
    std::vector<StoredObject> sceneObjects;
    std::vector<StoredObject> sharedAssets; // local ids from 3
};

// A scene bundle: per scene "BuildPlayer-<scene>.sharedAssets" (PreloadData at 1, assets after
// it) then "BuildPlayer-<scene>"; the first shared-assets file also holds the AssetBundle object
// at local id 2, listing each scene under its name.
struct SceneBundleBuild
{
    std::string name;
    std::vector<BundleScene> scenes;
    bool withTypeTrees = true;
};

// The builder's sample: bundle "sample" holding the text asset "assets/sample.txt" and, under
// "assets/sample.manifest", a manifest that lists the bundle.
bool BuildSampleAssetBundle(const WebStreamBuildOptions& options, bool withTypeTrees, std::vector<uint8_t>& container);

bool BuildSceneBundle(const SceneBundleBuild& build, const WebStreamBuildOptions& options,
                      std::vector<uint8_t>& container);

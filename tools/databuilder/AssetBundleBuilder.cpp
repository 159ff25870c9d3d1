/*
 * Packs caller-owned objects into serialized files, and those files into a streamed container, for
 * plain asset bundles and for scene bundles. A build makes a temporary AssetBundle object, fills
 * its tables from the description, gives it to a SerializedFileWriter together with the caller's
 * objects, and turns the written bytes into container entries. The tables refer to objects by
 * instance id, so an object needs its id before the build begins and has to live until it returns.
 * A failure at any step ends the build with false.
 */
#include "tools/databuilder/AssetBundleBuilder.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

#include <memory>
#include <utility>

namespace
{
// Lets unique_ptr release engine objects through DeleteObjectNow rather than a plain delete, so
// that early returns free them too.
struct BundleObjectDeleter
{
    void operator()(Object* object) const { DeleteObjectNow(object); }
};

// The builder's own objects (the bundle object, the preload lists) go when the build ends.
using BundleObjectPtr = std::unique_ptr<Object, BundleObjectDeleter>;

BundleObjectPtr MakeBundleObject()
{
    return BundleObjectPtr(CreateObjectByClassID(AssetBundle::kClassID, 0, kMemBaseObject));
}

// Adds the objects in order and stops at the first refusal. Those before it stay in the writer, so
// the caller has to give up the whole file. `lowest` guards the ids the builder takes for itself:
// with 2, an object at local id 1 is refused before the writer sees it.
bool AddBundleObjects(SerializedFileWriter& writer, const std::vector<StoredObject>& objects, int64_t lowest)
{
    for (const StoredObject& stored : objects)
    {
        // The null test has to come before AddObject, whose argument dereferences the pointer.
        if (stored.object == nullptr || stored.localID < lowest || !writer.AddObject(stored.localID, *stored.object))
        {
            ErrorString("Asset bundle builder: an object is missing or its local id is taken or too low");
            return false;
        }
    }
    return true;
}

// Appends the entry's preload objects to the table all entries share and returns the slice they
// occupy. Slices follow one another: entries with 2 and then 3 preload objects get index 0, size 2
// and index 2, size 3.
AssetInfo InfoOf(AssetBundle& bundle, const BundleAssetEntry& entry)
{
    AssetInfo info;
    // Taken before the loop below grows the table; read afterwards, the slice would start past its
    // own objects.
    info.preloadIndex = int32_t(bundle.m_PreloadTable.size());
    info.preloadSize = int32_t(entry.preload.size());
    info.asset = PPtr<Object>(entry.asset != nullptr ? entry.asset->GetInstanceID() : 0);
    for (Object* object : entry.preload)
    {
        // A null object still takes a slot, as id 0, so that preloadSize matches the number of
        // slots appended.
        bundle.m_PreloadTable.push_back(PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0));
    }
    return info;
}

bool Write(const SerializedFileWriter& writer, std::vector<uint8_t>& bytes)
{
    return writer.WriteToMemory(bytes);
}
} // namespace

std::string AssetBundleFileName(const std::string& bundleName)
{
    return "CAB-" + bundleName;
}

std::string AssetBundleFilePath(const std::string& bundleName)
{
    const std::string file = AssetBundleFileName(bundleName);
    return "archive:/" + file + "/" + file;
}

bool BuildAssetBundleFile(const AssetBundleBuild& build, std::vector<uint8_t>& bytes)
{
    // Declared ahead of the writer and so destroyed after it: the object is still alive when the
    // writer produces the bytes.
    BundleObjectPtr object = MakeBundleObject();
    if (object == nullptr)
    {
        ErrorString("Asset bundle builder: AssetBundle is not registered");
        return false;
    }
    auto& bundle = static_cast<AssetBundle&>(*object);
    bundle.SetName(build.name.c_str());
    bundle.m_AssetBundleName.SetCString(build.name.c_str());
    bundle.m_RuntimeCompatibility = build.runtimeCompatibility;
    for (const std::string& dependency : build.dependencies)
    {
        bundle.m_Dependencies.emplace_back(dependency.c_str());
    }
    for (size_t i = 0; i < build.assets.size(); ++i)
    {
        const AssetInfo info = InfoOf(bundle, build.assets[i]);
        bundle.m_Container.emplace(EngineString(build.assets[i].path.c_str()), info);
        // A mainAsset of -1 matches no index and leaves m_MainAsset at its default. Otherwise the
        // main asset shares the slice of its container entry, and nothing is appended twice.
        if (int(i) == build.mainAsset)
        {
            bundle.m_MainAsset = info;
        }
    }

    SerializedFileWriter writer(build.withTypeTrees);
    // Ties each outside object's instance id to a file path and local id. The object pointer is
    // dereferenced, so it must not be null.
    for (const BundleExternalObject& external : build.externals)
    {
        FileIdentifier file;
        file.pathName = external.filePath.c_str();
        writer.AddExternalObject(external.object->GetInstanceID(), file, external.localID);
    }
    for (const auto& [classID, hash] : build.typeHashes)
    {
        writer.SetTypeHashes(classID, Hash128(), hash);
    }
    writer.AddObject(1, bundle);
    // The bundle object holds local id 1, so the caller's objects start at 2.
    return AddBundleObjects(writer, build.objects, 2) && Write(writer, bytes);
}

bool BuildAssetBundle(const AssetBundleBuild& build, const WebStreamBuildOptions& options,
                      std::vector<uint8_t>& container)
{
    std::vector<WebStreamBuildEntry> entries(1);
    entries[0].name = AssetBundleFileName(build.name);
    if (!BuildAssetBundleFile(build, entries[0].bytes))
    {
        return false;
    }
    if (!build.resource.empty())
    {
        // The resource takes its name from the first entry: bundle "sample" gives "CAB-sample" and
        // "CAB-sample.resS".
        entries.push_back({entries[0].name + ".resS", build.resource});
    }
    return BuildWebStreamContainer(entries, options, container);
}

// Makes two entries a scene, shared assets first. Scenes A and B give BuildPlayer-A.sharedAssets,
// BuildPlayer-A, BuildPlayer-B.sharedAssets and BuildPlayer-B. The container is packed after every
// scene has been written, so a failing scene leaves it untouched.
bool BuildSceneBundle(const SceneBundleBuild& build, const WebStreamBuildOptions& options,
                      std::vector<uint8_t>& container)
{
    // Has to come before scenes[0] is read for the folder name.
    if (build.scenes.empty())
    {
        ErrorString("Asset bundle builder: a scene bundle needs at least one scene");
        return false;
    }
    BundleObjectPtr object = MakeBundleObject();
    if (object == nullptr)
    {
        ErrorString("Asset bundle builder: AssetBundle is not registered");
        return false;
    }
    auto& bundle = static_cast<AssetBundle&>(*object);
    bundle.SetName(build.name.c_str());
    bundle.m_AssetBundleName.SetCString(build.name.c_str());
    bundle.m_IsStreamedSceneAssetBundle = true;
    for (const BundleScene& scene : build.scenes)
    {
        // The entry carries the scene's name alone; its AssetInfo stays at the defaults, with no
        // preload slice.
        bundle.m_Container.emplace(EngineString(("Assets/" + scene.name + ".scene").c_str()), AssetInfo());
    }

    // Every file lies in the folder of the first entry's name.
    const std::string firstScene = "BuildPlayer-" + build.scenes[0].name;
    // With scenes A and B, the second scene's shared file is named as
    // "archive:/BuildPlayer-A/BuildPlayer-B.sharedAssets".
    const std::string folder = "archive:/" + firstScene + "/";
    std::vector<WebStreamBuildEntry> entries;
    for (size_t i = 0; i < build.scenes.size(); ++i)
    {
        const BundleScene& scene = build.scenes[i];
        const std::string sceneFile = "BuildPlayer-" + scene.name;
        const std::string sharedFile = sceneFile + ".sharedAssets";

        BundleObjectPtr preload(CreateObjectByClassID(PreloadData::kClassID, 0, kMemBaseObject));
        if (preload == nullptr)
        {
            ErrorString("Asset bundle builder: PreloadData is not registered");
            return false;
        }
        auto& list = static_cast<PreloadData&>(*preload);
        for (const StoredObject& asset : scene.sharedAssets)
        {
            // A null asset gets by here as id 0, but AddBundleObjects below refuses it and ends
            // the build.
            list.assets.push_back(asset.object != nullptr ? asset.object->GetInstanceID() : 0);
        }
        SerializedFileWriter shared(build.withTypeTrees);
        shared.AddObject(1, list);
        // One bundle object lists all scenes, so it is stored once. Later files leave local id 2
        // empty, since their assets start at 3 as well.
        if (i == 0)
        {
            shared.AddObject(2, bundle);
        }
        WebStreamBuildEntry sharedEntry{sharedFile, {}};
        if (!AddBundleObjects(shared, scene.sharedAssets, 3) || !Write(shared, sharedEntry.bytes))
        {
            return false;
        }

        SerializedFileWriter sceneWriter(build.withTypeTrees);
        FileIdentifier sharedIdentity;
        const std::string sharedPath = folder + sharedFile;
        sharedIdentity.pathName = sharedPath.c_str();
        for (const StoredObject& asset : scene.sharedAssets)
        {
            // Uses the local ids the assets were just given in the shared file. The dereference
            // relies on AddBundleObjects having refused null assets above.
            sceneWriter.AddExternalObject(asset.object->GetInstanceID(), sharedIdentity, asset.localID);
        }
        WebStreamBuildEntry sceneEntry{sceneFile, {}};
        if (!AddBundleObjects(sceneWriter, scene.sceneObjects, 1) || !Write(sceneWriter, sceneEntry.bytes))
        {
            return false;
        }
        entries.push_back(std::move(sharedEntry));
        entries.push_back(std::move(sceneEntry));
    }
    return BuildWebStreamContainer(entries, options, container);
}

bool BuildSampleAssetBundle(const WebStreamBuildOptions& options, bool withTypeTrees, std::vector<uint8_t>& container)
{
    BundleObjectPtr text(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
    BundleObjectPtr manifest(CreateObjectByClassID(AssetBundleManifest::kClassID, 0, kMemBaseObject));
    if (text == nullptr || manifest == nullptr)
    {
        ErrorString("Asset bundle builder: TextAsset or AssetBundleManifest is not registered");
        return false;
    }
    text->SetName("sample");
    static_cast<TextAsset&>(*text).SetScript("A sample text from a bundle.");
    auto& list = static_cast<AssetBundleManifest&>(*manifest);
    list.SetName("sample.manifest");
    list.AssetBundleNames.emplace_back(0, SharedString("sample"));
    list.AssetBundleInfos.emplace_back(0, AssetBundleInfo{});

    AssetBundleBuild build;
    build.name = "sample";
    build.withTypeTrees = withTypeTrees;
    // The objects take local ids 2 and 3, after the bundle object's 1. `text` and `manifest` keep
    // ownership and outlive the build call.
    build.objects = {StoredObject{2, text.get(), 0}, StoredObject{3, manifest.get(), 0}};
    build.assets = {BundleAssetEntry{"assets/sample.txt", text.get(), {}},
                    BundleAssetEntry{"assets/sample.manifest", manifest.get(), {}}};
    build.mainAsset = 0;
    return BuildAssetBundle(build, options, container);
}

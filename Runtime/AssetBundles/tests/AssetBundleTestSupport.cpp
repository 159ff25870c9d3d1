/*
 * Makes named objects and in-memory web streams for bundle tests and records both in the fixture,
 * so that teardown can find them. A build description is packed into container bytes, the bytes
 * are fed to a stream, and the bundle is extracted from that stream. Between the feeding and the
 * extraction the made objects are deleted, so a later look-up has to go to the bundle's files.
 * Teardown goes through bundles first, then made objects, then streams.
 */
#include "Runtime/AssetBundles/tests/AssetBundleTestSupport.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Web/WebStream.h"

VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable,
                 TestSetup::PersistentManager);

void BundleTest::TearDown()
{
    // Bundles the test left loaded go the way a refused one goes.
    dynamic_array<InstanceID> bundles(kMemTempAlloc);
    FindObjectIDsOfClass(AssetBundle::kClassID, &bundles, true);
    // Each id is looked up afresh, and one that no longer gives a bundle is skipped.
    for (InstanceID id : bundles)
    {
        if (auto* bundle = dynamic_cast<AssetBundle*>(FindLoadedObject(id)))
        {
            // UnloadAssetBundle is used only for a bundle with a source stream; one without is
            // unregistered and deleted directly.
            if (bundle->GetSourceStream() != nullptr)
            {
                UnloadAssetBundle(*bundle, true);
            }
            else
            {
                GetAssetBundleManager().UnregisterAssetBundle(*bundle);
                DeleteObjectNow(bundle);
            }
        }
    }
    ForgetMadeObjects();
    // Streams go last because a bundle unloaded above may still refer to its source stream. Each
    // Release pairs with the Retain in StreamOf.
    for (WebStream* stream : m_Streams)
    {
        stream->Release();
    }
    m_Streams.clear();
}

TextAsset& BundleTest::MakeText(const char* name, const char* text)
{
    auto& asset = static_cast<TextAsset&>(MakeObject(TextAsset::kClassID, name));
    asset.SetScript(text);
    return asset;
}

Object& BundleTest::MakeObject(int32_t classID, const char* name)
{
    Object* object = CreateObjectByClassID(classID, 0, kMemBaseObject);
    EXPECT_NE(object, nullptr);
    object->SetName(name);
    m_Made.push_back(object->GetInstanceID());
    return *object;
}

WebStream& BundleTest::StreamOf(const std::vector<uint8_t>& container)
{
    WebStream* stream = WebStream::Create("", Hash128(), 0);
    stream->Retain();
    m_Streams.push_back(stream);
    stream->Feed(container.data(), container.size(), true);
    stream->WaitAndUpdate();
    EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
    return *stream;
}

WebStream& BundleTest::StreamOf(const AssetBundleBuild& build, const WebStreamBuildOptions& options)
{
    std::vector<uint8_t> container;
    EXPECT_TRUE(BuildAssetBundle(build, options, container));
    return StreamOf(container);
}

AssetBundle* BundleTest::Load(const AssetBundleBuild& build, bool check, const WebStreamBuildOptions& options)
{
    WebStream& stream = StreamOf(build, options);
    // The build holds pointers to the made objects, so they may be deleted only after StreamOf has
    // written them.
    ForgetMadeObjects();
    return ExtractAssetBundle(&stream, ("http://127.0.0.1/" + build.name).c_str(), check);
}

void BundleTest::ForgetMadeObjects()
{
    for (InstanceID id : m_Made)
    {
        DeleteObjectNow(FindLoadedObject(id));
    }
    m_Made.clear();
}

AssetBundleBuild BundleTest::TextBundle(const std::string& name, const std::vector<std::string>& paths)
{
    AssetBundleBuild build;
    build.name = name;
    // Local ids run upwards from 2 in the order of the paths: two paths give 2 and 3.
    int64_t localID = 2;
    for (const std::string& path : paths)
    {
        TextAsset& text = MakeText(path.c_str(), ("text of " + path).c_str());
        build.objects.push_back(StoredObject{localID++, &text, 0});
        build.assets.push_back(BundleAssetEntry{path, &text, {}});
    }
    return build;
}

InstanceID IDInFile(const std::string& path, int64_t localID)
{
    return GetPersistentManager().GetInstanceIDForPathAndLocalID(path.c_str(), localID);
}

bool IsOpenInPersistentManager(const std::string& path)
{
    return GetPersistentManager().IsFileOpen(path.c_str());
}

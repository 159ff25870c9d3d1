// The script-side asset bundle over its internal calls: a bundle served by the loopback server,
// downloaded through the script-side WWW and loaded from by name.
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Web/WebStream.h"
#include "ScriptAPI/Engine/AssetBundle.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/WWW.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"
#include "tools/databuilder/AssetBundleBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace EngineAPITest
{
namespace
{
using Managed::String;
using ScriptBundle = VorlaEngine::AssetBundle;

String* BundleText(const std::string& text)
{
    return Managed::NewString(text);
}

class ScriptBundleTest : public testing::Test
{
protected:
    // One server serves the whole suite. Each test downloads under its own name ("texts",
    // "requests", "checks"), so their routes do not collide.
    static void SetUpTestSuite() { s_Server = new LoopbackHttpServer; }

    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }

    // The provider is a member of the fixture and is destroyed with it, so TearDown has to unset
    // it or the global pointer would dangle.
    void SetUp() override { SetHttpConnectionProvider(&m_Connections); }

    void TearDown() override
    {
        // Unloads whatever bundles the test left loaded, so tests need not do it themselves. The
        // ids are collected first and each is looked up again, so an object that has gone in the
        // meantime is skipped.
        dynamic_array<InstanceID> bundles(kMemTempAlloc);
        FindObjectIDsOfClass(AssetBundle::kClassID, &bundles, true);
        for (InstanceID id : bundles)
        {
            if (auto* bundle = dynamic_cast<AssetBundle*>(FindLoadedObject(id)))
            {
                UnloadAssetBundle(*bundle, true);
            }
        }
        // Runs after the unloading, so releases that it queued for the main thread are carried out
        // before the next test.
        DrainMainThreadReleases();
        SetHttpConnectionProvider(nullptr);
    }

    // A bundle of two text assets ("assets/texts/hello.txt", "assets/texts/second.txt"), served,
    // downloaded and extracted through the script side.
    ScriptBundle* Download(const std::string& name)
    {
        AssetBundleBuild build;
        build.name = name;
        const char* paths[] = {"assets/texts/hello.txt", "assets/texts/second.txt"};
        std::vector<InstanceID> made;
        // Each stored object needs its own local id: hello.txt gets 2 and second.txt gets 3.
        int64_t localID = 2;
        for (const char* path : paths)
        {
            auto* text = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
            text->SetName(path);
            text->SetScript(EngineString((std::string("text of ") + path).c_str()));
            made.push_back(text->GetInstanceID());
            // The build description holds bare pointers to the text assets, so they must stay
            // alive until BuildAssetBundle has returned.
            build.objects.push_back(StoredObject{localID++, text, 0});
            build.assets.push_back(BundleAssetEntry{path, text, {}});
        }
        std::vector<uint8_t> container;
        EXPECT_TRUE(BuildAssetBundle(build, {}, container));
        // With the source assets deleted, a text asset that a test finds later can only have come
        // from the bundle. The pointers in the build description are stale from here on.
        for (InstanceID id : made)
        {
            DeleteObjectNow(FindLoadedObject(id));
        }
        LoopbackHttpServer::Route route;
        route.body.assign(container.begin(), container.end());
        s_Server->Serve("/" + name, route);

        // NewObject only allocates the script object; Construct is what gives it the address to
        // request.
        auto* www = reinterpret_cast<VorlaEngine::WWW*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::WWW>()));
        VorlaEngine::WWW::Construct(www, BundleText(s_Server->URL("/" + name)));
        // Asked before the first pump, when the download cannot have been completed: the answer is
        // null, not an exception.
        EXPECT_EQ(www->get_assetBundle(), nullptr) << "not done yet";
        // The deadline turns a stalled download into a failed check after ten seconds instead of
        // an endless loop. The steady clock is not affected by changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!www->get_isDone() && std::chrono::steady_clock::now() < deadline)
        {
            // Nothing else drives the transfer here, so the loop has to do both steps: pump the
            // connection, then let the web streams process what has arrived.
            m_Connections.Pump(5);
            UpdateAllWebStreams();
        }
        EXPECT_TRUE(www->get_isDone());
        ScriptBundle* bundle = www->get_assetBundle();
        EXPECT_EQ(www->get_assetBundle(), bundle) << "asked twice, the same bundle";
        // The bundle stays usable after its WWW is disposed of; it lives on until TearDown unloads
        // it.
        www->Dispose();
        return bundle;
    }

    static std::string TextOf(VorlaEngine::Object* object)
    {
        auto* text =
            object != nullptr ? dynamic_cast<TextAsset*>(static_cast<::Object*>(object->m_CachedPtr)) : nullptr;
        return text != nullptr ? std::string(text->GetScript().c_str()) : std::string("<none>");
    }

    static inline LoopbackHttpServer* s_Server = nullptr;
    // Members are built in this order and destroyed in reverse, after TearDown has run: the
    // connections go first, and the persistent manager goes before the file system.
    TestSetup::FileSystem m_FileSystem;
    TestSetup::PersistentManager m_Persistent;
    VorlaWWWConnectionDelegate m_Connections;
};
} // namespace

TEST_F(ScriptBundleTest, ADownloadedBundleLoadsItsTextAssetsByName)
{
    ScriptBundle* bundle = Download("texts");
    ASSERT_NE(bundle, nullptr);
    // The asset was stored as "assets/texts/hello.txt", so the lookup accepts the bare file name
    // without folder or extension, and ignores case.
    EXPECT_TRUE(bundle->Contains(BundleText("Hello")));
    EXPECT_FALSE(bundle->Contains(BundleText("missing")));
    VorlaEngine::Object* hello = bundle->LoadAsset(BundleText("hello"));
    EXPECT_EQ(TextOf(hello), "text of assets/texts/hello.txt");
    EXPECT_EQ(bundle->LoadAsset(BundleText("missing")), nullptr);

    // The generic load skips what is not a T.
    EXPECT_EQ(bundle->LoadAsset<VorlaEngine::GameObject>(BundleText("hello")), nullptr);
    // Loading the asset again gives the same script object, not a second wrapper.
    EXPECT_EQ(bundle->LoadAsset<VorlaEngine::Object>(BundleText("hello")), hello);

    Managed::ArrayOf<VorlaEngine::Object*>* all = bundle->LoadAssetWithSubAssets_Internal(
        BundleText(""), ScriptBundle::TypeOf(Managed::ClassOf<VorlaEngine::Object>()));
    ASSERT_NE(all, nullptr);
    // The two are hello.txt and second.txt, the text assets that Download put in the bundle.
    EXPECT_EQ(all->Length(), 2);
}

TEST_F(ScriptBundleTest, RequestsGiveWhatLoadAssetGivesAndMissingNamesAreDoneAtOnce)
{
    ScriptBundle* bundle = Download("requests");
    ASSERT_NE(bundle, nullptr);
    Managed::TypeObject* objectType = ScriptBundle::TypeOf(Managed::ClassOf<VorlaEngine::Object>());
    VorlaEngine::AssetBundleRequest* request = bundle->LoadAssetAsync(BundleText("second"), objectType);
    ASSERT_NE(request, nullptr);
    // Nothing is pumped or updated between the request and this check, so the request must already
    // be complete when it is returned.
    EXPECT_TRUE(request->get_isDone()) << "the asset's run is empty";
    EXPECT_EQ(request->get_asset(), bundle->LoadAsset(BundleText("second"), objectType));
    EXPECT_EQ(TextOf(request->get_asset()), "text of assets/texts/second.txt");
    // The request covers only the asset it names: hello.txt, in the same bundle, is not counted.
    EXPECT_EQ(request->get_allAssets()->Length(), 1);

    VorlaEngine::AssetBundleRequest* missing = bundle->LoadAssetAsync<VorlaEngine::Object>(BundleText("missing"));
    // A missing name still gives a request object; the miss shows only in its null asset.
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->get_isDone());
    EXPECT_EQ(missing->get_asset(), nullptr);
    // The requests are ended by hand while their bundle is still loaded; TearDown takes care of
    // bundles only.
    request->InternalDestroy();
    missing->InternalDestroy();
}

TEST_F(ScriptBundleTest, ArgumentsAreCheckedInOrderAndDeadBundlesRaise)
{
    ScriptBundle* bundle = Download("checks");
    ASSERT_NE(bundle, nullptr);
    Managed::TypeObject* objectType = ScriptBundle::TypeOf(Managed::ClassOf<VorlaEngine::Object>());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this exception's name, whatever message follows.
    EXPECT_EQ(RaisedBy([&] { bundle->LoadAsset(nullptr, nullptr); }).rfind("System.NullReferenceException: ", 0), 0u);
    // The type is null here too, yet the complaint is about the name, which shows that the name is
    // checked before the type.
    EXPECT_EQ(RaisedBy([&] { bundle->LoadAsset(BundleText(""), nullptr); }).rfind("System.ArgumentException: ", 0), 0u);
    // With a usable name the check gets as far as the null type.
    EXPECT_EQ(
        RaisedBy([&] { bundle->LoadAsset(BundleText("hello"), nullptr); }).rfind("System.NullReferenceException: ", 0),
        0u);
    EXPECT_EQ(
        RaisedBy([&] { bundle->LoadAssetAsync(BundleText(""), objectType); }).rfind("System.ArgumentException: ", 0),
        0u);
    // Contains makes no check of its own.
    EXPECT_EQ(RaisedBy([&] { bundle->Contains(nullptr); }), "");

    // Allocated without a native bundle behind it, as a stand-alone script object. Its calls must
    // raise a script exception instead of following a null pointer. The whole text is compared
    // this time, so the exception carries no message.
    auto* dead = reinterpret_cast<ScriptBundle*>(Managed::NewObject(Managed::ClassOf<ScriptBundle>()));
    EXPECT_EQ(RaisedBy([&] { dead->LoadAsset(BundleText("hello")); }), "System.NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { dead->Contains(BundleText("hello")); }), "System.NullReferenceException: ");

    // The same holds for a create request with no native operation: both of its calls raise.
    auto* create = reinterpret_cast<VorlaEngine::AssetBundleCreateRequest*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::AssetBundleCreateRequest>()));
    EXPECT_EQ(RaisedBy([&] { create->get_assetBundle(); }), "System.NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { create->DisableCompatibilityChecks(); }), "System.NullReferenceException: ");
}
} // namespace EngineAPITest

// Content loading and asset streaming: fonts by name, look-ups across the two streamed bundles and
// the resources, asynchronous texture requests, the streaming coroutine over file URLs into a data
// folder below a path with a space, and the shell's XML record reading.
#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/ContentNames.h"
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/FXMisc.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Web/WebStream.h"
#include "ScriptAPI/Engine/AssetBundle.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/WWW.h"
#include "tools/databuilder/GameContentBuilder.h"
#include "tools/databuilder/GameEffectPrefabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::AssetStreamer;
using Game::Content;
using Game::MKMain;
using VorlaEngine::Texture2D;

// The application folder of the file URLs, below a name with a space: "<root>/Data/Raw" is the
// streaming-assets folder.
class SpacedFolders final : public PlatformFolders
{
public:
    // The root is the one folder the tests need; the other queries below answer with an empty
    // path.
    FileString GetApplicationBundlePath() const override { return FileString(root.c_str()); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(); }

    FileString GetHomePath() const override { return FileString(); }

    // Filled in by SetUpTestSuite, before SetUp hands the object to the platform layer.
    std::string root;
};

// Runs the action and answers the full class name of the managed exception it raised, or an empty
// string when it raised none. Other C++ exceptions pass through to the test framework.
std::string ExceptionClassOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Managed::ManagedException& e)
    {
        return Managed::GetClassFullName(Managed::GetObjectClass(e.GetObject()));
    }
    return "";
}

Managed::String* S(const char* text)
{
    return Managed::NewString(text);
}

// One bundle entry: a texture of a size that tells bundles apart, or a text asset.
struct Entry
{
    // Serves as the entry's path in the bundle and as the name of the object stored there.
    const char* path;
    // Used for textures alone; text entries leave it at 0.
    int32_t width;
    // Selects the kind of entry: with a text the entry becomes a text asset, with null a texture
    // of the given width.
    const char* text = nullptr;
};

// Fixture for the streaming tests. A test writes bundle files with WriteBundle, drives the
// streamer's coroutine with Stream, and then asks Content for assets by name. Requests, transfers
// and bundles hold native objects that nothing else would free in time, so the fixture records
// them as they appear and releases them in TearDown.
class ContentLoading : public SpriteBatchScene
{
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/vorla game XXXXXX";
        s_Folders.root = mkdtemp(pattern);
        std::filesystem::create_directories(s_Folders.root + "/Data/Raw");
    }

    // The folder is shared by the whole suite, which is why TearDown removes the two bundle files
    // after each test.
    static void TearDownTestSuite() { std::filesystem::remove_all(s_Folders.root); }

    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        SetPlatformFolders(&s_Folders);
        // The scripts go onto the object that already carries m_Clear instead of a new one.
        Vorla::GameObject* shell = dynamic_cast<Vorla::GameObject*>(NativeOf(m_Clear->get_gameObject()));
        ASSERT_NE(shell, nullptr);
        m_Texter = AddScript<Game::DynamicTexter>(*shell);
        // Font loads take their font from this instance's DefaultFont, which the font test
        // compares.
        Game::DynamicTexter::Instance = m_Texter;
        m_Streamer = AddScript<AssetStreamer>(*shell);
        AssetStreamer::Instance = m_Streamer;
        // With both fields null, a request list or audio container seen in a test was made by the
        // calls of that test.
        Content::AssetRequests = nullptr;
        Content::AudioContainer = nullptr;
    }

    void TearDown() override
    {
        // The test for a missing main bundle relies on no file being left over from an earlier
        // test.
        std::filesystem::remove(Raw(Game::ContentNames::kMainBundleFile));
        std::filesystem::remove(Raw(Game::ContentNames::kInitialBundleFile));
        AssetStreamer::Instance = nullptr;
        AssetStreamer::bPreloadingMKMainAssets = false;
        // The collector does not finalize at exit: the requests let go of their native loads here.
        KeepRequests();
        // A null m_Ptr means that the request has already let go of its native load and must not
        // be destroyed again.
        for (VorlaEngine::AssetBundleRequest* request : m_Requests)
        {
            if (request->m_Ptr != nullptr)
            {
                request->InternalDestroy();
            }
        }
        m_Requests.clear();
        // The requests' transfers, as their finalizers would.
        for (Game::StreamAssetsIterator* iterator : m_Iterators)
        {
            if (iterator->initialWWW != nullptr)
            {
                iterator->initialWWW->Dispose();
            }
        }
        m_Iterators.clear();
        // The handles are freed after the transfers are disposed of, since until then they are
        // what keeps the iterators alive.
        for (Managed::GCHandle handle : m_IteratorHandles)
        {
            Managed::FreeHandle(handle);
        }
        m_IteratorHandles.clear();
        // The streamer holds this transfer itself, so the loop over the iterators does not reach
        // it.
        if (m_Streamer->assetWWW != nullptr)
        {
            m_Streamer->assetWWW->Dispose();
        }
        Content::AssetRequests = nullptr;
        Content::AudioContainer = nullptr;
        // Tests replace the reader or remove it; the game's own one has to be back for whatever
        // reads records next.
        MKMain::SetXmlRecordReader(&MKMain::ReadXmlRecord);
        dynamic_array<InstanceID> bundles(kMemTempAlloc);
        FindObjectIDsOfClass(AssetBundle::kClassID, &bundles, true);
        // The ids are gathered before anything is unloaded, and each is looked up again, because
        // by its turn it may no longer name a loaded bundle.
        for (InstanceID id : bundles)
        {
            if (auto* bundle = dynamic_cast<AssetBundle*>(FindLoadedObject(id)))
            {
                UnloadAssetBundle(*bundle, true);
            }
        }
        // Releases that the steps above handed to the main thread run here, while the folders and
        // the scene still exist.
        DrainMainThreadReleases();
        SetPlatformFolders(nullptr);
        SpriteBatchScene::TearDown();
    }

    // Remembers the queued requests, so tear-down releases them after the list lets go of them.
    void KeepRequests()
    {
        // The list may be null when a test queued nothing, so that is checked before its count is
        // read.
        for (int32_t i = 0; Content::AssetRequests != nullptr && i < Content::AssetRequests->Count(); ++i)
        {
            VorlaEngine::AssetBundleRequest* request = (*Content::AssetRequests)[i];
            // A test may call this before TearDown does, and a request recorded twice would be
            // destroyed twice.
            if (std::find(m_Requests.begin(), m_Requests.end(), request) == m_Requests.end())
            {
                m_Requests.push_back(request);
            }
        }
    }

    static std::string Raw(const char* file) { return s_Folders.root + "/Data/Raw/" + file; }

    // Writes one of the game's bundles into the streaming-assets folder: the table's entries of that
    // bundle and the given ones; the given objects are gone after.
    static void WriteBundle(Game::GameAssetBundle bundle, const std::vector<Entry>& entries)
    {
        std::vector<BundleAssetEntry> extra;
        std::vector<::Object*> made;
        // Builds one native object per entry. The list of made objects is kept apart from the
        // bundle entries so that they can be deleted once the bundle is built.
        for (const Entry& entry : entries)
        {
            ::Object* object = nullptr;
            if (entry.text != nullptr)
            {
                auto* text = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
                text->SetScript(EngineString(entry.text));
                object = text;
            }
            else
            {
                auto* texture =
                    static_cast<::Texture2D*>(CreateObjectByClassID(::Texture2D::kClassID, 0, kMemBaseObject));
                // The height is 4 for every one of these textures; the width is what a test checks
                // to learn which bundle answered.
                EXPECT_TRUE(texture->InitTexture(entry.width, 4, int32_t(::TextureFormat::RGBA32), 0, 1, 0));
                object = texture;
            }
            static_cast<NamedObject*>(object)->SetName(entry.path);
            made.push_back(object);
            extra.push_back(BundleAssetEntry{entry.path, object, {}});
        }
        std::vector<uint8_t> container;
        EXPECT_TRUE(BuildGameContentBundle(bundle, container, extra));
        // The container already holds the stored form, and with the originals gone a later look-up
        // can find nothing but what was loaded from the file.
        for (::Object* object : made)
        {
            DeleteObjectNow(object);
        }
        const char* file = bundle == Game::GameAssetBundle::Main ? Game::ContentNames::kMainBundleFile
                                                                 : Game::ContentNames::kInitialBundleFile;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the streamer opens it.
        std::ofstream(Raw(file), std::ios::binary)
            .write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    }

    // Runs the streaming coroutine to its end, one step per frame with a stepped frame's web update
    // between steps (every fully arrived bundle unpacked first); answers the number of steps.
    int32_t Stream()
    {
        // The iterator is created and stepped here rather than handed to the engine, so the web
        // updates fall exactly between two steps.
        Game::StreamAssetsIterator* iterator = m_Streamer->StreamAssets();
        m_Iterators.push_back(iterator);
        // The fixture lives outside the collector's view: a handle keeps the iterator and its transfer
        // alive until the tear-down disposes of them.
        m_IteratorHandles.push_back(Managed::NewHandle(iterator, Managed::HandleKind::kStrong));
        // Keeps a transfer that never finishes from hanging the test. When the limit is hit, the
        // state is not -1 and the check after the loop fails.
        constexpr int32_t kMostSteps = 100;
        // Counting begins at 1 so that the last MoveNext, the one that returns false, is included:
        // a coroutine that ends at once gives 1.
        int32_t steps = 1;
        while (iterator->MoveNext() && steps < kMostSteps)
        {
            EXPECT_EQ(iterator->get_Current(), nullptr);
            // The state is positive while the coroutine waits between steps and -1 once it has
            // ended.
            EXPECT_GT(iterator->state, 0);
            // Data that has fully arrived is unpacked before the update, so the next step of the
            // coroutine can see the finished bundle.
            FinishFedWebStreams();
            UpdateAllWebStreams();
            ++steps;
        }
        EXPECT_EQ(iterator->state, -1);
        return steps;
    }

    // "shared" is in both bundles with widths 11 and 21, "early" in the initial one and "level
    // one" in the main one, so a result shows where a look-up went. The names are stored in lower
    // case. A failed assertion here leaves just this helper, and the calling test goes on.
    void StreamBoth()
    {
        WriteBundle(Game::GameAssetBundle::Initial, {{"shared", 11}, {"early", 12}});
        WriteBundle(Game::GameAssetBundle::Main, {{"shared", 21}, {"level one", 0, "<Level />"}});
        Stream();
        ASSERT_NE(m_Streamer->InitialAssets, nullptr);
        ASSERT_NE(m_Streamer->Assets, nullptr);
    }

    // One object for the suite, because the folder name is chosen once and the platform layer
    // keeps a pointer to it during each test.
    static inline SpacedFolders s_Folders;
    // Constructed before SetUp and destroyed after TearDown, so it outlasts the loading and
    // unloading of the bundles.
    TestSetup::PersistentManager m_Persistent;
    // Requests seen so far, each one once, including those a test has already retrieved or cleared
    // from the shared list.
    std::vector<VorlaEngine::AssetBundleRequest*> m_Requests;
    std::vector<Game::StreamAssetsIterator*> m_Iterators;
    std::vector<Managed::GCHandle> m_IteratorHandles;
    Game::DynamicTexter* m_Texter = nullptr;
    AssetStreamer* m_Streamer = nullptr;
};

TEST_F(ContentLoading, FontsTakeTheirSizeFromTheNamesLastDigits)
{
    struct Case
    {
        const char* name;
        int32_t size;
    };

    // A letter after the digits does not count: "Font24b" and "Font24" both give size 24.
    for (const Case& c : {Case{"Font24", 24}, Case{"Font24b", 24}, Case{"Font48b", 48}, Case{"Font18", 18}})
    {
        SCOPED_TRACE(c.name);
        Game::SpriteFont* font = Content::Load<Game::SpriteFont>(S(c.name));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->Size, c.size);
        EXPECT_EQ(font->Font, m_Texter->DefaultFont);
        // The height factor is the same 1.2 for each of the sizes, so it does not grow with the
        // font.
        EXPECT_FLOAT_EQ(font->vecHeight.y, 1.2f);
    }
    // Bad names fail in different ways: without digits the number cannot be parsed, a single
    // letter is too short to cut the digits from, and null is dereferenced. More digits than usual
    // are no error.
    EXPECT_EQ(ExceptionClassOf([] { Content::Load<Game::SpriteFont>(S("Fontab")); }), "System.FormatException");
    EXPECT_EQ(ExceptionClassOf([] { Content::Load<Game::SpriteFont>(S("Font99999")); }), "");
    EXPECT_EQ(ExceptionClassOf([] { Content::Load<Game::SpriteFont>(S("b")); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(ExceptionClassOf([] { Content::Load<Game::SpriteFont>(nullptr); }), "System.NullReferenceException");
}

TEST_F(ContentLoading, WithoutBundlesPreloadedSpritesLoadNothingAndMissesAreLogged)
{
    // No bundle is streamed in this test, so the answers come from the preloaded sprites. The name
    // is found in lower case here and as "Crate" below, so case does not matter.
    EXPECT_TRUE(Content::HasPreloadedSprite(S("crate")));
    EXPECT_FALSE(Content::HasPreloadedSprite(S("Ball")));
    // The registration matches the master sprite for the null texture the look-up handed it: a
    // texture of the sprite's size standing for it.
    Texture2D* crate = Content::Load<Texture2D>(S("Crate"));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->get_width(), 16);
    EXPECT_EQ(crate->get_height(), 8);
    // The dictionary leads from the texture back to its sprite, so whoever holds the texture can
    // still reach the master sprite it stands for.
    VorlaEngine::Sprite** sprite = Game::SpriteBatch::TexToSpriteDict->Find(crate);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(*sprite, (*m_Master)[0]);
    EXPECT_NE(Content::Load<Texture2D>(S("Nowhere")), nullptr) << "a missing texture gets a placeholder";
    // Starts as an impossible non-null pointer, so the null checked below must have come from the
    // load.
    VorlaEngine::TextAsset* text = reinterpret_cast<VorlaEngine::TextAsset*>(1);
    const std::string log = CaptureReports([&] { text = Content::Load<VorlaEngine::TextAsset>(S("Nowhere")); });
    EXPECT_EQ(text, nullptr);
    // Counted rather than searched for, so a miss that was reported twice would fail as well.
    EXPECT_EQ(CountOccurrences(log, std::string(Game::ContentNames::kMissingAssetLog) + "Nowhere"), 1u) << log;
    // SetUp left the field null, so the getter has to create the container on first use.
    EXPECT_NE(Content::get_AudioContainer(), nullptr);
    EXPECT_EQ(Managed::ToUtf8(Content::AudioContainer->get_name()), Game::ContentNames::kAudioContainer);
}

TEST_F(ContentLoading, StreamedBundlesAnswerByLowerCaseNameInitialFirstOnlyWhenItHoldsTheName)
{
    StreamBoth();
    Texture2D* shared = Content::Load<Texture2D>(S("Shared"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->get_width(), 11) << "the initial bundle holds it";
    // This name is not among the entries of StreamBoth; it comes from the game's own table, whose
    // entries WriteBundle adds to each bundle.
    Texture2D* menu = Content::Load<Texture2D>(S("MenuBackground"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_width(), 128) << "the main bundle, by lower-case name";
    EXPECT_EQ(Content::Load<Texture2D>(S("Early"))->get_width(), 12);
    EXPECT_EQ(Content::Load<VorlaEngine::TextAsset>(S("Missing")), nullptr) << "a main-bundle miss tries nothing else";
    auto* level = Content::Load<VorlaEngine::TextAsset>(S("Level One"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Managed::ToUtf8(level->get_text()), "<Level />");
    // The name exists in both bundles as a texture. Asking for it as a text must end quietly,
    // without a cast error.
    EXPECT_EQ(ExceptionClassOf([] { Content::Load<VorlaEngine::TextAsset>(S("shared")); }), "")
        << "a typed load of another type finds nothing";
}

TEST_F(ContentLoading, AsyncRequestsQueueOnlyWithTheMainBundleAndComeBackNewestFirst)
{
    // Comes before any streaming on purpose. The list exists afterwards although SetUp left it
    // null, but nothing is queued in it.
    Content::LoadAsync<Texture2D>(S("MenuBackground"));
    EXPECT_EQ(Content::AssetRequests->Count(), 0) << "no main bundle yet";
    EXPECT_TRUE(Content::get_AllAssetRequestsAreLoaded());
    StreamBoth();
    ASSERT_EQ(Content::AssetRequests->Count(), Game::kStreamedTextureCount) << "the shell's textures were queued";
    EXPECT_TRUE(AssetStreamer::bPreloadingMKMainAssets);
    // The requests are recorded before the list is cleared; otherwise their native loads would be
    // out of TearDown's reach.
    KeepRequests();
    Content::AssetRequests->Clear();

    Content::LoadAsync<Texture2D>(S("Crate"));
    EXPECT_EQ(Content::AssetRequests->Count(), 0) << "a preloaded sprite is not queued";
    // The first and third requests name the same texture in different case, with another one
    // between them, so the order of retrieval can be seen.
    Content::LoadAsync<Texture2D>(S("MenuBackground"));
    Content::LoadAsync<Texture2D>(S("Shared"));
    Content::LoadAsync<Texture2D>(S("menubackground"));
    ASSERT_EQ(Content::AssetRequests->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The priority is read from the native operation behind the request, where it has to lie
        // within 1 to 99.
        const int32_t priority = static_cast<::AsyncOperation*>((*Content::AssetRequests)[i]->m_Ptr)->GetPriority();
        EXPECT_GE(priority, 1);
        EXPECT_LE(priority, 99);
    }
    VorlaEngine::AssetBundleRequest* newest = (*Content::AssetRequests)[2];
    // Recorded again because retrieving takes a request out of the list, and TearDown still has to
    // release it.
    KeepRequests();
    // The match ignores case and takes index 2, leaving the older menu background at index 0 and
    // "Shared" at index 1.
    Texture2D* first = Content::RetrieveAsync<Texture2D>(S("MENUBACKGROUND"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_width(), 128);
    ASSERT_EQ(Content::AssetRequests->Count(), 2);
    EXPECT_NE((*Content::AssetRequests)[1], newest) << "the newest request of the name was taken";
    // The older request of the same name is still there and answers this second call, which leaves
    // "Shared" alone in the list.
    EXPECT_NE(Content::RetrieveAsync<Texture2D>(S("MenuBackground")), nullptr);
    EXPECT_EQ(Content::AssetRequests->Count(), 1);
    EXPECT_TRUE(Content::get_AllAssetRequestsAreLoaded());
    // A name that was never requested gives null and does not fall back to loading it now.
    EXPECT_EQ(Content::RetrieveAsync<VorlaEngine::TextAsset>(S("Never")), nullptr);
}

TEST_F(ContentLoading, TheStreamerQueuesTheTablesNamesInOrder)
{
    StreamBoth();
    ASSERT_EQ(Content::AssetRequests->Count(), Game::kStreamedTextureCount);
    std::vector<std::string> names;
    for (int32_t i = 0; i < Content::AssetRequests->Count(); ++i)
    {
        // The request keeps the path it was given, which is already the lower-case form of the
        // table's name.
        names.push_back(Managed::ToUtf8((*Content::AssetRequests)[i]->m_Path));
    }
    const auto table = Game::StreamedTextures();
    for (size_t i = 0; i < table.size(); ++i)
    {
        std::string lower = table[i].name;
        for (char& c : lower)
        {
            // tolower is undefined for negative values, so the character is made unsigned first.
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(names[i], lower) << i;
    }
    // Two fixed positions tie the table to the style names: entry 62 is the first style's Back and
    // entry 97 the Sky of the style at index 5.
    EXPECT_EQ(std::string(table[62].name), std::string("Style") + Game::kLevelStyleNames[0] + "Back");
    EXPECT_EQ(std::string(table[97].name), std::string("Style") + Game::kLevelStyleNames[5] + "Sky");
}

TEST_F(ContentLoading, StreamingEndsAtOnceWhenOffAndLogsAMissingMainBundle)
{
    // With streaming off the coroutine has nothing to wait for, so Start runs it to its end and
    // publishes the instance without loading a bundle.
    m_Streamer->UseStreamingAssets = false;
    AssetStreamer::Instance = nullptr;
    m_Streamer->Start();
    EXPECT_EQ(AssetStreamer::Instance, m_Streamer) << "the engine stepped the coroutine once and it ended";
    // A single step means that the first MoveNext already returned false.
    EXPECT_EQ(Stream(), 1);
    EXPECT_EQ(m_Streamer->Assets, nullptr);
    EXPECT_EQ(m_Streamer->InitialAssets, nullptr);

    m_Streamer->UseStreamingAssets = true;
    // Just the initial bundle is written. The main bundle's file is absent, so its transfer fails.
    WriteBundle(Game::GameAssetBundle::Initial, {{"early", 12}});
    const std::string log = CaptureReports([&] { Stream(); });
    EXPECT_NE(log.find(Game::ContentNames::kBundleErrorLog), std::string::npos) << log;
    // The initial bundle stays usable when the main one fails, and nothing is queued because the
    // queue needs the main bundle.
    EXPECT_NE(m_Streamer->InitialAssets, nullptr);
    EXPECT_EQ(m_Streamer->Assets, nullptr);
    EXPECT_EQ(Content::AssetRequests->Count(), 0);
    EXPECT_EQ(Content::Load<Texture2D>(S("Early"))->get_width(), 12);
    EXPECT_NE(Content::Load<Texture2D>(S("Crate")), nullptr);
}

TEST_F(ContentLoading, TheDataBuildersBundlesStreamWithTellApartPlaceholders)
{
    // Writes the real content of the game's table, bundles and clip banks, where the other tests
    // write small bundles of their own.
    ASSERT_TRUE(WriteGameContent(s_Folders.root + "/Data"));
    Stream();
    ASSERT_NE(m_Streamer->Assets, nullptr);
    ASSERT_NE(m_Streamer->InitialAssets, nullptr);
    ASSERT_EQ(Content::AssetRequests->Count(), Game::kStreamedTextureCount);
    const Game::GameAssetEntry& entry = Game::kGameAssets[0];
    auto* texture = Content::Load<Texture2D>(S(entry.name));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->get_width(), entry.width);
    EXPECT_EQ(texture->get_height(), entry.height);
    auto* native = dynamic_cast<::Texture2D*>(NativeOf(texture));
    ASSERT_NE(native, nullptr);
    // The corner pixel belongs to the dark border, while the middle of row 1 already lies in the
    // bright filling.
    const ColorRGBAf border = native->GetPixel(0, 0, 0);
    const ColorRGBAf inside = native->GetPixel(0, entry.width / 2, 1);
    EXPECT_LT(border.r, 0.2f);
    EXPECT_GT(inside.r, 0.45f);
    auto* other = dynamic_cast<::Texture2D*>(NativeOf(Content::Load<Texture2D>(S(Game::kGameAssets[1].name))));
    ASSERT_NE(other, nullptr);
    const ColorRGBAf second = other->GetPixel(0, Game::kGameAssets[1].width / 2, 1);
    // One differing channel is enough. The placeholders are coloured by name, so two neighbours in
    // the table can be told apart on screen.
    EXPECT_FALSE(second.r == inside.r && second.g == inside.g && second.b == inside.b) << "names differ in colour";

    // Every table clip loads from the main bundle, its record naming a bank written beside the bundles.
    int32_t clips = 0;
    for (const Game::GameAssetEntry& clipEntry : Game::kGameAssets)
    {
        if (clipEntry.kind != Game::GameAssetKind::Clip)
        {
            continue;
        }
        ++clips;
        auto* clip = Content::Load<VorlaEngine::AudioClip>(S(clipEntry.name));
        ASSERT_NE(clip, nullptr) << clipEntry.name;
        auto* native = dynamic_cast<::AudioClip*>(NativeOf(clip));
        ASSERT_NE(native, nullptr) << clipEntry.name;
        // The clip holds no samples itself: its record names a bank file and a size, and the file
        // on disk must match that size exactly.
        EXPECT_STREQ(native->m_Resource.m_Source.c_str(), PlaceholderClipBankPath(clipEntry.name).c_str());
        EXPECT_EQ(std::filesystem::file_size(s_Folders.root + "/Data/" + PlaceholderClipBankPath(clipEntry.name)),
                  native->m_Resource.m_Size);
        // The allowed length follows from the kind, and the kind from the clip's name; the
        // hundredth of a second leaves room for rounding.
        const GeneratedClipLength range = GeneratedClipLengthOf(GeneratedClipKindOf(clipEntry.name));
        EXPECT_GE(native->m_Length, range.shortest - 0.01f) << clipEntry.name;
        EXPECT_LE(native->m_Length, range.longest + 0.01f) << clipEntry.name;
        EXPECT_EQ(native->m_CompressionFormat, 1) << clipEntry.name << " holds Ogg Vorbis";
    }
    // Guards the loop itself, which would pass without checking anything if the table held no
    // clips. Adding or removing a clip in the table changes this number.
    EXPECT_EQ(clips, 167);

    // The game's audio manager finds every clip it asks for in these bundles.
    Game::AudioManager::InitializeClass();
    Game::AudioManager* audio = Game::AudioManager::New();
    ASSERT_NE(audio, nullptr);
    // Missing clips are reported in the log and not by an exception, so the log is what has to be
    // searched.
    const std::string reports = CaptureReports([&] { audio->Initialize(); });
    EXPECT_EQ(reports.find(Game::ContentNames::kMissingAssetLog), std::string::npos) << reports;
    for (int32_t i = 0; i < Game::AudioManager::kIngameSongCount; ++i)
    {
        VorlaEngine::AudioClip* song = (*audio->sngIngame)[i];
        ASSERT_NE(song, nullptr);
        // Songs and their sound sources are parallel arrays: the source at an index has to hold
        // the song at the same index.
        EXPECT_EQ((*audio->sngIngameSE)[i]->get_clip(), song);
        EXPECT_FLOAT_EQ(song->get_length(), 30.0f);
    }
    // A sample of the manager's static clips, single ones and one from an array, to show that
    // Initialize filled them.
    for (VorlaEngine::AudioClip* loaded : {Game::AudioManager::vocBossDie, Game::AudioManager::sndRain,
                                           Game::AudioManager::sndLaserImpact, (*Game::AudioManager::vocOnFire)[0]})
    {
        EXPECT_NE(loaded, nullptr);
    }
    EXPECT_FLOAT_EQ(Game::AudioManager::sndRain->get_length(), 2.0f);
    // The HUD's content loads from the main bundle at the table's sizes.
    Game::MKHUD* hud = Game::MKHUD::New();
    hud->LoadContent();
    // A missing texture gives a zero size, so the comparison fails with a readable value instead
    // of dereferencing null.
    const auto sizeOf = [](Texture2D* t)
    {
        return t != nullptr ? Vector2(t->get_width(), t->get_height()) : Vector2();
    };
    EXPECT_EQ(sizeOf(hud->texControls), Vector2(768, 768));
    EXPECT_EQ(sizeOf(Game::MKHUD::texMboxBackgroundBorder), Vector2(80, 80));
    EXPECT_EQ(sizeOf(Game::MKHUD::texTitleCampaign), Vector2(512, 128));
    EXPECT_EQ(sizeOf((*Game::MKHUD::texAchievement)[14]), Vector2(512, 128));
    EXPECT_EQ(sizeOf((*Game::MKHUD::texAchievementIcon)[23]), Vector2(128, 128));
    EXPECT_EQ(sizeOf(Game::MKHUD::texButtonClick), Vector2(192, 64));
    // The HUD's textures are kept in static fields, which would otherwise go on pointing at
    // objects from bundles that TearDown unloads.
    Game::MKHUD::ResetStatics();

    // Every table texture reads back at its table size; the sheets, filled into the shared set as the
    // bulk load does, give the size records that GetTexDimensions answers.
    Managed::ArrayOf<Texture2D*>* savedSheets = MKMain::texDebug;
    Managed::Dictionary<int32_t, Vector2>* savedSizes = Game::SpriteBatch::TexToDimensions;
    MKMain::texDebug =
        reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(Managed::NewArray(Managed::ClassOf<Texture2D>(), 128));
    // Without old records, each size answered below must come from the registration in this test.
    Game::SpriteBatch::TexToDimensions = nullptr;
    for (const Game::GameAssetEntry& table : Game::kGameAssets)
    {
        if (table.kind != Game::GameAssetKind::Texture)
        {
            continue;
        }
        Texture2D* loaded = Content::Load<Texture2D>(S(table.name));
        EXPECT_EQ(sizeOf(loaded), Vector2(table.width, table.height)) << table.name;
        // Searching backwards from position 0 can match at the very start alone, so this asks
        // whether the name begins with the sheet prefix.
        if (std::string(table.name).rfind(Game::kSheetPrefix, 0) == 0)
        {
            (*MKMain::texDebug)[table.slot] = loaded;
        }
    }
    // The sizes are registered from the sheets found in the set, so this has to follow the loop
    // that fills it.
    MKMain::RegisterTextureSizes();
    for (const Game::GameAssetEntry& table : Game::kGameAssets)
    {
        if (std::string(table.name).rfind(Game::kSheetPrefix, 0) == 0)
        {
            EXPECT_EQ(MKMain::GetTexDimensions(Game::LevelStyle::Debug, table.slot), Vector2(table.width, table.height))
                << table.name;
        }
    }
    EXPECT_EQ(MKMain::GetTexDimensions(Game::LevelStyle::Debug, 33), Vector2()) << "no sheet holds id 33";
    MKMain::texDebug = savedSheets;
    Game::SpriteBatch::TexToDimensions = savedSizes;
    EXPECT_NE(Content::Load<VorlaEngine::GameObject>(S(Game::ContentNames::kSpecialLevelAlert)), nullptr)
        << "the main menu's alert prefab";
}

TEST_F(ContentLoading, TheMainMenusAlertsCopyTheMainBundlesPrefab)
{
    SpecialLevelAlertObjects made;
    ASSERT_TRUE(MakeSpecialLevelAlert(made));
    std::vector<uint8_t> container;
    // The result is kept instead of asserted at once, so that the made objects are destroyed even
    // when the build failed.
    const bool built = BuildGameContentBundle(Game::GameAssetBundle::Main, container, {SpecialLevelAlertEntry(made)});
    DestroySpecialLevelAlert(made);
    ASSERT_TRUE(built);
    std::ofstream(Raw(Game::ContentNames::kMainBundleFile), std::ios::binary)
        .write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    // The list is empty, but the initial bundle still gets its entries from the game's table.
    WriteBundle(Game::GameAssetBundle::Initial, {});
    m_Streamer->UseStreamingAssets = true;
    Stream();
    ASSERT_NE(m_Streamer->Assets, nullptr);

    // The capital letters are those of the game's own request; the bundle is asked for the
    // lower-case name.
    auto* prefab = Content::Load<VorlaEngine::GameObject>(S("SpecialLevelAlert"));
    ASSERT_NE(prefab, nullptr);
    auto* system = prefab->GetComponent<VorlaEngine::ParticleSystem>();
    ASSERT_NE(system, nullptr);
    auto* renderer = dynamic_cast<::Renderer*>(NativeOf(prefab->GetComponent<VorlaEngine::Renderer>()));
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    // The renderer stores a reference to its material, not the material itself. Finding the loaded
    // object behind it shows that the material came along with the prefab.
    auto* sparks = dynamic_cast<::Material*>(FindLoadedObject(renderer->GetMaterialReference(0).GetInstanceID()));
    ASSERT_NE(sparks, nullptr);
    ASSERT_NE(sparks->GetShader(), nullptr);
    EXPECT_STREQ(sparks->GetShader()->GetName(), "Game/Alert Glitter");

    // Effects with no prefab set in the scene take the bundle's when an alert is asked for.
    MKMain::SetScreenAreas(1280, 720);
    Vorla::GameObject& holder = CreateGameObjectWithComponents("Effects", "Transform", nullptr);
    auto* effects = AddScript<Game::FXMisc>(holder);
    ASSERT_NE(effects, nullptr);
    Game::Message* message =
        Game::Message::New(Managed::NewString("left"), nullptr, Game::MKHUD::cWhite, 0.0f, Vector2(100, 500));
    effects->CreateFX_SpecialLevelAlert(message, 10.0f, 32.0f, 128.0f, 0);
    // The field was empty before the call, so creating the alert also fills it, with the very
    // object that Content loads.
    EXPECT_EQ(effects->SpecialLevelAlert, prefab);
    VorlaEngine::ParticleSystem* alert = (*effects->psSpecialLevel)[0];
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(alert, system) << "a copy, not the prefab";
    // The speed of 128 given to the call reaches the copy. Had the prefab itself been changed,
    // later alerts would start from that value instead of 1.
    EXPECT_FLOAT_EQ(alert->get_startSpeed(), 128.0f);
    EXPECT_FLOAT_EQ(system->get_startSpeed(), 1.0f) << "the prefab stays as stored";
}

TEST_F(ContentLoading, BundleLocationsAreEncodedFileURLsOrPlainPathsForTheWebPlayer)
{
    // Slashes stay as separators, while a space becomes %20, a percent sign %25 and a hash %23.
    // Left as it is, a hash would begin a URL fragment and cut the path short.
    EXPECT_EQ(Managed::ToUtf8(AssetStreamer::BundleLocation(S("/a b/50%#/Raw"), "x.bundle", false)),
              "file:///a%20b/50%25%23/Raw/x.bundle");
    // With the last argument true there is neither a scheme nor any encoding.
    EXPECT_EQ(Managed::ToUtf8(AssetStreamer::BundleLocation(S("/a b/Raw"), "x.bundle", true)), "/a b/Raw/x.bundle");
    ASSERT_NE(s_Folders.root.find(' '), std::string::npos) << "every streaming test runs below a space";
}

TEST_F(ContentLoading, TheIteratorCannotBeResetAndDisposeEndsIt)
{
    Game::StreamAssetsIterator* iterator = m_Streamer->StreamAssets();
    EXPECT_EQ(ExceptionClassOf([&] { iterator->Reset(); }), "System.NotSupportedException");
    // Disposed of before its first step, the iterator must not start to stream when it is stepped
    // afterwards.
    iterator->Dispose();
    EXPECT_FALSE(iterator->MoveNext());
}

// A record class and a reader standing in for the serializer: "<Record/>" reads, anything else is
// the serializer's error.
struct Record : Managed::Object
{
};

// Registered during static initialization, so the managed class exists before a test asks for it
// by its type.
Managed::Class* const s_Record = Managed::ClassBuilder<Record>("GameTests.dll", "GameTest", "Record").Register();

// Answers a fresh object of the requested class and carries nothing over from the text, which is
// enough to see that the installed reader was called.
Managed::Object* ReadRecord(Managed::Class* type, Managed::String* text)
{
    if (Managed::ToUtf8(text) != "<Record/>")
    {
        Managed::Raise(Managed::GetCorlib().invalidOperation, "There is an error in XML document (1, 1).");
    }
    return Managed::NewObject(type);
}

TEST_F(ContentLoading, RecordsReadFromTextRaiseTheSerializersErrorsAndMissingResourcesAreNull)
{
    // Even good text fails without a reader, and it fails with the same exception class as bad
    // text does.
    MKMain::SetXmlRecordReader(nullptr);
    EXPECT_EQ(ExceptionClassOf([] { MKMain::DeserializeFromText<Record>(S("<Record/>")); }),
              "System.InvalidOperationException")
        << "no serializer installed";
    MKMain::SetXmlRecordReader(&ReadRecord);
    Record* record = MKMain::DeserializeFromText<Record>(S("<Record/>"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(Managed::IsInstanceOf(record, s_Record));
    EXPECT_EQ(ExceptionClassOf([] { MKMain::DeserializeFromText<Record>(S("<Rec")); }),
              "System.InvalidOperationException");

    // Starts as a valid record, so the null below must have been returned by the call. A missing
    // resource is logged and gives null, whereas bad text raises an exception.
    Record* missing = record;
    const std::string log = CaptureReports([&] { missing = MKMain::Deserialize<Record>(S("levels/none")); });
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(SplitLines(log).size() >= 2, true) << log;
    EXPECT_NE(log.find(Game::ContentNames::kMissingResourceLog), std::string::npos);
}

// The reader the game installs is the class library's serializer: a level written as text reads back
// through the shell, a collection holds level records, and bad text raises the serializer's error.
TEST(GameRecordReader, LevelTextRoundTripsThroughTheShell)
{
    Game::Level* level = Game::Level::New();
    // A fixed date, compared in ticks after reading, shows that the time of day survives as well
    // as the day.
    level->DateModified = Managed::DateTime::FromCivil(2020, 1, 2, 3, 4, 5);
    // The ampersand has to be escaped in XML, so this name checks the escaping in both directions.
    level->Name = S("Over & Out");
    level->LevelStyle = Game::LevelStyle::Snowy;
    level->RulesetType = Game::RulesetType::Multiplayer;
    const std::string text = Managed::XmlSerialize(Managed::ClassOf<Game::Level>(), level);

    Game::Level* back = MKMain::DeserializeFromText<Game::Level>(Managed::NewString(text));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Managed::ToUtf8(back->Name), "Over & Out");
    EXPECT_EQ(back->LevelStyle, Game::LevelStyle::Snowy);
    EXPECT_EQ(back->RulesetType, Game::RulesetType::Multiplayer);
    EXPECT_EQ(back->DateModified.ticks, level->DateModified.ticks);
    EXPECT_EQ(back->ListAllObjects->Count(), 0);
    // Writing the read level again must give the same text, which also covers the stored fields
    // that are not compared one by one above.
    EXPECT_EQ(Managed::XmlSerialize(Managed::ClassOf<Game::Level>(), back), text);

    auto* collection =
        reinterpret_cast<Game::LevelCollection*>(Managed::NewObject(Managed::ClassOf<Game::LevelCollection>()));
    // NewObject is followed by Construct before the Levels list is used.
    Game::LevelCollection::Construct(collection);
    collection->Levels->Add(level);
    // A level left at its defaults goes second, so the check after reading covers the order of the
    // records and the default name.
    collection->Levels->Add(Game::Level::New());
    const std::string all = Managed::XmlSerialize(Managed::ClassOf<Game::LevelCollection>(), collection);
    Game::LevelCollection* read = MKMain::DeserializeFromText<Game::LevelCollection>(Managed::NewString(all));
    ASSERT_EQ(read->Levels->Count(), 2);
    EXPECT_EQ(Managed::ToUtf8((*read->Levels)[0]->Name), "Over & Out");
    EXPECT_EQ(Managed::ToUtf8((*read->Levels)[1]->Name), Game::Level::kDefaultName);

    // Text that breaks off in the middle is the serializer's error, while a null text is refused
    // as an argument, with an exception class of its own.
    EXPECT_EQ(ExceptionClassOf([&] { MKMain::DeserializeFromText<Game::Level>(S("<Level><Name>cut")); }),
              "System.InvalidOperationException");
    EXPECT_EQ(ExceptionClassOf([&] { MKMain::DeserializeFromText<Game::Level>(nullptr); }),
              "System.ArgumentNullException");
}
} // namespace

namespace
{
// Sign changes per second: twice the pitch of a tone.
float CrossingsPerSecond(const std::vector<float>& samples)
{
    // Compares neighbouring samples and scales the count to one second; a 440 Hz tone gives about
    // 880. The samples must not be empty, since the count is divided by their number.
    size_t crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
    {
        // Zero counts as positive, so a wave that touches zero on its way from minus to plus is
        // counted once and not twice.
        crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f) ? 1 : 0;
    }
    return float(crossings) * float(kPlaceholderClipRate) / float(samples.size());
}

TEST(GeneratedClips, EveryBuildMakesTheSameSoundsAndTheGameSongsDifferInPitch)
{
    struct Case
    {
        const char* name;
        GeneratedClipKind kind;
    };

    // One clip of each kind. "sndRain" and "sndSpring" share their prefix and still differ in
    // kind, so the prefix alone does not decide it.
    for (const Case& c : {Case{"sngMenu", GeneratedClipKind::Song}, Case{"vocImpact01", GeneratedClipKind::Voice},
                          Case{"sndRain", GeneratedClipKind::Loop}, Case{"sndSpring", GeneratedClipKind::Effect}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GeneratedClipKindOf(c.name), c.kind);
        const std::vector<float> samples = GeneratedClipSamples(c.name);
        // The samples are compared exactly, without a tolerance: a build that makes the clips
        // again has to get identical data.
        EXPECT_EQ(samples, GeneratedClipSamples(c.name));
        const GeneratedClipLength range = GeneratedClipLengthOf(c.kind);
        const float seconds = float(samples.size()) / float(kPlaceholderClipRate);
        // The small margin allows for a length that is rounded to whole samples.
        EXPECT_GE(seconds, range.shortest - 0.001f);
        EXPECT_LE(seconds, range.longest + 0.001f);
        // Samples outside -1 to 1 would be clipped when they are stored or played.
        EXPECT_LE(*std::max_element(samples.begin(), samples.end()), 1.0f);
        EXPECT_GE(*std::min_element(samples.begin(), samples.end()), -1.0f);
    }

    // A loop starts at a zero crossing and its end runs into that start.
    const std::vector<float> loop = GeneratedClipSamples("sndZapperBuzz");
    EXPECT_EQ(loop.front(), 0.0f);
    // When the clip repeats, the last sample is followed by the first, which is 0, so the jump at
    // the seam stays below 0.05.
    EXPECT_LT(std::fabs(loop.back()), 0.05f);

    // Starting from 0, the first song passes with any pitch above zero.
    float previous = 0.0f;
    for (const char* song : {"sngIngame01", "sngIngame02", "sngIngame03", "sngIngame04"})
    {
        // A wave crosses zero twice in each period, so half the crossings give the pitch.
        const float pitch = CrossingsPerSecond(GeneratedClipSamples(song)) * 0.5f;
        // Each song has to lie more than a tenth above the one before: after 200 Hz the next must
        // exceed 220 Hz. This makes the order of the names in the loop matter.
        EXPECT_GT(pitch, previous * 1.1f) << song;
        previous = pitch;
    }
}
} // namespace

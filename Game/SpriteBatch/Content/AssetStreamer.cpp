/*
 * Fetches two asset bundles one after the other without blocking the game, then queues a list of
 * textures for loading. Start publishes the instance and runs StreamAssets as a coroutine, whose
 * iterator keeps its place in a state number between frames. The iterator writes its results into
 * the owning AssetStreamer: the initial bundle first, then the main request and the main bundle.
 * Only after that does SneakInMKMainAssets queue the textures.
 */
#include "Game/SpriteBatch/Content/AssetStreamer.h"

#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/ContentNames.h"
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/PathOperations.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AssetBundle.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/WWW.h"

#include <string>

namespace Game
{
AssetStreamer* AssetStreamer::Instance = nullptr;
bool AssetStreamer::bPreloadingMKMainAssets = false;

namespace
{
void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

std::string Seconds()
{
    return std::to_string(VorlaEngine::Time::get_realtimeSinceStartup());
}

VorlaEngine::WWW* Fetch(Managed::String* location)
{
    auto* www = reinterpret_cast<VorlaEngine::WWW*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::WWW>()));
    VorlaEngine::WWW::Construct(www, location);
    return www;
}

// Unreserved characters and the path separator stay; every other byte of the UTF-8 path is escaped.
std::string PercentEncodedPath(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // The byte has to be unsigned: with a signed char, a UTF-8 byte above 0x7F would be negative
    // and the shift below would index outside kHex.
    for (unsigned char c : path)
    {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '/';
        if (keep)
        {
            encoded += static_cast<char>(c);
        }
        else
        {
            // High half first, then low half: a space, 0x20, becomes %20.
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}
} // namespace

// Sets only the owner; the state has to be 0 in the new object, since that is where MoveNext
// begins the work.
StreamAssetsIterator* StreamAssetsIterator::New(AssetStreamer* owner)
{
    auto* iterator =
        reinterpret_cast<StreamAssetsIterator*>(Managed::NewObject(Managed::ClassOf<StreamAssetsIterator>()));
    iterator->owner = owner;
    return iterator;
}

void StreamAssetsIterator::Reset()
{
    Managed::Raise(Managed::GetCorlib().notSupported, "The streaming coroutine cannot be reset.");
}

// Each call resumes at the saved state. True means wait another frame, false means finished. When
// a download is already done the case falls through to the next, so no frame is spent on a wait
// that is not needed.
bool StreamAssetsIterator::MoveNext()
{
    switch (state)
    {
        case 0:
        {
            // Marked finished while the first step runs, so an error raised in here leaves an
            // iterator that ends on the next call instead of starting over.
            state = -1;
            // With streaming switched off the coroutine ends at once: no request is made and no
            // texture is queued.
            if (!owner->UseStreamingAssets)
            {
                return false;
            }
            Managed::String* streaming = VorlaEngine::Application::get_streamingAssetsPath();
            const bool webPlayer = MKMain::isWebPlayer || VorlaEngine::Application::get_isWebPlayer();
            mainPath = AssetStreamer::BundleLocation(streaming, ContentNames::kMainBundleFile, webPlayer);
            initialPath = AssetStreamer::BundleLocation(streaming, ContentNames::kInitialBundleFile, webPlayer);
            Log(std::string(ContentNames::kStreamingLog) + Managed::ToUtf8(mainPath));
            initialWWW = Fetch(initialPath);
            [[fallthrough]];
        }
        case 1:
            // The check is repeated on every resume; state 1 brings the next call back to this
            // line.
            if (!initialWWW->get_isDone())
            {
                current = nullptr;
                state = 1;
                return true;
            }
            owner->InitialAssets = initialWWW->get_assetBundle();
            Log(ContentNames::kInitialBundleLog);
            // The main download starts only when the initial one is done, so the two do not
            // compete. Its request is kept on the owner, unlike the initial one, which stays in
            // the iterator.
            owner->assetWWW = Fetch(mainPath);
            Log(ContentNames::kMainRequestLog + Seconds());
            [[fallthrough]];
        case 2:
            if (!owner->assetWWW->get_isDone())
            {
                current = nullptr;
                state = 2;
                return true;
            }
            Log(ContentNames::kMainBundleLog + Seconds());
            if (Managed::String* error = owner->assetWWW->get_error())
            {
                Log(ContentNames::kBundleErrorLog + Managed::ToUtf8(error));
            }
            // Assets is stored before the textures are queued, because they are to come out of
            // this bundle.
            owner->Assets = owner->assetWWW->get_assetBundle();
            owner->SneakInMKMainAssets();
            state = -1;
            return false;
        default:
            return false;
    }
}

void AssetStreamer::Construct(AssetStreamer* self)
{
    self->UseStreamingAssets = true;
}

// For a folder "/My Game" the result is the file scheme, "/My%20Game", "/" and the file name. The
// folder alone is encoded; fileName is appended as given and so must need no escaping itself.
Managed::String* AssetStreamer::BundleLocation(Managed::String* streamingAssetsPath, const char* fileName,
                                               bool webPlayer)
{
    // The web player's folder is joined as it stands, with neither the file scheme nor any
    // escaping.
    if (webPlayer)
    {
        return Managed::PathCombine(streamingAssetsPath, Managed::NewString(fileName));
    }
    if (streamingAssetsPath == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return Managed::NewString(std::string(ContentNames::kFileScheme) +
                              PercentEncodedPath(Managed::ToUtf8(streamingAssetsPath)) + "/" + fileName);
}

void AssetStreamer::Start()
{
    // Set before the coroutine starts, because its first step can run inside StartCoroutine, and
    // code reached from there may look for the instance.
    Instance = this;
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(StreamAssets()));
}

StreamAssetsIterator* AssetStreamer::StreamAssets()
{
    return StreamAssetsIterator::New(this);
}

// Raises the preloading flag before the first request goes out, then asks for each listed texture
// without waiting; the log line therefore marks the end of the queuing, not of the loading.
void AssetStreamer::SneakInMKMainAssets()
{
    bPreloadingMKMainAssets = true;
    for (const GameAssetEntry& entry : StreamedTextures())
    {
        Content::LoadAsync<VorlaEngine::Texture2D>(Managed::NewString(entry.name));
    }
    Log(ContentNames::kPreloadQueuedLog + Seconds());
}

namespace
{
using I = StreamAssetsIterator;
using S = AssetStreamer;

// Nested in AssetStreamer; registered under the runtime's nested-type name.
Managed::Class* const s_StreamAssetsIterator =
    Managed::ClassBuilder<I>(kGameImage, "Game", "AssetStreamer/StreamAssetsIterator")
        .Implements<Managed::Coroutine>()
        .Field<&I::mainPath>("mainPath", Managed::kFieldPrivate)
        .Field<&I::initialPath>("initialPath", Managed::kFieldPrivate)
        .Field<&I::initialWWW>("initialWWW", Managed::kFieldPrivate)
        .Field<&I::state>("state", Managed::kFieldPrivate)
        .Field<&I::current>("current", Managed::kFieldPrivate)
        .Field<&I::owner>("owner", Managed::kFieldPrivate)
        .Method<&I::MoveNext>("MoveNext", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&I::get_Current>("get_Current", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&I::Dispose>("Dispose", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&I::Reset>("Reset", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();

// The two statics are registered by address, so the runtime and this code share the same
// variables.
Managed::Class* const s_AssetStreamer = Managed::ClassBuilder<S>(kGameImage, "Game", "AssetStreamer")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<S*>("Instance", &S::Instance)
                                            .StaticField<bool>("bPreloadingMKMainAssets", &S::bPreloadingMKMainAssets)
                                            .Field<&S::assetWWW>("assetWWW")
                                            .Field<&S::UseStreamingAssets>("UseStreamingAssets")
                                            .Field<&S::BuildExclusionTerms>("BuildExclusionTerms")
                                            .Field<&S::Assets>("Assets")
                                            .Field<&S::InitialAssets>("InitialAssets")
                                            .Constructor<&S::Construct>()
                                            .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                            .Method<&S::StreamAssets>("StreamAssets")
                                            .Method<&S::SneakInMKMainAssets>("SneakInMKMainAssets")
                                            .Method<&S::Update>("Update", Managed::kMethodPrivate)
                                            .Register();
} // namespace
} // namespace Game

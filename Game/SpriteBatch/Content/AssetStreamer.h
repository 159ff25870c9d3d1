#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class AssetBundle;
class WWW;
} // namespace VorlaEngine

namespace Game
{
class AssetStreamer;

// The streaming coroutine as a resumable iterator: -1 finished, 0 not started, 1 waiting for the
// initial bundle, 2 waiting for the main bundle. It yields null every frame it waits.
struct StreamAssetsIterator : Managed::Object
{
    Managed::String* mainPath;
    Managed::String* initialPath;
    VorlaEngine::WWW* initialWWW;
    int32_t state;
    Managed::Object* current;
    AssetStreamer* owner;

    static StreamAssetsIterator* New(AssetStreamer* owner);

    bool MoveNext();

    Managed::Object* get_Current() { return current; }

    void Dispose() { state = -1; }

    // Raises the runtime's not-supported error.
    void Reset();
};

// Streams the two content bundles in from the streaming-assets folder when the scene starts (the
// small initial one first), then queues the shell's textures from the main one.
class AssetStreamer : public VorlaEngine::MonoBehaviour
{
public:
    static AssetStreamer* Instance;
    static bool bPreloadingMKMainAssets;

    VorlaEngine::WWW* assetWWW;
    bool UseStreamingAssets;
    Managed::ArrayOf<Managed::String*>* BuildExclusionTerms;
    VorlaEngine::AssetBundle* Assets;
    VorlaEngine::AssetBundle* InitialAssets;

    static void Construct(AssetStreamer* self);

    void Start();
    StreamAssetsIterator* StreamAssets();
    void SneakInMKMainAssets();

    void Update() {}

    // Where a bundle file of the streaming-assets folder is fetched from: the folder joined with the
    // name for a web player, else a file URL whose path is percent-encoded, so a folder below a
    // name with a space, '%' or '#' still reaches the file.
    static Managed::String* BundleLocation(Managed::String* streamingAssetsPath, const char* fileName, bool webPlayer);
};
} // namespace Game

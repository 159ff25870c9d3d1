#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Object.h"

#include <type_traits>

namespace VorlaEngine
{
class AudioClip;
class GameObject;
class Texture2D;
struct AssetBundleRequest;
} // namespace VorlaEngine

namespace Game
{
struct SpriteFont;

// Every texture, clip, font and text the game asks for by name: first from the two streamed bundles
// (under the lower-cased name), then from the engine's resources (under the name as given). Textures
// always pass through the sprite batch's registration, which also answers the preloaded sprites.
// Static state; it comes into being on first use, when AssetRequests is still null.
class Content
{
public:
    // Where the game's audio manager puts its sources; made on first use, never cleared.
    static VorlaEngine::GameObject* AudioContainer;
    static bool bLoadAsync;
    // Outstanding asynchronous texture requests, oldest first.
    static Managed::List<VorlaEngine::AssetBundleRequest*>* AssetRequests;

    // Null when nothing was found (after a log line naming the asset). A font is made from its name's
    // two trailing digits, an optional bold marker after them ignored; a name without them raises the
    // runtime's format error. An asset of another type raises the runtime's cast error.
    template <class T>
    static T* Load(Managed::String* assetname)
    {
        if constexpr (std::is_same_v<T, SpriteFont>)
        {
            return LoadSpriteFont(assetname);
        }
        else
        {
            return static_cast<T*>(
                VorlaEngine::Object::CastTo(LoadObject(assetname, Managed::ClassOf<T>()), Managed::ClassOf<T>()));
        }
    }

    // Queues a load from the main bundle with a random priority; answers null always.
    template <class T>
    static T* LoadAsync(Managed::String* assetname)
    {
        QueueAsync(assetname, Managed::ClassOf<T>());
        return nullptr;
    }

    // The newest finished-or-not request of that name, taken off the list; null without one.
    template <class T>
    static T* RetrieveAsync(Managed::String* assetname)
    {
        return static_cast<T*>(
            VorlaEngine::Object::CastTo(Retrieve(assetname, Managed::ClassOf<T>()), Managed::ClassOf<T>()));
    }

    static bool HasPreloadedSprite(Managed::String* assetname);
    static bool get_AllAssetRequestsAreLoaded();
    static void SetAsyncLoading(bool b);
    static VorlaEngine::GameObject* get_AudioContainer();

    static SpriteFont* LoadSpriteFont(Managed::String* assetname);
    static VorlaEngine::Object* LoadObject(Managed::String* assetname, Managed::Class* type);
    static void QueueAsync(Managed::String* assetname, Managed::Class* type);
    static VorlaEngine::Object* Retrieve(Managed::String* assetname, Managed::Class* type);

private:
    static void EnsureStarted();
};
} // namespace Game

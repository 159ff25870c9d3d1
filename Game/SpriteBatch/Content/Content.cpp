/*
 * Finds assets by name in two bundles, the engine's resources and the preloaded sprites, either at
 * once through LoadObject or in two steps through QueueAsync and Retrieve. Queued requests wait in
 * one shared static list until Retrieve takes them off. The public functions call EnsureStarted
 * first because it creates that list; HasPreloadedSprite does without, as it reads only the sprite
 * configuration. On both routes textures end in Registered, even when the search found nothing.
 */
#include "Game/SpriteBatch/Content/Content.h"

#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/ContentNames.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/NumberParsing.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/AssetBundle.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"

#include <string>

namespace Game
{
using VorlaEngine::AssetBundle;
using VorlaEngine::Object;

VorlaEngine::GameObject* Content::AudioContainer = nullptr;
bool Content::bLoadAsync = false;
Managed::List<VorlaEngine::AssetBundleRequest*>* Content::AssetRequests = nullptr;

namespace
{
// A bundle counts once it is in and its native side still lives.
AssetBundle* Loaded(AssetBundle* bundle)
{
    return Object::op_Implicit(bundle) ? bundle : nullptr;
}

// Null stands alike for no streamer, a bundle not yet in and one whose native side is gone, so
// callers need a single test.
AssetBundle* MainBundle()
{
    return AssetStreamer::Instance != nullptr ? Loaded(AssetStreamer::Instance->Assets) : nullptr;
}

AssetBundle* InitialBundle()
{
    return AssetStreamer::Instance != nullptr ? Loaded(AssetStreamer::Instance->InitialAssets) : nullptr;
}

// Compares for exactly Texture2D; a request for another texture class is not treated as a texture.
bool IsTexture(Managed::Class* type)
{
    return type == Managed::ClassOf<VorlaEngine::Texture2D>();
}

Object* FromResources(Managed::String* assetname, Managed::Class* type)
{
    return VorlaEngine::Resources::Load(assetname, Object::TypeOf(type));
}

// A texture request goes on to the sprite batch even with a null result, because the name alone
// may lead it to a preloaded sprite. Other types come back unchanged.
Object* Registered(Object* result, Managed::String* assetname, Managed::Class* type)
{
    if (!IsTexture(type))
    {
        return result;
    }
    auto* texture =
        static_cast<VorlaEngine::Texture2D*>(Object::CastTo(result, Managed::ClassOf<VorlaEngine::Texture2D>()));
    return SpriteBatch::RegisterTexture(texture, assetname);
}
} // namespace

void Content::EnsureStarted()
{
    // The list doubles as the mark that setup has run. Setting it back to null would make the next
    // call create a second audio container and lose the queued requests.
    if (AssetRequests != nullptr)
    {
        return;
    }
    AssetRequests = Managed::NewList<VorlaEngine::AssetBundleRequest*>();
    auto* container =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(container, Managed::NewString(ContentNames::kAudioContainer));
    AudioContainer = container;
}

VorlaEngine::GameObject* Content::get_AudioContainer()
{
    EnsureStarted();
    return AudioContainer;
}

// Only the size comes from the name; the typeface is the DynamicTexter's default font whatever the
// name says. "Arial24" has seven characters, so the substring from 5 is "24" and the size 24.
// "Arial8" yields "l8", which fails to parse, and of a three-digit size only the last two digits
// would count.
SpriteFont* Content::LoadSpriteFont(Managed::String* assetname)
{
    EnsureStarted();
    if (assetname == nullptr)
    {
        Managed::RaiseNullReference();
    }
    Managed::String* name = assetname;
    // The length test comes first because an empty view has no last character to read.
    if (name->m_Length > 0 && Managed::StringView(name).back() == ContentNames::kBoldMarker)
    {
        name = Managed::StringSubstring(name, 0, name->m_Length - 1);
    }
    // Fewer than two characters left raises the runtime's range error, as the substring would.
    Managed::String* digits = Managed::StringSubstring(name, name->m_Length - 2);
    const int16_t size = Managed::ParseInt16(digits);
    if (DynamicTexter::Instance == nullptr)
    {
        Managed::RaiseNullReference();
    }
    SpriteFont* font = SpriteFont::New();
    font->Size = size;
    font->Font = DynamicTexter::Instance->DefaultFont;
    return font;
}

Object* Content::LoadObject(Managed::String* assetname, Managed::Class* type)
{
    EnsureStarted();
    if (assetname == nullptr)
    {
        Managed::RaiseNullReference();
    }
    Managed::String* lower = Managed::StringToLowerInvariant(assetname);
    Managed::TypeObject* systemType = Object::TypeOf(type);
    AssetBundle* main = MainBundle();
    AssetBundle* initial = InitialBundle();
    Object* result = nullptr;
    // Clips try the main bundle before the initial one and move on after a miss. Other types take
    // exactly one of the branches below, so a miss in the chosen source is not followed by a
    // search in the next.
    if (type == Managed::ClassOf<VorlaEngine::AudioClip>())
    {
        if (main != nullptr)
        {
            result = main->LoadAsset(lower, systemType);
        }
        if (result == nullptr)
        {
            if (initial != nullptr)
            {
                result = initial->LoadAsset(lower, systemType);
            }
            // Resources are asked after a miss in the initial bundle, or when neither bundle is
            // in. With the main bundle in but the initial one absent, a clip missing from main
            // stays null.
            if (result == nullptr && (initial != nullptr || main == nullptr))
            {
                result = FromResources(assetname, type);
            }
        }
    }
    else if (initial != nullptr && initial->Contains(lower))
    {
        result = initial->LoadAsset(lower, systemType);
    }
    else if (main != nullptr)
    {
        result = main->LoadAsset(lower, systemType);
    }
    else if (!(IsTexture(type) && HasPreloadedSprite(assetname)))
    {
        // Reached when the main bundle is not in and the initial one lacks the name. A texture
        // with a preloaded sprite skips this and stays null, leaving the sprite batch to answer it
        // in the next step.
        result = FromResources(assetname, type);
    }
    result = Registered(result, assetname, type);
    // Tested after registration, since a preloaded sprite can still replace a null texture; an
    // earlier test would log assets that do exist.
    if (result == nullptr)
    {
        VorlaEngine::Debug::Log(
            Managed::NewString(std::string(ContentNames::kMissingAssetLog) + Managed::ToUtf8(assetname)));
    }
    return result;
}

// Queues nothing while the main bundle is absent, nor for a preloaded sprite, which Retrieve gets
// from registration without a request.
void Content::QueueAsync(Managed::String* assetname, Managed::Class* type)
{
    EnsureStarted();
    AssetBundle* main = MainBundle();
    if (main == nullptr || HasPreloadedSprite(assetname))
    {
        return;
    }
    AssetRequests->Add(main->LoadAssetAsync(Managed::StringToLowerInvariant(assetname), Object::TypeOf(type)));
    (*AssetRequests)[AssetRequests->Count() - 1]->set_priority(VorlaEngine::Random::Range(1, 100));
}

Object* Content::Retrieve(Managed::String* assetname, Managed::Class* type)
{
    EnsureStarted();
    Object* result = nullptr;
    if (!HasPreloadedSprite(assetname))
    {
        const std::u16string_view wanted = Managed::StringView(Managed::StringToLowerInvariant(assetname));
        // Going backwards makes the newest request of a name win. Removing an entry is harmless to
        // the loop because it stops right there; older requests of the same name stay queued.
        for (int32_t i = AssetRequests->Count() - 1; i >= 0; --i)
        {
            Object* asset = (*AssetRequests)[i]->get_asset();
            // A request without a live asset is passed over and stays on the list for a later
            // call.
            if (!Object::op_Implicit(asset))
            {
                continue;
            }
            if (Managed::StringView(Managed::StringToLowerInvariant(asset->get_name())) == wanted)
            {
                result = asset;
                AssetRequests->RemoveAt(i);
                break;
            }
        }
    }
    return Registered(result, assetname, type);
}

// A null name raises even when there is no sprite configuration; without a configuration or sprite
// list the answer is false. The scan ignores case, skips empty slots and lowers every name it
// passes, so its cost grows with the list on each call.
bool Content::HasPreloadedSprite(Managed::String* assetname)
{
    if (assetname == nullptr)
    {
        Managed::RaiseNullReference();
    }
    SpriteBatch2* configuration = SpriteBatch2::Instance;
    if (configuration == nullptr || configuration->MasterSpriteList == nullptr)
    {
        return false;
    }
    const std::u16string_view wanted = Managed::StringView(Managed::StringToLowerInvariant(assetname));
    Managed::ArrayOf<VorlaEngine::Sprite*>* sprites = configuration->MasterSpriteList;
    for (int32_t i = 0; i < sprites->Length(); ++i)
    {
        VorlaEngine::Sprite* sprite = (*sprites)[i];
        if (Object::op_Implicit(sprite) &&
            Managed::StringView(Managed::StringToLowerInvariant(sprite->get_name())) == wanted)
        {
            return true;
        }
    }
    return false;
}

// True for an empty queue as well. Requests already taken by Retrieve no longer count.
bool Content::get_AllAssetRequestsAreLoaded()
{
    EnsureStarted();
    for (int32_t i = 0; i < AssetRequests->Count(); ++i)
    {
        if (!(*AssetRequests)[i]->get_isDone())
        {
            return false;
        }
    }
    return true;
}

void Content::SetAsyncLoading(bool b)
{
    EnsureStarted();
    bLoadAsync = b;
}

namespace
{
// Content is not a managed object itself, so this empty type gives the class builder something to
// register. The fields below still point at Content's own statics, so both sides share the same
// storage.
struct ContentTag : Managed::Object
{
};

Managed::Class* const s_Content = Managed::ClassBuilder<ContentTag>(kGameImage, "Game", "Content")
                                      .StaticField<VorlaEngine::GameObject*>("AudioContainer", &Content::AudioContainer)
                                      .StaticField<bool>("bLoadAsync", &Content::bLoadAsync, Managed::kFieldPrivate)
                                      .StaticField<Managed::List<VorlaEngine::AssetBundleRequest*>*>(
                                          "AssetRequests", &Content::AssetRequests, Managed::kFieldPrivate)
                                      .Method<&Content::HasPreloadedSprite>("HasPreloadedSprite")
                                      .Method<&Content::get_AllAssetRequestsAreLoaded>("get_AllAssetRequestsAreLoaded")
                                      .Method<&Content::SetAsyncLoading>("SetAsyncLoading")
                                      .StaticClass()
                                      .Register();
} // namespace
} // namespace Game

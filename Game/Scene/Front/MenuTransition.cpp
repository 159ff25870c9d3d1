/*
 * Photographs the screen under a menu, puts the photo on a card as large as the view, and later
 * shows that card, shrinks it and throws it off screen over whatever has been drawn behind it. The
 * work runs as two coroutines: createPostcard makes the hidden card, and flingPostcard animates
 * it, so a card must exist before a fling does anything. They share the Postcard and
 * PostcardRenderers fields and the static IsTransitioning flag, which holds new photos back while
 * a card is flying. A destroyed card or missing camera is tested for where it is used, since the
 * scene can change between frames.
 */
#include "Game/Scene/Front/MenuTransition.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <string>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector3;

// The last component to run Awake; a later one replaces an earlier one.
MenuTransition* MenuTransition::Instance = nullptr;
int32_t MenuTransition::Order = 1;
// Shared by all instances: a fling on one menu makes createPostcard on another wait.
bool MenuTransition::IsTransitioning = false;

namespace
{
// Both the photo's side in pixels and its sprite's pixels per unit. 512 / 512 gives a sprite one
// unit across, so the two uses must change together or the card no longer fits the view.
constexpr int32_t kSnapshotSide = 512;

Managed::Object* EndOfFrame()
{
    return Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>());
}

Texture2D* NewTexture(int32_t width, int32_t height)
{
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, width, height);
    return texture;
}

// Gives null when there is no CamMobile or it has no camera, so callers test the result and skip
// their placement.
VorlaEngine::Camera* GameCamera()
{
    CamMobile* mobile = CamMobile::Instance;
    return Object::op_Implicit(mobile) && Object::op_Implicit(mobile->Camera) ? mobile->Camera : nullptr;
}
} // namespace

// Factor applied to the card's width and height in flingPostcard: a card 16 by 9 units shrinks
// towards 10.72 by 6.03.
void MenuTransition::Construct(MenuTransition* self)
{
    self->ShrinkSize = 0.67f;
}

void MenuTransition::Awake()
{
    Instance = this;
    // Looked up before the coroutine starts, because createPostcard picks its way of waiting by
    // whether there is a canvas.
    canvas = GetComponent<VorlaEngine::Canvas>();
    // With ManuallySnap set, no card exists until CreatePostcard or SnapNew is called.
    if (!ManuallySnap)
    {
        StartRoutine(createPostcard(0.0f));
    }
}

void MenuTransition::StartRoutine(Managed::Coroutine routine)
{
    if (Managed::Object* enumerator = routine.ToObject())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(enumerator));
    }
}

void MenuTransition::CreatePostcard(float delay)
{
    StartRoutine(createPostcard(delay));
}

// Drops the current card before starting, because createPostcard overwrites Postcard and the old
// object would stay in the scene with nothing pointing to it. Until the new card is made,
// FlingPostcard finds none and does nothing.
void MenuTransition::SnapNew(float delay)
{
    if (Object::op_Implicit(Postcard))
    {
        Object::Destroy(Postcard);
        Postcard = nullptr;
    }
    StartRoutine(createPostcard(delay));
}

void MenuTransition::FlingPostcard()
{
    StartRoutine(flingPostcard());
}

void MenuTransition::EnabledCanvas(VorlaEngine::Canvas* c)
{
    if (Object::op_Implicit(c))
    {
        c->set_enabled(true);
    }
}

void MenuTransition::DisableCanvas(VorlaEngine::Canvas* c)
{
    if (Object::op_Implicit(c))
    {
        c->set_enabled(false);
    }
}

// Samples the source at even fractions of its size, so the proportions are not kept: a wide screen
// is squeezed into the square, and the card's scale stretches it out again. For a 512 wide result,
// column 256 reads at 256 / 512 = 0.5, and the last column at 511 / 512, just short of 1. Returns
// null for a missing source or a size below 1; otherwise the caller owns the new texture.
Texture2D* MenuTransition::ResizeTexture(Texture2D* texture, int32_t newWidth, int32_t newHeight)
{
    if (!Object::op_Implicit(texture) || newWidth < 1 || newHeight < 1)
    {
        return nullptr;
    }
    Texture2D* resized = NewTexture(newWidth, newHeight);
    auto* colours = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Color>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Color>(), newWidth * newHeight));
    for (int32_t i = 0; i < newHeight; ++i)
    {
        for (int32_t j = 0; j < newWidth; ++j)
        {
            (*colours)[i * newWidth + j] =
                texture->GetPixelBilinear(float(j) / float(newWidth), float(i) / float(newHeight));
        }
    }
    resized->SetPixels(colours);
    resized->Apply();
    resized->set_name(texture->get_name());
    return resized;
}

Managed::Coroutine MenuTransition::createPostcard(float delay)
{
    if (delay > 0.0f)
    {
        co_yield VorlaEngine::WaitForSeconds::New(delay);
    }
    if (!Object::op_Implicit(canvas))
    {
        co_yield EndOfFrame();
    }
    else
    {
        // Checks once a frame until the menu is showing and no card is in flight, so the photo
        // holds the menu and not a flying card.
        while (!Object::op_Implicit(canvas) || !canvas->get_enabled() || IsTransitioning)
        {
            co_yield nullptr;
        }
        // The pixels are read only once the frame has been drawn; earlier, the menu might not be
        // in it yet.
        co_yield EndOfFrame();
    }
    const int32_t width = VorlaEngine::Screen::get_width();
    const int32_t height = VorlaEngine::Screen::get_height();
    if (width < 1 || height < 1)
    {
        co_return;
    }
    auto* screen = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(screen, width, height, VorlaEngine::TextureFormat::RGB24, true);
    // The full-size copy is needed only as the source for the resize, and is destroyed right after
    // it.
    screen->ReadPixels(VorlaEngine::Rect(0.0f, 0.0f, float(width), float(height)), 0, 0, true);
    texMenuSnapshot = ResizeTexture(screen, kSnapshotSide, kSnapshotSide);
    Object::Destroy(screen);
    texMenuSnapshot->set_anisoLevel(0);
    texMenuSnapshot->set_filterMode(VorlaEngine::FilterMode::Bilinear);
    texMenuSnapshot->Apply();

    // The component's own prefab wins, and the shared one in LevelPrefabs is the fallback. With
    // neither, the routine ends with a photo but no new card.
    VorlaEngine::GameObject* prefab = PostcardPrefab;
    if (!Object::op_Implicit(prefab) && Object::op_Implicit(LevelPrefabs::Instance))
    {
        prefab = LevelPrefabs::Instance->Postcard;
    }
    if (!Object::op_Implicit(prefab))
    {
        co_return;
    }
    Postcard = static_cast<VorlaEngine::GameObject*>(Object::Instantiate(prefab));
    Postcard->set_name(Managed::NewString(FrontNames::kPostcardName + std::to_string(Order)));
    Order += 1;
    // Kept so that flingPostcard can switch the same renderers on and off. They are disabled
    // before the card is activated, so it does not flash up over the menu.
    PostcardRenderers = Postcard->GetComponentsInChildren<VorlaEngine::Renderer>();
    for (int32_t k = 0; PostcardRenderers != nullptr && k < PostcardRenderers->Length(); ++k)
    {
        (*PostcardRenderers)[k]->set_enabled(false);
    }
    // The prefab may be an inactive template; the card itself is live, only its renderers hidden.
    Postcard->SetActive(true);

    VorlaEngine::Transform* card = Postcard->get_transform();
    if (VorlaEngine::Camera* camera = GameCamera())
    {
        // Ten units beyond the near plane, so the card is not clipped: a near plane at 0.3 puts it
        // at depth 10.3, centred in the view.
        const float depth = camera->get_nearClipPlane() + 10.0f;
        card->set_position(camera->ViewportToWorldPoint(Vector3(0.5f, 0.5f, depth)));
        // The orthographic size is half the view's height, hence the doubling: size 5 gives a card
        // 10 units high.
        card->set_localScale(Vector3(CamMobile::Width, 2.0f * camera->get_orthographicSize(), 1.0f));
    }
    if (auto* renderer = Postcard->GetComponent<VorlaEngine::Renderer>(); Object::op_Implicit(renderer))
    {
        if (VorlaEngine::Material* material = renderer->get_material(); Object::op_Implicit(material))
        {
            material->set_mainTexture(texMenuSnapshot);
        }
        // A sprite draws its own texture, not the material's: the card's sprite is the photo, one
        // world unit across, which the card's scale stretches over the view.
        if (auto* sprite = Postcard->GetComponent<VorlaEngine::SpriteRenderer>(); Object::op_Implicit(sprite))
        {
            sprite->set_sprite(VorlaEngine::Sprite::Create(
                texMenuSnapshot, VorlaEngine::Rect(0.0f, 0.0f, float(kSnapshotSide), float(kSnapshotSide)),
                VorlaEngine::Vector2(0.5f, 0.5f), float(kSnapshotSide), 0, VorlaEngine::SpriteMeshType::FullRect));
        }
    }
}

// Shows the card at full size for ShrinkTime, shrinks it over another ShrinkTime, rests for
// PauseTime, then moves it out over FlingTime. The card is tested again after each wait before it
// is touched.
Managed::Coroutine MenuTransition::flingPostcard()
{
    if (!Object::op_Implicit(Postcard))
    {
        co_return;
    }
    // Set only once a card is known to exist; every exit below must clear it, or createPostcard
    // would wait for good on a menu with a canvas.
    IsTransitioning = true;
    const auto show = [this](bool shown)
    {
        for (int32_t k = 0; PostcardRenderers != nullptr && k < PostcardRenderers->Length(); ++k)
        {
            if (Object::op_Implicit((*PostcardRenderers)[k]))
            {
                (*PostcardRenderers)[k]->set_enabled(shown);
            }
        }
    };
    show(true);
    co_yield VorlaEngine::WaitForSeconds::New(ShrinkTime);

    // The card may go with its scene while it flies; the flag must not stay set then.
    VorlaEngine::Transform* card = Object::op_Implicit(Postcard) ? Postcard->get_transform() : nullptr;
    if (card == nullptr)
    {
        IsTransitioning = false;
        co_return;
    }
    const Vector3 c = card->get_localScale();
    const Vector3 g(c.x * ShrinkSize, c.y * ShrinkSize, 1.0f);
    // Blends from c to g by elapsed time: halfway through, a width of 16 heading for 10.72 is
    // 13.36. A ShrinkTime of zero skips the loop, so there is no division by zero.
    for (float f = 0.0f; f < ShrinkTime; f += VorlaEngine::Time::get_deltaTime())
    {
        card->set_localScale(c + (g - c) * (f / ShrinkTime));
        co_yield nullptr;
        if (!Object::op_Implicit(Postcard))
        {
            IsTransitioning = false;
            co_return;
        }
    }
    co_yield VorlaEngine::WaitForSeconds::New(PauseTime);
    if (!Object::op_Implicit(Postcard))
    {
        IsTransitioning = false;
        co_return;
    }

    // Zero throws the card right, one throws it left, and any other draw throws it up. Targets are
    // viewport positions, where the view spans 0 to 1: at 1.5, a card shrunk to 0.67 has its left
    // edge at about 1.165, out of sight.
    const int32_t k = VorlaEngine::Random::Range(0, 4);
    const Vector3 target =
        k == 0 ? Vector3(1.5f, 0.5f, 1.0f) : (k == 1 ? Vector3(-1.5f, 0.5f, 1.0f) : Vector3(0.5f, 3.0f, 1.0f));
    const Vector3 p = card->get_position();
    // Without a camera the target stays the card's own position, so it rests in place for
    // FlingTime and is then hidden as usual.
    Vector3 q = p;
    if (VorlaEngine::Camera* camera = GameCamera())
    {
        q = camera->ViewportToWorldPoint(target);
        // The card keeps its own depth; the target's third value only serves the conversion to
        // world space.
        q.z = p.z;
    }
    for (float f = 0.0f; f < FlingTime; f += VorlaEngine::Time::get_deltaTime())
    {
        card->set_position(p + (q - p) * (f / FlingTime));
        co_yield nullptr;
        if (!Object::op_Implicit(Postcard))
        {
            IsTransitioning = false;
            co_return;
        }
    }
    // Place and scale go back to their starting values so that a kept card can be flung again, and
    // it is hidden before the flag lets a waiting createPostcard take its photo.
    card->set_position(p);
    card->set_localScale(c);
    show(false);
    IsTransitioning = false;
    if (DeleteWhenDone)
    {
        Object::Destroy(Postcard);
        // Cleared so that another FlingPostcard ends at once until a new card is made.
        Postcard = nullptr;
    }
}

namespace
{
using M = MenuTransition;

// Puts the statics back to the values they are defined with above; a change to one must be made in
// both places.
const GameStaticsReset s_Reset(
    []
    {
        M::Instance = nullptr;
        M::Order = 1;
        M::IsTransitioning = false;
    });

Managed::Class* const s_MenuTransition = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "MenuTransition")
                                             .Parent<VorlaEngine::MonoBehaviour>()
                                             .StaticField<M*>("Instance", &M::Instance)
                                             .StaticField<int32_t>("Order", &M::Order)
                                             .StaticField<bool>("IsTransitioning", &M::IsTransitioning)
                                             .Field<&M::PostcardPrefab>("PostcardPrefab")
                                             .Field<&M::Postcard>("Postcard")
                                             .Field<&M::PostcardRenderers>("PostcardRenderers")
                                             .Field<&M::ShrinkSize>("ShrinkSize")
                                             .Field<&M::ShrinkTime>("ShrinkTime")
                                             .Field<&M::PauseTime>("PauseTime")
                                             .Field<&M::FlingTime>("FlingTime")
                                             .Field<&M::ManuallySnap>("ManuallySnap")
                                             .Field<&M::DeleteWhenDone>("DeleteWhenDone")
                                             .Field<&M::texMenuSnapshot>("texMenuSnapshot")
                                             .Field<&M::canvas>("canvas")
                                             .Constructor<&M::Construct>()
                                             .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
                                             .Method<&M::CreatePostcard>("CreatePostcard")
                                             .Method<&M::SnapNew>("SnapNew")
                                             .Method<&M::FlingPostcard>("FlingPostcard")
                                             .Method<&M::EnabledCanvas>("EnabledCanvas")
                                             .Method<&M::DisableCanvas>("DisableCanvas")
                                             .Method<&M::ResizeTexture>("ResizeTexture")
                                             .Method<&M::createPostcard>("createPostcard", Managed::kMethodPrivate)
                                             .Method<&M::flingPostcard>("flingPostcard", Managed::kMethodPrivate)
                                             .Register();
} // namespace
} // namespace Game::Scene

#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
class GameObject;
class Renderer;
class Texture2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// The postcard transition between menu screens: a photo of the shown screen on a hidden card in
// front of the game camera, which a fling shows over the next screen, shrinks, holds and throws off
// to the right, the left or (half the time) the top. The level loader holds back while a fling runs.
class MenuTransition : public VorlaEngine::MonoBehaviour
{
public:
    static MenuTransition* Instance;
    // Numbers the cards' names, from 1.
    static int32_t Order;
    static bool IsTransitioning;

    // The card to copy; the level prefabs' postcard when unset.
    VorlaEngine::GameObject* PostcardPrefab;
    VorlaEngine::GameObject* Postcard;
    Managed::ArrayOf<VorlaEngine::Renderer*>* PostcardRenderers;
    float ShrinkSize;
    // The first wait and the shrink both last ShrinkTime.
    float ShrinkTime;
    float PauseTime;
    float FlingTime;
    // Awake takes no photo by itself.
    bool ManuallySnap;
    bool DeleteWhenDone;
    VorlaEngine::Texture2D* texMenuSnapshot;
    VorlaEngine::Canvas* canvas;

    static void Construct(MenuTransition* self);
    void Awake();

    void CreatePostcard(float delay);
    // Destroys the current card, then takes a new photo.
    void SnapNew(float delay);
    void FlingPostcard();

    void EnabledCanvas(VorlaEngine::Canvas* c);
    void DisableCanvas(VorlaEngine::Canvas* c);

    // A newWidth x newHeight copy sampled bilinearly, named as the source; null for a missing source
    // or a size below 1.
    static VorlaEngine::Texture2D* ResizeTexture(VorlaEngine::Texture2D* texture, int32_t newWidth, int32_t newHeight);

    // Waits for a shown canvas and no fling, reads the drawn screen and makes the hidden card.
    Managed::Coroutine createPostcard(float delay);
    Managed::Coroutine flingPostcard();

private:
    void StartRoutine(Managed::Coroutine routine);
};
} // namespace Game::Scene

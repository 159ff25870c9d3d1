/*
 * Sets up the main view and the resources that sprite drawing borrows, then places the camera each
 * frame. Awake fixes the camera's scale and position and fills the pools; Start, which the engine
 * runs later, creates the mask camera and seven render targets as copies of the camera that Awake
 * has scaled. Update rebuilds the position from vecDefaultPos plus the shake, so a lasting move
 * has to go through vecDefaultPos, as in RefreshCameraPosition. That method is static and reaches
 * the component through Instance, while the design rectangles it computes go to MKMain.
 */
#include "Game/SpriteBatch/Drawing/MainCamera.h"

#include "Game/SpriteBatch/Drawing/ImageEffects.h"
#include "Game/SpriteBatch/Drawing/RenderTarget.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteHolder.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>
#include <string>

namespace Game
{
using VorlaEngine::Vector3;

// Set in Awake. While it is null, RefreshCameraPosition still computes the rectangles but has no
// camera to move.
MainCamera* MainCamera::Instance = nullptr;

// Awake reads both counts as its pool sizes, so they have to be in place before it runs.
void MainCamera::Construct(MainCamera* self)
{
    self->TotalSprites = 2048;
    self->TexQuads = 128;
}

void MainCamera::Awake()
{
    Instance = this;
    m_Transform = get_transform();
    // Taken before the shift below, so that a later layout can start again from the unshifted
    // position.
    vecInitPos = m_Transform->get_position();
    Camera = get_gameObject()->GetComponent<VorlaEngine::Camera>();

    const float width = float(VorlaEngine::Screen::get_width());
    const float height = float(VorlaEngine::Screen::get_height());
    if (Camera != nullptr)
    {
        // The orthographic size is half the visible height in world units: on a screen 1080 pixels
        // high, 540 shows 1080 units, one per pixel.
        Camera->set_orthographicSize(height * 0.5f);
    }
    // The position is the centre of the view, so moving it by half the screen puts the bottom-left
    // corner where the camera stood. From (0, 0) on a 1920 x 1080 screen the centre becomes (960,
    // 540).
    m_Transform->set_position(m_Transform->get_position() + Vector3(width * 0.5f, height * 0.5f, 0.0f));
    vecDefaultPos = m_Transform->get_position();

    for (int32_t i = 0; i < TotalSprites; ++i)
    {
        // With the default count the names run from "Sprite Holder 0" to "Sprite Holder 2047". As
        // children of the camera's transform, the holders move with it.
        SpriteHolder* holder = SpriteHolder::New(nullptr, Managed::NewString(kHolderPrefix + std::to_string(i)));
        holder->Transform->set_parent(m_Transform);
    }

    // Called before the prefab test, so it also runs when there is no prefab and no quads are
    // made.
    SpriteBatch2::EnsureQuadLists();
    if (TexQuadPrefab == nullptr)
    {
        return;
    }
    // Fills three parallel lists in which index i means the same quad. Each pass adds one entry to
    // each list, null for a missing renderer or material, since a skipped entry would shift all
    // later ones.
    for (int32_t i = 0; i < TexQuads; ++i)
    {
        auto* quad = static_cast<VorlaEngine::GameObject*>(VorlaEngine::Object::Instantiate(TexQuadPrefab));
        if (quad == nullptr)
        {
            // Leaves before anything is added for this quad, so the three lists keep equal lengths
            // even when the pool ends up smaller than TexQuads.
            break;
        }
        VorlaEngine::Transform* transform = quad->get_transform();
        transform->set_parent(m_Transform);
        SpriteBatch2::TexQuadTransforms->Add(transform);
        VorlaEngine::MeshRenderer* renderer = quad->GetComponent<VorlaEngine::MeshRenderer>();
        SpriteBatch2::TexQuadRenderers->Add(renderer);
        VorlaEngine::Material* copy = nullptr;
        if (renderer != nullptr)
        {
            VorlaEngine::Material* source = renderer->get_material();
            copy =
                reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
            // Each quad gets a material of its own, so setting a texture or colour on one does not
            // change the others.
            VorlaEngine::Material::Construct(copy, source);
            renderer->set_material(copy);
            // Pooled quads start hidden, and stay so until something enables their renderer.
            renderer->set_enabled(false);
        }
        SpriteBatch2::TexQuadMaterials->Add(copy);
    }
}

// The cameras made here copy Camera, including the orthographic size set in Awake, so that setup
// has to be finished first.
void MainCamera::Start()
{
    auto* maskObject =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(maskObject, Managed::NewString(kMaskCameraName));
    MaskCamera = maskObject->AddComponent<VorlaEngine::Camera>();
    if (MaskCamera != nullptr)
    {
        if (Camera != nullptr)
        {
            // CopyFrom overwrites the camera's settings, so the depth, clear mode and background
            // that differ must be set after it. The background has alpha 0, which leaves undrawn
            // parts of the mask transparent.
            MaskCamera->CopyFrom(Camera);
        }
        MaskCamera->set_depth(-2.0f);
        MaskCamera->set_clearFlags(VorlaEngine::CameraClearFlags::SolidColor);
        MaskCamera->set_backgroundColor(VorlaEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    }
    // The mask camera's extra component, and the mobile read-back of the mask it renders.
    maskObject->AddComponent<VorlaEngine::GUILayer>();
    // It sits on the mask camera's object so that its OnPostRender follows this camera's render
    // and not the main camera's.
    maskObject->AddComponent<CaptureLSO>();

    MaskRT = reinterpret_cast<VorlaEngine::RenderTexture*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
    VorlaEngine::RenderTexture::Construct(MaskRT, VorlaEngine::Screen::get_width(), VorlaEngine::Screen::get_height(),
                                          16, VorlaEngine::RenderTextureFormat(0));
    MaskRT->set_name(Managed::NewString(kMaskTextureName));
    MaskRT->set_filterMode(VorlaEngine::FilterMode::Trilinear);
    MaskRT->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    MaskRT->set_anisoLevel(1);
    if (MaskCamera != nullptr)
    {
        // Also set after CopyFrom, for the same reason. Disabled, the camera does not draw by
        // itself each frame; it renders only when asked to.
        MaskCamera->set_targetTexture(MaskRT);
        MaskCamera->set_enabled(false);
    }

    // The creation order is not the depth order: depths go from -3.5 for the elevator mask up to
    // -2.5 for NextUp, all below the mask camera's -2. Each target takes its size from the screen
    // at this moment, and RefreshCameraPosition does not resize them.
    rtHeatBlob = RenderTarget::New("HeatBlob", Camera, -3.0f);
    rtSelectBlur = RenderTarget::New("SelectBlur", Camera, -2.75f);
    rtTextBlur = RenderTarget::New("TextBlur", Camera, -2.6f);
    if (rtTextBlur->Camera != nullptr)
    {
        // Engine layer 10 only: the text drawn for a message blur.
        rtTextBlur->Camera->set_cullingMask(1024);
    }
    rtBubbles = RenderTarget::New("Bubbles", Camera, -2.8f);
    rtElevatorMask = RenderTarget::New("ElevatorMask", Camera, -3.5f);
    rtBlood = RenderTarget::New("Blood", Camera, -3.1f);
    rtNextUp = RenderTarget::New("NextUp", Camera, -2.5f);
}

void MainCamera::Update()
{
    // Lays the view out for 1280 x 720 whatever size the screen really has.
    if (VorlaEngine::Input::GetKeyDownInt(kRelayoutKey))
    {
        RefreshCameraPosition(1280, 720);
    }
    if (MKMain::MKIngame != nullptr)
    {
        // Without a session this is skipped and vecShake keeps its last value.
        vecShake = Vector3(MKIngame::ShakeOffset.x, MKIngame::ShakeOffset.y, 0.0f);
    }
    // Built from the resting position each frame, so shakes do not add up: (640, 360) with an
    // offset of (3, -2) gives (643, 358), and an offset of 0 brings the view back exactly.
    m_Transform->set_position(vecDefaultPos + vecShake);
}

void MainCamera::RefreshCameraPosition(int32_t width, int32_t height)
{
    MainCamera* self = Instance;
    if (width <= 0 || height <= 0)
    {
        // Nothing to lay out for an empty screen; the last rectangles and camera stay.
        VorlaEngine::Debug::LogWarning(Managed::NewString("MainCamera: screen size " + std::to_string(width) + " x " +
                                                          std::to_string(height) + " ignored"));
        return;
    }
    // The camera part needs a component whose Awake has run. The rectangles below depend only on
    // the arguments and are computed either way.
    if (self != nullptr && self->m_Transform != nullptr)
    {
        if (self->Camera != nullptr)
        {
            self->Camera->set_orthographicSize(float(height) * 0.5f);
        }
        // Starts from vecInitPos and not from the current position, so repeated calls do not push
        // the camera further away. Update then uses the new resting position.
        self->vecDefaultPos = self->vecInitPos + Vector3(float(width) * 0.5f, float(height) * 0.5f, 0.0f);
        self->m_Transform->set_position(self->vecDefaultPos);
    }
    // std::round takes halves away from zero.
    const double designHeight = std::round(1280.0 / (double(width) / double(height)));
    const float H = float(designHeight);
    // The design screen is always 1280 wide and its height follows the aspect ratio: 1920 x 1080
    // gives 720, 1024 x 768 gives 960. Sizes of the same shape share one layout, whatever their
    // pixel count.
    MKMain::SCREENAREA = VorlaEngine::Rect(0.0f, 0.0f, 1280.0f, H);
    const float f = MKMain::IsOnPC ? 0.9f : 0.8f;
    // Truncation keeps the size in whole design units. Off the PC, a 1280 x 720 design screen
    // gives 1024 x 576.
    const float safeWidth = std::trunc(f * 1280.0f);
    const float safeHeight = std::trunc(f * H);
    const float centreX = MKMain::SCREENAREA.x() + MKMain::SCREENAREA.width() * 0.5f;
    const float centreY = MKMain::SCREENAREA.y() + MKMain::SCREENAREA.height() * 0.5f;
    // Centres the area: half of 1024 x 576 taken from the centre (640, 360) puts its corner at
    // (128, 72).
    MKMain::TITLESAFEAREA = VorlaEngine::Rect(centreX - std::trunc(safeWidth * 0.5f),
                                              centreY - std::trunc(safeHeight * 0.5f), safeWidth, safeHeight);
    if (MKMain::Instance != nullptr)
    {
        // The middle of the safe area, in the same example (128 + 512, 72 + 288) = (640, 360).
        MKMain::Instance->vecCenterScreen =
            VorlaEngine::Vector2(MKMain::TITLESAFEAREA.x() + MKMain::TITLESAFEAREA.width() * 0.5f,
                                 MKMain::TITLESAFEAREA.y() + MKMain::TITLESAFEAREA.height() * 0.5f);
    }
    VorlaEngine::Debug::Log(
        Managed::NewString("MainCamera: laid out for " + std::to_string(width) + " x " + std::to_string(height)));
}

namespace
{
using C = MainCamera;

// The managed names are separate from the C++ ones: m_Transform is registered as "transform".
Managed::Class* const s_MainCamera = Managed::ClassBuilder<C>(kGameImage, "Game", "MainCamera")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .StaticField<C*>("Instance", &C::Instance)
                                         .Field<&C::TotalSprites>("TotalSprites")
                                         .Field<&C::Camera>("Camera")
                                         .Field<&C::m_Transform>("transform", Managed::kFieldPrivate)
                                         .Field<&C::TexQuads>("TexQuads")
                                         .Field<&C::TexQuadPrefab>("TexQuadPrefab")
                                         .Field<&C::MaskCamera>("MaskCamera")
                                         .Field<&C::MaskRT>("MaskRT")
                                         .Field<&C::rtElevatorMask>("rtElevatorMask")
                                         .Field<&C::rtHeatBlob>("rtHeatBlob")
                                         .Field<&C::rtSelectBlur>("rtSelectBlur")
                                         .Field<&C::rtTextBlur>("rtTextBlur")
                                         .Field<&C::rtBubbles>("rtBubbles")
                                         .Field<&C::rtBlood>("rtBlood")
                                         .Field<&C::rtNextUp>("rtNextUp")
                                         .Field<&C::PeakAtBlood1>("PeakAtBlood1")
                                         .Field<&C::PeakAtBlood2>("PeakAtBlood2")
                                         .Field<&C::InvertLSOMask>("InvertLSOMask")
                                         .Field<&C::vecInitPos>("vecInitPos", Managed::kFieldPrivate)
                                         .Field<&C::vecDefaultPos>("vecDefaultPos", Managed::kFieldPrivate)
                                         .Field<&C::vecShake>("vecShake", Managed::kFieldPrivate)
                                         .Constructor<&C::Construct>()
                                         .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                         .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                         .Method<&C::RefreshCameraPosition>("RefreshCameraPosition")
                                         .Register();
} // namespace
} // namespace Game

/*
 * Chooses how many world units the mobile camera shows across, and fits gravity, the cameras and
 * the frame rate to that choice. Awake runs the steps in order: it publishes the instance, picks a
 * target width from the device and its screen diagonal, copies it to the static Width, scales
 * gravity and then sizes the cameras. Other code reads the result through Width, Height, the size
 * multiplier and two scene links. The statics outlive a game, so a registered reset puts them and
 * the world's gravity back.
 */
#include "Game/Scene/Camera/CamMobile.h"

#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/PostProcessFinalize.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Records/GameEnum.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Game::Scene
{
CamMobile* CamMobile::Instance = nullptr;
float CamMobile::Width = 1280.0f;
float CamMobile::Height = 0.0f;

namespace
{
constexpr int32_t kTargetFrameRate = 60;

// The gravity the scene was authored with, kept at the first wake-up, so that every later wake-up
// scales that value and not one an earlier wake-up already scaled.
struct AuthoredGravity
{
    // False until ScaleGravity has stored both vectors; ResetStatics restores gravity only when it
    // is true.
    bool kept = false;
    VorlaEngine::Vector3 world;
    VorlaEngine::Vector2 plane;
};

AuthoredGravity g_Authored;

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

std::string Number(double value)
{
    // %g prints six significant digits at most, so even a long result such as -1.23457e-308 takes
    // 13 characters and fits.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
} // namespace

// TargetWidth starts equal to ReferenceWidth, so the size multiplier is 1 until Awake makes a
// choice.
void CamMobile::Construct(CamMobile* self)
{
    self->SimulateMobileMode = SimMobileMode::Off;
    self->TargetWidthLarge = 1280.0f;
    self->TargetWidthSmall = 960.0f;
    self->TargetWidth = 1280.0f;
    self->ReferenceWidth = 1280.0f;
}

void CamMobile::ResetStatics()
{
    // A game started again in the same process finds the world's gravity as authored.
    if (g_Authored.kept)
    {
        // Gravity is restored before g_Authored is cleared below, since that clears the stored
        // vectors too.
        VorlaEngine::Physics::set_gravity(g_Authored.world);
        VorlaEngine::Physics2D::set_gravity(g_Authored.plane);
    }
    g_Authored = AuthoredGravity();
    Instance = nullptr;
    Width = 1280.0f;
    Height = 0.0f;
}

// The ratio of the chosen width to the design width: 960 / 1280 gives 0.75 on a small screen, 1280
// / 1280 gives 1. Without an instance, or with a reference width of 0 that would divide by zero,
// it is 1, which leaves scaled values unchanged.
float CamMobile::get_SizeMultiplier()
{
    if (Instance == nullptr || !(Instance->ReferenceWidth != 0.0f))
    {
        return 1.0f;
    }
    return Instance->TargetWidth / Instance->ReferenceWidth;
}

float CamMobile::CalculateScreenInches()
{
    const int32_t w = VorlaEngine::Screen::get_width();
    const int32_t h = VorlaEngine::Screen::get_height();
    // The products are formed in 32-bit integers, as the pixel sizes come.
    const float squares = float(w * w) + float(h * h);
    return std::sqrt(squares) / VorlaEngine::Screen::get_dpi();
}

// Sets TargetWidth. A device that is not mobile takes the large width at once; a mobile one is
// first locked to landscape and then judged by its diagonal.
void CamMobile::ChooseTargetWidth()
{
    // Never the editor here, so the simulation is always off.
    SimulateMobileMode = SimMobileMode::Off;
    const bool mobile = XNAGame::get_IsMobile() || SimulateMobileMode != SimMobileMode::Off;
    if (!mobile || SimulateMobileMode == SimMobileMode::Large)
    {
        TargetWidth = TargetWidthLarge;
        return;
    }
    if (SimulateMobileMode == SimMobileMode::Small)
    {
        TargetWidth = TargetWidthSmall;
        return;
    }
    // Auto-rotation stays on with both portrait directions ruled out, so the screen turns between
    // the two landscape directions.
    VorlaEngine::Screen::set_orientation(VorlaEngine::ScreenOrientation::AutoRotation);
    VorlaEngine::Screen::set_autorotateToPortrait(false);
    VorlaEngine::Screen::set_autorotateToPortraitUpsideDown(false);
    VorlaEngine::Screen::set_autorotateToLandscapeLeft(true);
    VorlaEngine::Screen::set_autorotateToLandscapeRight(true);
    const float dpi = VorlaEngine::Screen::get_dpi();
    Log(CameraNames::kDpiLog + Number(dpi));
    // An unknown density (0 or below) would give an infinite or negative diagonal: it counts as a
    // large screen.
    const bool known = std::isfinite(dpi) && dpi > 0.0f;
    if (!known)
    {
        Log(CameraNames::kScreenSizeUnknownLog);
    }
    else
    {
        const float inches = CalculateScreenInches();
        Log(CameraNames::kScreenInchesLog + Number(inches));
        // The comparison is strict: a diagonal exactly at the limit counts as large.
        if (inches < kSmallScreenInches)
        {
            TargetWidth = TargetWidthSmall;
            return;
        }
    }
    // Reached on a mobile device with a large screen or unknown density. TargetWidth keeps the
    // value it had, and the small width is raised to the large one.
    TargetWidthSmall = TargetWidthLarge;
}

// Divides the authored gravity by the size multiplier, so a narrower view gets a stronger pull:
// -9.81 at a multiplier of 0.75 becomes -13.08. It needs Instance and TargetWidth already set,
// because the multiplier is read from them.
void CamMobile::ScaleGravity()
{
    if (!g_Authored.kept)
    {
        g_Authored.world = VorlaEngine::Physics::get_gravity();
        g_Authored.plane = VorlaEngine::Physics2D::get_gravity();
        g_Authored.kept = true;
    }
    const float multiplier = get_SizeMultiplier();
    VorlaEngine::Physics::set_gravity(g_Authored.world / multiplier);
    VorlaEngine::Physics2D::set_gravity(g_Authored.plane / multiplier);
}

// Fits the view to Width and derives the height from the camera's aspect. With Width 1280 and an
// aspect of 1.6 the view is 800 units high, the orthographic size, which is half the height, is
// 400, and the camera moves by (640, 400). Camera must be present; Awake checks that before
// calling.
void CamMobile::SizeCameras()
{
    const float aspect = Camera->get_aspect();
    const float size = Width / aspect * 0.5f;
    Camera->set_orthographicSize(size);
    height = Height = size * 2.0f;
    width = size * 2.0f * aspect;
    Managed::ArrayOf<VorlaEngine::Camera*>* cameras = GetComponentsInChildren<VorlaEngine::Camera>();
    for (int32_t i = 0; cameras != nullptr && i < cameras->Length(); ++i)
    {
        VorlaEngine::Camera* other = (*cameras)[i];
        // The main camera has its size already; the others found take the same one, so their views
        // cover the same height.
        if (other != nullptr && !VorlaEngine::Object::op_Equality(other, Camera))
        {
            other->set_orthographicSize(size);
        }
    }
    VorlaEngine::Transform* transform = get_transform();
    // The shift is added to the current position, so running this twice on one object would move
    // the camera twice.
    transform->set_position(transform->get_position() + VorlaEngine::Vector3(Width * 0.5f, size, 0.0f));
}

// The order matters: the size multiplier reads Instance and TargetWidth, so both are set before
// ScaleGravity, and SizeCameras reads the static Width.
void CamMobile::Awake()
{
    Instance = this;
    // A camera made in code gets its component before any field is set: it takes the camera of
    // its own object.
    if (!VorlaEngine::Object::op_Implicit(Camera))
    {
        Camera = GetComponent<VorlaEngine::Camera>();
    }
    ChooseTargetWidth();
    Width = TargetWidth;
    Log(CameraNames::kWidthLog + Number(Width));
    ScaleGravity();
    // A scene without its camera keeps the chosen width; the view is not sized.
    if (VorlaEngine::Object::op_Implicit(Camera))
    {
        SizeCameras();
    }
    VorlaEngine::Application::set_targetFrameRate(kTargetFrameRate);
}

void CamMobile::TogglePostProcess(bool enable)
{
    if (!VorlaEngine::Object::op_Implicit(Instance))
    {
        return;
    }
    if (PostProcessFinalize* finalize = Instance->GetComponentInChildren<PostProcessFinalize>())
    {
        finalize->Toggle(enable);
    }
}

// Strict comparison: 960 against a reference of 1280 is small, 1280 against 1280 is not.
bool CamMobile::IsSmallScreen()
{
    return Instance != nullptr && Width < Instance->ReferenceWidth;
}

namespace
{
using C = CamMobile;

const GameStaticsReset s_CamMobileReset(&CamMobile::ResetStatics);

// The campaign's call into the camera.
const bool s_Linked = []
{
    GetSceneLinks().IsSmallScreen = &CamMobile::IsSmallScreen;
    // ChooseTargetWidth sets the mode to Off, so this answers false for a camera that has woken,
    // as it does when there is none.
    GetSceneLinks().SimulatingMobile = []
    {
        return VorlaEngine::Object::op_Implicit(CamMobile::Instance) &&
               CamMobile::Instance->SimulateMobileMode != SimMobileMode::Off;
    };
    return true;
}();

EnumMember<SimMobileMode> s_SimModes[] = {
    {"Off", SimMobileMode::Off}, {"Small", SimMobileMode::Small}, {"Large", SimMobileMode::Large}};

Managed::Class* RegisterSimMobileMode()
{
    Managed::ClassBuilder<SimMobileMode> builder(kGameImage, "Game.Scene", "SimMobileMode");
    for (EnumMember<SimMobileMode>& member : s_SimModes)
    {
        // The builder is given the address of the member's value, which is why s_SimModes has
        // static storage.
        builder.StaticField<SimMobileMode>(member.name, &member.value, Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}

Managed::Class* const s_SimMobileMode = RegisterSimMobileMode();

Managed::Class* const s_CamMobile = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CamMobile")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .StaticField<C*>("Instance", &C::Instance)
                                        .Field<&C::SimulateMobileMode>("SimulateMobileMode")
                                        .Field<&C::TargetWidthLarge>("TargetWidthLarge")
                                        .Field<&C::TargetWidthSmall>("TargetWidthSmall")
                                        .Field<&C::TargetWidth>("TargetWidth", Managed::kFieldPrivate)
                                        .Field<&C::ReferenceWidth>("ReferenceWidth")
                                        .StaticField<float>("Width", &C::Width)
                                        .StaticField<float>("Height", &C::Height)
                                        .Field<&C::width>("width")
                                        .Field<&C::height>("height")
                                        .Field<&C::SolidObjectMask>("SolidObjectMask")
                                        .Field<&C::Camera>("Camera")
                                        .Constructor<&C::Construct>()
                                        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                        .Method<&C::get_SizeMultiplier>("get_SizeMultiplier")
                                        .Method<&C::CalculateScreenInches>("CalculateScreenInches")
                                        .Method<&C::TogglePostProcess>("TogglePostProcess")
                                        .Register();
} // namespace
} // namespace Game::Scene

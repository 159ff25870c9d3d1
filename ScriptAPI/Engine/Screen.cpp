/*
 * Gives scripts the display settings, frustum tests and immediate drawing, as static methods over
 * internal calls. Simple values go straight to a call site, while matrices, bounds and colours are
 * first copied to a local whose address is passed on. Cursor locking is the exception: it is built
 * from two Cursor setters. No state is held here, so the order of calls matters to the engine
 * behind them, above all for GL, where matrices and the Begin to End sequence carry over from one
 * call to the next. The enum and the classes are registered at the end, during static
 * initialisation.
 */
#include "ScriptAPI/Engine/Screen.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Cursor.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Plane.h"

namespace VorlaEngine
{
namespace
{
using Managed::InternalCallSite;

// The methods behind these sites are static, so neither the text nor the C++ type has a receiver:
// set_autorotateToPortrait(System.Boolean) goes with void(bool). A mismatch between text and type
// would still compile.
constinit InternalCallSite s_Resolutions("VorlaEngine.Screen::get_resolutions()");
constinit InternalCallSite s_CurrentResolution("VorlaEngine.Screen::get_currentResolution()");
constinit InternalCallSite
    s_SetResolution("VorlaEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)");
constinit InternalCallSite s_Width("VorlaEngine.Screen::get_width()");
constinit InternalCallSite s_Height("VorlaEngine.Screen::get_height()");
constinit InternalCallSite s_Dpi("VorlaEngine.Screen::get_dpi()");
constinit InternalCallSite s_FullScreen("VorlaEngine.Screen::get_fullScreen()");
constinit InternalCallSite s_Portrait("VorlaEngine.Screen::set_autorotateToPortrait(System.Boolean)");
constinit InternalCallSite
    s_PortraitUpsideDown("VorlaEngine.Screen::set_autorotateToPortraitUpsideDown(System.Boolean)");
constinit InternalCallSite s_LandscapeLeft("VorlaEngine.Screen::set_autorotateToLandscapeLeft(System.Boolean)");
constinit InternalCallSite s_LandscapeRight("VorlaEngine.Screen::set_autorotateToLandscapeRight(System.Boolean)");
// The managed parameter is the enum type, and the C++ side passes its own ScreenOrientation, whose
// underlying type is fixed at int32_t; the numeric values must stay equal on both sides.
constinit InternalCallSite s_Orientation("VorlaEngine.Screen::set_orientation(VorlaEngine.ScreenOrientation)");
// Plane[] is a managed array, passed as a pointer to ArrayOf<Plane>, and Matrix4x4& is a
// by-reference value, passed as a plain pointer. The two literals join into one name.
constinit InternalCallSite s_ExtractPlanes("VorlaEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes("
                                           "VorlaEngine.Plane[],VorlaEngine.Matrix4x4&)");
constinit InternalCallSite s_TestPlanesAABB(
    "VorlaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB(VorlaEngine.Plane[],VorlaEngine.Bounds&)");
constinit InternalCallSite s_Begin("VorlaEngine.GL::Begin(System.Int32)");
constinit InternalCallSite s_Vertex3("VorlaEngine.GL::Vertex3(System.Single,System.Single,System.Single)");
constinit InternalCallSite s_TexCoord2("VorlaEngine.GL::TexCoord2(System.Single,System.Single)");
constinit InternalCallSite s_MultiTexCoord2("VorlaEngine.GL::MultiTexCoord2(System.Int32,System.Single,System.Single)");
constinit InternalCallSite s_End("VorlaEngine.GL::End()");
constinit InternalCallSite s_LoadOrtho("VorlaEngine.GL::LoadOrtho()");
constinit InternalCallSite
    s_LoadProjectionMatrix("VorlaEngine.GL::INTERNAL_CALL_LoadProjectionMatrix(VorlaEngine.Matrix4x4&)");
constinit InternalCallSite s_LoadIdentity("VorlaEngine.GL::LoadIdentity()");
constinit InternalCallSite s_PushMatrix("VorlaEngine.GL::PushMatrix()");
constinit InternalCallSite s_PopMatrix("VorlaEngine.GL::PopMatrix()");
// clang-format off
constinit InternalCallSite s_Clear("VorlaEngine.GL::INTERNAL_CALL_Internal_Clear(System.Boolean,System.Boolean,VorlaEngine.Color&,System.Single)");
// clang-format on
constinit InternalCallSite s_ClearWithSkybox("VorlaEngine.GL::ClearWithSkybox(System.Boolean,VorlaEngine.Camera)");
} // namespace

Managed::ArrayOf<Resolution>* Screen::get_resolutions()
{
    // Three pairs of parentheses follow one another: the first belongs to the function type, the
    // second calls Get and the third calls the function it returned.
    return s_Resolutions.Get<Managed::ArrayOf<Resolution>*()>()();
}

void Screen::set_lockCursor(bool value)
{
    if (value)
    {
        // Hiding comes first so that the cursor is already out of sight when the lock takes hold.
        Cursor::set_visible(false);
        Cursor::set_lockState(CursorLockMode::Locked);
    }
    else
    {
        // The reverse order of the branch above: the cursor stays hidden until it is free again.
        // It is shown even if a script had hidden it before locking, because the earlier
        // visibility is not remembered.
        Cursor::set_lockState(CursorLockMode::None);
        Cursor::set_visible(true);
    }
}

Resolution Screen::get_currentResolution()
{
    // Three 32-bit integers come back by value in the order width, height, refresh rate, so
    // reordering the fields of Resolution would change what they mean.
    return s_CurrentResolution.Get<Resolution()>()();
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
{
    s_SetResolution.Get<void(int32_t, int32_t, bool, int32_t)>()(width, height, fullscreen, preferredRefreshRate);
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen)
{
    // The short form passes 0 as the preferred rate: SetResolution(1280, 720, true) becomes
    // SetResolution(1280, 720, true, 0).
    SetResolution(width, height, fullscreen, 0);
}

int32_t Screen::get_width()
{
    // Asked afresh on each call and not stored here, so two reads can differ if the screen changes
    // between them.
    return s_Width.Get<int32_t()>()();
}

int32_t Screen::get_height()
{
    return s_Height.Get<int32_t()>()();
}

float Screen::get_dpi()
{
    return s_Dpi.Get<float()>()();
}

bool Screen::get_fullScreen()
{
    return s_FullScreen.Get<bool()>()();
}

void Screen::set_autorotateToPortrait(bool value)
{
    // The four autorotation flags are separate settings with a call site each; setting one here
    // does not touch the others. None of them has a getter in this class.
    s_Portrait.Get<void(bool)>()(value);
}

void Screen::set_autorotateToPortraitUpsideDown(bool value)
{
    s_PortraitUpsideDown.Get<void(bool)>()(value);
}

void Screen::set_autorotateToLandscapeLeft(bool value)
{
    s_LandscapeLeft.Get<void(bool)>()(value);
}

void Screen::set_autorotateToLandscapeRight(bool value)
{
    s_LandscapeRight.Get<void(bool)>()(value);
}

void Screen::set_orientation(ScreenOrientation value)
{
    s_Orientation.Get<void(ScreenOrientation)>()(value);
}

Managed::ArrayOf<Plane>* GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& worldToProjectionMatrix)
{
    // The array is allocated here and filled in by the internal call. Its length of 6 has to cover
    // the planes that are written, left at index 0 through far at index 5.
    auto* planes = reinterpret_cast<Managed::ArrayOf<Plane>*>(Managed::NewArray(Managed::ClassOf<Plane>(), 6));
    Internal_ExtractPlanes(planes, worldToProjectionMatrix);
    return planes;
}

bool GeometryUtility::TestPlanesAABB(Managed::ArrayOf<Plane>* planes, const Bounds& bounds)
{
    // The call wants a non-const pointer, so it works on a copy and the caller's box stays as it
    // was. The array is passed as it is, null included, since null counts as a pass.
    Bounds copy = bounds;
    return INTERNAL_CALL_TestPlanesAABB(planes, &copy);
}

void GeometryUtility::Internal_ExtractPlanes(Managed::ArrayOf<Plane>* planes, const Matrix4x4& worldToProjectionMatrix)
{
    // This is the one copy of the matrix on the way down from CalculateFrustumPlanes, which hands
    // its reference straight on. The pointer is valid until this method returns.
    Matrix4x4 copy = worldToProjectionMatrix;
    INTERNAL_CALL_Internal_ExtractPlanes(planes, &copy);
}

void GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes(Managed::ArrayOf<Plane>* planes, Matrix4x4* matrix)
{
    // Returns nothing: the results are written into the elements of the planes array the caller
    // supplied.
    s_ExtractPlanes.Get<void(Managed::ArrayOf<Plane>*, Matrix4x4*)>()(planes, matrix);
}

bool GeometryUtility::INTERNAL_CALL_TestPlanesAABB(Managed::ArrayOf<Plane>* planes, Bounds* bounds)
{
    return s_TestPlanesAABB.Get<bool(Managed::ArrayOf<Plane>*, Bounds*)>()(planes, bounds);
}

void GL::Begin(int32_t mode)
{
    // Starts a run of vertices that End closes. The mode is not checked here; a wrong one raises
    // behind the call, so the exception leaves through this method. The material pass must have
    // been set beforehand, as drawing uses the last one set.
    s_Begin.Get<void(int32_t)>()(mode);
}

void GL::Vertex3(float x, float y, float z)
{
    s_Vertex3.Get<void(float, float, float)>()(x, y, z);
}

void GL::TexCoord2(float x, float y)
{
    s_TexCoord2.Get<void(float, float)>()(x, y);
}

void GL::MultiTexCoord2(int32_t unit, float x, float y)
{
    // The unit goes on without a range check.
    s_MultiTexCoord2.Get<void(int32_t, float, float)>()(unit, x, y);
}

void GL::End()
{
    // Closes the run opened by Begin.
    s_End.Get<void()>()();
}

void GL::LoadOrtho()
{
    s_LoadOrtho.Get<void()>()();
}

void GL::LoadProjectionMatrix(const Matrix4x4& mat)
{
    // Copied because the internal call's pointer is not const; later changes to the caller's
    // matrix therefore have no effect on what was loaded from the copy.
    Matrix4x4 copy = mat;
    INTERNAL_CALL_LoadProjectionMatrix(&copy);
}

void GL::INTERNAL_CALL_LoadProjectionMatrix(Matrix4x4* mat)
{
    s_LoadProjectionMatrix.Get<void(Matrix4x4*)>()(mat);
}

void GL::LoadIdentity()
{
    s_LoadIdentity.Get<void()>()();
}

void GL::PushMatrix()
{
    // Saves the matrices so that a later PopMatrix can bring them back. Nothing here counts the
    // depth, so a caller has to pair the two, including on paths that leave early.
    s_PushMatrix.Get<void()>()();
}

void GL::PopMatrix()
{
    s_PopMatrix.Get<void()>()();
}

void GL::Clear(bool clearDepth, bool clearColor, const Color& backgroundColor)
{
    // Fills in the depth of the short form: Clear(true, false, c) becomes Internal_Clear(true,
    // false, c, 1.0f). Depth comes before colour in the parameter list, and as both are bool,
    // swapping them compiles without a warning.
    Internal_Clear(clearDepth, clearColor, backgroundColor, 1.0f);
}

void GL::Clear(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth)
{
    Internal_Clear(clearDepth, clearColor, backgroundColor, depth);
}

void GL::Internal_Clear(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth)
{
    // Of the four arguments the colour alone needs a copy, since it is the one passed by pointer;
    // the flags and the depth go by value. It is passed even when clearColor is false.
    Color copy = backgroundColor;
    INTERNAL_CALL_Internal_Clear(clearDepth, clearColor, &copy, depth);
}

void GL::INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, Color* backgroundColor, float depth)
{
    s_Clear.Get<void(bool, bool, Color*, float)>()(clearDepth, clearColor, backgroundColor, depth);
}

void GL::ClearWithSkybox(bool clearDepth, Camera* camera)
{
    // The camera is not checked for null here, because the call itself treats null as nothing to
    // do.
    s_ClearWithSkybox.Get<void(bool, Camera*)>()(clearDepth, camera);
}

namespace
{
using Detail::EnumMember;
using S = Screen;
using R = Resolution;

// Pairs each managed name with its value. The rows are written by hand, so a value added to
// ScreenOrientation needs a row here too or it is left out of the registration.
EnumMember<ScreenOrientation> s_OrientationMembers[] = {
    {"Unknown", ScreenOrientation::Unknown},
    {"Portrait", ScreenOrientation::Portrait},
    {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown},
    {"LandscapeLeft", ScreenOrientation::LandscapeLeft},
    {"LandscapeRight", ScreenOrientation::LandscapeRight},
    {"AutoRotation", ScreenOrientation::AutoRotation},
};

Managed::Class* const s_ScreenOrientation =
    Detail::RegisterEnum("VorlaEngine", "ScreenOrientation", s_OrientationMembers);

// The fields are registered as private, so scripts go through the accessors. All three fields are
// listed, which lets the managed type describe the whole struct.
Managed::Class* const s_Resolution = Managed::ClassBuilder<R>(kEngineImage, "VorlaEngine", "Resolution")
                                         .Field<&R::m_Width>("m_Width", Managed::kFieldPrivate)
                                         .Field<&R::m_Height>("m_Height", Managed::kFieldPrivate)
                                         .Field<&R::m_RefreshRate>("m_RefreshRate", Managed::kFieldPrivate)
                                         .Method<&R::get_width>("get_width")
                                         .Method<&R::set_width>("set_width")
                                         .Method<&R::get_height>("get_height")
                                         .Method<&R::set_height>("set_height")
                                         .Method<&R::get_refreshRate>("get_refreshRate")
                                         .Method<&R::set_refreshRate>("set_refreshRate")
                                         .Register();

// Both SetResolution overloads are registered under one name and differ by their parameters. The
// static_cast picks the overload, as the bare address would be ambiguous.
Managed::Class* const s_Screen =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "Screen")
        .StaticClass()
        .Method<&S::get_resolutions>("get_resolutions")
        .Method<&S::set_lockCursor>("set_lockCursor")
        .Method<&S::get_currentResolution>("get_currentResolution")
        .Method<static_cast<void (*)(int32_t, int32_t, bool, int32_t)>(&S::SetResolution)>("SetResolution")
        .Method<static_cast<void (*)(int32_t, int32_t, bool)>(&S::SetResolution)>("SetResolution")
        .Method<&S::get_width>("get_width")
        .Method<&S::get_height>("get_height")
        .Method<&S::get_dpi>("get_dpi")
        .Method<&S::get_fullScreen>("get_fullScreen")
        .Method<&S::set_autorotateToPortrait>("set_autorotateToPortrait")
        .Method<&S::set_autorotateToPortraitUpsideDown>("set_autorotateToPortraitUpsideDown")
        .Method<&S::set_autorotateToLandscapeLeft>("set_autorotateToLandscapeLeft")
        .Method<&S::set_autorotateToLandscapeRight>("set_autorotateToLandscapeRight")
        .Method<&S::set_orientation>("set_orientation")
        .Register();

using G = GeometryUtility;

// The two public methods are what scripts call; the private ones are the steps beneath them,
// registered as methods of the same class.
Managed::Class* const s_GeometryUtility =
    Managed::ClassBuilder<G>(kEngineImage, "VorlaEngine", "GeometryUtility")
        .StaticClass()
        .Method<&G::CalculateFrustumPlanes>("CalculateFrustumPlanes")
        .Method<&G::TestPlanesAABB>("TestPlanesAABB")
        .Method<&G::Internal_ExtractPlanes>("Internal_ExtractPlanes", Managed::kMethodPrivate)
        .Method<&G::INTERNAL_CALL_Internal_ExtractPlanes>("INTERNAL_CALL_Internal_ExtractPlanes",
                                                          Managed::kMethodPrivate)
        .Method<&G::INTERNAL_CALL_TestPlanesAABB>("INTERNAL_CALL_TestPlanesAABB", Managed::kMethodPrivate)
        .Register();

// Clear has two overloads and needs a cast for each, while Internal_Clear has one form and needs
// none. The INTERNAL_CALL entries take pointers where the methods above them take const
// references.
Managed::Class* const s_GL =
    Managed::ClassBuilder<GL>(kEngineImage, "VorlaEngine", "GL")
        .StaticClass()
        .Method<&GL::Begin>("Begin")
        .Method<&GL::Vertex3>("Vertex3")
        .Method<&GL::TexCoord2>("TexCoord2")
        .Method<&GL::MultiTexCoord2>("MultiTexCoord2")
        .Method<&GL::End>("End")
        .Method<&GL::LoadOrtho>("LoadOrtho")
        .Method<&GL::LoadProjectionMatrix>("LoadProjectionMatrix")
        .Method<&GL::INTERNAL_CALL_LoadProjectionMatrix>("INTERNAL_CALL_LoadProjectionMatrix", Managed::kMethodPrivate)
        .Method<&GL::LoadIdentity>("LoadIdentity")
        .Method<&GL::PushMatrix>("PushMatrix")
        .Method<&GL::PopMatrix>("PopMatrix")
        .Method<static_cast<void (*)(bool, bool, const Color&)>(&GL::Clear)>("Clear")
        .Method<static_cast<void (*)(bool, bool, const Color&, float)>(&GL::Clear)>("Clear")
        .Method<&GL::ClearWithSkybox>("ClearWithSkybox")
        .Method<&GL::Internal_Clear>("Internal_Clear", Managed::kMethodPrivate)
        .Method<&GL::INTERNAL_CALL_Internal_Clear>("INTERNAL_CALL_Internal_Clear", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine

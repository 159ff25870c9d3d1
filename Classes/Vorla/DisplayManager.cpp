/*
 * Keeps a connection for each registered screen and builds, presents and frees its display surface
 * through GLES or Metal. The manager picks up screens at construction and from connect and
 * disconnect notifications, and each connection holds a window, a view and a surface record tagged
 * with its interface. The record may exist before its GLES buffers do: initRendering makes it
 * empty and recreateSurface fills it. Frame calls walk the connections that have a record, while
 * the free functions name a display by its screen handle and build what it lacks before answering.
 * The platform pointer has to be set before the manager is first used.
 */
#include "Classes/Vorla/DisplayManager.h"

#include "Classes/Vorla/GlesHelper.h"
#include "Classes/Vorla/MetalHelper.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Platform/GLContext/GLContextKit.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Platform/DeviceInfo.h"
#include "Runtime/Platform/DisplayServices.h"
#include "Runtime/Player/ShellRenderingInterface.h"

#include <algorithm>
#include <cmath>

const char* const kDisplayScreenDidConnectNotification = "VorlaKitScreenDidConnectNotification";
const char* const kDisplayScreenDidDisconnectNotification = "VorlaKitScreenDidDisconnectNotification";

namespace
{
// Not owned. The helpers and methods here test it for null and fall back to a scale of 1, no main
// screen or no window work.
DisplayPlatform* g_DisplayPlatform = nullptr;
std::unique_ptr<DisplayManager> g_DisplayManager;

double ScreenScale(void* screen)
{
    return g_DisplayPlatform != nullptr ? g_DisplayPlatform->GetScreenScale(screen) : 1.0;
}

bool IsMainScreen(void* screen)
{
    return g_DisplayPlatform != nullptr && g_DisplayPlatform->GetMainScreen() == screen;
}

// Takes down the GL objects only; the record, its layer and its context stay, so destroySurface
// can release the context afterwards.
void DestroySurfaceBuffersGLES(VorlaDisplaySurfaceGLES* surface)
{
    DestroySystemRenderingSurfaceGLES(surface);
    DestroyRenderingSurfaceGLES(surface);
    DestroySharedDepthbufferGLES(surface);
    DestroyRenderBuffersGLES(surface);
}

// Compares the request with what the record still holds, writes the new state, then rebuilds just
// the affected parts. The comparisons have to come before the assignments, since afterwards old
// and new would be equal and nothing would be rebuilt.
void RecreateSurfaceGLES(VorlaDisplaySurfaceGLES* surface, const RenderingSurfaceParams& params, uint32_t systemWidth,
                         uint32_t systemHeight)
{
    const uint32_t oldSystemWidth = surface->systemWidth;
    const uint32_t oldSystemHeight = surface->systemHeight;
    const bool screenSizeChanged = systemWidth != oldSystemWidth || systemHeight != oldSystemHeight;
    // Without multisample support the record stores 0 samples, so a request for 4 would differ on
    // every call; the first test keeps that from forcing a rebuild.
    const bool sampleCountChanged = hasMultisample && surface->sampleCount != params.sampleCount;

    // A size of 0 or less means "follow the screen", so the target is checked against the old
    // screen size. With a 1920x1080 screen and a 1280x720 target, a request of -1 x -1 finds 1280
    // != 1920 and rebuilds; if the target was 1920x1080 already, it does not. A changed screen
    // size forces a rebuild even when an explicit target size stays the same.
    const bool targetSizeChanged =
        (params.renderWidth > 0 && uint32_t(params.renderWidth) != surface->targetWidth) ||
        (params.renderHeight > 0 && uint32_t(params.renderHeight) != surface->targetHeight) ||
        (params.renderWidth <= 0 && surface->targetWidth != oldSystemWidth) ||
        (params.renderHeight <= 0 && surface->targetHeight != oldSystemHeight) || screenSizeChanged;
    // Both flags are reduced to zero or nonzero first, so 1 and 2 count as the same setting.
    const bool recreateTarget =
        targetSizeChanged || sampleCountChanged || (params.useCVTextureCache != 0) != (surface->useCVTextureCache != 0);
    // The depth buffer has to match the target in size and sample count, so it follows those
    // changes as well as its own switch. A change of the texture cache alone leaves it in place.
    const bool recreateDepth = targetSizeChanged || sampleCountChanged ||
                               (params.disableDepthAndStencil != 0) != (surface->disableDepthAndStencil != 0);

    surface->disableDepthAndStencil = params.disableDepthAndStencil;
    surface->systemWidth = systemWidth;
    surface->systemHeight = systemHeight;
    surface->targetWidth = params.renderWidth > 0 ? uint32_t(params.renderWidth) : systemWidth;
    surface->targetHeight = params.renderHeight > 0 ? uint32_t(params.renderHeight) : systemHeight;
    surface->sampleCount = hasMultisample ? params.sampleCount : 0;
    surface->useCVTextureCache = params.useCVTextureCache;
    surface->srgb = params.srgb;

    // The zero framebuffer test covers a record fresh from initRendering, whose buffers have yet
    // to be made.
    const bool recreateSystem = screenSizeChanged || surface->systemFramebuffer == 0;
    if (recreateSystem)
    {
        CreateSystemRenderingSurfaceGLES(surface);
    }
    if (recreateTarget)
    {
        CreateRenderingSurfaceGLES(surface);
    }
    if (recreateDepth)
    {
        if (surface->disableDepthAndStencil != 0)
        {
            // Switching depth off must not leave the previous depth buffer attached and wrapped.
            DestroySharedDepthbufferGLES(surface);
        }
        CreateSharedDepthbufferGLES(surface);
    }
    // Runs after the system, target and depth steps, so it works from their final state, and is
    // skipped when none of them ran.
    if (recreateSystem || recreateTarget || recreateDepth)
    {
        CreateRenderBuffersGLES(surface);
    }
    // Called even when nothing was rebuilt.
    VorlaRebindDeviceTargets();
}
} // namespace

// Set this before the first Initialize or Instance call: the manager's constructor lists the
// screens once, and later additions come from connect notifications alone.
void SetDisplayPlatform(DisplayPlatform* platform)
{
    g_DisplayPlatform = platform;
}

DisplayPlatform* GetDisplayPlatform()
{
    return g_DisplayPlatform;
}

// Starts with the pixel size of the screen's preferred mode. Without a platform it stays 0 x 0
// until a view or a surface supplies one.
DisplayConnection::DisplayConnection(void* screen)
    : _screen(screen)
{
    if (g_DisplayPlatform != nullptr)
    {
        g_DisplayPlatform->UsePreferredMode(screen, _screenSize[0], _screenSize[1]);
    }
}

// The surface goes before the window and view because its layer was taken from that view. The main
// display's window and view belong to the caller, so the ownership flag stays false for them.
DisplayConnection::~DisplayConnection()
{
    destroySurface();
    if (_ownsWindowAndView && g_DisplayPlatform != nullptr)
    {
        g_DisplayPlatform->ReleaseWindowAndView(_window, _view);
    }
}

// Frees according to the interface stored in the record, not the one selected now, so the deleted
// type is the one initRendering allocated. _surface is cleared last because surfaceMTL and
// surfaceGLES read it.
void DisplayConnection::destroySurface()
{
    if (_surface == nullptr)
    {
        return;
    }
    if (_surface->api == apiMetal)
    {
        VorlaDisplaySurfaceMTL* surface = surfaceMTL();
        // The global main-surface pointer is cleared before the record is freed. For GLES the
        // manager does this itself, in its destructor and in screenDidDisconnect.
        if (IsMainScreen(_screen))
        {
            SetMainDisplaySurfaceMTL(nullptr);
        }
        ReleaseSurfaceObjectsMTL(surface);
        delete surface;
    }
    else
    {
        VorlaDisplaySurfaceGLES* surface = surfaceGLES();
        DestroySurfaceBuffersGLES(surface);
        // The buffers are GL objects of this context, so they go first. This one release pairs
        // with the retain taken for the main display, or with the shared context made for a
        // secondary one.
        if (surface->context != nullptr)
        {
            GLKitReleaseContext(surface->context);
        }
        delete surface;
    }
    _surface = nullptr;
}

// The handles are stored even when the view is null or there is no platform; only the size is then
// left as it was.
void DisplayConnection::createWithWindowAndView(void* window, void* view)
{
    _window = window;
    _view = view;
    if (g_DisplayPlatform == nullptr || view == nullptr)
    {
        return;
    }
    double width = 0;
    double height = 0;
    g_DisplayPlatform->GetLayerBoundsSize(view, width, height);
    const double scale = g_DisplayPlatform->GetViewContentScale(view);
    // Rounds in points before scaling: a width of 333.5 points at scale 3 gives 334 * 3 = 1002
    // pixels. recreateSurface later replaces this size with one based on the screen's scale.
    _screenSize[0] = double(std::round(float(width))) * scale;
    _screenSize[1] = double(std::round(float(height))) * scale;
}

// Does nothing when a view exists, so repeated calls make no second window. The main screen is
// refused, because its window and view come from the application through createWithWindowAndView.
void DisplayConnection::createView(bool rendering, bool showRightAway)
{
    if (IsMainScreen(_screen))
    {
        AssertString("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    if (_view == nullptr && g_DisplayPlatform != nullptr)
    {
        void* window = nullptr;
        void* view = nullptr;
        g_DisplayPlatform->CreateWindowAndView(_screen, rendering, ScreenScale(_screen), window, view);
        // Marks the pair for release in the destructor.
        _ownsWindowAndView = true;
        createWithWindowAndView(window, view);
        if (showRightAway)
        {
            g_DisplayPlatform->ShowWindow(_window, _view);
        }
    }
}

// Hiding is done by assigning the window to no screen; the window, view and surface stay alive.
void DisplayConnection::shouldShowWindow(bool show)
{
    if (g_DisplayPlatform != nullptr && _window != nullptr)
    {
        g_DisplayPlatform->SetWindowScreen(_window, show ? _screen : nullptr);
    }
}

// Makes the record once and builds no buffers; recreateSurface does that. The record is
// value-initialised, and RecreateSurfaceGLES relies on it: a zero systemFramebuffer is its sign
// that nothing has been built yet.
void DisplayConnection::initRendering()
{
    if (_surface != nullptr)
    {
        return;
    }
    const int api = VorlaSelectedRenderingAPI();
    if (api == apiMetal)
    {
        // No Metal device to give the surface on this platform: the record stays empty, and its
        // frame steps draw into nothing.
        VorlaDisplaySurfaceMTL* surface = new VorlaDisplaySurfaceMTL{};
        if (IsMainScreen(_screen))
        {
            SetMainDisplaySurfaceMTL(surface);
        }
        _surface = surface;
    }
    else
    {
        VorlaDisplaySurfaceGLES* surface = new VorlaDisplaySurfaceGLES{};
        surface->layer =
            g_DisplayPlatform != nullptr && _view != nullptr ? g_DisplayPlatform->GetViewLayer(_view) : nullptr;
        // Framebuffer objects are not shared between contexts, even in one share group: the main
        // display makes its framebuffers in the engine's own context, so that the ones the device's
        // cache records are the ones it can bind.
        void* engineContext = GetEngineGLESContext();
        if (IsMainScreen(_screen))
        {
            surface->context = engineContext;
            // The engine's context is borrowed, so a reference is taken here to balance the
            // release in destroySurface.
            GLKitRetainContext(engineContext);
            SetMainDisplaySurfaceGLES(surface);
        }
        else
        {
            surface->context = engineContext != nullptr ? CreateSharedContext(engineContext) : nullptr;
        }
        _surface = surface;
    }
    // Stored once here; later calls on this connection branch on this value rather than on the
    // current selection.
    _surface->api = api;
}

// Makes the record if needed, so _surface is non-null from here on, then measures the view again.
// Without a view the size becomes 0 x 0.
void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    initRendering();
    double width = 0;
    double height = 0;
    if (g_DisplayPlatform != nullptr && _view != nullptr)
    {
        g_DisplayPlatform->GetLayerBoundsSize(_view, width, height);
    }
    const double scale = ScreenScale(_screen);
    _screenSize[0] = width * scale;
    _screenSize[1] = height * scale;
    // For Metal only the stored screen size is refreshed.
    if (_surface->api == apiMetal)
    {
        return;
    }
    // The casts drop fractions: 333.5 points at scale 3 is 1000.5, passed on as 1000 pixels.
    RecreateSurfaceGLES(surfaceGLES(), params, uint32_t(_screenSize[0]), uint32_t(_screenSize[1]));
}

// Only records the wish. present applies it after showing a frame, so buffers are not replaced
// while that frame is being drawn. A second request before then overwrites the first.
void DisplayConnection::requestRenderingResolution(double width, double height)
{
    _requestedRenderingSize[0] = width;
    _requestedRenderingSize[1] = height;
    _needRecreateSurface = true;
}

// Shows the finished frame, then applies a pending resolution request on the GLES path. Metal
// returns before that step.
void DisplayConnection::present()
{
    if (_surface == nullptr)
    {
        return;
    }
    if (_surface->api == apiMetal)
    {
        PreparePresentMTL(surfaceMTL());
        PresentMTL(surfaceMTL());
        return;
    }
    VorlaDisplaySurfaceGLES* surface = surfaceGLES();
    PreparePresentGLES(surface);
    PresentGLES(surface);
    // Rebuilding after PresentGLES lets the frame just drawn reach the screen from its old
    // buffers. The other parameters repeat the surface's current state, so that mainly the size
    // differs.
    if (_needRecreateSurface)
    {
        RenderingSurfaceParams params = {};
        params.sampleCount = surface->sampleCount;
        params.renderWidth = int32_t(_requestedRenderingSize[0]);
        params.renderHeight = int32_t(_requestedRenderingSize[1]);
        params.srgb = surface->srgb;
        params.disableDepthAndStencil = surface->disableDepthAndStencil;
        params.useCVTextureCache = surface->cvTextureCache != nullptr ? 1 : 0;
        recreateSurface(params);
        _needRecreateSurface = false;
        // Replaces the request with the size actually built: -1 x -1 on a 1920x1080 screen reads
        // back as 1920 x 1080.
        _requestedRenderingSize[0] = _surface->targetWidth;
        _requestedRenderingSize[1] = _surface->targetHeight;
    }
}

// Reads the record to check the interface, so the caller must make sure surface() is not null
// first. The same holds for surfaceMTL.
VorlaDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (!(_surface->api != apiMetal))
    {
        AssertString("_surface->api != apiMetal");
    }
    return static_cast<VorlaDisplaySurfaceGLES*>(_surface);
}

VorlaDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (!(_surface->api == apiMetal))
    {
        AssertString("_surface->api == apiMetal");
    }
    return static_cast<VorlaDisplaySurfaceMTL*>(_surface);
}

void DisplayManager::Initialize()
{
    if (g_DisplayManager != nullptr)
    {
        AssertString("[DisplayManager Initialize] called after creating handler");
        return;
    }
    g_DisplayManager = std::make_unique<DisplayManager>();
}

// The pointer is set only once the constructor has returned, and reset clears it before the
// destructor runs. Code called from either must therefore not come back here, or it would make
// another manager.
DisplayManager& DisplayManager::Instance()
{
    if (g_DisplayManager == nullptr)
    {
        g_DisplayManager = std::make_unique<DisplayManager>();
    }
    return *g_DisplayManager;
}

void DisplayManager::Destroy()
{
    g_DisplayManager.reset();
}

// Observes the notifications, then registers the screens already present. The callbacks capture
// this, which is why the destructor must remove them.
DisplayManager::DisplayManager()
{
    VorlaKit::NotificationCenter& center = VorlaKit::NotificationCenter::Default();
    center.AddObserver(this, kDisplayScreenDidConnectNotification,
                       [this](const VorlaKit::Notification& note)
                       { screenDidConnect(const_cast<void*>(note.object)); });
    center.AddObserver(this, kDisplayScreenDidDisconnectNotification,
                       [this](const VorlaKit::Notification& note)
                       { screenDidDisconnect(const_cast<void*>(note.object)); });
    if (g_DisplayPlatform != nullptr)
    {
        for (void* screen : g_DisplayPlatform->GetScreens())
        {
            registerScreen(screen);
        }
        // A plain pointer into an entry's heap object, so it survives growth of the vector. It is
        // null when there is no platform or the main screen was not listed.
        _mainDisplay = display(g_DisplayPlatform->GetMainScreen());
    }
}

DisplayManager::~DisplayManager()
{
    // Removed first, so no screen notification reaches a manager that is being taken apart.
    VorlaKit::NotificationCenter::Default().RemoveObserver(this);
    // Clears the global pointer while the record still exists. The Metal counterpart is handled in
    // destroySurface.
    if (_mainDisplay != nullptr && _mainDisplay->surface() != nullptr && _mainDisplay->surface()->api != apiMetal)
    {
        SetMainDisplaySurfaceGLES(nullptr);
    }
    // The secondary displays go first: their contexts share the main display's.
    for (auto it = _displayConnection.rbegin(); it != _displayConnection.rend(); ++it)
    {
        it->connection.reset();
    }
}

// Null and known screens are ignored, so a connect notification for a screen listed at
// construction adds no second entry.
void DisplayManager::registerScreen(void* screen)
{
    if (screen == nullptr || displayAvailable(screen))
    {
        return;
    }
    _displayConnection.push_back(Entry{screen, std::make_unique<DisplayConnection>(screen)});
}

bool DisplayManager::displayAvailable(void* screen) const
{
    return display(screen) != nullptr;
}

DisplayConnection* DisplayManager::display(void* screen) const
{
    for (const Entry& entry : _displayConnection)
    {
        if (entry.screen == screen)
        {
            return entry.connection.get();
        }
    }
    return nullptr;
}

// Asserts only for a key the platform does not list. A listed screen that has no connection yet
// simply gives null.
DisplayConnection* DisplayManager::objectForKeyedSubscript(void* key) const
{
    DisplayConnection* connection = display(key);
    if (connection == nullptr)
    {
        const std::vector<void*> screens =
            g_DisplayPlatform != nullptr ? g_DisplayPlatform->GetScreens() : std::vector<void*>();
        if (std::find(screens.begin(), screens.end(), key) == screens.end())
        {
            AssertString("DisplayManager allows only UIScreen as subscript");
        }
    }
    return connection;
}

// The array is a local, so the pointer handed over is valid only during this call.
void DisplayManager::updateDisplayListInVorla() const
{
    std::vector<void*> screens;
    for (const Entry& entry : _displayConnection)
    {
        screens.push_back(entry.screen);
    }
    VorlaUpdateDisplayList(screens.data(), int(screens.size()));
}

// Goes by the selected interface, since the main display may have no record yet. The per-display
// steps go by each record instead.
void DisplayManager::prepareFrameRendering()
{
    if (VorlaSelectedRenderingAPI() != apiMetal)
    {
        PrepareMainDisplayFrameGLES();
    }
    else
    {
        PrepareMainDisplayFrameMTL();
    }
}

// enumerateDisplaysWithBlock skips connections without a record, so the block may use surface()
// unchecked.
void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock(
        [](DisplayConnection& connection)
        {
            if (connection.surface()->api != apiMetal)
            {
                StartFrameRenderingGLES(connection.surfaceGLES());
            }
            else
            {
                StartFrameRenderingMTL(connection.surfaceMTL());
            }
        });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) { connection.present(); });
}

// Ends the frame on each display before the teardown the interface does once for all.
void DisplayManager::teardownRendering()
{
    enumerateDisplaysWithBlock(
        [](DisplayConnection& connection)
        {
            if (connection.surface()->api != apiMetal)
            {
                EndFrameRenderingGLES(connection.surfaceGLES());
            }
            else
            {
                EndFrameRenderingMTL(connection.surfaceMTL());
            }
        });
    if (VorlaSelectedRenderingAPI() != apiMetal)
    {
        TeardownFrameGLES();
    }
    else
    {
        TeardownFrameMTL();
    }
}

void DisplayManager::screenDidConnect(void* screen)
{
    registerScreen(screen);
    updateDisplayListInVorla();
}

// The order matters: detach the cameras, clear the main pointers, erase the entry, then report the
// list. Erasing frees the connection with its buffers and invalidates found, and the list must be
// built afterwards to leave the screen out.
void DisplayManager::screenDidDisconnect(void* screen)
{
    auto found = std::find_if(_displayConnection.begin(), _displayConnection.end(),
                              [&](const Entry& entry) { return entry.screen == screen; });
    if (found == _displayConnection.end())
    {
        return;
    }
    // No camera may keep rendering into buffers that are about to be freed.
    if (const VorlaDisplaySurfaceBase* surface = found->connection->surface())
    {
        VorlaDetachSurfaceFromCameras(surface->targetColorBuffer, surface->targetDepthBuffer);
    }
    if (found->connection.get() == _mainDisplay)
    {
        _mainDisplay = nullptr;
        SetMainDisplaySurfaceGLES(nullptr);
    }
    _displayConnection.erase(found);
    updateDisplayListInVorla();
}

int DisplayManagerDisplayCount()
{
    return DisplayManager::Instance().displayCount();
}

bool DisplayManagerDisplayAvailable(void* screen)
{
    return DisplayManager::Instance().displayAvailable(screen);
}

// Brings a display to the point where its sizes and buffers can be read; null is accepted. A
// missing view is created and shown at once, which createView refuses for the main screen, so that
// one must have had createWithWindowAndView.
void DisplayManagerEnsureDisplayRendering(DisplayConnection* connection)
{
    if (connection == nullptr)
    {
        return;
    }
    if (connection->view() == nullptr)
    {
        connection->createView(true, true);
    }
    const VorlaDisplaySurfaceBase* surface = connection->surface();
    bool needsSurface = surface == nullptr;
    // A GLES record can exist without buffers, for instance after VorlaRequestTargetResolution
    // called initRendering. For Metal the record alone is enough.
    if (surface != nullptr && surface->api != apiMetal)
    {
        needsSurface = connection->surfaceGLES()->systemFramebuffer == 0;
    }
    if (!needsSurface)
    {
        return;
    }
    RenderingSurfaceParams params = {};
    params.sampleCount = 0;
    // A negative size makes the target follow the screen.
    params.renderWidth = -1;
    params.renderHeight = -1;
    params.srgb = 0;
    params.disableDepthAndStencil = VorlaDisableDepthAndStencilBuffers() ? 1 : 0;
    params.useCVTextureCache = 0;
    connection->recreateSurface(params);
    DisplayConnection* mainDisplay = DisplayManager::Instance().mainDisplay();
    // Building a GLES display works on contexts and bindings, so the main display's context is
    // made current and its frame started again before the engine goes on drawing.
    if (connection->surface()->api != apiMetal && mainDisplay != nullptr && mainDisplay->surface() != nullptr)
    {
        GLKitSetCurrentContext(mainDisplay->surfaceGLES()->context);
        StartFrameRenderingGLES(mainDisplay->surfaceGLES());
    }
}

// More than a getter: asking for the size may create the window, view and surface. An unknown
// screen gives 0 x 0, and either output pointer may be null.
void DisplayManagerDisplaySystemResolution(void* screen, int* width, int* height)
{
    int w = 0;
    int h = 0;
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    DisplayManagerEnsureDisplayRendering(connection);
    if (connection != nullptr && connection->surface() != nullptr)
    {
        w = int(connection->surface()->systemWidth);
        h = int(connection->surface()->systemHeight);
    }
    if (width != nullptr)
    {
        *width = w;
    }
    if (height != nullptr)
    {
        *height = h;
    }
}

void DisplayManagerDisplayRenderBuffers(void* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    // Must come before the buffers are read, as it may be what creates them.
    DisplayManagerEnsureDisplayRendering(connection);
    const VorlaDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    if (color != nullptr)
    {
        *color = surface != nullptr ? surface->targetColorBuffer : nullptr;
    }
    if (depth != nullptr)
    {
        *depth = surface != nullptr ? surface->targetDepthBuffer : nullptr;
    }
}

// The main display's request goes through RequestMainDisplayResolution; others wait in their
// connection until the next present. Unknown screens are ignored.
void DisplayManagerSetRenderingResolution(void* screen, int width, int height)
{
    DisplayManager& manager = DisplayManager::Instance();
    DisplayConnection* connection = manager.display(screen);
    if (connection == nullptr)
    {
        return;
    }
    DisplayManagerEnsureDisplayRendering(connection);
    if (connection == manager.mainDisplay())
    {
        RequestMainDisplayResolution(width, height);
    }
    else
    {
        connection->requestRenderingResolution(width, height);
    }
}

void DisplayManagerStartFrameRendering()
{
    DisplayManager::Instance().startFrameRendering();
}

// Null when there is no main display, when it has no record yet, or when it uses Metal.
void* MainDisplayGLESContext()
{
    DisplayConnection* mainDisplay = DisplayManager::Instance().mainDisplay();
    if (mainDisplay == nullptr || mainDisplay->surface() == nullptr || mainDisplay->surface()->api == apiMetal)
    {
        return nullptr;
    }
    return mainDisplay->surfaceGLES()->context;
}

// Turns the main display's pixel size into the wanted rendering size, files the request and makes
// the surface record, but no buffers. Without a main display both outputs are 0.
void VorlaRequestTargetResolution(int* width, int* height)
{
    int w = 0;
    int h = 0;
    DisplayConnection* mainDisplay = DisplayManager::Instance().mainDisplay();
    if (mainDisplay != nullptr)
    {
        double screenWidth = 0;
        double screenHeight = 0;
        mainDisplay->screenSize(screenWidth, screenHeight);
        VorlaTargetResolution(int32_t(screenWidth), int32_t(screenHeight), &w, &h);
        RequestMainDisplayResolution(w, h);
        mainDisplay->initRendering();
    }
    if (width != nullptr)
    {
        *width = w;
    }
    if (height != nullptr)
    {
        *height = h;
    }
}

namespace
{
// The index counts registered screens only, in the platform's order. With screens A, B and C where
// B has no connection, index 1 passes A (position becomes 1), skips B and returns C.
void* DisplayServicesScreenAt(int index)
{
    if (g_DisplayPlatform == nullptr || index < 0)
    {
        return nullptr;
    }
    int position = 0;
    for (void* screen : g_DisplayPlatform->GetScreens())
    {
        // The increment sits behind &&, so an unregistered screen does not use up a position.
        if (DisplayManager::Instance().displayAvailable(screen) && position++ == index)
        {
            return screen;
        }
    }
    return nullptr;
}

void* DisplayServicesMainScreen()
{
    return g_DisplayPlatform != nullptr ? g_DisplayPlatform->GetMainScreen() : nullptr;
}
} // namespace

// Stores plain function pointers, which look up the manager when called, so installing them does
// not create one.
void InstallDisplayManagerServices()
{
    DisplayServices& services = GetDisplayServices();
    services.displayCount = &DisplayManagerDisplayCount;
    services.screenAt = &DisplayServicesScreenAt;
    services.mainScreen = &DisplayServicesMainScreen;
    services.systemResolution = &DisplayManagerDisplaySystemResolution;
    services.renderBuffers = &DisplayManagerDisplayRenderBuffers;
    services.setRenderingResolution = &DisplayManagerSetRenderingResolution;
}

#pragma once

#include "Runtime/Player/DisplaySurfaceRecord.h"

#include <memory>
#include <vector>

class DrawableLayer;
struct VorlaDisplaySurfaceGLES;
struct VorlaDisplaySurfaceMTL;

// What the display manager needs of the platform's screens, windows and views, which it names by
// opaque handles. The application kit implements it; tests use a headless one.
class DisplayPlatform
{
public:
    virtual ~DisplayPlatform() = default;

    // Every connected screen, the main one first.
    virtual std::vector<void*> GetScreens() const = 0;
    virtual void* GetMainScreen() const = 0;
    // Makes the preferred mode the current one with overscan compensation 2; answers its size in pixels.
    virtual void UsePreferredMode(void* screen, double& pixelWidth, double& pixelHeight) = 0;
    // The native scale when the screen has one, else its scale.
    virtual double GetScreenScale(void* screen) const = 0;
    // A window with the screen's bounds placed on it, and a view with those bounds and the scale as
    // content scale (of the rendering-view class when `rendering`). Both stay the platform's until
    // ReleaseWindowAndView.
    virtual void CreateWindowAndView(void* screen, bool rendering, double scale, void*& window, void*& view) = 0;
    virtual void ReleaseWindowAndView(void* window, void* view) = 0;
    // Adds the view to the window and makes the window key and visible.
    virtual void ShowWindow(void* window, void* view) = 0;
    // Assigns the window to a screen, or to none and hidden.
    virtual void SetWindowScreen(void* window, void* screen) = 0;
    virtual DrawableLayer* GetViewLayer(void* view) const = 0;
    // Points.
    virtual void GetLayerBoundsSize(void* view, double& width, double& height) const = 0;
    virtual double GetViewContentScale(void* view) const = 0;
};

// The kit's screen notifications, posted with the screen handle as the object.
extern const char* const kDisplayScreenDidConnectNotification;
extern const char* const kDisplayScreenDidDisconnectNotification;

// Installed by the shell before the display manager is first used; not owned.
void SetDisplayPlatform(DisplayPlatform* platform);
DisplayPlatform* GetDisplayPlatform();

// One connected screen: its window, view and display surface.
class DisplayConnection
{
public:
    // init: with the screen.
    explicit DisplayConnection(void* screen);
    // dealloc: the surface's buffers, its context and record, then the window and view made here.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main display, with the application's own window and rendering view (the caller's).
    void createWithWindowAndView(void* window, void* view);
    // A window and view of this connection's own; never on the main screen.
    void createView(bool rendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // Once: the zero-filled surface record of the selected interface.
    void initRendering();
    // Rebuilds what the parameters change.
    void recreateSurface(const RenderingSurfaceParams& params);
    // Applied after the next present.
    void requestRenderingResolution(double width, double height);
    void present();

    void* screen() const { return _screen; }

    void* window() const { return _window; }

    void* view() const { return _view; }

    void screenSize(double& width, double& height) const
    {
        width = _screenSize[0];
        height = _screenSize[1];
    }

    VorlaDisplaySurfaceBase* surface() const { return _surface; }

    VorlaDisplaySurfaceGLES* surfaceGLES() const;
    VorlaDisplaySurfaceMTL* surfaceMTL() const;

    bool needRecreateSurface() const { return _needRecreateSurface; }

    void requestedRenderingSize(double& width, double& height) const
    {
        width = _requestedRenderingSize[0];
        height = _requestedRenderingSize[1];
    }

private:
    void destroySurface();

    bool _needRecreateSurface = false;
    double _requestedRenderingSize[2] = {-1, -1};
    void* _screen = nullptr;
    void* _window = nullptr;
    void* _view = nullptr;
    double _screenSize[2] = {0, 0};
    VorlaDisplaySurfaceBase* _surface = nullptr;
    bool _ownsWindowAndView = false;
};

// The one display manager: a connection per connected screen, in connection order.
class DisplayManager
{
public:
    // Raises an assertion when the instance exists already.
    static void Initialize();
    // Made on first use.
    static DisplayManager& Instance();
    // Drops the instance and its connections (shutdown and tests).
    static void Destroy();

    DisplayManager();
    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    void registerScreen(void* screen);

    int displayCount() const { return int(_displayConnection.size()); }

    bool displayAvailable(void* screen) const;
    DisplayConnection* display(void* screen) const;
    // Asserts that the key is a screen.
    DisplayConnection* objectForKeyedSubscript(void* key) const;

    DisplayConnection* mainDisplay() const { return _mainDisplay; }

    // Hands the engine the screens that have a connection.
    void updateDisplayListInVorla() const;

    template <typename Block>
    void enumerateDisplaysWithBlock(Block block) const
    {
        for (const Entry& entry : _displayConnection)
        {
            if (entry.connection->surface() != nullptr)
            {
                block(*entry.connection);
            }
        }
    }

    void prepareFrameRendering();
    void startFrameRendering();
    void present();
    void teardownRendering();

    void screenDidConnect(void* screen);
    void screenDidDisconnect(void* screen);

private:
    struct Entry
    {
        void* screen;
        std::unique_ptr<DisplayConnection> connection;
    };

    std::vector<Entry> _displayConnection;
    DisplayConnection* _mainDisplay = nullptr;
};

// The engine's C interface; a display is named by its screen.
int DisplayManagerDisplayCount();
bool DisplayManagerDisplayAvailable(void* screen);
// Builds the connection's view and surface when they are missing or not backed yet.
void DisplayManagerEnsureDisplayRendering(DisplayConnection* connection);
void DisplayManagerDisplaySystemResolution(void* screen, int* width, int* height);
void DisplayManagerDisplayRenderBuffers(void* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth);
void DisplayManagerSetRenderingResolution(void* screen, int width, int height);
void DisplayManagerStartFrameRendering();
void* MainDisplayGLESContext();
// Fills the engine's display entries (count, screens, sizes, buffers, resolution requests) from the
// display manager.
void InstallDisplayManagerServices();

// The rendering size the player settings ask for on the main display, reported to the screen manager;
// the main display's rendering is initialised.
void VorlaRequestTargetResolution(int* width, int* height);

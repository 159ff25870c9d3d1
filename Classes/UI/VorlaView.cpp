#include "Classes/UI/VorlaView.h"

#include "Classes/ShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/Vorla/RenderPluginDelegate.h"
#include "Platform/Application/AppKitApplication.h"

#include <vector>

namespace
{
VorlaKit::LayerKind g_RenderingLayerKind = VorlaKit::LayerKind::None;

// Each touch in the rendering view's points and in those of the view it landed on.
void ViewHandTouches(const VorlaKit::View& renderingView, PlatformTouchEventKind kind,
                     const VorlaKit::TouchEvent& event)
{
    const ShellViewEngine& engine = GetShellViewEngine();
    if (!engine.touchesChanged)
    {
        return;
    }
    std::vector<PlatformTouch> touches;
    touches.reserve(event.allTouches.size());
    const VorlaKit::Size renderingSize = renderingView.GetBounds();
    for (const VorlaKit::Touch& touch : event.allTouches)
    {
        PlatformTouch out;
        out.id = touch.id;
        const VorlaKit::Point location = renderingView.ConvertFromWindow({touch.x, touch.y});
        const VorlaKit::Point previous = renderingView.ConvertFromWindow({touch.previousX, touch.previousY});
        out.x = float(location.x);
        out.y = float(location.y);
        out.previousX = float(previous.x);
        out.previousY = float(previous.y);
        out.phase = touch.phase;
        out.tapCount = touch.tapCount;
        out.timestamp = touch.timestamp;
        out.renderingWidth = float(renderingSize.width);
        out.renderingHeight = float(renderingSize.height);
        const VorlaKit::View& own = touch.view != nullptr ? *touch.view : renderingView;
        const VorlaKit::Point ownLocation = own.ConvertFromWindow({touch.x, touch.y});
        const VorlaKit::Point ownPrevious = own.ConvertFromWindow({touch.previousX, touch.previousY});
        out.view = &own;
        out.viewX = float(ownLocation.x);
        out.viewY = float(ownLocation.y);
        out.viewPreviousX = float(ownPrevious.x);
        out.viewPreviousY = float(ownPrevious.y);
        out.viewWidth = float(own.GetBounds().width);
        out.viewHeight = float(own.GetBounds().height);
        touches.push_back(out);
    }
    engine.touchesChanged(kind, touches.data(), touches.size());
}
} // namespace

void VorlaRenderingView::InitializeForAPI(int api)
{
    g_RenderingLayerKind = api == 2 || api == 3 ? VorlaKit::LayerKind::OpenGLES
                           : api == 4           ? VorlaKit::LayerKind::Metal
                                                : VorlaKit::LayerKind::None;
}

VorlaKit::LayerKind VorlaRenderingView::layerClass()
{
    return g_RenderingLayerKind;
}

VorlaRenderingView::VorlaRenderingView(VorlaKit::Size frame)
    : View(frame)
{
    GetLayer().kind = layerClass();
}

VorlaView* VorlaView::initFromMainScreen()
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    if (application == nullptr)
    {
        return nullptr;
    }
    const VorlaKit::Screen& screen = application->GetMainScreen();
    return new VorlaView(screen.GetBounds(), screen.GetNativeScale());
}

VorlaView::VorlaView(VorlaKit::Size frame, double scaleFactor)
    : VorlaRenderingView(frame)
{
    initImpl(frame, scaleFactor);
}

void VorlaView::initImpl(VorlaKit::Size frame, double scaleFactor)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    takesTouches = true;
    SetContentScale(scaleFactor);
    isAccessibilityElement = true;
    directInteractionTrait = true;
    onUpdateSurfaceSize(frame);
    if (GetLayer().kind == VorlaKit::LayerKind::Metal)
    {
        GetLayer().framebufferOnly = false;
    }
}

void VorlaView::onUpdateSurfaceSize(VorlaKit::Size size)
{
    _surfaceSize = size;
    const double scale = GetContentScale();
    const unsigned width = unsigned(size.width * scale);
    const unsigned height = unsigned(size.height * scale);
    const ShellViewEngine& engine = GetShellViewEngine();
    if (engine.surfaceSizeChanged)
    {
        _curOrientation = engine.surfaceSizeChanged(width, height, _curOrientation);
    }
    // The drawable that the main display's storage is sized by.
    GetLayer().drawableWidth = int32_t(width);
    GetLayer().drawableHeight = int32_t(height);
}

void VorlaView::LayoutSubviews()
{
    if (!(_surfaceSize == GetBounds()))
    {
        _recreateView = true;
    }
    onUpdateSurfaceSize(GetBounds());
}

void VorlaView::willRotateToOrientation(int to, int from)
{
    if (from == 0)
    {
        _curOrientation = to;
        return;
    }
    const OrientationAffine turn =
        OrientationTransformBetween(ConvertToVorlaScreenOrientation(from), ConvertToVorlaScreenOrientation(to));
    _curOrientation = OrientationAfterTransform(_curOrientation, turn);
}

void VorlaView::didRotate()
{
    if (!_recreateView)
    {
        return;
    }
    recreateGLESSurface();
    const ShellViewEngine& engine = GetShellViewEngine();
    if (GetShellFlags().gameUIShown && !ShellAsk(engine.isPaused) && engine.runFrame)
    {
        engine.runFrame();
    }
}

void VorlaView::recreateGLESSurfaceIfNeeded()
{
    const ShellViewEngine& engine = GetShellViewEngine();
    int width = 0;
    int height = 0;
    if (engine.requestedResolution)
    {
        engine.requestedResolution(&width, &height);
    }
    const int samples = ShellAsk(engine.desiredSampleCount);
    const bool srgb = ShellAsk(engine.usesLinearColorSpace);
    const VorlaDisplaySurfaceBase* surface = ShellAsk(engine.mainDisplaySurface);
    const bool unchanged =
        surface != nullptr && int(surface->targetWidth) == width && int(surface->targetHeight) == height &&
        (surface->disableDepthAndStencil != 0) == ShellAsk(engine.disableDepthAndStencil) &&
        (!ShellAsk(engine.multisampleAvailable) || surface->sampleCount == samples) && (surface->srgb != 0) == srgb;
    if (!_recreateView && unchanged)
    {
        return;
    }
    recreateGLESSurface();
}

void VorlaView::recreateGLESSurface()
{
    ShellFlags& flags = GetShellFlags();
    if (!flags.graphicsInitialized)
    {
        _recreateView = false;
        return;
    }
    const ShellViewEngine& engine = GetShellViewEngine();
    int width = 0;
    int height = 0;
    if (engine.requestedResolution)
    {
        engine.requestedResolution(&width, &height);
    }
    RenderingSurfaceParams params{};
    params.sampleCount = ShellAsk(engine.desiredSampleCount);
    params.renderWidth = width;
    params.renderHeight = height;
    params.srgb = ShellAsk(engine.usesLinearColorSpace) ? 1 : 0;
    params.disableDepthAndStencil = ShellAsk(engine.disableDepthAndStencil) ? 1 : 0;
    params.useCVTextureCache = 0;
    RenderPluginDelegate* plugin = GetShellRenderDelegate();
    if (plugin != nullptr)
    {
        plugin->onBeforeMainDisplaySurfaceRecreate(&params);
    }
    if (engine.recreateMainSurface)
    {
        engine.recreateMainSurface(params);
    }
    if (engine.setMainSurface)
    {
        engine.setMainSurface(width, height);
    }
    if (plugin != nullptr)
    {
        plugin->onAfterMainDisplaySurfaceRecreate();
    }
    if (flags.gameUIShown)
    {
        flags.presentSuppressed = true;
        if (!ShellAsk(engine.isPaused) && engine.runFrame)
        {
            engine.runFrame();
        }
        flags.presentSuppressed = false;
    }
    _recreateView = false;
}

void VorlaView::TouchesBegan(const VorlaKit::TouchEvent& event)
{
    ViewHandTouches(*this, kPlatformTouchesBegan, event);
}

void VorlaView::TouchesMoved(const VorlaKit::TouchEvent& event)
{
    ViewHandTouches(*this, kPlatformTouchesMoved, event);
}

void VorlaView::TouchesEnded(const VorlaKit::TouchEvent& event)
{
    ViewHandTouches(*this, kPlatformTouchesEnded, event);
}

void VorlaView::TouchesCancelled(const VorlaKit::TouchEvent& event)
{
    ViewHandTouches(*this, kPlatformTouchesCancelled, event);
}

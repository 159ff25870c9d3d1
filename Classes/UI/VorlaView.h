#pragma once

#include "Platform/Application/AppKitViews.h"

#include <cstdint>

// The view the game is drawn into: its layer is the main display's screen buffer. The layer kind is
// chosen once per run from the rendering interface; the view reports its pixel size and orientation
// to the engine's screen manager, rebuilds the main display's surface when needed and hands every
// touch event to the engine.
class VorlaRenderingView : public VorlaKit::View
{
public:
    // The layer of interfaces 2 and 3 is an OpenGL ES one, of 4 a Metal one, of any other none.
    static void InitializeForAPI(int api);
    // None until InitializeForAPI has run.
    static VorlaKit::LayerKind layerClass();

protected:
    explicit VorlaRenderingView(VorlaKit::Size frame);
};

class VorlaView final : public VorlaRenderingView
{
public:
    // The main screen's bounds and native scale (the kit's application must exist).
    static VorlaView* initFromMainScreen();
    explicit VorlaView(VorlaKit::Size frame, double scaleFactor = 1.0);

    // Stores the size, reports the pixel size (truncated) with the current orientation to the engine
    // and keeps the orientation it answers; the layer's drawable takes the pixel size.
    void onUpdateSurfaceSize(VorlaKit::Size size);
    // A bounds size other than the surface's marks the surface for rebuilding.
    void LayoutSubviews() override;

    // With `from` 0 the orientation is taken as it is, else turned by the rotation from `from` to `to`.
    void willRotateToOrientation(int to, int from);
    // Rebuilds the surface when the view's size changed, then runs one frame once the game shows.
    void didRotate();
    // Rebuilds the main display's surface when its size, depth switch, samples or sRGB differ.
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    void TouchesBegan(const VorlaKit::TouchEvent& event) override;
    void TouchesMoved(const VorlaKit::TouchEvent& event) override;
    void TouchesEnded(const VorlaKit::TouchEvent& event) override;
    void TouchesCancelled(const VorlaKit::TouchEvent& event) override;

    int32_t contentOrientation() const { return _curOrientation; }

    VorlaKit::Size surfaceSize() const { return _surfaceSize; }

    bool needsRecreate() const { return _recreateView; }

private:
    void initImpl(VorlaKit::Size frame, double scaleFactor);

    VorlaKit::Size _surfaceSize;
    int32_t _curOrientation = 0;
    bool _recreateView = false;
};

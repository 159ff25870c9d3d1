#pragma once

#include "Classes/Vorla/LifeCycleListeners.h"

#include <vector>

struct RenderingSurfaceParams;
struct VorlaDisplaySurfaceBase;

// How an optional render plug-in hears about the main display's surface, its rebuilds, each resolved
// frame and the application's life cycle. The controller attaches none on this platform.
class RenderPluginDelegate
{
public:
    RenderPluginDelegate();
    virtual ~RenderPluginDelegate();
    RenderPluginDelegate(const RenderPluginDelegate&) = delete;
    RenderPluginDelegate& operator=(const RenderPluginDelegate&) = delete;

    // Keeps the surface and subscribes the delegate to the life-cycle notifications.
    virtual void mainDisplayInited(VorlaDisplaySurfaceBase* surface);

    // May change the parameters about to be applied.
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}

    virtual void onAfterMainDisplaySurfaceRecreate() {}

    virtual void onFrameResolved() {}

    virtual void didFinishLaunching(const VorlaKit::Notification&) {}

    virtual void didBecomeActive(const VorlaKit::Notification&) {}

    virtual void willResignActive(const VorlaKit::Notification&) {}

    virtual void didEnterBackground(const VorlaKit::Notification&) {}

    virtual void willEnterForeground(const VorlaKit::Notification&) {}

    virtual void willTerminate(const VorlaKit::Notification&) {}

    VorlaDisplaySurfaceBase* mainDisplaySurface = nullptr;

private:
    LifeCycleListener m_Listener;
};

// Hands every message on, in array order, to each delegate of the array (held, not owned); the
// launch notification is not handed on.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    void mainDisplayInited(VorlaDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const VorlaKit::Notification& notification) override;
    void willResignActive(const VorlaKit::Notification& notification) override;
    void didEnterBackground(const VorlaKit::Notification& notification) override;
    void willEnterForeground(const VorlaKit::Notification& notification) override;
    void willTerminate(const VorlaKit::Notification& notification) override;

    std::vector<RenderPluginDelegate*> delegateArray;
};

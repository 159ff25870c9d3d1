/*
 * Connects render plug-ins to the main display and to the application's life cycle. The base class
 * wraps its virtual handlers in a listener, which is registered only when the main display's
 * surface is handed over. The array form is itself such a delegate and passes calls on to the
 * delegates it lists. It holds them as plain pointers, so they must be non-null and outlive its
 * use of them.
 */
#include "Classes/Vorla/RenderPluginDelegate.h"

RenderPluginDelegate::RenderPluginDelegate()
{
    using VorlaKit::Notification;
    // Each callback captures `this` and calls a virtual method, so a subclass's override runs when
    // the notification arrives. The captured pointer ties the listener to this one object.
    m_Listener.didFinishLaunching = [this](const Notification& n)
    {
        didFinishLaunching(n);
    };
    m_Listener.didBecomeActive = [this](const Notification& n)
    {
        didBecomeActive(n);
    };
    m_Listener.willResignActive = [this](const Notification& n)
    {
        willResignActive(n);
    };
    m_Listener.didEnterBackground = [this](const Notification& n)
    {
        didEnterBackground(n);
    };
    m_Listener.willEnterForeground = [this](const Notification& n)
    {
        willEnterForeground(n);
    };
    m_Listener.willTerminate = [this](const Notification& n)
    {
        willTerminate(n);
    };
}

RenderPluginDelegate::~RenderPluginDelegate()
{
    // The callbacks would otherwise be left pointing at a destroyed object.
    VorlaKit::NotificationCenter::Default().RemoveObserver(&m_Listener);
}

void RenderPluginDelegate::mainDisplayInited(VorlaDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    // Removed before registering, so a second call with a new surface does not leave the listener
    // registered twice.
    VorlaKit::NotificationCenter::Default().RemoveObserver(&m_Listener);
    VorlaRegisterLifeCycleListener(&m_Listener);
}

void RenderPluginArrayDelegate::mainDisplayInited(VorlaDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::mainDisplayInited(surface);
    // The loops here walk the vector directly, so a delegate must not add to or remove from
    // `delegateArray` during a call.
    for (RenderPluginDelegate* delegate : delegateArray)
    {
        delegate->mainDisplayInited(surface);
    }
}

// Every delegate gets the same parameters object, so a later one sees the changes of those before
// it.
void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    for (RenderPluginDelegate* delegate : delegateArray)
    {
        delegate->onBeforeMainDisplaySurfaceRecreate(params);
    }
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    for (RenderPluginDelegate* delegate : delegateArray)
    {
        delegate->onAfterMainDisplaySurfaceRecreate();
    }
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    for (RenderPluginDelegate* delegate : delegateArray)
    {
        delegate->onFrameResolved();
    }
}

void RenderPluginArrayDelegate::didBecomeActive(const VorlaKit::Notification& notification)
{
    for (RenderPluginDelegate* delegate : delegateArray)
    {
        delegate->didBecomeActive(notification);
    }
}

void RenderPluginArrayDelegate::willResignActive(const VorlaKit::Notification& notification)
{
    for (RenderPluginDelegate* delegate : delegateArray)
    {
        delegate->willResignActive(notification);
    }
}

void RenderPluginArrayDelegate::didEnterBackground(const VorlaKit::Notification& notification)
{
    for (RenderPluginDelegate* delegate : delegateArray)
    {
        delegate->didEnterBackground(notification);
    }
}

void RenderPluginArrayDelegate::willEnterForeground(const VorlaKit::Notification& notification)
{
    for (RenderPluginDelegate* delegate : delegateArray)
    {
        delegate->willEnterForeground(notification);
    }
}

void RenderPluginArrayDelegate::willTerminate(const VorlaKit::Notification& notification)
{
    for (RenderPluginDelegate* delegate : delegateArray)
    {
        delegate->willTerminate(notification);
    }
}

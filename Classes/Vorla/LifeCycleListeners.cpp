/*
 * Turns the handlers set in a listener struct into observers of named notifications in the default
 * centre. The listener's own address is the observer key, so a view-controller listener must be
 * unregistered with the same pointer it was registered with. Both register functions go through
 * one helper, which decides per handler whether to subscribe.
 */
#include "Classes/Vorla/LifeCycleListeners.h"

// Constants at namespace scope are internal to their file by default; the extern declarations in
// the header give these six external linkage, so that header must stay included here.
const char* const kVorlaViewDidDisappear = "kVorlaViewDidDisappear";
const char* const kVorlaViewWillDisappear = "kVorlaViewWillDisappear";
const char* const kVorlaViewDidAppear = "kVorlaViewDidAppear";
const char* const kVorlaViewWillAppear = "kVorlaViewWillAppear";
const char* const kVorlaInterfaceWillChangeOrientation = "kVorlaInterfaceWillChangeOrientation";
const char* const kVorlaInterfaceDidChangeOrientation = "kVorlaInterfaceDidChangeOrientation";

namespace
{
void ListenerSubscribe(const void* observer, const char* name, const VorlaKit::NotificationHandler& handler)
{
    // A handler left unset is skipped: a listener with two of its six handlers set gets two
    // subscriptions.
    if (handler)
    {
        VorlaKit::NotificationCenter::Default().AddObserver(observer, name, handler);
    }
}
} // namespace

// The handlers are tested at the moment of the call, so one that is set afterwards is not
// subscribed by it.
void VorlaRegisterLifeCycleListener(const LifeCycleListener* listener)
{
    if (listener == nullptr)
    {
        return;
    }
    ListenerSubscribe(listener, VorlaKit::kApplicationDidFinishLaunchingNotification, listener->didFinishLaunching);
    ListenerSubscribe(listener, VorlaKit::kApplicationDidBecomeActiveNotification, listener->didBecomeActive);
    ListenerSubscribe(listener, VorlaKit::kApplicationWillResignActiveNotification, listener->willResignActive);
    ListenerSubscribe(listener, VorlaKit::kApplicationDidEnterBackgroundNotification, listener->didEnterBackground);
    ListenerSubscribe(listener, VorlaKit::kApplicationWillEnterForegroundNotification, listener->willEnterForeground);
    ListenerSubscribe(listener, VorlaKit::kApplicationWillTerminateNotification, listener->willTerminate);
}

void VorlaRegisterViewControllerListener(const VorlaViewControllerListener* listener)
{
    if (listener == nullptr)
    {
        return;
    }
    ListenerSubscribe(listener, kVorlaViewDidDisappear, listener->viewDidDisappear);
    ListenerSubscribe(listener, kVorlaViewWillDisappear, listener->viewWillDisappear);
    ListenerSubscribe(listener, kVorlaViewDidAppear, listener->viewDidAppear);
    ListenerSubscribe(listener, kVorlaViewWillAppear, listener->viewWillAppear);
    ListenerSubscribe(listener, kVorlaInterfaceWillChangeOrientation, listener->interfaceWillChangeOrientation);
    ListenerSubscribe(listener, kVorlaInterfaceDidChangeOrientation, listener->interfaceDidChangeOrientation);
}

void VorlaUnregisterViewControllerListener(const VorlaViewControllerListener* listener)
{
    VorlaKit::NotificationCenter& center = VorlaKit::NotificationCenter::Default();
    // All six names are removed without looking at the handlers, so a handler cleared after
    // registration does not leave its subscription behind.
    for (const char* name : {kVorlaViewDidDisappear, kVorlaViewWillDisappear, kVorlaViewDidAppear, kVorlaViewWillAppear,
                             kVorlaInterfaceWillChangeOrientation, kVorlaInterfaceDidChangeOrientation})
    {
        center.RemoveObserver(listener, name);
    }
}

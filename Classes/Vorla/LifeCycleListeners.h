#pragma once

#include "Platform/Application/AppKitNotifications.h"

// Subscription helpers that turn application and view-controller notifications into calls on any
// object that answers them: a listener answers the calls whose handlers it set.

struct LifeCycleListener
{
    VorlaKit::NotificationHandler didFinishLaunching;
    VorlaKit::NotificationHandler didBecomeActive;
    VorlaKit::NotificationHandler willResignActive;
    VorlaKit::NotificationHandler didEnterBackground;
    VorlaKit::NotificationHandler willEnterForeground;
    VorlaKit::NotificationHandler willTerminate;
};

struct VorlaViewControllerListener
{
    VorlaKit::NotificationHandler viewDidDisappear;
    VorlaKit::NotificationHandler viewWillDisappear;
    VorlaKit::NotificationHandler viewDidAppear;
    VorlaKit::NotificationHandler viewWillAppear;
    VorlaKit::NotificationHandler interfaceWillChangeOrientation;
    VorlaKit::NotificationHandler interfaceDidChangeOrientation;
};

// Posted by the view controllers.
extern const char* const kVorlaViewDidDisappear;
extern const char* const kVorlaViewWillDisappear;
extern const char* const kVorlaViewDidAppear;
extern const char* const kVorlaViewWillAppear;
extern const char* const kVorlaInterfaceWillChangeOrientation;
extern const char* const kVorlaInterfaceDidChangeOrientation;

// Subscribes each handler the listener set to its notification in the default centre.
void VorlaRegisterLifeCycleListener(const LifeCycleListener* listener);
void VorlaRegisterViewControllerListener(const VorlaViewControllerListener* listener);
// Removes the listener from all six view-controller notifications.
void VorlaUnregisterViewControllerListener(const VorlaViewControllerListener* listener);

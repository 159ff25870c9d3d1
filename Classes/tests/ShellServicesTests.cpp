/*
 * Checks the folder paths, font folders and gyroscope switch the shell offers, and that listeners
 * are subscribed in the notification center exactly for the callbacks they have set. The center is
 * shared by the process, so the second test takes its listeners out again.
 */
#include "Classes/Vorla/ApplicationServices.h"
#include "Classes/Vorla/LifeCycleListeners.h"
#include "Runtime/Core/Files/PlatformFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ShellServices, FoldersFontsAndGyroscope)
{
    EXPECT_STREQ(VorlaGetCachesPath(), GetUserCachesPath().c_str());
    // Compares the two pointers, not the text, so a path built anew on each call would fail.
    EXPECT_EQ(VorlaGetCachesPath(), VorlaGetCachesPath()); // read once, kept
    EXPECT_STREQ(VorlaGetDocumentsPath(), GetUserDocumentsPath().c_str());
    const char* const* fonts = VorlaSystemFontFolders();
    int count = 0;
    // The list carries no length; a null pointer ends it.
    while (fonts[count] != nullptr)
    {
        ++count;
    }
    EXPECT_EQ(count, 4);
    EXPECT_STREQ(fonts[3], "/System/Library/Fonts/Extra");
    gyroscopeEnabled = true;
    VorlaDisableGyroscope();
    EXPECT_FALSE(gyroscopeEnabled);
}

TEST(ShellServices, ListenersAreSubscribedToWhatTheyAnswer)
{
    VorlaKit::NotificationCenter& center = VorlaKit::NotificationCenter::Default();
    LifeCycleListener silent;
    VorlaRegisterLifeCycleListener(&silent);
    EXPECT_EQ(center.CountSubscriptions(&silent), 0); // answers nothing: subscribed to nothing

    std::vector<std::string> heard;
    LifeCycleListener listener;
    // Registration looks at which callbacks are set, so they have to be assigned before the
    // listener is registered.
    listener.didBecomeActive = [&](const VorlaKit::Notification& n)
    {
        heard.push_back(n.name);
    };
    listener.willTerminate = [&](const VorlaKit::Notification& n)
    {
        heard.push_back(n.name);
    };
    VorlaRegisterLifeCycleListener(&listener);
    EXPECT_EQ(center.CountSubscriptions(&listener), 2);
    center.Post(VorlaKit::kApplicationDidBecomeActiveNotification);
    // No callback answers this one, so it must be missing from the names heard.
    center.Post(VorlaKit::kApplicationWillResignActiveNotification);
    center.Post(VorlaKit::kApplicationWillTerminateNotification);
    EXPECT_EQ(heard, (std::vector<std::string>{VorlaKit::kApplicationDidBecomeActiveNotification,
                                               VorlaKit::kApplicationWillTerminateNotification}));
    // The listener and the list its callbacks write to are locals, so it must not stay subscribed
    // after the test.
    center.RemoveObserver(&listener);

    int appeared = 0;
    VorlaViewControllerListener view;
    view.viewDidAppear = [&](const VorlaKit::Notification&)
    {
        ++appeared;
    };
    view.interfaceDidChangeOrientation = [&](const VorlaKit::Notification&)
    {
        ++appeared;
    };
    VorlaRegisterViewControllerListener(&view);
    center.Post("kVorlaViewDidAppear");
    center.Post("kVorlaInterfaceDidChangeOrientation");
    EXPECT_EQ(appeared, 2);
    VorlaUnregisterViewControllerListener(&view);
    EXPECT_EQ(center.CountSubscriptions(&view), 0);
    center.Post("kVorlaViewDidAppear");
    // The post after unregistering must leave the count at 2.
    EXPECT_EQ(appeared, 2);
}

/*
 * Keeps an ordered list of subscriptions and calls the matching handlers synchronously when a name
 * is posted. Observers are plain addresses used for comparison and are not dereferenced here, so
 * an observer has to be removed before what its handler uses goes away. The list has no lock.
 */
#include "Platform/Application/AppKitNotifications.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace VorlaKit
{
const char* const kApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunching";
const char* const kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActive";
const char* const kApplicationWillResignActiveNotification = "ApplicationWillResignActive";
const char* const kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackground";
const char* const kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForeground";
const char* const kApplicationWillTerminateNotification = "ApplicationWillTerminate";

NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::AddObserver(const void* observer, const char* name, NotificationHandler handler)
{
    // A null name or an empty handler is dropped silently. Duplicates are kept: subscribing twice
    // means being called twice.
    if (name != nullptr && handler)
    {
        m_Subscriptions.push_back({observer, name, std::move(handler)});
    }
}

void NotificationCenter::RemoveObserver(const void* observer, const char* name)
{
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    m_Subscriptions.erase(std::remove_if(m_Subscriptions.begin(), m_Subscriptions.end(),
                                         [&](const Subscription& s)
                                         { return s.observer == observer && (name == nullptr || s.name == name); }),
                          m_Subscriptions.end());
}

void NotificationCenter::Post(const char* name, const void* object, const void* userInfo) const
{
    if (name == nullptr)
    {
        return;
    }
    const Notification notification{name, object, userInfo};
    // A copy: a handler may subscribe or unsubscribe while it runs.
    const std::vector<Subscription> subscriptions = m_Subscriptions;
    // Because of the copy, a handler removed during this post is still called in it, and one added
    // waits for the next post.
    for (const Subscription& s : subscriptions)
    {
        // Compares text, not addresses, so an equal name from another string matches.
        if (s.name == name)
        {
            s.handler(notification);
        }
    }
}

int NotificationCenter::CountSubscriptions(const void* observer) const
{
    return static_cast<int>(std::count_if(m_Subscriptions.begin(), m_Subscriptions.end(),
                                          [&](const Subscription& s) { return s.observer == observer; }));
}
} // namespace VorlaKit

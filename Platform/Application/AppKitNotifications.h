#pragma once

#include <functional>
#include <string>
#include <vector>

// Our application kit's notification centre: observers subscribe to a name (from any sender) and
// are called on the posting thread, in subscription order.
namespace VorlaKit
{
struct Notification
{
    const char* name = nullptr;
    const void* object = nullptr;
    const void* userInfo = nullptr;
};

using NotificationHandler = std::function<void(const Notification&)>;

class NotificationCenter
{
public:
    static NotificationCenter& Default();

    void AddObserver(const void* observer, const char* name, NotificationHandler handler);
    // Every subscription of the observer, or only those to `name` when one is given.
    void RemoveObserver(const void* observer, const char* name = nullptr);
    void Post(const char* name, const void* object = nullptr, const void* userInfo = nullptr) const;
    int CountSubscriptions(const void* observer) const;

private:
    struct Subscription
    {
        const void* observer;
        std::string name;
        NotificationHandler handler;
    };

    std::vector<Subscription> m_Subscriptions;
};

// The application's life-cycle notifications, posted by the application around its delegate calls.
extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationWillTerminateNotification;
} // namespace VorlaKit

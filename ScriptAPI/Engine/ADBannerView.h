#pragma once

#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// VorlaEngine.iOS.ADBannerView: an advertising banner the shell places in the game's view, kept in
// _bannerView (0 when the shell could not make one; every member then answers false or nothing).
// Its two static events are raised once per frame by the player loop after the shell noticed a
// loaded banner or the end of a banner's action.
namespace VorlaEngine::iOS
{
class ADBannerView : public Managed::ScriptObject
{
public:
    enum class Type : int32_t
    {
        Banner = 0,
        MediumRect = 1,
    };

    // The vertical place in bits 0-1 (0 top, 1 bottom, 2 centre), the horizontal one in bits 2-3
    // (0 left, 1 right, 2 centre); Manual places the banner at its position. A Banner takes only the
    // top or bottom and is always centred horizontally.
    enum class Layout : int32_t
    {
        Top = 0,
        Bottom = 1,
        TopLeft = 0,
        TopRight = 4,
        TopCenter = 8,
        BottomLeft = 1,
        BottomRight = 5,
        BottomCenter = 9,
        CenterLeft = 2,
        CenterRight = 6,
        Center = 10,
        Manual = -1,
    };

    struct BannerWasClickedDelegate : Managed::Delegate
    {
    };

    struct BannerWasLoadedDelegate : Managed::Delegate
    {
    };

    // Registered as System.IntPtr.
    void* _bannerView;
    // What the layout setter stored last.
    Layout _layout;

    static BannerWasClickedDelegate* onBannerWasClicked;
    static BannerWasLoadedDelegate* onBannerWasLoaded;

    static void Construct(ADBannerView* self, Type type, Layout layout);

    bool get_loaded();
    bool get_visible();
    void set_visible(bool value);
    Layout get_layout();
    void set_layout(Layout value);
    // The banner's centre in the points of the view it sits in.
    Vector2 get_position();
    // Stores the centre a Manual layout uses.
    void set_position(Vector2 value);

    static void add_onBannerWasClicked(BannerWasClickedDelegate* value);
    static void remove_onBannerWasClicked(BannerWasClickedDelegate* value);
    static void add_onBannerWasLoaded(BannerWasLoadedDelegate* value);
    static void remove_onBannerWasLoaded(BannerWasLoadedDelegate* value);

    // Called by the player loop.
    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();

    // Internal calls.
    static void* Native_CreateBanner(int32_t type, int32_t layout);
    static void Native_ShowBanner(void* view, bool show);
    static void Native_LayoutBanner(void* view, int32_t layout);
    static void Native_MoveBanner(void* view, Vector2* center);
    static void Native_BannerPosition(void* view, Vector2* center);
    static bool Native_BannerAdLoaded(void* view);
    static bool Native_BannerAdVisible(void* view);
    static void Native_DestroyBanner(void* view);

    static void Finalize(Managed::Object* self);
};
} // namespace VorlaEngine::iOS

/*
 * Fetches one PNG per banner or interstitial, decodes it in memory and reports the outcome to a
 * borrowed delegate. Both owners start an AdLoad in their constructor; it checks the address
 * setting, runs the request, and ends in either its loaded or its failed callback, which the owner
 * turns into delegate calls. A tap on the loaded picture's owner or on its covering TapView then
 * drives the action. State is unsynchronized and belongs to the main thread, and delayed
 * main-queue closures test a weak flag first, since their object may be gone by the time they run.
 */
#include "Platform/Advertising/AdKit.h"

#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/Http/WWWConnection.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/HttpStatusText.h"

#include <png.h>

#include <functional>

namespace VorlaKit
{
namespace
{
// Shared by banners and interstitials, so many loads with the same bad setting log a single
// warning.
bool g_NonHttpsWarned = false;

// Five minutes of 60 Hz main-queue turns.
constexpr int kInterstitialUnloadTurns = 300 * 60;

bool IsHttpsAddress(const std::string& address)
{
    constexpr const char kScheme[] = "https://";
    if (address.size() <= sizeof(kScheme) - 1)
    {
        return false;
    }
    for (size_t i = 0; i + 1 < sizeof(kScheme); ++i)
    {
        const char c = address[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kScheme[i])
        {
            return false;
        }
    }
    return true;
}

Window* KeyWindow()
{
    Application* application = Application::Shared();
    return application != nullptr ? application->GetKeyWindow() : nullptr;
}

// A view that hands the touches lifted on it to its owner.
class TapView final : public View
{
public:
    TapView(Size frame, std::function<void()> onTap)
        : View(frame)
        , m_OnTap(std::move(onTap))
    {
        takesTouches = true;
        resizesWithParent = true;
    }

    void TouchesEnded(const TouchEvent&) override
    {
        // Calling an empty std::function throws, so a view without an owner callback ignores the
        // touch.
        if (m_OnTap)
        {
            // The tap may free this view.
            std::function<void()> onTap = m_OnTap;
            onTap();
        }
    }

private:
    std::function<void()> m_OnTap;
};
} // namespace

// Writes to picture only on success; on a false return the caller's object is untouched.
bool DecodeAdPicture(const uint8_t* bytes, size_t size, AdPicture& picture)
{
    if (bytes == nullptr || size == 0)
    {
        return false;
    }
    // libpng's simplified API needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes, size) == 0)
    {
        return false;
    }
    // The header has been read but no pixels yet, so the side cap bounds the allocation below: at
    // most 2048 x 2048 x 4 = 16,777,216 bytes. A small compressed file could otherwise claim a
    // huge image.
    if (image.width == 0 || image.height == 0 || image.width > uint32_t(kMaxAdvertisementSide) ||
        image.height > uint32_t(kMaxAdvertisementSide))
    {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first, which matches the size from
    // PNG_IMAGE_SIZE. No background colour is needed because RGBA keeps the alpha channel.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free(&image);
        return false;
    }
    picture.width = int32_t(image.width);
    picture.height = int32_t(image.height);
    picture.rgba = std::move(pixels);
    return true;
}

// One picture's request: the response, the size cap, the time cap and the decoding.
class AdLoad final : public HttpConnectionClient
{
public:
    using LoadedCallback = std::function<void(std::unique_ptr<AdPicture>)>;
    using FailedCallback = std::function<void(const std::string&)>;

    AdLoad(LoadedCallback loaded, FailedCallback failed)
        : m_Loaded(std::move(loaded))
        , m_Failed(std::move(failed))
        , m_Alive(std::make_shared<bool>(true))
    {
    }

    ~AdLoad() { WWWConnectionRelease(m_Connection); }

    AdLoad(const AdLoad&) = delete;
    AdLoad& operator=(const AdLoad&) = delete;

    // Nothing without an address; one warning for an address that is not https.
    void Start()
    {
        // A missing or empty setting ends the load silently: neither callback runs, so the owner
        // simply stays unloaded.
        const EngineString* setting = GetUserDefaults().Find(kAdvertisingAddressSetting);
        if (setting == nullptr || setting->empty())
        {
            return;
        }
        const std::string address(setting->c_str());
        if (!IsHttpsAddress(address))
        {
            if (!g_NonHttpsWarned)
            {
                g_NonHttpsWarned = true;
                WarningString("The setting \"VorlaPlatform.AdvertisingAddress\" is not an https address: no "
                              "advertisement is requested.");
            }
            return;
        }
        m_Connection = WWWConnectionBeginGet(*this, {}, address.c_str());
        if (m_Connection == nullptr)
        {
            return;
        }
        // The queue can outlive this load, so the closure holds a weak reference to m_Alive, which
        // expires when the load is destroyed.
        std::weak_ptr<bool> alive = m_Alive;
        MainQueue::Main().PostDelayed(
            [alive, this]
            {
                // The flag must be tested before m_Connection, which is read through this. A null
                // connection means the load has already ended, so the timeout does nothing.
                if (alive.lock() != nullptr && m_Connection != nullptr)
                {
                    Fail("The advertisement did not arrive within 10 seconds.");
                }
            },
            kAdvertisementTimeoutTurns);
    }

    bool IsLoading() const { return m_Connection != nullptr; }

    // Rejects early from the status and the announced length, before the body has to arrive.
    void OnHttpResponse(int status, const char* reason, const HttpHeaderList&, int64_t expected) override
    {
        if (status < 200 || status > 299)
        {
            Fail(FormatHttpStatusError(status, reason).c_str());
        }
        else if (expected > int64_t(kMaxAdvertisementBytes))
        {
            Fail("The advertisement is larger than 1 MiB.");
        }
    }

    void OnHttpDataReceived() override
    {
        // The announced length may be absent or wrong, so the bytes actually received are counted
        // too. Exactly 1,048,576 bytes are accepted; one more fails.
        if (WWWConnectionByteCount(m_Connection) > kMaxAdvertisementBytes)
        {
            Fail("The advertisement is larger than 1 MiB.");
        }
    }

    void OnHttpDataSent(uint64_t, uint64_t) override {}

    void OnHttpFinished() override
    {
        auto picture = std::make_unique<AdPicture>();
        const bool decoded =
            DecodeAdPicture(WWWConnectionBytes(m_Connection), WWWConnectionByteCount(m_Connection), *picture);
        // Decoding reads the connection's own buffer, so the release comes after it. Clearing the
        // pointer before the callback also disarms the pending timeout.
        WWWConnectionRelease(m_Connection);
        m_Connection = nullptr;
        if (!decoded)
        {
            Fail(kNotAPictureText);
            return;
        }
        // The callback may free this load.
        LoadedCallback loaded = m_Loaded;
        loaded(std::move(picture));
    }

    void OnHttpFailed(const char* text) override
    {
        // Fail takes a std::string, so the text is copied before the connection that delivered it
        // is released.
        Fail(text != nullptr ? text : "The advertisement could not be loaded.");
    }

    void OnHttpConnectionClosed() override
    {
        // Freed by the connections themselves: nothing is released.
        m_Connection = nullptr;
        // Called through a local copy because the callback may destroy this load, and m_Failed
        // with it.
        FailedCallback failed = m_Failed;
        failed("The connection was closed.");
    }

private:
    void Fail(const std::string& description)
    {
        // The connection is dropped before the report, so the pending timeout cannot report a
        // second failure and the owner may free this load inside the callback.
        WWWConnectionRelease(m_Connection);
        m_Connection = nullptr;
        FailedCallback failed = m_Failed;
        failed(description);
    }

    LoadedCallback m_Loaded;
    FailedCallback m_Failed;
    std::shared_ptr<bool> m_Alive;
    WWWConnection* m_Connection = nullptr;
};

AdBannerView::AdBannerView(int type)
    : m_Type(type)
{
    takesTouches = true;
    // Capturing a bare this is sound here because the banner owns the load, and the load's
    // destructor releases its connection.
    m_Load = std::make_unique<AdLoad>([this](std::unique_ptr<AdPicture> picture) { Loaded(std::move(picture)); },
                                      [this](const std::string& description) { Failed(description); });
    m_Load->Start();
}

AdBannerView::~AdBannerView()
{
    if (m_ActionView != nullptr)
    {
        // The window was given a bare pointer to this view, so it is detached before the
        // unique_ptr frees it.
        m_ActionView->RemoveFromSuperview();
    }
}

// Any type other than 1 is sized as the standard banner, and the parent's height is ignored: a
// parent 320 wide gives 320 by 50, one 768 wide gives 768 by 66.
Size AdBannerView::SizeThatFits(Size parent) const
{
    if (m_Type == 1)
    {
        return {300, 250};
    }
    return {parent.width, parent.width >= 768 ? 66.0 : 50.0};
}

// Converts to an origin using the current bounds, so set the size first: a 320 by 50 banner
// centred at (160, 25) gets origin (0, 0). A later resize keeps the origin and not the centre.
void AdBannerView::SetCenter(Point center)
{
    const Size bounds = GetBounds();
    SetOrigin({center.x - bounds.width / 2, center.y - bounds.height / 2});
}

Point AdBannerView::GetCenter() const
{
    const Size bounds = GetBounds();
    return {GetOrigin().x + bounds.width / 2, GetOrigin().y + bounds.height / 2};
}

void AdBannerView::Loaded(std::unique_ptr<AdPicture> picture)
{
    // Stored before the delegate is told, so IsBannerLoaded and GetPicture already answer for the
    // new picture inside the callback.
    m_Picture = std::move(picture);
    if (delegate != nullptr)
    {
        delegate->BannerViewDidLoadAd(*this);
    }
}

void AdBannerView::Failed(const std::string& description)
{
    if (delegate != nullptr)
    {
        delegate->BannerViewDidFailToReceiveAd(*this, description);
    }
}

void AdBannerView::TouchesEnded(const TouchEvent&)
{
    if (m_Picture == nullptr || m_ActionShown)
    {
        return;
    }
    // The delegate can veto the action; without a delegate it goes ahead. The false says that the
    // application is not left.
    if (delegate != nullptr && !delegate->BannerViewActionShouldBegin(*this, false))
    {
        return;
    }
    Window* window = KeyWindow();
    if (window == nullptr)
    {
        return;
    }
    m_ActionShown = true;
    m_ActionView = std::make_unique<TapView>(window->GetBounds(),
                                             [this]
                                             {
                                                 // The view is detached but not freed, because this
                                                 // closure runs from its own TouchesEnded.
                                                 m_ActionView->RemoveFromSuperview();
                                                 // Cleared before the delegate call so that
                                                 // IsActionShown is already false there. The picture
                                                 // stays, so another touch on the banner can start
                                                 // the action again.
                                                 m_ActionShown = false;
                                                 if (delegate != nullptr)
                                                 {
                                                     delegate->BannerViewActionDidFinish(*this);
                                                 }
                                             });
    window->AddSubview(m_ActionView.get());
}

class AdInterstitial::PictureController final : public ViewController
{
public:
    explicit PictureController(std::function<void()> onTap)
        : m_View(Size{}, std::move(onTap))
    {
        SetView(&m_View);
    }

private:
    TapView m_View;
};

AdInterstitial::AdInterstitial(AdInterstitialDelegate* delegate_)
    : delegate(delegate_)
    , m_Alive(std::make_shared<bool>(true))
{
    m_Load = std::make_unique<AdLoad>([this](std::unique_ptr<AdPicture> picture) { Loaded(std::move(picture)); },
                                      [this](const std::string& description) { Failed(description); });
    m_Load->Start();
}

AdInterstitial::~AdInterstitial()
{
    // Dismissed while m_Controller still exists; members are destroyed only after this body has
    // run.
    if (m_Presenter != nullptr)
    {
        m_Presenter->DismissPresentedViewController();
    }
}

void AdInterstitial::Loaded(std::unique_ptr<AdPicture> picture)
{
    m_Picture = std::move(picture);
    std::weak_ptr<bool> alive = m_Alive;
    // Kept for an identity check only; the closure compares this address and never reads through
    // it.
    const AdPicture* loaded = m_Picture.get();
    MainQueue::Main().PostDelayed(
        [alive, loaded, this]
        {
            // Liveness comes first because the other tests read members. A picture being shown is
            // spared: one loaded at turn 0 and presented at turn 17,999 is still up when this runs
            // at 18,000. One already used has been reset, so it no longer matches.
            if (alive.lock() == nullptr || m_Picture.get() != loaded || m_Presenter != nullptr || loaded == nullptr)
            {
                return;
            }
            m_Picture.reset();
            if (delegate != nullptr)
            {
                delegate->InterstitialAdDidUnload(*this);
            }
        },
        kInterstitialUnloadTurns);
    if (delegate != nullptr)
    {
        delegate->InterstitialAdDidLoad(*this);
    }
}

void AdInterstitial::Failed(const std::string& description)
{
    if (delegate != nullptr)
    {
        delegate->InterstitialAdDidFail(*this, description);
    }
}

bool AdInterstitial::PresentFromViewController(ViewController* controller)
{
    if (m_Picture == nullptr || controller == nullptr || m_Presenter != nullptr)
    {
        return false;
    }
    if (m_Controller == nullptr)
    {
        m_Controller = std::make_unique<PictureController>([this] { Tap(); });
    }
    // Doubles as the shown flag: it blocks a second presentation and keeps the unload timer from
    // taking the picture. Set before presenting, so IsShown is already true during that call.
    m_Presenter = controller;
    controller->PresentViewController(m_Controller.get());
    return true;
}

void AdInterstitial::Tap()
{
    if (m_Presenter == nullptr)
    {
        return;
    }
    // A refusal leaves the picture on screen, and a later tap asks again.
    if (delegate != nullptr && !delegate->InterstitialAdActionShouldBegin(*this, false))
    {
        return;
    }
    EndAction();
}

void AdInterstitial::EndAction()
{
    ViewController* presenter = m_Presenter;
    // Cleared before the dismissal, so a nested Tap returns at once and IsShown is false by the
    // time the delegate hears of the end.
    m_Presenter = nullptr;
    presenter->DismissPresentedViewController();
    // A shown picture is used up: IsLoaded turns false and presenting again is refused. The load
    // is not restarted, so another advertisement needs a new interstitial.
    m_Picture.reset();
    if (delegate != nullptr)
    {
        // The delegate may free this interstitial.
        delegate->InterstitialAdActionDidFinish(*this);
    }
}

void ResetAdvertisingWarnings()
{
    // The flag otherwise lasts for the whole process, and one test's warning would silence the
    // next one's.
    g_NonHttpsWarned = false;
}
} // namespace VorlaKit

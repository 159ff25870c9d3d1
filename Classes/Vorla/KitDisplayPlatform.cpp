/*
 * Answers the display manager from the application kit, passing screens, windows and views as
 * untyped addresses. CreateWindowAndView keeps the new pair in maps under those addresses,
 * ShowWindow joins them, and ReleaseWindowAndView destroys them. A view's layer is made when
 * GetViewLayer first asks for it and then reused. A view absent from the map of created views
 * counts as the main one, and its layer alone receives the window's context.
 */
#include "Classes/Vorla/KitDisplayPlatform.h"

#include "Classes/UI/VorlaView.h"
#include "Classes/Vorla/DrawableLayer.h"
#include "Platform/Application/AppKitApplication.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

namespace
{
// A rendering view of a display other than the main one: it reports nothing to the screen manager.
class KitSecondaryRenderingView final : public VorlaRenderingView
{
public:
    explicit KitSecondaryRenderingView(VorlaKit::Size frame)
        : VorlaRenderingView(frame)
    {
    }
};
} // namespace

// Borrows both pointers, so a layer must go before its view does. A null window context means that
// presenting does nothing.
class KitDisplayPlatform::KitLayer final : public DrawableLayer
{
public:
    KitLayer(VorlaKit::View* view, GLESPlatform* windowPresent)
        : m_View(view)
        , m_WindowPresent(windowPresent)
    {
    }

    void GetDrawableSize(uint32_t& width, uint32_t& height) const override
    {
        const double scale = m_View->GetContentScale();
        // Worked out anew on each call, so a changed size or scale shows at the next query. The
        // fraction is cut off: 333 at scale 1.5 is 499.5 and gives 499.
        width = uint32_t(m_View->GetBounds().width * scale);
        height = uint32_t(m_View->GetBounds().height * scale);
    }

    void SetOpaque(bool) override {}

    void SetDrawableProperties(bool, uint32_t) override {}

    void PresentFramebuffer(uint32_t framebuffer, uint32_t width, uint32_t height) override
    {
        if (m_WindowPresent == nullptr)
        {
            return; // headless: the frame stays in the screen framebuffer for read-back
        }
        int windowWidth = 0;
        int windowHeight = 0;
        m_WindowPresent->GetTargetSize(windowWidth, windowHeight);
        gGles.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        gGles.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Stretches the whole frame over the whole window without keeping its proportions; the
        // linear filter matters only when the sizes differ. Scaling needs a source with a single
        // sample, since GL refuses to resize a multisampled one.
        gGles.glBlitFramebuffer(0, 0, GLint(width), GLint(height), 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                                GL_LINEAR);
        // Binds the frame for both reading and drawing again; without this, later drawing would
        // land in the window's own framebuffer.
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        m_WindowPresent->Present();
    }

private:
    VorlaKit::View* m_View;
    GLESPlatform* m_WindowPresent;
};

KitDisplayPlatform::KitDisplayPlatform(GLESPlatform* windowPresent)
    : m_WindowPresent(windowPresent)
{
}

// Defined here because the owned types are incomplete in the header. Members die in reverse order
// of declaration: layers, then views, then windows, as in ReleaseWindowAndView.
KitDisplayPlatform::~KitDisplayPlatform() = default;

std::vector<void*> KitDisplayPlatform::GetScreens() const
{
    std::vector<void*> screens;
    if (VorlaKit::Application* application = VorlaKit::Application::Shared())
    {
        for (const std::unique_ptr<VorlaKit::Screen>& screen : application->GetScreens())
        {
            screens.push_back(screen.get());
        }
    }
    return screens;
}

void* KitDisplayPlatform::GetMainScreen() const
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    return application != nullptr ? &application->GetMainScreen() : nullptr;
}

// Switches no mode, only reports the size in pixels: bounds of 1280 x 720 at scale 2 give 2560 x
// 1440. A null screen gives zeros.
void KitDisplayPlatform::UsePreferredMode(void* screen, double& pixelWidth, double& pixelHeight)
{
    const VorlaKit::Screen* kitScreen = static_cast<const VorlaKit::Screen*>(screen);
    pixelWidth = kitScreen != nullptr ? kitScreen->GetBounds().width * kitScreen->GetScale() : 0;
    pixelHeight = kitScreen != nullptr ? kitScreen->GetBounds().height * kitScreen->GetScale() : 0;
}

double KitDisplayPlatform::GetScreenScale(void* screen) const
{
    return screen != nullptr ? static_cast<const VorlaKit::Screen*>(screen)->GetNativeScale() : 1.0;
}

void KitDisplayPlatform::CreateWindowAndView(void* screen, bool rendering, double scale, void*& window, void*& view)
{
    const VorlaKit::Size bounds =
        screen != nullptr ? static_cast<const VorlaKit::Screen*>(screen)->GetBounds() : VorlaKit::Size{};
    auto kitWindow = std::make_unique<VorlaKit::Window>(bounds);
    std::unique_ptr<VorlaKit::View> kitView;
    if (rendering)
    {
        kitView = std::make_unique<KitSecondaryRenderingView>(bounds);
    }
    else
    {
        kitView = std::make_unique<VorlaKit::View>(bounds);
    }
    kitView->SetContentScale(scale);
    // The addresses are read before the moves, which leave the local pointers null. They are taken
    // as the base View and Window, the types every later cast back from void* expects.
    window = kitWindow.get();
    view = kitView.get();
    m_Windows[window] = std::move(kitWindow);
    m_Views[view] = std::move(kitView);
}

void KitDisplayPlatform::ReleaseWindowAndView(void* window, void* view)
{
    // The layer goes first because it points at the view. An address that is not in a map erases
    // nothing there.
    m_Layers.erase(view);
    m_Views.erase(view);
    m_Windows.erase(window);
}

void KitDisplayPlatform::ShowWindow(void* window, void* view)
{
    VorlaKit::Window* kitWindow = static_cast<VorlaKit::Window*>(window);
    if (kitWindow == nullptr)
    {
        return;
    }
    // The view is passed as a plain pointer; the map of views still owns it.
    kitWindow->AddSubview(static_cast<VorlaKit::View*>(view));
    kitWindow->MakeKeyAndVisible();
}

void KitDisplayPlatform::SetWindowScreen(void* window, void* screen)
{
    if (VorlaKit::Window* kitWindow = static_cast<VorlaKit::Window*>(window))
    {
        // Only whether a screen is given counts: null hides the window, any other value shows it.
        kitWindow->hidden = screen == nullptr;
    }
}

DrawableLayer* KitDisplayPlatform::GetViewLayer(void* view) const
{
    if (view == nullptr)
    {
        return nullptr;
    }
    // Looking up a new view inserts an empty slot, filled below; the map is mutable so that this
    // const method can do so. The returned layer stays valid until the view is released.
    std::unique_ptr<KitLayer>& layer = m_Layers[view];
    if (layer == nullptr)
    {
        // Only the main view shows in the window; other displays keep their frames.
        const bool main = m_Views.find(view) == m_Views.end();
        layer = std::make_unique<KitLayer>(static_cast<VorlaKit::View*>(view), main ? m_WindowPresent : nullptr);
    }
    return layer.get();
}

void KitDisplayPlatform::GetLayerBoundsSize(void* view, double& width, double& height) const
{
    const VorlaKit::View* kitView = static_cast<const VorlaKit::View*>(view);
    // Unscaled bounds, unlike the layer's drawable size, which includes the content scale.
    width = kitView != nullptr ? kitView->GetBounds().width : 0;
    height = kitView != nullptr ? kitView->GetBounds().height : 0;
}

double KitDisplayPlatform::GetViewContentScale(void* view) const
{
    return view != nullptr ? static_cast<const VorlaKit::View*>(view)->GetContentScale() : 1.0;
}

#pragma once

#include "Classes/UI/SplashScreenNames.h"
#include "Classes/UI/VorlaViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The launch screen shown from the moment the window becomes visible until the first scene is
// ready: the launch image for the device, screen and orientation (or the launch interface file),
// optionally with a spinning activity indicator over it. Main thread.

// An image view: the launch image's pixels when the bundle has the file (RGBA, top row first).
class SplashImageView final : public VorlaKit::View
{
public:
    using View::View;

    std::string imagePath; // the file looked for
    bool loaded = false;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    std::vector<uint8_t> pixels;
};

class SplashScreen final : public VorlaKit::View
{
public:
    using View::View;

    // Loads the launch picture for the interface orientation.
    void updateOrientation(int orientation);
    // Sizes the interface-file view, else the image view, to the launch view's bounds.
    void LayoutSubviews() override;
    void FreeSubviews();

    SplashImageView* imageView() const { return m_ImageView.get(); }

    VorlaKit::View* xibView() const { return m_XibView.get(); }

    SplashScreenFlags flags;
    SplashScreenDevice device;

private:
    std::unique_ptr<SplashImageView> m_ImageView;
    std::unique_ptr<VorlaKit::View> m_XibView;
};

class SplashScreenController final : public VorlaViewControllerBase
{
public:
    // Installs the launch view's own rotation hooks.
    SplashScreenController();

    // Works out the flags, makes the shared launch view and shows it in the window.
    void create(VorlaKit::Window* window);

    int SupportedInterfaceOrientations() const override;

    SplashScreen* splashScreen() const { return m_Screen.get(); }

    void releaseScreen();

private:
    std::unique_ptr<SplashScreen> m_Screen;
    VorlaKit::Window* m_Window = nullptr;
};

class ActivityIndicator final : public VorlaKit::View
{
public:
    explicit ActivityIndicator(int style)
        : m_Style(style)
    {
    }

    // Remembers the parent, joins it and starts animating.
    void show(VorlaKit::View* parent);
    // Centred in the parent.
    void LayoutSubviews() override;

    void stopAnimating() { m_Animating = false; }

    bool isAnimating() const { return m_Animating; }

    int style() const { return m_Style; }

    double centerX = 0;
    double centerY = 0;

private:
    int m_Style;
    VorlaKit::View* _parent = nullptr;
    bool m_Animating = false;
};

void ShowSplashScreen(VorlaKit::Window* window);
void HideSplashScreen();
// Once, and only for a style of 0 or more.
void ShowActivityIndicator(VorlaKit::View* parent, int style);
void HideActivityIndicator();

SplashScreenController* GetSplashScreenController();
SplashScreen* GetSplashScreenView();
ActivityIndicator* GetActivityIndicator();

// Where the launch image files are looked for (the bundle folder; empty: nowhere), and how a PNG file
// becomes pixels (the shell installs the engine's decoder; none: no image is shown).
void SetSplashScreenBundlePath(const std::string& path);
using SplashImageLoader = bool (*)(const std::string& path, int32_t& width, int32_t& height,
                                   std::vector<uint8_t>& pixels);
void SetSplashImageLoader(SplashImageLoader loader);

// Rotates a view by hand from the controller's orientation to the target one.
void OrientView(const VorlaKit::ViewController* controller, VorlaKit::View* view, int orientation);

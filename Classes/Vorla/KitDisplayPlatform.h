#pragma once

#include "Classes/Vorla/DisplayManager.h"

#include <map>
#include <memory>

class GLESPlatform;

namespace VorlaKit
{
class View;
class Window;
} // namespace VorlaKit

// The display manager's platform over our application kit: its screens, windows and views (named by
// their addresses), and a drawable layer per view. Windowed, a present blits the screen framebuffer
// into the window and swaps; headless, the frame stays where it was drawn. Main thread.
class KitDisplayPlatform final : public DisplayPlatform
{
public:
    // `windowPresent`: the window's GL context when windowed, else null.
    explicit KitDisplayPlatform(GLESPlatform* windowPresent);
    ~KitDisplayPlatform() override;

    std::vector<void*> GetScreens() const override;
    void* GetMainScreen() const override;
    void UsePreferredMode(void* screen, double& pixelWidth, double& pixelHeight) override;
    double GetScreenScale(void* screen) const override;
    void CreateWindowAndView(void* screen, bool rendering, double scale, void*& window, void*& view) override;
    void ReleaseWindowAndView(void* window, void* view) override;
    void ShowWindow(void* window, void* view) override;
    void SetWindowScreen(void* window, void* screen) override;
    DrawableLayer* GetViewLayer(void* view) const override;
    void GetLayerBoundsSize(void* view, double& width, double& height) const override;
    double GetViewContentScale(void* view) const override;

private:
    class KitLayer;

    GLESPlatform* m_WindowPresent;
    std::map<void*, std::unique_ptr<VorlaKit::Window>> m_Windows;
    std::map<void*, std::unique_ptr<VorlaKit::View>> m_Views;
    mutable std::map<void*, std::unique_ptr<KitLayer>> m_Layers;
};

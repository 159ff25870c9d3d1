/*
 * Forwards the kit's input events to the engine's feed functions; a static initialiser makes this
 * file's single instance the kit's receiver, and only pointer positions are converted on the way.
 */
#include "Classes/Vorla/KitInputFeed.h"

#include "Platform/Application/AppKitApplication.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Platform/TouchPool.h"

namespace
{
KitInputFeed g_KitInputFeed;

// The bool exists only so that the lambda runs during static initialisation. It must stay below
// g_KitInputFeed, since objects of one file are initialised in order.
const bool g_KitInputFeedInstalled = []
{
    VorlaKit::SetInputReceiver(&g_KitInputFeed);
    return true;
}();
} // namespace

void KitInputFeed::KeyChanged(int32_t key, bool down, uint32_t character)
{
    FeedKey(key, down, character);
}

void KitInputFeed::MouseButtonChanged(int32_t button, bool down, int32_t clicks)
{
    FeedMouseButton(button, down, clicks);
}

void KitInputFeed::PointerMoved(double x, double y)
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    const VorlaKit::Window* window = application != nullptr ? application->GetKeyWindow() : nullptr;
    // Without a key window there is no size to convert by, so the move is dropped.
    if (window == nullptr)
    {
        return;
    }
    const VorlaKit::Size size = window->GetBounds();
    FeedPointer(ViewPointToScreenPixels(Vector2f(float(size.width), float(size.height)), float(x), float(y)));
}

void KitInputFeed::WheelMoved(double dx, double dy)
{
    FeedWheel(Vector2f(float(dx), float(dy)));
}

void KitInputFeed::GuiKeyDown(int32_t key, uint32_t character)
{
    FeedGuiKeyDown(key, character);
}

KitInputFeed& GetKitInputFeed()
{
    return g_KitInputFeed;
}

#pragma once

#include "Platform/Application/AppKitInput.h"

// The kit's keys, buttons, pointer and wheel into the engine's input feed: window points become
// screen pixels over the key window's size. Installed as the kit's input receiver in every program
// that links it.
class KitInputFeed final : public VorlaKit::InputReceiver
{
public:
    void KeyChanged(int32_t key, bool down, uint32_t character) override;
    void MouseButtonChanged(int32_t button, bool down, int32_t clicks) override;
    void PointerMoved(double x, double y) override;
    void WheelMoved(double dx, double dy) override;
    void GuiKeyDown(int32_t key, uint32_t character) override;
};

KitInputFeed& GetKitInputFeed();

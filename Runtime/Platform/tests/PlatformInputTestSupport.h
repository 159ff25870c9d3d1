#pragma once

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Platform/InputTouchSource.h"
#include "Runtime/Platform/PlatformEventSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The events the mouse emulation posted since the test began.
std::vector<InputEvent>& PostedEvents();

// A fresh pool at input frame 1, a 640 x 960 pixel screen, the emulation's state cleared and its
// events recorded. Touches land on a 320 x 480 point rendering view, whose points are two pixels.
class PlatformInputTest : public testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    static PlatformTouch MakeTouch(int64_t id, int32_t phase, float x, float y, double time);

    // One touch changes as the kit reports it: the whole set of held touches goes with it, the
    // others stationary; an ended touch leaves the set.
    void Change(int64_t id, int32_t phase, float x, float y, double time);

    void Down(int64_t id, float x, float y, double time) { Change(id, 0, x, y, time); }

    void Move(int64_t id, float x, float y, double time) { Change(id, 1, x, y, time); }

    void Up(int64_t id, float x, float y, double time) { Change(id, 3, x, y, time); }

    // The player's end of one frame and the next repaint's close: the frame's touches.
    std::vector<TouchRecord> Close();

    static inline const int kRenderingViewTag = 0;
    static inline const void* const kRenderingView = &kRenderingViewTag;

    std::vector<PlatformTouch> m_Held;
};

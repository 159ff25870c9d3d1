/*
 * Checks the input event as a value: its state when constructed, the ownership of its command name
 * across copies and assignments, and the mouse events built from a manager's pointer state. The
 * copy test destroys or compares buffers, so it catches a shared name as well as a wrong one. The
 * pointer test has to set position and delta on the manager first, because the events are built
 * from them.
 */
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/tests/InputTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>

TEST(InputEvent, ConstructedEventIsIgnoredAndNeverQueued)
{
    InputEvent event;
    EXPECT_EQ(event.type, kInputEventIgnore);
    EXPECT_EQ(event.mousePosition, Vector2f());
    EXPECT_EQ(event.clickCount, 0);
    EXPECT_EQ(event.keycode, 0);
    EXPECT_FALSE(event.HasCommandName());
    EXPECT_STREQ(event.GetCommandName(), "");
    EXPECT_FALSE(IsQueuedEventType(kInputEventIgnore));
    EXPECT_FALSE(IsQueuedEventType(kInputEventNeverQueued));
    EXPECT_TRUE(IsQueuedEventType(kInputEventMouseDown));
    EXPECT_TRUE(IsQueuedEventType(kInputEventUsed));
}

TEST(InputEvent, EveryCopyOwnsItsCommandName)
{
    // Held in an optional so the source can be destroyed while the copy lives on; a copy that
    // shared the buffer would then point at freed memory.
    std::optional<InputEvent> source(std::in_place);
    source->type = kInputEventMouseDrag;
    source->button = 2;
    source->keycode = 569;
    source->character = 0x263A;
    source->SetCommandName("Copy");
    InputEvent copy(*source);
    // Taken before the reset and afterwards compared only as an address, never read through.
    const char* sourceName = source->GetCommandName();
    source.reset();
    EXPECT_STREQ(copy.GetCommandName(), "Copy");
    EXPECT_NE(copy.GetCommandName(), sourceName);
    EXPECT_EQ(copy.type, kInputEventMouseDrag);
    EXPECT_EQ(copy.button, 2);
    EXPECT_EQ(copy.keycode, 569);
    EXPECT_EQ(copy.character, 0x263A);

    // Assigning an event without a name frees the old one and leaves none.
    InputEvent plain;
    plain.type = kInputEventRepaint;
    copy = plain;
    EXPECT_FALSE(copy.HasCommandName());
    EXPECT_EQ(copy.type, kInputEventRepaint);

    // Assigning one with a name copies it; assigning an event to itself keeps it.
    InputEvent named;
    named.SetCommandName("Paste");
    copy = named;
    EXPECT_STREQ(copy.GetCommandName(), "Paste");
    EXPECT_NE(copy.GetCommandName(), named.GetCommandName());
    InputEvent& self = copy;
    // An assignment that freed the old name before copying the new one would lose the name here.
    copy = self;
    EXPECT_STREQ(copy.GetCommandName(), "Paste");
}

TEST(InputEvent, MouseEventsFromThePointer)
{
    ManagerPtr input = MakeInputManager();
    input->SetMousePosition(Vector2f(30.0f, 100.0f));
    input->SetMouseDelta(Vector2f(2.0f, -1.0f));
    const InputEvent down = MakeMouseEvent(*input, 480.0f, kInputEventMouseDown, 1, 0);
    EXPECT_EQ(down.type, kInputEventMouseDown);
    EXPECT_EQ(down.button, 1);
    // The y axis is flipped against the height passed in: 480 - 100 = 380. The x value and the
    // delta come through unchanged.
    EXPECT_EQ(down.mousePosition, Vector2f(30.0f, 380.0f));
    EXPECT_EQ(down.delta, Vector2f(2.0f, -1.0f));
    EXPECT_EQ(down.pressure, 1.0f);
    // A click count passed as 0 comes out as 1, while the 3 below is kept.
    EXPECT_EQ(down.clickCount, 1);
    EXPECT_EQ(MakeMouseEvent(*input, 480.0f, kInputEventMouseUp, 0, 3).clickCount, 3);

    const InputEvent outside = MakeMouseUpOutsideEvent();
    EXPECT_EQ(outside.type, kInputEventMouseUp);
    EXPECT_EQ(outside.mousePosition.x, std::numeric_limits<float>::max());
    EXPECT_EQ(outside.mousePosition.y, std::numeric_limits<float>::max());
    EXPECT_EQ(outside.pressure, 0.0f);
}

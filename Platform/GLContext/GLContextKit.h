#pragma once

// The kit's contexts as opaque handles, for code that switches between several contexts (the shell's
// display surfaces). A context made by the kit draws into its own surface or, for shared contexts,
// into framebuffer objects only. Calls are made on the thread that uses the context.

// The context current on the calling thread, or null.
void* GLKitCurrentContext();
// Makes a context the kit knows current (null: none); false, with a report, for an unknown one.
bool GLKitSetCurrentContext(void* context);
// A new context of the same interface version in `context`'s share group, without a surface of its
// own; null, with a report, when none can be made.
void* GLKitCreateSharedContext(void* context);
// Contexts are counted: a shared context is destroyed when its last reference goes; a context the
// kit's surface objects own stays theirs.
void GLKitRetainContext(void* context);
void GLKitReleaseContext(void* context);

// For the kit's surface objects: the context with the display and surface it is made current with.
void GLKitRegisterContext(void* context, void* display, void* surface);
void GLKitUnregisterContext(void* context);

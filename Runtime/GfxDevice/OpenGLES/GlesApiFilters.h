#pragma once

#include <cstdint>

// Redundant-call filters in front of the table's buffer-binding and vertex-attribute entries. Only the
// thread that holds the GL context uses them.

// Bits the buffer-binding filter sets after every bind that reaches GL: world, view and projection.
constexpr uint32_t kGlesTransformDirtyWorld = 1u << 0;
constexpr uint32_t kGlesTransformDirtyView = 1u << 1;
constexpr uint32_t kGlesTransformDirtyProjection = 1u << 2;
extern uint32_t gGlesTransformDirty;

// Saves the six entries and puts the filters in their place (a null entry gets no filter). The caches
// are sized for the attribute count.
void InstallApiFilters(int32_t maxVertexAttribs);
// Puts the saved entries back.
void RemoveApiFilters();
// Forgets every cached binding, attribute record and enabled flag.
void ResetApiFilterCaches();

#pragma once

#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <cstdint>

class Object;

// One animated property of a legacy Animation component: what is written, where, and which of the
// active states have a curve for it.
struct BoundCurve
{
    enum Kind : uint32_t
    {
        kUnbound = 0,
        kPosition = 1,
        kRotation = 2,
        kScale = 3,
        kFloat = 5,
        kBool = 6,
        kBlendShape = 7,
        kGameObjectActive = 8,
        kMaterialReference = 9,
        kSpriteReference = 10,
        kMaterialFloat = 11,
        kMaterialColor = 12,
        kMaterialScaleOffset = 13,
    };

    static constexpr uint32_t kKindMask = 0xF;
    static constexpr int kIndexShift = 4;
    static constexpr uint32_t kIndexMask = 0xFFFFFF;
    static constexpr int kComponentShift = 28;

    // Bits 0-3 the kind, 4-27 a blend-shape channel, 28-31 a vector component.
    static uint32_t MakeKind(Kind kind, uint32_t index = 0, uint32_t component = 0)
    {
        return uint32_t(kind) | ((index & kIndexMask) << kIndexShift) | (component << kComponentShift);
    }

    uint32_t GetKind() const { return kind & kKindMask; }

    uint32_t GetIndex() const { return (kind >> kIndexShift) & kIndexMask; }

    uint32_t GetComponent() const { return kind >> kComponentShift; }

    // Writes a blended float into a property of kinds 5 to 13; 1 when something was written. The
    // transform kinds are written by the sampling itself.
    int SetFloatValue(float value) const;

    int32_t targetInstanceID = 0;
    // The written value's address (kinds 5 and 6).
    void* targetPtr = nullptr;
    uint32_t kind = kUnbound;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
    // The material slot of the material kinds; a slot outside the renderer's materials is never written.
    int32_t materialIndex = 0;
    // The shader property of the material kinds (its tag bits do not fit the kind word).
    FastPropertyName property;
};

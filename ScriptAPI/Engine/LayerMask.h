#pragma once

#include "Platform/Managed/Corlib.h"

#include <cstdint>

// VorlaEngine.LayerMask: 32 layers as the bits of one integer, bit n for layer n.
namespace VorlaEngine
{
struct LayerMask
{
    int32_t m_Mask = 0;

    int32_t get_value() const { return m_Mask; }

    void set_value(int32_t value) { m_Mask = value; }

    static int32_t ToInt(LayerMask mask) { return mask.m_Mask; }

    static LayerMask FromInt(int32_t intVal) { return LayerMask{intVal}; }

    // Internal calls. A layer outside 0 to 31 is reported and gives the empty string.
    static Managed::String* LayerToName(int32_t layer);
    // -1 when no layer has the name.
    static int32_t NameToLayer(Managed::String* layerName);

    // The mask of the named layers; unknown names add nothing and a null array raises
    // System.NullReferenceException.
    static int32_t GetMask(Managed::ArrayOf<Managed::String*>* layerNames);
};
} // namespace VorlaEngine

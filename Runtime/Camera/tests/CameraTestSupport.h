#pragma once

#include "Runtime/Scripting/InternalCallRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

// The registered function of an internal call, cast to its native signature; null when the name is
// not registered.
template <class Function>
Function* FindCameraInternalCall(const char* name)
{
    for (const InternalCallRegistration* r = GetFirstInternalCallRegistration(); r != nullptr; r = r->GetNext())
    {
        if (std::strcmp(r->GetName(), name) == 0)
        {
            return reinterpret_cast<Function*>(const_cast<void*>(r->GetFunction()));
        }
    }
    ADD_FAILURE() << name << " is not registered";
    return nullptr;
}

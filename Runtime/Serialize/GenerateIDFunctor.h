#pragma once

#include <cstdint>

// The remap seam: called once per object reference with the stored instance id and the meta flags
// in force; answers the id to store (a remap transfer stores it only when it writes back).
class GenerateIDFunctor
{
public:
    virtual int32_t MapInstanceID(int32_t instanceID, int32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

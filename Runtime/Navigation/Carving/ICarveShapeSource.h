#pragma once

// What carving reads of an obstacle: a version that changes whenever its carved shape must be
// rebuilt, and the shape itself in world space. The obstacle component implements it; the carving
// manager keeps a pointer to it while the obstacle carves.
#include "Runtime/Navigation/Carving/CarveShape.h"

#include <cstdint>

namespace VorlaNav
{
class ICarveShapeSource
{
public:
    virtual int32_t GetCarveShapeVersion() const = 0;
    virtual void GetCarveShape(CarveShape& shape) const = 0;

protected:
    ~ICarveShapeSource() = default;
};
} // namespace VorlaNav

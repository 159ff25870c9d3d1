/*
 * Works out the unshadowed light that reaches a surface point. LightArrival takes the distance as
 * a fraction of the range, squares it, looks the result up in a falloff table, then scales by the
 * spot cone and the surface cosine. The default table is sampled from the kit's curve at the same
 * positions that the lookup interpolates between.
 */
#include "Platform/GIKit/InputLight.h"

#include "Platform/GIKit/GIAllocator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VorlaGI
{
// Entry 0 serves distances beyond the range and entry 1 the range itself, hence two ones. The
// lookup relies on the falling order and on the final 0.
const float kFalloffSamplePositions[FalloffTable::kSize] = {
    1.0f,        1.0f,        0.46428574f, 0.28571427f, 0.19642858f, 0.14285714f, 0.10714285f, 0.08163266f,
    0.06250000f, 0.04761905f, 0.03571428f, 0.02597403f, 0.01785714f, 0.01098901f, 0.00510204f, 0.0f};

namespace
{
// `q` is squared distance over squared range. The fade runs from 0.64 to 1: at 0.82 it halves the
// value, 1 / 21.5 becoming about 0.023.
float KitCurve(float q)
{
    constexpr float kFadeStart = 0.64f;
    if (q >= 1.0f)
    {
        return 0.0f;
    }
    float value = 1.0f / (1.0f + 25.0f * q);
    if (q >= kFadeStart)
    {
        value *= 1.0f - (q - kFadeStart) / (1.0f - kFadeStart);
    }
    return value;
}

FalloffTable MakeDefaultTable()
{
    FalloffTable table{};
    for (int i = 0; i < FalloffTable::kSize; ++i)
    {
        table.values[i] = i == 0 ? 0.0f : KitCurve(kFalloffSamplePositions[i]);
    }
    return table;
}
} // namespace

const FalloffTable& DefaultFalloffTable()
{
    // Built once on first use; the language makes this initialisation thread-safe.
    static const FalloffTable table = MakeDefaultTable();
    return table;
}

FalloffTable* CreateFalloffTable()
{
    FalloffTable* table = KitNew<FalloffTable>();
    if (table != nullptr)
    {
        *table = DefaultFalloffTable();
    }
    return table;
}

void ReleaseFalloffTable(FalloffTable* table)
{
    KitDelete(table);
}

float EvaluateFalloff(const FalloffTable& table, float squaredDistance)
{
    // The negation sends NaN to the beyond-range entry as well.
    if (!(squaredDistance < 1.0f))
    {
        return table.values[0];
    }
    const float q = std::max(squaredDistance, 0.0f);
    // Finds the first interval whose lower end is not above `q`. For 0.375 that is i = 2, between
    // 0.464 and 0.286, with a blend of 0.5 between entries 3 and 2.
    for (int i = 1; i + 1 < FalloffTable::kSize; ++i)
    {
        const float upper = kFalloffSamplePositions[i];
        const float lower = kFalloffSamplePositions[i + 1];
        if (q >= lower)
        {
            const float blend = upper > lower ? (q - lower) / (upper - lower) : 0.0f;
            return table.values[i + 1] + (table.values[i] - table.values[i + 1]) * blend;
        }
    }
    return table.values[FalloffTable::kSize - 1];
}

bool LightArrival(const InputLight& light, const FalloffTable& falloff, const Vector3f& point, const Vector3f& normal,
                  Vector3f* irradiance, Vector3f* toLight, float* distance)
{
    if (light.enabled == 0 || light.type < kInputLightSpot || light.type > kInputLightDirectional)
    {
        return false;
    }
    const Vector3f colour(light.colour.x, light.colour.y, light.colour.z);
    Vector3f direction;
    float scale = 1.0f;
    float length = std::numeric_limits<float>::infinity();
    if (light.type == kInputLightDirectional)
    {
        const Vector3f forward(light.direction.x, light.direction.y, light.direction.z);
        if (SqrMagnitude(forward) <= 0.0f)
        {
            return false;
        }
        direction = Normalize(forward) * -1.0f;
    }
    else
    {
        const Vector3f offset = Vector3f(light.position.x, light.position.y, light.position.z) - point;
        length = Magnitude(offset);
        // A point exactly at the light has no direction to it, and a range of 0 could not be
        // divided by.
        if (!(length > 0.0f) || !(light.range > 0.0f))
        {
            return false;
        }
        direction = offset / length;
        const float normalised = length / light.range;
        scale = EvaluateFalloff(falloff, normalised * normalised);
        if (light.type == kInputLightSpot)
        {
            const Vector3f forward(light.direction.x, light.direction.y, light.direction.z);
            if (SqrMagnitude(forward) <= 0.0f || !(light.outerAngle > 0.0f))
            {
                return false;
            }
            const float cosine = Dot(Normalize(forward), direction * -1.0f);
            const float cosOuter = std::cos(0.5f * light.outerAngle);
            // Clamping the inner angle to the outer keeps cosInner at or above cosOuter. When they
            // are equal neither branch reaches the division with a zero divisor.
            const float cosInner = std::cos(0.5f * std::clamp(light.innerAngle, 0.0f, light.outerAngle));
            float cone = 0.0f;
            if (cosine >= cosInner)
            {
                cone = 1.0f;
            }
            else if (cosine > cosOuter)
            {
                // Linear in the cosine, not the angle: between 0.8 and 0.9, a cosine of 0.85 gives
                // 0.5.
                cone = (cosine - cosOuter) / (cosInner - cosOuter);
            }
            scale *= cone;
        }
    }
    const float facing = Dot(normal, direction);
    // The outputs are written only past this point, so a caller must not read them after false.
    if (!(facing > 0.0f) || !(scale > 0.0f))
    {
        return false;
    }
    *irradiance = colour * (scale * facing);
    *toLight = direction;
    *distance = length;
    return true;
}
} // namespace VorlaGI

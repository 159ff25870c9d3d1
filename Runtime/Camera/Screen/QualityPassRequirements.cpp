// The shader layer's soft-vegetation question, answered by the current quality level wherever the
// camera module is linked. Without quality settings there is no level to turn it off.
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Shaders/Pass.h"

namespace
{
bool CurrentLevelHasSoftVegetation()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings == nullptr || settings->GetCurrent().softVegetation;
}

struct SoftVegetationQueryInstaller
{
    SoftVegetationQueryInstaller() { Prismark::SetSoftVegetationQuery(&CurrentLevelHasSoftVegetation); }
};

SoftVegetationQueryInstaller s_SoftVegetationQueryInstaller;
} // namespace

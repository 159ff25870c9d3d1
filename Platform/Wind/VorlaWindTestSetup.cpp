#include "Platform/Wind/VorlaWindTestSetup.h"

#include "Platform/Wind/VorlaWind.h"

namespace VorlaWind
{
KitSetup::KitSetup()
{
    InstallVorlaWind();
}

KitSetup::~KitSetup()
{
    SetTreeWindKit(nullptr);
}
} // namespace VorlaWind

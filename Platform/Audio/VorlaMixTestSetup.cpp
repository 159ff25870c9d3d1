/*
 * Ties the installed kit to an object's lifetime, with SetKit(nullptr) ending it.
 */
#include "Platform/Audio/VorlaMixTestSetup.h"

#include "Platform/Audio/VorlaMixKit.h"

namespace VorlaMix
{
PullKitSetup::PullKitSetup()
{
    InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
}

PullKitSetup::~PullKitSetup()
{
    SetKit(nullptr);
}
} // namespace VorlaMix

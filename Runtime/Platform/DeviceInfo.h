#pragma once

#include <cstdint>

// What the device tells the engine about itself. Each answer is worked out on first request and kept
// for the run (the generation is worked out again while it is 0). Main thread.

// A UUID text ("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX") made once per installation and kept in the
// library folder; null when there is no library folder.
const char* VorlaVendorIdentifier();
// The kernel's name (uname) and the phone-OS level whose behaviour this platform follows.
const char* VorlaSystemName();
const char* VorlaSystemVersion();
// Tests run as another system version ("4.3"); null brings the engine's own back. The text must
// outlive its use.
void SetVorlaSystemVersionForTests(const char* version);
// The machine name from uname ("x86_64" on this kind of machine).
const char* VorlaHardwareModel();
// Tests run as another hardware model ("iPhone3,1"), the generation worked out again from it; null
// brings the machine's own back. The text must outlive its use.
void SetVorlaHardwareModelForTests(const char* model);
int32_t VorlaProcessorCount();
// From the hardware model; 0 when the model is of no known device family.
int32_t VorlaDeviceGeneration();
// By generation; -1 while no generation of the table was seen.
float VorlaDeviceDPI();
// The vendor identifier: the platform's system level is past the one that read a network address.
const char* VorlaDeviceIdentifier();

// The pure steps behind the answers above, for any model.
int32_t DeviceGenerationForModel(const char* model);
// The DPI of a generation, or `stored` for a generation outside the table.
float DeviceDPIForGeneration(int32_t generation, float stored);

// The rendering size to ask for at start-up for the player setting "targetResolution", the device
// generation and the main display's size in pixels (factors in single precision, truncated).
void VorlaTargetResolutionFor(int32_t setting, int32_t generation, int32_t screenWidth, int32_t screenHeight,
                              int32_t* width, int32_t* height);
// The same for this device's generation and the player settings' "targetResolution" (1.0 of the
// screen size while there are no player settings). The shell passes the main display's size.
void VorlaTargetResolution(int32_t screenWidth, int32_t screenHeight, int32_t* width, int32_t* height);

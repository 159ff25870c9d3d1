#pragma once

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// Until the graphics device and player settings exist, the inputs of the active colour space are
// set here: the settings' chosen space and whether the device reads and writes sRGB.
void SetActiveColorSpaceSettings(ColorSpace playerSettingsColorSpace, bool deviceSupportsSRGB);
// Back to "no player settings yet".
void ClearActiveColorSpaceSettings();

// -1 without player settings; the settings' space when the device supports sRGB, else gamma.
ColorSpace GetActiveColorSpace();

// The sRGB curves on single-precision floats, the one definition every library uses. Values of 1
// and above use the plain 2.2 power (and its inverse), not the sRGB curve.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

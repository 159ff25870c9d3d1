#pragma once

// Small services of the application shell: the application's folders as C strings (each read once
// and kept for the run), the system font folders and the gyroscope switch.

const char* VorlaGetBundlePath();
const char* VorlaGetDocumentsPath();
const char* VorlaGetLibraryPath();
const char* VorlaGetCachesPath();
// Null-ended.
const char* const* VorlaSystemFontFolders();
// The property list's "UILaunchStoryboardName", or null when it has none.
const char* VorlaLaunchStoryboardName();

// Off from the entry point on; the sensor service starts gyroscope updates only while it is on.
extern bool gyroscopeEnabled;
void VorlaDisableGyroscope();

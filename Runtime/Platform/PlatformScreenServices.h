#pragma once

// Fills the player's screen and quality entries (resolution apply, screen size, cursor, vSync,
// refresh rate, creation and destruction of the screen manager). Called once by the shell before
// the engine starts.
void InstallPlatformScreenServices();

// What the shell's rendering view reports for a surface of this size until the view exists: the
// size with orientation portrait, which a wide surface turns to landscape.
void ReportSurfaceSizeToScreen(int width, int height);

#pragma once

// The displays the cameras may aim at. The camera module answers one display of the screen
// manager's size; the platform layer installs its display manager's answers over these.

struct DisplayQueries
{
    int (*displayCount)() = nullptr;
    // The rendering size of display `index`; 0 x 0 for a display that does not exist.
    void (*renderingSize)(int index, int* width, int* height) = nullptr;
};

// Installs the platform's answers; null members fall back to the single display.
void SetDisplayQueries(const DisplayQueries& queries);

// The number of displays the cameras may aim at.
int GetDisplayCount();
// The rendering size of display `index`; 0 x 0 for a display that does not exist.
void GetDisplayRenderingSize(int index, int* width, int* height);
// Only display 0 renders on this platform: the answer is the negation of the display number.
bool IsDisplayActive(int display);

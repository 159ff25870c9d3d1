#pragma once

// The text rendering module's interface as engine clean-up uses it.
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;

    // Frees the glyph and font caches while every object is being destroyed.
    virtual void CleanupCaches() = 0;
};

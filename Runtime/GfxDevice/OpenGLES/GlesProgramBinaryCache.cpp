#include "Runtime/GfxDevice/OpenGLES/GlesProgramBinaryCache.h"

bool StartProgramBinaryCache()
{
    // There is no program binary cache yet: programs are always compiled from their text.
    return false;
}

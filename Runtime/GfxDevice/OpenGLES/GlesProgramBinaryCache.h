#pragma once

// Opens the on-disk cache of linked programs; false when it cannot be used.
bool StartProgramBinaryCache();

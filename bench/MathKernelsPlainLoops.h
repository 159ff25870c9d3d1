#pragma once

void PlainMultiplyMatrices4x4(const float* a, const float* b, float* out);
// Position only, and position, normal and 8 extra bytes: the layouts of the kernels they are compared with.
void PlainTransformPositions(const char* in, const char* inEnd, const float* m, char* out, int stride);
void PlainTransformPositionsNormalsExtra8(const char* in, const char* inEnd, const char* extra, const float* m,
                                          char* out, int stride);

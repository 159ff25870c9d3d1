#pragma once

// Writes "WARNING: Shader " and then the formatted reason line to the console log.
void WarnUnsupportedShader(const char* format, ...) __attribute__((format(printf, 1, 2)));

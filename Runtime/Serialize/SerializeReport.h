#pragma once

#include <cstdint>

// Mode of the reports about corrupt or truncated streams (error, no stack trace of the caller).
constexpr int32_t kReportCorruptStream = 0x8011;

// Every message of the serialization layer goes out through here to the engine's reporting. An
// observer, when installed, also sees each message; tests use it to check what was reported.
void ReportSerializeMessage(const char* message, int32_t mode);

// printf-style form, bounded as FormatString bounds it. Outside text goes in as an argument only.
void ReportSerializeMessageF(int32_t mode, const char* format, ...) __attribute__((format(printf, 2, 3)));

using SerializeReportObserver = void (*)(const char* message, int32_t mode, void* userData);

// Installs the single observer (null removes it) and answers the previous one through the outputs.
void SetSerializeReportObserver(SerializeReportObserver observer, void* userData,
                                SerializeReportObserver* previous = nullptr, void** previousUserData = nullptr);

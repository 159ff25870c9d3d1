#pragma once

// Brings the managed runtime up once at start-up, before the engine initialises: registers every
// internal call, hands over the command line and folders, then starts the "Zintra Root Domain".
// Answers false when the runtime did not start; start-up then stops with "Zintra intialization
// failed". The process keeps the "C" numeric locale so float text stays the same everywhere.
bool CreateScriptingRootDomain(const char* configFolder, const char* dataFolder, int argc, const char* const* argv);
// Removes the log stack-trace hook, then shuts the runtime down; the finalizer releases queued for
// the main thread run before and after.
void ShutdownScriptingRuntime();

constexpr const char* kScriptingRootDomainName = "Zintra Root Domain";
constexpr const char* kScriptingFrameworkVersion = "v2.0.50727";

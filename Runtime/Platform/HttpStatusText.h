#pragma once

#include "Runtime/Core/Containers/EngineString.h"

// The reason text of a status the server gave none for; empty for codes this table lacks.
const char* GetHttpStatusReason(int status);
// The error text of a status outside 200 to 299: the status, ": " and the reason.
EngineString FormatHttpStatusError(int status, const char* reason);

#pragma once
// The tests read the program's messages with the same capture the bench
// uses.

#include "platform/CapturedOutput.h"

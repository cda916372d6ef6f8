// Layering check fixture: a build-time generator may use a shipped program's code.
#pragma once
#include "../../apps/cli/Program.h"

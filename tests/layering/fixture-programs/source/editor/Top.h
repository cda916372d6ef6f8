// Layering check fixture: the plug-in's code reaching up into a shipped program must be reported.
#pragma once
#include "../../apps/cli/Program.h"

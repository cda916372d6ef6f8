// Layering check fixture: the plug-in's code reaching up into a build script must be reported.
#pragma once
#include "../../tools/gen/Generator.h"

// Layering check fixture: a nested dsp folder belongs to dsp; another bottom folder is a
// neighbour, the meter is above it.
#pragma once
#include "../../../vu/Meter.h"
#include "diagnostics/Log.h"

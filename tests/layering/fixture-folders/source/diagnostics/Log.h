// Layering check fixture: a bottom-layer folder reaching up to the meter must be reported.
#pragma once
#include "vu/Meter.h"

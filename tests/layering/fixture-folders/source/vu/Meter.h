// Layering check fixture: includes into a nested dsp folder run downwards.
#pragma once
#include "dsp/saturation/grit/Deep.h"

// Layering check fixture: a shipped program may use the editor and everything below it.
#pragma once
#include "editor/Top.h"

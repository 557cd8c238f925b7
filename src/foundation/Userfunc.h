#pragma once

// The shared helper functions, gathered by family.
#include "MessageBoxes.h"
#include "Userfunc_draw.h"
#include "Userfunc_html.h"
#include "Userfunc_link.h"
#include "Userfunc_text.h"
#include "Userfunc_ui.h"

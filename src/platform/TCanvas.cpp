#include "TCanvas.h"
// Implemented with the drawing helpers.

// The readout colours in the style sets of the readout panel.
#include "plugin/Korvanelle.h"

void Korvanelle::ApplyReadoutColors() {}

#pragma once
// The looks of the vector-drawn controls: fills the plug-in's 110 style sets once, while the
// plug-in object is constructed, before any control is built.
class Korvanelle;

namespace kveditor {

// Fills the plug-in's style sets (they must exist) from the style tables, with the readout
// colours the plug-in holds now.
void BuildControlStyles(Korvanelle* plug);

}  // namespace kveditor

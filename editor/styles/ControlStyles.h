#pragma once
// The looks of the vector-drawn controls: fills the plug-in's 110 style sets once, while the
// plug-in object is constructed, before any control is built.
class Korvanelle;

namespace kveditor {

// Fills the plug-in's style sets (they must exist). For now the sets stay empty and every
// control draws its plain form.
void BuildControlStyles(Korvanelle* plug);

}  // namespace kveditor

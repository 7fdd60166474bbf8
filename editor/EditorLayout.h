#pragma once
// The editor construction: the style sets of the vector-drawn controls and the layout that
// creates every control of the editor and records in the plug-in the indices through which it
// addresses them later.
class Korvanelle;
class IGraphics;

// Fills the plug-in's style sets (they must exist). The vector looks come with the styled
// drawing; for now the sets stay empty and every control draws its plain form.
void BuildControlStyles(Korvanelle* plug);

// mode 0: builds every control anew (the page lists and indices are recorded again); mode 1:
// rescales the images and controls to the plug-in's GUI scale; any other mode: nothing.
void BuildEditorLayout(Korvanelle* plug, IGraphics* graphics, int mode);

#pragma once
// The meter module's factory: the plug-in object with the editor build of editor/ wired in.
// The module's CreatePlugInstance makes its instances with it; the meter's tests too.
#include "plugin/Korvanelle.h"

Korvanelle* CreateKorvanelle();

// The editor build the module wires in, for a plug-in class derived from Korvanelle.
const EditorBuild* KorvanelleEditorBuild();

// The meter module's plug-in factory, called by the host adapter's process object: the plug-in
// object with the editor build wired in.
#include "editor/MeterEditorBuild.h"
#include "modules/korvanelle/KorvanelleModule.h"

const EditorBuild* KorvanelleEditorBuild() { return &kveditor::MeterEditorBuild(); }

Korvanelle* CreateKorvanelle() { return CreateKorvanelle(KorvanelleEditorBuild()); }

IPlugRTAS* CreatePlugInstance() { return CreateKorvanelle(); }

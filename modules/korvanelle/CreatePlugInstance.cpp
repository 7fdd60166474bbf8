// The meter module's declaration and plug-in factory, called by the host adapter's group and
// process object: the plug-in object with the editor build wired in.
#include "editor/layout/MeterEditorBuild.h"
#include "modules/korvanelle/KorvanelleModule.h"
#include "plugin/KorvanelleIdentity.h"

const PlugDeclaration& ModuleDeclaration() { return kvmeter::KorvanelleDeclaration(); }

const EditorBuild* KorvanelleEditorBuild() { return &kveditor::MeterEditorBuild(); }

Korvanelle* CreateKorvanelle() { return CreateKorvanelle(KorvanelleEditorBuild()); }

IPlugRTAS* CreatePlugInstance() { return CreateKorvanelle(); }

// The plug-in object as the plug-in's own tests make it: no editor build is wired in, so it has
// no editor, and these tests link without the editor library. The tests that drive the
// editor's controls (tests/plugin/editor) link the module's factory instead.
#include "modules/korvanelle/KorvanelleModule.h"
#include "plugin/KorvanelleIdentity.h"

const PlugDeclaration& ModuleDeclaration() { return kvmeter::KorvanelleDeclaration(); }

const EditorBuild* KorvanelleEditorBuild() { return nullptr; }

Korvanelle* CreateKorvanelle() { return CreateKorvanelle(KorvanelleEditorBuild()); }

IPlugRTAS* CreatePlugInstance() { return CreateKorvanelle(); }

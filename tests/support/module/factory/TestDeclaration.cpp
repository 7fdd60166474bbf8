// The test module declares itself with the meter's maker, codes and channel configurations, so
// that the host tests see the declaration the meter's module gives.
#include "plugin/KorvanelleIdentity.h"

const PlugDeclaration& ModuleDeclaration() { return kvmeter::KorvanelleDeclaration(); }

/*
 * Returns null for any arguments, so mCocoaView stays null in IGraphicsMac.
 */
#include "framework/graphics/mac/IGraphicsCocoa.h"

void* OpenCocoaView(IGraphicsMac*, void*) { return nullptr; }

#pragma once
// The Cocoa view of the editor. The host route always shows the editor in the Carbon view, so
// on this system the Cocoa view is never made: opening it gives no view.
class IGraphicsMac;

// Opens the editor in a Cocoa view inside parentView; null: there is no Cocoa view here.
void* OpenCocoaView(IGraphicsMac* graphics, void* parentView);

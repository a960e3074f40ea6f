#pragma once
// The move-to-Applications prompt, run once at start-up. When the application runs from outside
// an Applications folder it asks whether to move it to /Applications; on "Move to Applications
// Folder" the bundle is moved there and the application relaunched from its new place (this
// run ends with status 0). Run from a disk image, the message says on a line of its own that
// the application may not work properly from there.

void moveToApplicationsFolderIfNecessary();

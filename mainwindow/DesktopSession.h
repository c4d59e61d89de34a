#pragma once

// Whether a window manager looks after the program's windows. On X11 that is the one that names
// itself on the root window; a session without one (a kiosk, a bare remote display) places and
// sizes windows exactly as asked and ignores a request to maximise. Every other platform (a
// Wayland compositor, the offscreen one) manages its windows itself.
bool windowManagerRunning();

#pragma once

// GL entry points through libepoxy, which resolves them for EGL (headless) and for GTK alike.
#include <epoxy/gl.h>

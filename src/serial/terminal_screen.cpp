// The terminal's character screen, free of the platform (placeholder).
#include "serial/terminal_screen.h"

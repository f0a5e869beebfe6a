// The terminal's character screen, free of the platform (placeholder).
#pragma once

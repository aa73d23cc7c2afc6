// Whether the picture is drawn by the processor, where every pixel costs.
#pragma once

// Whether OpenGL's renderer string (GL_RENDERER; null when unknown) names a
// rasteriser that runs on the processor, where every pixel costs.
bool csIsSoftwareRenderer(const char* glRenderer);

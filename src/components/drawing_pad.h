// Components > Draw Component: the symbol drawing pad.
#pragma once

void run_drawing_pad();

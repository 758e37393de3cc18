// The page view's calls up into the playing screen, the cursor and the sounds.
#pragma once

// Gives g_AnimView the program's links; called first thing at start.
void LinkAnimView();

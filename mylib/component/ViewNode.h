// The base of every screen, panel and widget, and the registration of the toolkit's node kinds
// with the layout reader. The scene graph that views live in is not part of the engine stand-in
// yet: for now this unit offers only the start-up registration.
#pragma once

// Registers the toolkit's own node kinds with the layout reader's shared loader library; called
// once by the core library's start-up.
void LoadCCBLorderExt();

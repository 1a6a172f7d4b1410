// The head-up display of the tower scene: the bars, bottles, skill and item buttons it redraws from
// the model. Until the HUD is built these redraw nothing; the message handlers already call them
// wherever the model's numbers change.
#include "src/view/TowerView.h"

void TowerView::updatePlayerInfo() { }

void TowerView::updateUsingSkills() { }

void TowerView::updateShortcutItems() { }

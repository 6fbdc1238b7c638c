/*
 * Holds the single dialog state, the layout's starting values and the sum of the component
 * selectors.
 */
#include "dialog/dialog_state.h"

DialogState g_dialog;

void Layout::Reset() {
    anchorX = 354;
    anchorY = 20;
    badgeX = 350;
    badgeY = 45;
    margin = 16;
    textX = 4;
    textY = -26;
    completionX = 274;
    width = height = 0;
}

// Empty slots are skipped.
int ComponentSum() {
    int sum = 0;
    for (int slot = kSlotFirstComponent; slot <= kSlotLastComponent; ++slot)
        if (g_dialog.elements[slot]) sum += g_dialog.elements[slot]->GetValue();
    return sum;
}

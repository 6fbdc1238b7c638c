// The dialog's skinned elements: which exist, their slots, places, art and commands.
#pragma once

// Makes every element of the install state into the element table, in creation order
// (the order of painting and of mouse dispatch), and moves the badge origin to the
// component selector's place. Runs once, during the set-up.
void CreateDialogElements();

#pragma once

// What a screen reader is told of the program's own windows and controls
// where Qt's own interfaces tell it too little or cut what they tell: the
// secondary windows are dialogs named by their captions, the error box is
// an alert, the results' notice a notification, and a number field reads
// its whole line. Installed once, before any window is made.

void InstallAccessibleInterfaces();

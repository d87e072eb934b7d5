#pragma once
// The colour of the windows that are mostly a parameter list (the main window, the monitor):
// the whole window takes the list's colour, white on a light desktop theme and still dark on a
// dark one, so that the list does not sit on a grey frame.

class QWidget;

void FillWithListColour(QWidget& window);

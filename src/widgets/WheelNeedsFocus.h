#pragma once
// Keeps a mouse wheel passing over a control from changing it: only a control that has the
// keyboard focus takes the wheel, so scrolling past a chooser never picks something by accident.

class QWidget;

// From now on `widget` ignores the wheel unless it has the focus (the wheel then goes to its
// parent), and the wheel no longer gives it the focus.
void TakeWheelOnlyWithFocus(QWidget& widget);

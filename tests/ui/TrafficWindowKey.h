#pragma once
// Opens a window's traffic window the way a user does, with Ctrl+L in the window, and starts
// it empty. Null (with the test failed) when the key opened nothing.

#include "connection/widgets/CStatusStrip.h"
#include "connection/widgets/CTrafficWindow.h"

#include <gtest/gtest.h>

#include <QTest>

inline CTrafficWindow* OpenTrafficWindowWithKey(QWidget& window, const CStatusStrip& strip)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        ADD_FAILURE() << "the window never became active";
        return nullptr;
    }
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    CTrafficWindow* traffic = strip.GetTrafficWindow();
    if (!traffic || !traffic->isVisible()) {
        ADD_FAILURE() << "Ctrl+L opened no traffic window";
        return nullptr;
    }
    traffic->GetModel().Clear();
    return traffic;
}

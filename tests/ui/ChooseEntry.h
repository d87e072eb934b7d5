#pragma once
// Picks entry `position` of an open choice list with the keyboard, as a user does: Home, Down
// to the entry, Enter.

#include "ui/CEditComboBox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTest>

inline void ChooseEntry(CEditComboBox& choices, int position)
{
    QAbstractItemView* view = choices.view();
    ASSERT_TRUE(view->isVisible());
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < position; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
}

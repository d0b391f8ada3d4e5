// Mouse clicks on widgets where a click counts.
#pragma once

#include <QRadioButton>
#include <QtTest>

namespace testsupport {

// On the indicator: a radio button stretched across its cell takes clicks
// only on its indicator and text, not at its centre.
inline void clickRadioButton(QRadioButton *button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

}  // namespace testsupport

/*
 * Turns a press away when the window's camera pointer is null.
 */
#include "windowlayer/dialogexchange.h"

#include <QLabel>
#include <QString>

bool refusedWithoutCamera(const CameraSp *camera, QLabel *hint) {
  if (camera) return false;
  if (hint) hint->setText(QStringLiteral("串口未打开"));
  return true;
}

/*
 * Turns a press away when the camera is null, giving the reason in hint.
 */
#include "windowlayer/dialogexchange.h"

#include <QCoreApplication>
#include <QLabel>
#include <QString>

bool refusedWithoutCamera(const CameraSp *camera, QLabel *hint) {
  if (camera) return false;
  if (hint) hint->setText(QCoreApplication::translate("WindowLayer", "串口未打开"));
  return true;
}

// A settings window opened while no port was open holds no camera: a press
// starts nothing and says so.
#pragma once

class CameraSp;
class QLabel;

// Shows "串口未打开" in hint (a window without a status line passes null)
// when the window holds no camera; true then.
bool refusedWithoutCamera(const CameraSp *camera, QLabel *hint);

// One exchange of a settings window on the interface thread, through
// runInterfaceExchange: it never waits for the camera, and nothing raised
// below leaves it.
#pragma once

#include <functional>

class CameraSp;
class QLabel;
class QWidget;

enum class DialogExchange {
  ran,      // the steps ran to their end
  refused,  // nothing was sent: no port was open when the window was opened,
            // or another thread holds the camera
  failed,   // the steps raised, or the link went away (already reported to
            // the main window, which closes the port)
};

// A window without a status line passes a null hint and shows no refusal.
DialogExchange runDialogExchange(QWidget *window, CameraSp *camera, QLabel *hint,
                                 const std::function<void(CameraSp &)> &steps);

// Shows "串口未打开" when the window holds no camera; true then.
bool refusedWithoutCamera(const CameraSp *camera, QLabel *hint);

// The tool's one main window: the serial-port controls, the heartbeat and its
// indicator, the slave address and camera model chosen in the protocol
// window, and the menus that open the other windows. Owns the one CameraSp
// while a port is open.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/camerahost.h"
#include "app/camerawindows.h"

class CameraSp;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow, public CameraHost {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget *parent = nullptr);
  ~MainWindow() override;

  // Swallows mouse presses on the heartbeat indicator: only the heartbeat
  // sets it.
  bool eventFilter(QObject *watched, QEvent *event) override;

  // Enabled state of the controls from whether a port is open.
  void updatePortControls();
  // Shows the chosen update files below the buttons; hidden while none is chosen.
  void updatePathLabels();
  // Picture-list menu entries and the camera's extra-add value by camera model.
  void applyCameraModel();
  // false enters the busy state: nothing that starts a camera exchange can be
  // used. true leaves it, enabling all of those controls.
  void setControlsEnabled(bool enabled);

 protected:
  // Closes the port as btn_open would, then tells the operator.
  void handleLinkLost(const QString &error) override;

 private:
  void openOrClosePort();
  void openPort();
  void closePort();
  // Ends the windows opened with the camera, then the camera itself.
  void endCamera();
  void testHeartbeat();
  // Runs one exchange on the interface thread; false when there is no camera,
  // when it was refused or when it failed (a lost link closes the port).
  bool exchange(const std::function<void(CameraSp &)> &steps);

  void openProtocolWindow();
  void applyProtocolSettings();
  void openAboutWindow();
  // A separate top-level window that deletes itself when closed.
  void showToolWindow(QWidget *window);
  // A picture list, ended with the port when it was opened with the camera.
  void openPictureList(QWidget *window);
  // A settings window opened with the camera: shown as a tool window and
  // ended with the camera (after the workers it started).
  void openSettingsWindow(QWidget *window, CameraWindows::WaitForWorkers waitForWorkers = {});

  Ui::MainWindow *ui;
  std::unique_ptr<CameraSp> camera;
  uint32_t baudRate = 460800;
  std::string portName;
  QString firmwarePath;
  QString appPath;
  QString modelPath;
  int32_t slaveAddress = 1;
  int32_t cameraModel = 0;
  CameraWindows cameraWindows;
};

// The tool's one main window: the serial-port controls, the heartbeat and its
// indicator, the slave address and camera model chosen in the protocol
// window, and the menus that open the other windows. Owns the one CameraSp
// while a port is open.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/camerasp.h"
#include "camera/operatortext.h"
#include "camera/heartbeatwait.h"
#include "camera/operationlimits.h"
#include "camera/operatorinput.h"
#include "camera/transferprogress.h"
#include "windowlayer/camerahost.h"
#include "windowlayer/camerawindows.h"
#include "windowlayer/outcomereport.h"
#include "windowlayer/receivedpicture.h"

class WindowWorkers;
class QCloseEvent;
class QTime;
class QPushButton;
class TrafficTap;
class UpdateTask;
class FirewareTask;
class AppUpdateTask;
class AppUpdateV1Task;
class ModelUpdateTask;
class PortChoice;
struct ExchangeOutcome;

namespace camera {
struct PictureRunSteps;
}  // namespace camera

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

  // What the last heartbeat found out; untested while none ran on the open port.
  enum class Heartbeat { untested, answered, silent };
  // The indicator's colour for a state (grey, green, red).
  static QString heartbeatStyle(Heartbeat state);
  // The text beside the indicator: "应答 15:04:12", "无应答 15:04:20" (at
  // the time of the heartbeat), nothing while untested.
  static QString heartbeatText(Heartbeat state, const QTime &at);

  // Enabled state of the controls from whether a port is open.
  void updatePortControls();
  // Shows the chosen update files below the buttons; hidden while none is chosen.
  void updatePathLabels();
  // Picture-list menu entries and the camera's extra-add value by camera model.
  void applyCameraModel();
  // The controls of operations the camera model does not speak disabled, with
  // a tooltip that says why; enabled again (as far as the port and the busy
  // state allow) for a model that speaks them.
  void applyModelLimits();
  // The keys of the port, heartbeat, versions, 拍照, the monitor and the
  // picture lists, shown in the menus and the tooltips; the menus' mnemonics.
  void setUpKeyboard();
  // 帮助 → "语言 / Language": the interface's language, remembered for the
  // next start.
  void setUpLanguageMenu();
  void chooseLanguage(camera::Language language);
  // "心跳测试 (Ctrl+H)"; empty for a button without keys.
  QString keyTip(const QPushButton *button) const;
  // false enters the busy state: nothing that starts a camera exchange can be
  // used. true leaves it, enabling all of those controls.
  void setControlsEnabled(bool enabled);
  // How long the window waits for the camera to come back after a system
  // firmware and an application upload (those of camera::operationLimits()
  // unless changed; tests shorten them).
  void setHeartbeatWaits(HeartbeatWait afterFirmware, HeartbeatWait afterApp);
  // The waits and limits of each camera the window opens from now on (those of
  // camera::operationLimits() unless set; tests shorten them).
  void setLimits(const camera::OperationLimits &limits) { cameraLimits = limits; }

 protected:
  // Closes the port as btn_open would, then tells the operator.
  void handleLinkLost(const QString &error) override;
  CameraWindows &cameraSession() override { return cameraWindows; }
  // During an upload asks whether to stop it and close; during the wait for
  // the camera to restart, and while other work runs, closes at once (the
  // work is stopped as the window goes).
  void closeEvent(QCloseEvent *event) override;

 private:
  // Texts that appear move nothing under the pointer.
  void keepLayoutSteady();
  void openOrClosePort();
  // While a settings window counts down (the camera stores a value), asks
  // whether to close the port all the same.
  bool mayCloseNow();
  void openPort();
  void closePort();
  // The indicator shows state: checked only when answered, and by colour.
  void showHeartbeat(Heartbeat state);
  // Puts back the initial texts of what was read from the camera: versions,
  // model information, the picture.
  void clearCameraReadings();
  // The camera at the slave address in use did not answer or refused.
  QString noAnswerText() const;
  // Ends the windows opened with the camera and the work started on it,
  // then the camera itself.
  void endCamera();
  // Closes the port after the device went away, without a word.
  bool closeForLostLink(const QString &error);
  // The port list no longer lists port: when it is the open one and no work
  // runs, the port is closed as for a lost link, and the operator told.
  void openPortGone(const QString &port);
  // Message boxes over this window; a lost link closes the port.
  OutcomeReport outcomeReport(OutcomeReport::Ran ran);

  // The work of the buttons and the 功能 menu runs on this window's workers
  // (mainwindow_actions.cc): busy meanwhile, with what runs in the status bar.
  void connectCameraActions();
  // Steps hold the camera for the whole of them; ended runs on the interface
  // thread once they have ended (not at all once this window is gone), after
  // the busy state was left. cancellable: "取消" may stop it.
  void startWork(const QString &status, bool cancellable, std::function<void(CameraSp &)> steps,
                 std::function<void(const ExchangeOutcome &)> ended);
  // From a worker: the status bar shows text.
  void postStatus(const QString &text);
  void showWorkRunning(const QString &status, bool cancellable);
  void cancelWork();
  void testHeartbeat();
  void queryVersions();
  void queryKolvaVersion();
  void queryModelInfo();
  // Asks first, with what the restart does below the question (consequence)
  // and 否 as the default answer.
  void confirmAndRestart(const QString &title, const QString &question, camera::Result<> (CameraSp::*restart)(),
                         const QString &status, const QString &doneText, const QString &failedText,
                         const QString &consequence = {});

  // Taking a picture (mainwindow_picturerun.cc).
  // The folder pictures go into, chosen by the operator and given to the
  // camera (on a worker: the camera may be busy with a list window's work).
  void choosePictures();
  // Before a run that clears the camera's pictures: asked once a port session,
  // never again once the operator said so.
  bool clearingAgreed();
  void takePicture();
  void takeKolvaPicture();
  void startPictureRun(const camera::PictureRunSteps &steps);
  // The received picture, decoded and scaled into the picture area; a failed
  // fetch or bytes that are no image put their text there instead. A failed
  // write of its file is said as well.
  void showPicture(const ReceivedPicture &received);

  // The uploads (mainwindow_uploads.cc).
  // A file chosen for an upload, and what the operator calls its kind.
  struct UploadFile {
    QString kind;
    const char *folderKey;  // where the folder it was chosen in is remembered
    QString path;
    // Why the file cannot be uploaded (none chosen, or camera/operatorinput.h's
    // reason); an empty text when it can, with its size in checked.
    QString check(camera::UploadFileCheck &checked) const;
  };
  void connectUploads();
  // A file that cannot be uploaded is refused with its reason; cancelling
  // keeps the earlier choice.
  void chooseFile(const QString &caption, const QString &filter, const QString &logLabel, UploadFile &file);
  // An update button: starts the task newTask makes when a port is open and
  // file can be uploaded, after asking for an upload estimated to take long;
  // otherwise says what is missing.
  void startUpload(const UploadFile &file, QPushButton *button, UpdateTask *(MainWindow::*newTask)());
  camera::UploadLine lineOf(const UploadFile &file) const;
  double estimatedSeconds(const UploadFile &file, uint64_t size) const;
  // "App固件: app.bin, 1.9 MB, 约 3 分钟" at the current baud rate, or why it cannot be uploaded.
  QString describe(const UploadFile &file) const;
  UpdateTask *newFirmwareTask();
  UpdateTask *newAppTask();
  UpdateTask *newModelTask();
  void startTask(UpdateTask *task);
  void firmwareEnded(const UpdateTask &task, bool result);
  void appEnded(const UpdateTask &task, bool result);
  // An upload whose camera does not restart: its result is shown at once.
  void resultShown(const UpdateTask &task, bool result, const char *logLabel, QPushButton *button);
  void uploadEnded(const UpdateTask &task, QPushButton *button, const QString &message);
  // An upload whose camera restarts: whether it came back.
  void cameraBackShown(const UpdateTask &task, const char *logLabel, QPushButton *button);
  void endUpdate(QPushButton *button);
  // On a worker: the transfer with its progress shown beside the status bar.
  void runWithProgressShown(CameraSp &cam, const std::function<void()> &transfer);
  void showProgress(const QString &kind, qint64 done, qint64 total);
  // Leaves the busy state; controls that fit a closed port if it closed meanwhile.
  void leaveBusy();
  // Work that did not end as done: a lost link closes the port, a busy
  // camera is told. A failure is told too; of the short exchanges (heartbeat,
  // model information, the Kolva version, reboot, reset) it is only logged.
  void reportWorkerFailure(const ExchangeOutcome &outcome);
  void reportShortFailure(const ExchangeOutcome &outcome);

  void openProtocolWindow();
  void applyProtocolSettings();
  void openAboutWindow();
  // A separate top-level window that deletes itself when closed.
  void showToolWindow(QWidget *window);
  // A picture list, ended with the port when it was opened with the camera.
  void openPictureList(QWidget *window);
  // A settings window opened with the camera: shown as a tool window and
  // ended with the camera (its going stops and waits for its work).
  void openSettingsWindow(QWidget *window);

  Ui::MainWindow *ui;
  std::unique_ptr<CameraSp> camera;
  uint32_t baudRate = 460800;
  std::string portName;
  UploadFile firmwareFile{tr("Linux系统固件"), "folders/firmware", {}};
  UploadFile appFile{tr("App固件"), "folders/app", {}};
  UploadFile modelFile{tr("模型文件"), "folders/model", {}};
  QString modelName;
  // The picture area's text while it shows no picture.
  QString pictureAreaText;
  FirewareTask *firmwareTask = nullptr;
  AppUpdateTask *appTask = nullptr;
  AppUpdateV1Task *appV1Task = nullptr;
  ModelUpdateTask *modelTask = nullptr;
  int32_t slaveAddress = 1;
  int32_t cameraModel = 0;
  // The model remembered from the last run, and whether the baud rate
  // remembered with it still stands (until the first protocol window closes).
  int32_t rememberedModel = 0;
  bool keepRememberedBaud = false;
  // What the open port's session started: windows, workers, tasks.
  CameraWindows cameraWindows;
  // The main window's own pool workers and their way back to it.
  std::shared_ptr<WindowWorkers> workers;
  // The port list. Its workers run on the session pool of cameraWindows, so
  // it is declared after it and goes first.
  std::unique_ptr<PortChoice> portChoice;
  // Watches every camera this window creates, for the monitor and the session log.
  TrafficTap *trafficTap = nullptr;
  HeartbeatWait firmwareHeartbeatWait = camera::operationLimits().afterFirmware;
  HeartbeatWait appHeartbeatWait = camera::operationLimits().afterApp;
  std::optional<camera::OperationLimits> cameraLimits;
  // The operator agreed in this port session that a picture run clears the camera's pictures.
  bool clearingConfirmed = false;
  // Between entering and leaving the busy state.
  bool workRunning = false;
  // The upload running now; null before and after.
  QPointer<UpdateTask> runningUpload;
  // The window was closed during an upload: it closes once the upload has
  // stopped and left the line quiet.
  bool closeAfterUpload = false;
  QPointer<UpdateTask> waitingUpload;  // its upload done, waiting for the camera to come back
  // The transfer whose progress the bar shows, with its last report (what a
  // link lost during an upload is told with).
  camera::TransferProgress progress;
};

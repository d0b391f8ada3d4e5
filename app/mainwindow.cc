/*
 * Runs the life of one camera from a single window: camera is set only while the port is open, and
 * the controls' enabled state follows from it, workRunning and cameraModel. openPort builds the
 * CameraSp and hands it the settings chosen so far; closing, a lost link and the destructor all
 * lead to endCamera, which ends the work and windows using the camera before releasing it. When
 * the protocol window is gone, applyProtocolSettings carries slaveAddress and cameraModel to the
 * camera, the stored settings and the labels. applyModelLimits must run after code that enables
 * controls, since it takes back what the model does not speak.
 */
#include "app/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "app/aboutdialog.h"
#include "app/picturesettings.h"
#include "app/appversion.h"
#include "app/portchoice.h"
#include "app/uilanguage.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "dialogs/doorop.h"
#include "dialogs/setcameralocation.h"
#include "dialogs/setcameraprotocol.h"
#include "dialogs/setcapturedegree.h"
#include "dialogs/setpicrate.h"
#include "dialogs/setpwmheat.h"
#include "dialogs/setsn.h"
#include "dialogs/setwithcountdown.h"
#include "production/productiontest.h"
#include "monitor/trafficmonitor.h"
#include "monitor/traffictap.h"
#include "pictures/piclist.h"
#include "pictures/piclistv1.h"
#include "serial/serial.h"
#include "ui_mainwindow.h"
#include "windowlayer/folderopener.h"
#include "windowlayer/interfaceexchange.h"
#include "windowlayer/placeholderfit.h"
#include "windowlayer/sessionlog.h"
#include "windowlayer/windowsize.h"
#include "windowlayer/windowworkers.h"

namespace {

// The first entry is the rate used when none is remembered. applyProtocolSettings looks a model's
// rate up by its text, so a rate that is not listed here cannot be selected for a model.
const char *const kBaudRates[] = {"460800", "230400", "115200", "9600"};

// What the operator chose last time (QSettings, the platform's own place).
const char *const kBaudKey = "serial/baud";
// Stored as the model's number and checked against kCameraModelCount when read back, so
// renumbering the models would change what a stored value selects.
const char *const kModelKey = "camera/model";
const char *const kAddressKey = "camera/address";
const char *const kModelNameKey = "camera/modelName";

// "当前从机地址:3 · Kolva静态".
QString slaveInfo(int32_t address, int32_t model) {
  const QString text = QCoreApplication::translate("MainWindow", "当前从机地址:") + QString::number(address);
  // The label may be null; the text then ends after the address, as in "当前从机地址:3".
  const char *label = camera::modelLabel(camera::cameraModelFor(model));
  return label ? text + QStringLiteral(" · ") + QString::fromUtf8(label) : text;
}

}  // namespace

// Restored values go into the controls before their handlers are connected, the shortcuts and size
// policies are set before updatePortControls and updatePathLabels rely on them, and the protocol
// window opens from a timer once the event loop runs.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow) {
  ui->setupUi(this);
  workers = WindowWorkers::create(this);
  trafficTap = new TrafficTap(this);
  setWindowTitle(tr("摄像头测试-Vontrel v(") + APP_VERSION + ")");

  ui->rb_heartbeat->installEventFilter(this);
  showHeartbeat(Heartbeat::untested);
  // Taken while the label still has the form's text, so that clearCameraReadings can put it back
  // after a picture was shown.
  pictureAreaText = ui->label->text();

  // Filled before the handler is connected, so that start-up does not run it.
  QSettings remembered;
  for (const char *rate : kBaudRates) ui->sel_baund->addItem(rate);
  const int rememberedBaud = ui->sel_baund->findText(remembered.value(kBaudKey).toString());
  // findText gives -1 for a missing or unlisted rate. Then nothing counts as remembered and index
  // 0, 460800, is selected; a stored 115200 is found at index 2 and kept.
  keepRememberedBaud = rememberedBaud >= 0;
  ui->sel_baund->setCurrentIndex(std::max(0, rememberedBaud));
  // Read by hand, since the handler below is not connected yet.
  baudRate = ui->sel_baund->currentText().toUInt();
  connect(ui->sel_baund, &QComboBox::currentIndexChanged, this, [this] {
    baudRate = ui->sel_baund->currentText().toUInt();
    QSettings().setValue(kBaudKey, ui->sel_baund->currentText());
    updatePathLabels();  // the estimates are at this rate
  });
  // The fields' initial values, address 1 and model 0, serve as defaults and also stay when a
  // stored number is out of range: 300 is ignored as an address, 255 is accepted.
  const int address = remembered.value(kAddressKey, slaveAddress).toInt();
  if (address >= 0 && address <= 255) slaveAddress = address;
  const int model = remembered.value(kModelKey, cameraModel).toInt();
  if (model >= 0 && model < camera::kCameraModelCount) cameraModel = model;
  rememberedModel = cameraModel;

  // The list arrives from a worker; the name, never the description, is what opens.
  portChoice = std::make_unique<PortChoice>(ui->sel_ports, this);
  connect(ui->sel_ports, &QComboBox::currentIndexChanged, this,
          [this] { portName = portChoice->chosenPort().toStdString(); });
  // Queued: the port list has finished showing its reading before a message box waits.
  connect(portChoice.get(), &PortChoice::portGone, this, &MainWindow::openPortGone, Qt::QueuedConnection);

  connect(ui->btn_open, &QPushButton::clicked, this, &MainWindow::openOrClosePort);
  connect(ui->btn_heartbeat, &QPushButton::clicked, this, &MainWindow::testHeartbeat);
  connect(ui->actionaddress, &QAction::triggered, this, &MainWindow::openProtocolWindow);
  // camera.get() is read when the entry is triggered, not when it is connected: it is null while
  // no port is open, and the list then opens without a camera.
  connect(ui->actionPicInfo, &QAction::triggered, this, [this] { openPictureList(new PicList(this, camera.get())); });
  connect(ui->actionPicInfoV1, &QAction::triggered, this,
          [this] { openPictureList(new PicListV1(this, camera.get())); });
  connectCameraActions();

  ui->label_slaveinfo->setText(slaveInfo(slaveAddress, cameraModel));

  connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::openAboutWindow);
  // Not ended with the port: the monitor watches whichever camera is open.
  connect(ui->actionTrafficMonitor, &QAction::triggered, this, [this] { TrafficMonitor::showFor(*trafficTap, this); });
  connect(ui->actionOpenLogFolder, &QAction::triggered, this, [this] { SessionLog::openFolder(this); });
  connect(ui->actionPictureFolder, &QAction::triggered, this, &MainWindow::choosePictures);
  connect(ui->actionOpenPictureFolder, &QAction::triggered, this,
          [this] { openFolderOrShowPath(this, pictureFolderPath()); });
  // The settings windows, each with the camera of the moment it opens.
  connect(ui->actionSnSet, &QAction::triggered, this, [this] { openSettingsWindow(new SetSN(this, camera.get())); });
  connect(ui->actionPwmHeatSet, &QAction::triggered, this,
          [this] { openSettingsWindow(new SetPwmHeat(this, camera.get())); });
  connect(ui->actionactionPicRateSet, &QAction::triggered, this,
          [this] { openSettingsWindow(new SetPicRate(this, camera.get())); });
  connect(ui->actionOpenCloseDoor, &QAction::triggered, this,
          [this] { openSettingsWindow(new DoorOp(this, camera.get())); });
  connect(ui->actionProductionTest, &QAction::triggered, this, [this] {
    openSettingsWindow(new ProductionTest(this, {camera.get(), cameraModel, slaveAddress, portName}));
  });
  connect(ui->actionInstallLocation, &QAction::triggered, this,
          [this] { openSettingsWindow(new SetCameraLocation(this, camera.get())); });
  connect(ui->actionCaptureDegree, &QAction::triggered, this,
          [this] { openSettingsWindow(new SetCaptureDegree(this, camera.get())); });
  ui->btn_test->setVisible(true);
  setUpKeyboard();
  setUpLanguageMenu();
  // The menus tell why an entry the camera model does not speak is disabled.
  ui->menu_2->setToolTipsVisible(true);
  ui->menu_sn->setToolTipsVisible(true);
  fitPlaceholder(ui->et_modelname);
  keepLayoutSteady();
  // Set before the handler is connected, so restoring the name does not write it back.
  ui->et_modelname->setText(remembered.value(kModelNameKey).toString());
  connect(ui->et_modelname, &QLineEdit::textChanged, this,
          [](const QString &text) { QSettings().setValue(kModelNameKey, text); });
  rememberWindowSize(this);
  rememberWindowPosition(this);

  // Runs after setUpKeyboard, because applyModelLimits, reached from here, builds tooltips from
  // the shortcuts set there.
  updatePortControls();
  updatePathLabels();

  // The operator picks the camera model and slave address first.
  QTimer::singleShot(100, this, [this] { ui->actionaddress->trigger(); });
  qDebug() << "Application version:" << APP_VERSION;
}

// Ends the camera explicitly instead of leaving it to the members' destruction, because windows
// and workers must be finished with it first. endCamera also works when no port is open.
MainWindow::~MainWindow() {
  // The protocol windows are deleted with this window's children, after its
  // members are gone: they must not apply their settings then.
  for (SetCameraProtocol *window : findChildren<SetCameraProtocol *>(Qt::FindDirectChildrenOnly))
    disconnect(window, nullptr, this, nullptr);
  workers->windowGone();
  endCamera();
  delete ui;
}

void MainWindow::keepLayoutSteady() {
  // Texts that appear (versions, model information, chosen files) take no
  // width from their neighbours, and their room is kept while they are empty.
  // What was read can be selected and copied ("复制" in its context menu).
  const std::pair<QLabel *, const char *> readings[] = {{ui->tv_appversion, "actionCopyVersions"},
                                                        {ui->label_modelinfo, "actionCopyModelInfo"}};
  for (const auto &[label, copyName] : readings) {
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(tr("复制"), label);
    copy->setObjectName(QLatin1String(copyName));
    // C++17 does not let a lambda capture a structured binding by name, so label gets a capture of
    // its own. The text is read when the entry is triggered, so the latest reading is what gets
    // copied.
    connect(copy, &QAction::triggered, label, [label = label] { QApplication::clipboard()->setText(label->text()); });
    label->addAction(copy);
  }
  // The versions take the width beside their button, which keeps only its
  // own, and their room is kept for two lines each: a result moves nothing.
  ui->btn_appversion->setSizePolicy(QSizePolicy::Maximum, ui->btn_appversion->sizePolicy().verticalPolicy());
  // Room for the 无应答 text is measured with a sample time, so that a heartbeat result does not
  // shift what stands beside it.
  ui->label_heartbeat->setMinimumWidth(
      ui->label_heartbeat->fontMetrics().horizontalAdvance(heartbeatText(Heartbeat::silent, QTime(0, 0))));
  ui->tv_appversion->setMinimumHeight(ui->tv_appversion->fontMetrics().lineSpacing() * 6);
  ui->label_modelinfo->setMinimumHeight(ui->label_modelinfo->fontMetrics().lineSpacing() * 3);
  for (QWidget *widget : std::initializer_list<QWidget *>{ui->frame_path, ui->label_apppath, ui->label_firewarepath,
                                                          ui->label_modelpath}) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    // This keeps the labels' room when updatePathLabels hides them; without it the layout could
    // shift as files are chosen.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
  }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
  // Returning true eats the event before the radio button can toggle. The second press of a double
  // click arrives as an event type of its own, so it is caught as well. showHeartbeat still works,
  // since setChecked needs no mouse event.
  if (watched == ui->rb_heartbeat &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    qDebug() << "pressed";
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::updatePortControls() {
  const bool open = camera != nullptr;
  // The port and the rate are taken once, when openPort builds the camera, so the operator can
  // change them only while it is closed.
  ui->sel_baund->setEnabled(!open);
  ui->sel_ports->setEnabled(!open);
  for (QWidget *control : std::initializer_list<QWidget *>{
           ui->btn_appversion, ui->btn_heartbeat, ui->rb_heartbeat, ui->btn_takepic, ui->btn_apppath,
           ui->btn_appupdate, ui->btn_firewarepath, ui->btn_firewareupdate, ui->btn_modelinfo, ui->btn_modelpath,
           ui->btn_modelupdate, ui->et_modelname})
    control->setEnabled(open);
  // Last, because with an open port the loop above enables the heartbeat and model information
  // buttons even for a model that does not speak them.
  applyModelLimits();
}

void MainWindow::setUpLanguageMenu() {
  // Named in both languages, and each language in its own: whoever cannot
  // read the one shown finds the other.
  QMenu *menu = ui->menu_3->addMenu(QStringLiteral("语言 / Language"));
  menu->setObjectName(QStringLiteral("menuLanguage"));
  auto *group = new QActionGroup(menu);
  const std::tuple<camera::Language, const char *, const char *> languages[] = {
      {camera::Language::zh, "中文", "actionLanguageZh"}, {camera::Language::en, "English", "actionLanguageEn"}};
  for (const auto &[language, name, objectName] : languages) {
    QAction *action = menu->addAction(QString::fromUtf8(name));
    action->setObjectName(QLatin1String(objectName));
    action->setCheckable(true);
    // setChecked does not emit triggered, and the connection comes later still, so building the
    // menu chooses no language.
    action->setChecked(language == camera::textLanguage());
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, language = language] { chooseLanguage(language); });
  }
}

void MainWindow::chooseLanguage(camera::Language language) {
  // Stored even when it is the running language, so that an earlier choice can be taken back: in a
  // Chinese session, choosing English and then 中文 leaves 中文 stored, without a second message.
  rememberInterfaceLanguage(language);
  if (language == camera::textLanguage()) return;
  // Every window's texts are set as it is made: the change waits for the
  // next start, said in the language chosen (which the operator reads).
  QMessageBox::information(this, QString(),
                           language == camera::Language::zh
                               ? QStringLiteral("界面语言将在下次启动时切换为中文。")
                               : QStringLiteral("The interface will be in English from the next start."));
}

void MainWindow::setUpKeyboard() {
  // Alt and the letter open a menu; Chinese titles show the letter in brackets.
  ui->menu->setTitle(tr("设置(&S)"));
  ui->menu_2->setTitle(tr("功能(&F)"));
  ui->menu_3->setTitle(tr("帮助(&H)"));
  const std::pair<QPushButton *, QKeySequence> buttons[] = {
      {ui->btn_open, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {ui->btn_heartbeat, QKeySequence(Qt::CTRL | Qt::Key_H)},
      {ui->btn_appversion, QKeySequence(Qt::CTRL | Qt::Key_I)},
      {ui->btn_takepic, QKeySequence(Qt::CTRL | Qt::Key_P)}};
  for (const auto &[button, keys] : buttons) {
    button->setShortcut(keys);
    // keyTip reads the shortcut from the button, so the shortcut must be set first.
    button->setToolTip(keyTip(button));
  }
  // Only one picture list is shown for a model, so they share their keys.
  const std::pair<QAction *, QKeySequence> actions[] = {
      {ui->actionTrafficMonitor, QKeySequence(Qt::CTRL | Qt::Key_M)},
      {ui->actionPicInfo, QKeySequence(Qt::CTRL | Qt::Key_L)},
      {ui->actionPicInfoV1, QKeySequence(Qt::CTRL | Qt::Key_L)}};
  for (const auto &[action, keys] : actions) {
    action->setShortcut(keys);
    action->setToolTip(action->text() + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + ')');
  }
}

QString MainWindow::keyTip(const QPushButton *button) const {
  if (button->shortcut().isEmpty()) return {};
  // btn_open's own text switches between opening and closing while its tooltip is made once, so it
  // gets a wording that fits both.
  const QString what = button == ui->btn_open ? tr("打开或关闭串口") : button->text();
  return what + QStringLiteral(" (") + button->shortcut().toString(QKeySequence::NativeText) + ')';
}

// Reads camera, workRunning and cameraModel and changes none of them, so calling it twice in a row
// gives the same state.
void MainWindow::applyModelLimits() {
  const camera::CameraModel &model = camera::cameraModelFor(cameraModel);
  const bool spoken = camera::speaksDeviceCommands(model);
  const QString why = spoken ? QString()
                             : tr("%1 摄像头不支持此操作（它只支持获取版本号、拍照和升级）")
                                   .arg(QString::fromUtf8(camera::modelLabel(model)));
  // What the model does not speak stays disabled whatever else is enabled.
  const bool idle = !workRunning;
  // Three cases: a model that does not speak the command turns the button off; one that does turns
  // it on if a port is open and no work runs; otherwise the button keeps the state the caller gave
  // it. With the port closed, for example, the disabling done by updatePortControls stands.
  for (QPushButton *button : {ui->btn_heartbeat, ui->btn_modelinfo}) {
    if (!spoken)
      button->setEnabled(false);
    else if (camera && idle)
      button->setEnabled(true);
    button->setToolTip(spoken ? keyTip(button) : why);
  }
  // Unlike the two buttons, these entries do not depend on an open port; openSettingsWindow, for
  // one, also takes a window that has no camera.
  for (QAction *action : {ui->actionSnSet, ui->actionPwmHeatSet, ui->actionInstallLocation, ui->actionCaptureDegree,
                          ui->actionactionPicRateSet, ui->actionOpenCloseDoor, ui->actionReboot,
                          ui->actionResetFactory}) {
    action->setEnabled(spoken && idle);
    action->setToolTip(why.isEmpty() ? action->text() : why);
  }
}

void MainWindow::setControlsEnabled(bool enabled) {
  // Set before the call at the end, because applyModelLimits reads it: with the old value,
  // entering the busy state would enable the model's menu entries again while work runs.
  workRunning = !enabled;
  for (QWidget *control : std::initializer_list<QWidget *>{
           ui->btn_open, ui->btn_appversion, ui->btn_heartbeat, ui->btn_takepic, ui->btn_appupdate, ui->btn_apppath,
           ui->btn_firewarepath, ui->btn_firewareupdate, ui->rb_heartbeat, ui->btn_test})
    control->setEnabled(enabled);
  ui->actionaddress->setEnabled(enabled);
  ui->actionPictureFolder->setEnabled(enabled);
  for (QWidget *control : std::initializer_list<QWidget *>{ui->btn_modelinfo, ui->btn_modelpath, ui->btn_modelupdate,
                                                           ui->et_modelname, ui->menu_2})
    control->setEnabled(enabled);
  for (QAction *action : {ui->actionReboot, ui->actionResetFactory, ui->actionOpenCloseDoor, ui->actionPicInfo,
                          ui->actionPicInfoV1})
    action->setEnabled(enabled);
  // The enabling above looks at neither the port nor the model. This takes back the model's part;
  // the port's part is left to updatePortControls.
  applyModelLimits();
}

// Rebuilds the texts on each call, since the estimate in them changes with the baud rate. An empty
// path hides its label, and the frame is hidden only when all three paths are empty.
void MainWindow::updatePathLabels() {
  const std::pair<QLabel *, const UploadFile *> files[] = {
      {ui->label_apppath, &appFile}, {ui->label_firewarepath, &firmwareFile}, {ui->label_modelpath, &modelFile}};
  bool anyChosen = false;
  for (const auto &[label, file] : files) {
    label->setVisible(!file->path.isEmpty());
    if (file->path.isEmpty()) continue;
    label->setText(describe(*file));
    label->setToolTip(file->path);
    anyChosen = true;
  }
  ui->frame_path->setVisible(anyChosen);
}

void MainWindow::applyCameraModel() {
  const camera::CameraModel &model = camera::cameraModelFor(cameraModel);
  // With leftAsTheyAre both entries keep the visibility the previous model gave them: after a v1
  // model, the V1 list stays the one shown.
  if (model.pictureLists != camera::PictureLists::leftAsTheyAre) {
    ui->actionPicInfoV1->setVisible(model.pictureLists == camera::PictureLists::v1);
    ui->actionPicInfo->setVisible(model.pictureLists == camera::PictureLists::origin);
  }
  // A model without an extraAdd leaves the value the camera already has in place.
  if (camera && model.extraAdd) camera->setOriginPicCmdExtraAdd(*model.extraAdd);
  // The tap is told even while no port is open. The camera catches up later, because openPort
  // calls this method again for a new one.
  if (model.extraAdd) trafficTap->setOriginExtraAdd(*model.extraAdd);
  applyModelLimits();
}

// The controls are updated after either branch, also when opening failed and camera is still null.
// A declined close changes nothing and returns before that.
void MainWindow::openOrClosePort() {
  if (camera) {
    if (!mayCloseNow()) return;
    closePort();
  } else {
    openPort();
  }
  updatePortControls();
}

bool MainWindow::mayCloseNow() {
  const QList<SetWithCountdown *> settings = findChildren<SetWithCountdown *>();
  // With no settings window open, none_of is true for the empty list and the port closes without a
  // question.
  if (std::none_of(settings.begin(), settings.end(), [](const SetWithCountdown *s) { return s->counting(); }))
    return true;
  // The box runs an event loop of its own, in which a lost link may close the port. The camera is
  // therefore checked again after a yes; false then keeps openOrClosePort from closing a second
  // time.
  return QMessageBox::question(this, QString(), tr("正在设置，确定关闭串口？"),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes &&
         camera;
}

// Opens the port by constructing the camera, then hands over what was chosen while it was closed.
// The constructor receives only the port and the rate, so the observer, address, limits, picture
// folder and model value must be set again on each opening.
void MainWindow::openPort() {
  qDebug().noquote().nospace() << QString::fromStdString(portName) << "  " << baudRate;
  QString error;
  try {
    // If the constructor throws, the assignment never happens and camera stays null, which is what
    // the check after the handlers tests.
    camera = std::make_unique<CameraSp>(portName, baudRate);
  } catch (const serial::IOException &e) {
    // openFailureOf sorts this exception by the kind of failure, so the operator gets a text for
    // that kind; the handler below has only what() to show.
    error = PortChoice::openFailureText(serial::openFailureOf(e), QString::fromStdString(e.what()));
  } catch (const std::exception &e) {
    error = QString::fromStdString(e.what());
  }
  if (!camera) {
    // Still closed; the operator may try again.
    QMessageBox::warning(this, tr("打开串口失败"), error);
    return;
  }
  // Remembered only now, so a port that failed to open does not replace the last one that worked.
  portChoice->remember(QString::fromStdString(portName));
  // Told of the port before the observer is attached, so the camera's traffic is reported for a
  // port already announced.
  trafficTap->portOpened(QString::fromStdString(portName), baudRate);
  camera->setTrafficObserver(trafficTap->observer());
  camera->setSlaveAddress(slaveAddress);
  if (cameraLimits) camera->setLimits(*cameraLimits);
  camera->setPictureFolder(chosenPictureFolder().toStdString());
  clearingConfirmed = false;
  applyCameraModel();
  showHeartbeat(Heartbeat::untested);
  ui->btn_open->setText(tr("关闭串口"));
}

// Leaves the enabled states alone: openOrClosePort and closeForLostLink run updatePortControls
// afterwards. The tap hears of the close last, because work being ended in endCamera may still
// cause traffic on the port.
void MainWindow::closePort() {
  clearCameraReadings();
  showHeartbeat(Heartbeat::untested);
  ui->btn_open->setText(tr("打开串口"));
  endCamera();
  trafficTap->portClosed();
}

QString MainWindow::heartbeatStyle(Heartbeat state) {
  const char *colour = state == Heartbeat::answered ? "#2e7d32" : state == Heartbeat::silent ? "#c62828" : "#9e9e9e";
  return QStringLiteral("QRadioButton::indicator { background-color: %1; border-radius: 7px; }").arg(colour);
}

void MainWindow::showHeartbeat(Heartbeat state) {
  ui->rb_heartbeat->setChecked(state == Heartbeat::answered);
  ui->rb_heartbeat->setStyleSheet(heartbeatStyle(state));
  // The time is that of this call; heartbeatText ignores it for untested.
  ui->label_heartbeat->setText(heartbeatText(state, QTime::currentTime()));
}

QString MainWindow::heartbeatText(Heartbeat state, const QTime &at) {
  if (state == Heartbeat::untested) return {};
  return (state == Heartbeat::answered ? tr("应答 ") : tr("无应答 ")) +
         at.toString(QStringLiteral("HH:mm:ss"));
}

void MainWindow::clearCameraReadings() {
  ui->tv_appversion->clear();
  ui->label_modelinfo->clear();
  // A QLabel shows either a text or a picture, so setting the text also removes the last picture.
  ui->label->setText(pictureAreaText);
}

QString MainWindow::noAnswerText() const {
  return tr("摄像头(地址 %1)未应答或拒绝").arg(slaveAddress);
}

// The order matters: the main window's own work is told to stop, the camera's windows are closed
// and their workers waited for, then the main window's workers are waited for, and only then is
// the camera released. Releasing it earlier could leave a worker using a destroyed object. With no
// camera the last step does nothing.
void MainWindow::endCamera() {
  workers->stop();
  cameraWindows.endAll();
  workers->stopAndWaitForAll();
  camera.reset();
}

// True only for the call that really closed the port, so a loss that is reported more than once
// brings one message box.
bool MainWindow::closeForLostLink(const QString &error) {
  if (!camera) return false;  // already closed by an earlier report
  qDebug().noquote() << "link lost:" << error;
  closePort();
  updatePortControls();
  return true;
}

// The signal is queued, so by now the port may be closed or another one open; comparing the name
// with portName keeps a late report from closing the wrong port.
void MainWindow::openPortGone(const QString &port) {
  // Work that runs meets the lost link itself and tells of it.
  if (!camera || workRunning || port != QString::fromStdString(portName)) return;
  const QString text = tr("串口 %1 已断开").arg(PortChoice::shortName(port));
  if (closeForLostLink(text)) QMessageBox::warning(this, QString(), text);
}

void MainWindow::handleLinkLost(const QString &error) {
  // Closed first: nothing may reach the dead camera while the message is up.
  if (closeForLostLink(error)) QMessageBox::warning(this, QString(), tr("串口连接已断开"));
}

// The callbacks capture this window, so the report must not be used after the window is gone.
OutcomeReport MainWindow::outcomeReport(OutcomeReport::Ran ran) {
  return {ran,
          [this](const QString &text, OutcomeReport::Tone tone) {
            if (tone == OutcomeReport::Tone::warning)
              QMessageBox::warning(this, QString(), text);
            else
              QMessageBox::information(this, QString(), text);
          },
          [this](const QString &error) { handleLinkLost(error); }};
}

// Qt::Window makes the widget a top-level window while keeping its parent, so it still goes with
// that parent. The flag is set before show, because changing window flags hides a widget.
void MainWindow::showToolWindow(QWidget *window) {
  window->setWindowFlag(Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  rememberWindowSize(window);
  window->show();
}

void MainWindow::openSettingsWindow(QWidget *window) {
  // A window opened while no port is open holds no camera: no port closing
  // concerns it.
  if (camera) cameraWindows.add(window);
  showToolWindow(window);
}

// Gives the dialog pointers to slaveAddress and cameraModel, so its choices are in those fields
// when it closes. Since showToolWindow has a closed window deleted, destroyed marks the end of the
// dialog, and applyProtocolSettings runs then even if nothing was changed.
void MainWindow::openProtocolWindow() {
  auto *window = new SetCameraProtocol(&slaveAddress, &cameraModel, this);
  showToolWindow(window);
  // Over the window it belongs to, where the operator looks.
  centreOn(window, this);
  connect(window, &QObject::destroyed, this, &MainWindow::applyProtocolSettings);
}

void MainWindow::applyProtocolSettings() {
  // An open camera takes the new address at once; one opened later gets it in openPort.
  if (camera) camera->setSlaveAddress(slaveAddress);
  QSettings remembered;
  remembered.setValue(kAddressKey, slaveAddress);
  remembered.setValue(kModelKey, cameraModel);
  // A baud rate remembered from the last run outlasts the protocol window
  // that opens at start-up, unless another model was chosen there.
  const bool keepBaud = keepRememberedBaud && cameraModel == rememberedModel;
  // Cleared on the first call whatever its outcome, so the remembered rate outlasts one protocol
  // window at most. With 115200 and model 2 remembered, closing the first window on model 2 keeps
  // 115200; closing a second one selects the model's own rate if it is listed.
  keepRememberedBaud = false;
  if (!keepBaud) {
    const int baud = ui->sel_baund->findText(QString::number(camera::cameraModelFor(cameraModel).baudRate));
    // A rate missing from the list gives -1 and leaves the selection alone. A changed index runs
    // the handler connected in the constructor, which updates baudRate and stores the rate.
    if (baud >= 0) ui->sel_baund->setCurrentIndex(baud);
  }
  ui->label_slaveinfo->setText(slaveInfo(slaveAddress, cameraModel));
  applyCameraModel();
  // Called here as well, because the baud handler that does the same runs only when the index
  // changes.
  updatePathLabels();
}

void MainWindow::openAboutWindow() {
  qDebug() << "about";
  // Made without a parent, so it is the delete-on-close set in showToolWindow that frees it.
  showToolWindow(new AboutDialog);
}

// A list opened while no port is open is not registered, so closing a port opened later leaves it
// on the screen.
void MainWindow::openPictureList(QWidget *window) {
  showToolWindow(window);
  // Its viewers are its children and go with it.
  if (camera) cameraWindows.add(window);
}

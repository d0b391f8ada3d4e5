// The main window against a simulated camera of one model, for the window
// tests: the model chosen in the protocol window as the operator does (or the
// defaults kept), the port opened, widgets found by object name.
#pragma once

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/mainwindow.h"
#include "app/picturesettings.h"
#include "app/portchoice.h"
#include "camera/cameramodel.h"
#include "dialogs/setcameraprotocol.h"
#include "serial/serial.h"
#include "sim/camerasim.h"
#include "support/qtwidgetclicks.h"
#include "support/simcamera.h"

namespace testsupport {

// The protocol window's button for a camera model, and the slave address a
// click on it proposes (the simulated camera listens there).
struct ModelChoice {
  const char *button;
  int address;
};

inline ModelChoice choiceFor(sim::Model model) {
  const camera::CameraModel &row = camera::cameraModelFor(static_cast<int>(model));
  return {row.button, row.proposedAddress};
}

// How a test ends the work that runs: "取消", or closing the window.
enum class Ending { cancel, closeWindow };

class MainWindowDriver {
 public:
  // A few controls of each kind that the busy state disables (of those every
  // camera model has).
  static constexpr const char *kBusyControls[] = {"btn_open",      "btn_appversion",     "btn_takepic",
                                                  "btn_modelpath", "btn_appupdate",      "btn_firewareupdate",
                                                  "btn_modelupdate", "menu_2"};

  using Tweak = std::function<void(sim::CameraSim::Options &)>;

  void startSim(sim::Model model, const Tweak &tweak = {}) {
    model_ = model;
    sim::CameraSim::Options options = fastOptions(model, choiceFor(model).address);
    options.publishFolder = serial::virtualPortDir();
    if (tweak) tweak(options);
    sim = std::make_unique<sim::CameraSim>(options);
  }

  // The window alone, shown, with nothing remembered from an earlier case
  // (unless keepRemembered) and its first port list (read on a worker); the protocol window opens
  // 100 ms after start-up.
  // keepRemembered: what an earlier window of the case remembered stays.
  void openWindow(bool keepRemembered = false) {
    if (!keepRemembered) {
      QSettings().clear();
      // Only the cases about it meet the question before a picture run clears the camera.
      setAskBeforeClearing(false);
    }
    window = std::make_unique<MainWindow>();
    window->show();
    const bool listed = QTest::qWaitFor([this] {
      auto *ports = window->findChild<PortChoice *>();
      return ports && ports->listed();
    });
    if (!listed) qWarning("the port list never arrived");
  }

  // The protocol window once it is shown; null if it never is.
  SetCameraProtocol *protocolWindow() const {
    SetCameraProtocol *protocol = nullptr;
    const bool shown = QTest::qWaitFor([&] {
      protocol = window->findChild<SetCameraProtocol *>();
      return protocol && protocol->isVisible();
    });
    return shown ? protocol : nullptr;
  }
  void closeProtocolWindows() const {
    for (SetCameraProtocol *protocol : window->findChildren<SetCameraProtocol *>()) delete protocol;
  }

  // The window with the protocol window it opens at start-up closed again:
  // Pell at address 1, nothing stored.
  bool startWindowWithDefaults() {
    openWindow();
    if (!protocolWindow()) return false;
    closeProtocolWindows();
    return true;
  }

  // The window, with the model of the simulated camera (or of model, when
  // none runs) chosen in the protocol window it opens at start-up.
  bool startWindow(sim::Model model = sim::Model::pell) {
    if (sim) model = model_;
    openWindow();
    SetCameraProtocol *protocol = protocolWindow();
    if (!protocol) return false;
    clickRadioButton(protocol->findChild<QRadioButton *>(choiceFor(model).button));
    QTest::mouseClick(protocol->findChild<QPushButton *>("btn_confirm"), Qt::LeftButton);
    return QTest::qWaitFor([this] { return !window->findChild<SetCameraProtocol *>(); });
  }

  // beforeOpening sets the window up before btn_open is pressed (its baud
  // rate, the line times of the camera it opens).
  bool startWindowAndOpen(sim::Model model = sim::Model::pell, const std::function<void()> &beforeOpening = {}) {
    if (!startWindow(model)) return false;
    if (beforeOpening) beforeOpening();
    click("btn_open");
    return portOpen();
  }

  void reset() {
    window.reset();
    sim.reset();
  }

  template <typename T>
  T *widget(const char *name) const {
    T *found = window->findChild<T *>(name);
    if (!found) qFatal("no widget %s", name);
    return found;
  }
  QAction *action(const char *name) const { return widget<QAction>(name); }
  void trigger(const char *name) const { action(name)->trigger(); }
  void click(const char *button) const { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }
  // A button (btn_...) clicked, or an action of a menu triggered.
  void activate(const QString &control) const {
    if (control.startsWith("btn_"))
      click(qPrintable(control));
    else
      trigger(qPrintable(control));
  }
  bool enabled(const char *name) const { return widget<QWidget>(name)->isEnabled(); }
  // Waits until the work a press started has ended: the window has left its
  // busy state (btn_open is disabled exactly while work runs).
  bool settled(int timeoutMs = 15000) const {
    return QTest::qWaitFor([this] { return enabled("btn_open"); }, timeoutMs);
  }
  // Presses a button whose work ends by itself, and waits for it.
  void press(const char *button) const {
    click(button);
    settled();
  }
  // Ends the running work as ending says: "取消" (shown while it runs), then
  // the window idle again; or the window closed and gone. False when it did
  // not end so within timeoutMs; elapsedMs is how long it took.
  bool endWork(Ending ending, int timeoutMs, qint64 &elapsedMs) {
    QElapsedTimer stopping;
    stopping.start();
    bool ended = true;
    if (ending == Ending::cancel) {
      ended = widget<QPushButton>("btn_cancel")->isVisible();
      click("btn_cancel");
      ended = ended && settled(timeoutMs) && idle();
    } else {
      ended = window->close();
      window.reset();
    }
    elapsedMs = stopping.elapsed();
    return ended && elapsedMs < timeoutMs;
  }
  // As the window says it in the language installed.
  bool portOpen() const {
    return widget<QPushButton>("btn_open")->text() == QCoreApplication::translate("MainWindow", "关闭串口");
  }
  bool indicator() const { return widget<QRadioButton>("rb_heartbeat")->isChecked(); }
  QString portPath() const { return QString::fromStdString(sim->portPath()); }

  // In the busy state: every control of kBusyControls disabled; idle: every one enabled.
  bool busy() const {
    for (const char *name : kBusyControls)
      if (enabled(name)) return false;
    return true;
  }
  bool idle() const {
    for (const char *name : kBusyControls)
      if (!enabled(name)) return false;
    return true;
  }

  // The requests of one command code the camera received, in order.
  std::vector<sim::Request> requestsFor(uint8_t command) const {
    std::vector<sim::Request> out;
    for (const auto &r : sim->requests())
      if (r.command == command) out.push_back(r);
    return out;
  }
  std::vector<uint8_t> commandsReceived() const {
    std::vector<uint8_t> out;
    for (const auto &r : sim->requests()) out.push_back(r.command);
    return out;
  }

  std::unique_ptr<sim::CameraSim> sim;
  std::unique_ptr<MainWindow> window;

 private:
  sim::Model model_ = sim::Model::pell;
};

}  // namespace testsupport

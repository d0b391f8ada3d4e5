// The production-test window (功能 → 生产测试): a plan (remembered), the
// operator's name, 开始; the steps with their measurements as they complete,
// the picture with its figures, a big 通过 / 不通过. The plan runs on the
// window's worker through the station layer's runner, the same as camera-cli
// test runs it; 取消 stops it. The record is kept in a folder of its own
// below the working directory's "production" folder and in the results
// database there (production/results.sqlite), and this camera's earlier
// records are shown from it.
#pragma once

#include <QWidget>
#include <atomic>
#include <memory>
#include <string>

#include "station/record.h"

class CameraSp;
class CameraWork;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace station {
struct PlanStep;
}

class ProductionTest : public QWidget {
  Q_OBJECT

 public:
  // What the main window knows of its camera; camera is not owned and null
  // when no port is open (开始 then says so).
  struct Camera {
    CameraSp *camera = nullptr;
    int model = 0;
    int address = 1;
    std::string port;
  };
  ProductionTest(QWidget *parent, const Camera &camera);
  ~ProductionTest() override;

 private:
  void start();
  void stepStarted(const station::PlanStep &step);
  void measured(const station::StepRecord &step, const station::Measurement &measurement);
  void stepFinished(const station::StepRecord &step);
  void pictureKept(const std::vector<uint8_t> &bytes);
  struct Run;
  void finished(const Run &run);
  void showVerdict(const QString &text, const char *colour);
  QTreeWidgetItem *stepItem(const std::string &name);

  const Camera cam;
  CameraWork *work;
  QLineEdit *plan;
  QLineEdit *operatorName;
  QPushButton *startButton;
  QPushButton *cancelButton;
  QTreeWidget *steps;
  QTreeWidget *history;
  QLabel *picture;
  QLabel *figures;
  QLabel *verdict;
  QLabel *hint;
};

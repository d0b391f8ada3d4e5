/*
 * Runs a production test plan against the camera and shows its progress, verdict and earlier
 * records. start checks the input, makes a folder for the run and hands the plan to the worker.
 * There the runner's observer posts each event back to the window, where stepStarted, measured,
 * stepFinished and pictureKept update the widgets. When the plan ends, the worker writes the
 * record, looks up the camera's history and returns both as a Run, which finished displays.
 */
#include "production/productiontest.h"

#include <QCoreApplication>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSysInfo>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "camera/camerasp.h"
#include "station/junit.h"
#include "station/limits.h"
#include "station/planrunner.h"
#include "station/recordjson.h"
#include "station/resultsplace.h"
#include "station/resultsstore.h"
#include "windowlayer/camerawork.h"

// What a run brings back: its record, this camera's earlier records, and
// what the operator should know of where the record went.
struct ProductionTest::Run {
  station::Record record;
  std::vector<station::Record> history;
  // Empty when there is nothing to tell; finished then leaves the hint as it is.
  std::string note;
};

namespace {

// Each key is read once in the constructor and written on every edit, so both places must use the
// same one.
const char kPlanKey[] = "production/plan";
const char kOperatorKey[] = "production/operator";

QString q(const std::string &text) { return QString::fromStdString(text); }

QString verdictText(bool passed) { return passed ? QCoreApplication::translate("ProductionTest", "通过") : QCoreApplication::translate("ProductionTest", "不通过"); }

QString statusText(station::StepStatus status) {
  switch (status) {
    case station::StepStatus::pass: return QCoreApplication::translate("ProductionTest", "通过");
    case station::StepStatus::fail: return QCoreApplication::translate("ProductionTest", "不通过");
    case station::StepStatus::error: return QCoreApplication::translate("ProductionTest", "错误");
    case station::StepStatus::skipped: return QCoreApplication::translate("ProductionTest", "跳过");
  }
  // Reached only by a value outside the enumeration. Without a default case, a compiler that
  // checks enum switches can point out a status added later.
  return {};
}

QString limitText(const station::Measurement &m) {
  // One bound is enough to show the numeric limit; the limit's own text is used only when both are
  // absent.
  if (m.low || m.high) return q(station::NumberLimit{m.low, m.high}.text());
  return q(m.limit);
}

}  // namespace

// Builds the whole layout in code. Qt::Window makes this a window of its own although it has a
// parent. The worker object takes the camera pointer even when it is null; start checks for that.
ProductionTest::ProductionTest(QWidget *parent, const Camera &camera)
    : QWidget(parent, Qt::Window),
      cam(camera),
      work(new CameraWork(this, camera.camera)) {
  setObjectName(QStringLiteral("ProductionTest"));
  setWindowTitle(tr("生产测试"));
  // Closing deletes the object, so it has to be created with new, and no pointer to it may be used
  // after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  const QSettings remembered;
  plan = new QLineEdit(remembered.value(kPlanKey).toString(), this);
  plan->setObjectName(QStringLiteral("et_plan"));
  plan->setPlaceholderText(tr("测试计划文件（TOML）"));
  operatorName = new QLineEdit(remembered.value(kOperatorKey).toString(), this);
  operatorName->setObjectName(QStringLiteral("et_operator"));
  startButton = new QPushButton(tr("开始"), this);
  startButton->setObjectName(QStringLiteral("btn_start"));
  cancelButton = new QPushButton(tr("取消"), this);
  cancelButton->setObjectName(QStringLiteral("btn_cancel"));
  cancelButton->setEnabled(false);
  steps = new QTreeWidget(this);
  steps->setObjectName(QStringLiteral("tv_steps"));
  steps->setHeaderLabels({tr("步骤 / 测量"), tr("结果"), tr("值"),
                          tr("限值"), tr("说明")});
  steps->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  history = new QTreeWidget(this);
  history->setObjectName(QStringLiteral("tv_history"));
  history->setHeaderLabels({tr("开始 (UTC)"), tr("结果"), tr("计划"),
                            tr("工位"), tr("操作员")});
  history->setRootIsDecorated(false);
  history->setMaximumHeight(140);
  picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("label_picture"));
  picture->setMinimumSize(320, 240);
  picture->setAlignment(Qt::AlignCenter);
  figures = new QLabel(this);
  figures->setObjectName(QStringLiteral("label_figures"));
  figures->setWordWrap(true);
  verdict = new QLabel(this);
  verdict->setObjectName(QStringLiteral("label_verdict"));
  verdict->setAlignment(Qt::AlignCenter);
  QFont big = verdict->font();
  big.setPointSize(36);
  big.setBold(true);
  verdict->setFont(big);
  verdict->setMinimumWidth(240);
  hint = new QLabel(this);
  hint->setObjectName(QStringLiteral("label_hint"));
  hint->setWordWrap(true);

  auto *form = new QGridLayout;
  form->addWidget(new QLabel(tr("计划:"), this), 0, 0);
  form->addWidget(plan, 0, 1);
  form->addWidget(new QLabel(tr("操作员:"), this), 1, 0);
  form->addWidget(operatorName, 1, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(startButton);
  buttons->addWidget(cancelButton);
  // Spans both rows, so the buttons stand beside the plan and the operator fields.
  form->addLayout(buttons, 0, 2, 2, 1);
  auto *side = new QVBoxLayout;
  side->addWidget(verdict);
  side->addWidget(picture);
  side->addWidget(figures);
  side->addStretch();
  auto *body = new QHBoxLayout;
  body->addWidget(steps, 1);
  body->addLayout(side);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(body, 1);
  layout->addWidget(new QLabel(tr("此摄像头的历史记录:"), this));
  layout->addWidget(history);
  layout->addWidget(hint);
  resize(960, 600);

  connect(startButton, &QPushButton::clicked, this, &ProductionTest::start);
  // Only asks the work to stop. The buttons change back in the completion callback of start, once
  // the run has really ended.
  connect(cancelButton, &QPushButton::clicked, work, &CameraWork::stop);
  // Connected after the fields were filled, so loading the remembered texts does not write them
  // back. Each edit is saved at once, even if no run follows.
  connect(plan, &QLineEdit::textChanged, this, [](const QString &text) { QSettings().setValue(kPlanKey, text); });
  connect(operatorName, &QLineEdit::textChanged, this,
          [](const QString &text) { QSettings().setValue(kOperatorKey, text); });
}

// The work, a child, stops and waits for the run once this body is done.
ProductionTest::~ProductionTest() = default;

// All checks come before the old results are cleared, so a refused start changes only the hint and
// leaves the last run's steps and verdict on screen.
void ProductionTest::start() {
  if (work->running()) return;
  hint->clear();
  if (!work->camera()) {
    hint->setText(tr("串口未打开"));
    return;
  }
  station::PlanRead read = station::readPlanFile(plan->text().toStdString());
  if (!read.plan) {
    hint->setText(q(read.error));
    return;
  }
  // A plan for another model is turned down before a folder is made or anything is sent to the
  // camera.
  if (read.plan->model != cam.model) {
    hint->setText(tr("计划是为型号 %1 写的，当前型号是 %2")
                      .arg(station::planModelWord(read.plan->model))
                      .arg(station::planModelWord(cam.model)));
    return;
  }
  station::RunSetting setting;
  setting.port = cam.port;
  setting.address = cam.address;
  setting.host = QSysInfo::machineHostName().toStdString();
  setting.station = setting.host;
  setting.operatorName = operatorName->text().toStdString();
  // toStdString gives UTF-8 and u8path reads it as such, so a working directory with non-ASCII
  // letters keeps its name.
  const std::filesystem::path folder = std::filesystem::u8path(QDir::currentPath().toStdString()) / "production" /
                                       station::newRunFolderName();
  std::error_code error;
  // With the error code, a failure is reported in the hint instead of being thrown; a folder that
  // already exists is no error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    hint->setText(tr("无法创建记录目录 ") + q(folder.u8string()));
    return;
  }
  setting.folder = folder.u8string();
  // Names the "production" folder itself, not the run's folder below it, so successive runs from
  // the same working directory share their results.
  const station::ResultsPlace place{{}, (std::filesystem::u8path(QDir::currentPath().toStdString()) / "production").u8string()};

  steps->clear();
  history->clear();
  picture->clear();
  figures->clear();
  showVerdict(tr("测试中…"), "#555");
  startButton->setEnabled(false);
  cancelButton->setEnabled(true);
  // Shared and constant, so the worker's callable keeps the plan alive after start returns. The
  // name hides the line edit member plan from here on.
  auto plan = std::make_shared<const station::Plan>(std::move(*read.plan));
  // The first callable runs on the worker and must not touch widgets directly: it reaches them
  // through control.post. The second one receives the result and may use them.
  work->start(
      [this, plan, setting, place](CameraSp &camera, const CameraWork::Control &control) {
        auto run = std::make_shared<Run>();
        // Captured values are constant inside the callable, so a copy is needed to set the serial
        // number check.
        station::RunSetting ours = setting;
        // The store is opened on the worker, when the plan first asks it.
        std::unique_ptr<station::ResultsStore> store;
        // Opens the store on the first call and returns the same one afterwards. A failed opening
        // leaves store empty, so the next call tries again.
        auto opened = [&]() -> camera::Result<station::ResultsStore *> {
          if (!store) {
            camera::Result<std::unique_ptr<station::ResultsStore>> made = station::openResultsStore(place);
            if (!made) return camera::failureOf(made);
            store = std::move(made).value();
          }
          return store.get();
        };
        // Refers to locals of this callable, which is sound because runPlan is called while they
        // still exist. A store failure is passed on as a failure, never as "not taken".
        ours.serialNumberTaken = [&](const std::string &sn) -> camera::Result<bool> {
          const camera::Result<station::ResultsStore *> s = opened();
          if (!s) return camera::failureOf(s);
          const camera::Result<station::SerialNumberUse> use = (*s)->serialNumberUse(sn);
          if (!use) return camera::failureOf(use);
          return station::serialNumberTaken(*use);
        };
        station::RunObserver observer;
        // The observers copy their arguments into the posted call, since it may run after the
        // runner's references have ended.
        observer.stepStarted = [this, &control](const station::PlanStep &step) {
          control.post([this, step] { stepStarted(step); });
        };
        observer.measured = [this, &control](const station::StepRecord &step, const station::Measurement &m) {
          control.post([this, step, m] { measured(step, m); });
        };
        observer.stepFinished = [this, &control](const station::StepRecord &step) {
          control.post([this, step] { stepFinished(step); });
        };
        observer.pictureKept = [this, &control](const station::PictureRecord &, const std::vector<uint8_t> &bytes) {
          control.post([this, bytes] { pictureKept(bytes); });
        };
        run->record = station::runPlan(camera, *plan, ours, control.runStop(), observer);
        const station::Record &record = run->record;
        // Written to the run's folder before the database is tried, so a database failure does not
        // cost the record file.
        if (!station::writeTextFile(setting.folder + "/record.json", station::recordJsonText(record) + "\n"))
          run->note = tr("无法写入 %1").arg(QString::fromStdString(setting.folder + "/record.json")).toStdString();
        // Three results matter: a failure and a spooled record each leave a note, a record stored
        // normally leaves none.
        const camera::Result<station::KeptRecord> kept = station::keepRecord(record, place);
        if (!kept)
          run->note = tr("记录未能写入结果数据库：%1").arg(QString::fromStdString(kept.detail())).toStdString();
        else if (kept->kept == station::Kept::spooled)
          run->note = tr("结果数据库无法写入，记录已暂存：%1").arg(QString::fromStdString(kept->why)).toStdString();
        // Without a serial number there is nothing to match earlier records by, so the history
        // stays empty.
        if (!record.serialNumber.empty()) {
          station::RecordQuery query;
          query.serialNumber = record.serialNumber;
          // Opens the store here if the plan never asked about a serial number.
          const camera::Result<station::ResultsStore *> s = opened();
          if (s) {
            camera::Result<std::vector<station::Record>> found = (*s)->find(query);
            // The record just kept can be among those found; it is left out by its id so that the
            // history shows earlier runs only.
            if (found)
              for (station::Record &earlier : std::move(found).value())
                if (earlier.id != record.id) run->history.push_back(std::move(earlier));
          }
        }
        return std::shared_ptr<const Run>(run);
      },
      [this](const ExchangeOutcome &outcome, const std::shared_ptr<const Run> &run) {
        // The buttons are restored whatever the outcome was, so another run can be started.
        startButton->setEnabled(true);
        cancelButton->setEnabled(false);
        // Comes before finished, whose note, if there is one, replaces this text in the hint.
        tellOutcome(this, hint, outcome);
        // Without a result there is no verdict, so the "测试中…" text is removed.
        if (run)
          finished(*run);
        else
          showVerdict(QString(), "#555");
      });
}

// Finds a step's line by name, or adds it, so an event for a step that was never announced still
// gets a line. The search covers top-level lines only: a measurement that bears a step's name is
// not mistaken for it. Steps with equal names share one line.
QTreeWidgetItem *ProductionTest::stepItem(const std::string &name) {
  const QList<QTreeWidgetItem *> found = steps->findItems(q(name), Qt::MatchExactly, 0);
  if (!found.isEmpty()) return found.front();
  auto *item = new QTreeWidgetItem(steps, {q(name)});
  item->setExpanded(true);
  return item;
}

void ProductionTest::stepStarted(const station::PlanStep &step) {
  QTreeWidgetItem *item = stepItem(step.name);
  item->setText(1, tr("进行中…"));
  steps->scrollToItem(item);
}

// Adds a child line below the step. A value "3.3" with unit "V" reads "3.3 V"; without a unit no
// space is added.
void ProductionTest::measured(const station::StepRecord &step, const station::Measurement &m) {
  QTreeWidgetItem *item = stepItem(step.name);
  auto *line = new QTreeWidgetItem(item, {q(m.name), m.passed ? tr("通过") : tr("不通过"),
                                          q(m.value + (m.unit.empty() ? "" : " " + m.unit)), limitText(m)});
  if (!m.passed) line->setForeground(1, QColor(Qt::red));
  // Numbers measured on a picture are also collected beside it, one per line, until the next start
  // clears them.
  if (step.kind == "picture" && m.number)
    figures->setText(figures->text() + (figures->text().isEmpty() ? "" : "\n") + q(m.name) + ": " + q(m.value));
}

void ProductionTest::stepFinished(const station::StepRecord &step) {
  QTreeWidgetItem *item = stepItem(step.name);
  item->setText(1, statusText(step.status));
  item->setText(4, q(step.detail));
  // Everything but a pass turns red, skipped steps included.
  if (step.status != station::StepStatus::pass) item->setForeground(1, QColor(Qt::red));
}

// Scales to the label's fixed minimum of 320 x 240, not its current size, so pictures cannot make
// the label grow: 1280 x 720 becomes 320 x 180. A new picture or the error text replaces the
// previous one.
void ProductionTest::pictureKept(const std::vector<uint8_t> &bytes) {
  QPixmap pixmap;
  if (pixmap.loadFromData(bytes.data(), uint(bytes.size())))
    picture->setPixmap(pixmap.scaled(picture->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  else
    picture->setText(tr("无法显示图片"));
}

void ProductionTest::finished(const Run &run) {
  const station::Record &record = run.record;
  // The verdict is the record's own; a note about where the record went does not alter it.
  showVerdict(verdictText(record.passed), record.passed ? "#1a7f37" : "#cf222e");
  if (!run.note.empty()) hint->setText(q(run.note));
  // Newest first.
  for (auto earlier = run.history.rbegin(); earlier != run.history.rend(); ++earlier)
    new QTreeWidgetItem(history, {q(earlier->startUtc), verdictText(earlier->passed), q(earlier->planName),
                                  q(earlier->station), q(earlier->operatorName)});
}

// colour goes into the style sheet as it stands, so it must be a valid style sheet colour: "#555"
// gives "color: #555;".
void ProductionTest::showVerdict(const QString &text, const char *colour) {
  verdict->setText(text);
  verdict->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
}

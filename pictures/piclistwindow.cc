#include "pictures/piclistwindow.h"

#include <QAction>
#include <QByteArray>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "camera/picturefile.h"
#include "pictures/imgdialog.h"
#include "pictures/piclistmodel.h"
#include "pictures/piclistmodeldelegate.h"
#include "pictures/piclistv1model.h"
#include "pictures/piclistv1modeldelegate.h"
#include "ui_piclist.h"
#include "ui_piclistv1.h"
#include "windowlayer/camerahost.h"
#include "windowlayer/outcomereport.h"
#include "windowlayer/progresstext.h"
#include "windowlayer/receivedpicture.h"

namespace {

// A reload that found the camera busy is tried again this much later.
constexpr int kBusyRetryMs = 200;
// Resolution of the fetch's progress bar (the form's maximum).
constexpr uint64_t kProgressSteps = 1000;

// Hands a fetch's progress to the window for as long as it lives, bytes,
// speed and time left as the main window shows them; the camera's progress
// callback is ours only while this run holds the camera.
class FetchProgress {
 public:
  FetchProgress(CameraSp &camera, const CameraWork::Control &control, QProgressBar *bar) : camera(camera) {
    // Called on the worker that holds the camera only.
    camera.setProgressCallback([this, &control, bar](const std::string &kind, uint64_t done, uint64_t total) {
      progress.report(kind, done, total);
      const int value = total ? int(done * kProgressSteps / total) : 0;
      control.post([bar, value, text = progressText(progress)] {
        bar->setFormat(text);
        bar->setValue(value);
      });
    });
  }
  ~FetchProgress() { camera.setProgressCallback({}); }
  FetchProgress(const FetchProgress &) = delete;
  FetchProgress &operator=(const FetchProgress &) = delete;

 private:
  CameraSp &camera;
  camera::TransferProgress progress;
};

}  // namespace

template <typename Family>
PicListWindow<Family>::PicListWindow(QWidget *parent, CameraSp *camera)
    : QWidget(parent), ui(new typename Family::Form), work(new CameraWork(this, camera)) {
  ui->setupUi(this);
  if (Family::title) setWindowTitle(QCoreApplication::translate("PicListWindow", Family::title));
  if (!camera) return;

  model = new typename Family::Model(this);
  ui->listview->setItemDelegate(new typename Family::Delegate(this));
  ui->listview->setModel(model);
  const PicListButtons buttons = Family::buttons(*ui);
  connect(buttons.deleteAll, &QPushButton::clicked, this,
          [this] { askFirst(QCoreApplication::translate("PicListWindow", "确定删除全部图片？"), [this] { deleteAll(); }); });
  connect(buttons.take, &QPushButton::clicked, this, [this] { takePicture(); });
  connect(buttons.refresh, &QPushButton::clicked, this, [this] { listPictures(Asked::byOperator); });
  connect(ui->btn_cancel, &QPushButton::clicked, work, &CameraWork::stop);
  connect(ui->listview, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { showContextMenu(pos); });
  // A double-click views the line; the Delete key deletes it, asked first.
  connect(ui->listview, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
    if (index.isValid()) viewPic(index.row());
  });
  auto *deleteKey = new QShortcut(QKeySequence::Delete, ui->listview);
  deleteKey->setContext(Qt::WidgetShortcut);
  connect(deleteKey, &QShortcut::activated, this, [this] {
    const QModelIndex current = ui->listview->currentIndex();
    if (current.isValid()) askToDelete(QPersistentModelIndex(model->index(current.row(), 0)));
  });
  // Starts now and fills the lines once they arrive: the window shows first.
  listPictures(Asked::byOperator);
}

// The work, a child, stops and waits for what runs once this body is done.
template <typename Family>
PicListWindow<Family>::~PicListWindow() {
  // Frees the form object only; the widgets it points to are children of the window and go with
  // it.
  delete ui;
}

template <typename Family>
void PicListWindow<Family>::showPicInfos(const typename Family::Records &records) {
  if (!model) return;
  for (const auto &record : records) model->appendPic(Family::textsOf(*record));
}

template <typename Family>
template <typename Steps, typename Done>
void PicListWindow<Family>::run(const QString &status, Asked asked, Steps steps, Done done) {
  if (work->running()) return;
  ui->label_status->setText(status);
  enableButtons(false);
  work->start(std::move(steps), [this, asked, done = std::move(done)](const ExchangeOutcome &outcome, const auto &result) {
    ui->label_status->setText(outcome.kind == ExchangeOutcome::stopped
                                  ? QCoreApplication::translate("PicListWindow", "已取消")
                                  : QString());
    ui->pb_fetch->setValue(0);
    ui->pb_fetch->setFormat(QStringLiteral("%p%"));
    enableButtons(true);
    const ExchangeOutcome::Kind kind = outcome.kind;
    if (kind == ExchangeOutcome::busy && asked == Asked::byWindow) {
      QTimer::singleShot(kBusyRetryMs, this, [this] { reload(); });
      return;
    }
    reportOutcome(outcome,
                  {OutcomeReport::Ran::onInterface,
                   [this](const QString &text, OutcomeReport::Tone) { inform(QString(), text, QMessageBox::Ok); },
                   [this](const QString &error) { CameraHost::reportLinkLost(this, error); }});
    if (kind == ExchangeOutcome::done || kind == ExchangeOutcome::failed) done(outcome, result);
  });
}

template <typename Family>
void PicListWindow<Family>::enableButtons(bool enabled) {
  const PicListButtons buttons = Family::buttons(*ui);
  for (QPushButton *button : {buttons.deleteAll, buttons.take, buttons.refresh}) button->setEnabled(enabled);
  // Cancel is the reverse of the others: it can be pressed only while something runs.
  ui->btn_cancel->setEnabled(!enabled);
}

template <typename Family>
void PicListWindow<Family>::listPictures(Asked asked) {
  run(QCoreApplication::translate("PicListWindow", "读取图片列表…"), asked,
      [](CameraSp &cam, const CameraWork::Control &) { return Family::list(cam); },
      [this](const ExchangeOutcome &, const camera::Result<typename Family::Records> &records) {
        // A list that failed is no empty list: the lines shown stay.
        if (!records) {
          ui->label_status->setText(QString::fromStdString(camera::operatorText(camera::TextId::readPictureList, records)));
          return;
        }
        model->clearAll();
        showPicInfos(*records);
      });
}

template <typename Family>
void PicListWindow<Family>::reload() {
  // Also ends the chain of retries: once the window is found hidden, no further timer is set.
  if (!isVisible()) return;
  if (work->running()) {
    // run would silently drop the request, so the waiting is done here.
    QTimer::singleShot(kBusyRetryMs, this, [this] { reload(); });
    return;
  }
  listPictures(Asked::byWindow);
}

template <typename Family>
void PicListWindow<Family>::deleteAll() {
  run(QCoreApplication::translate("PicListWindow", "删除全部图片…"), Asked::byOperator,
      [](CameraSp &cam, const CameraWork::Control &) { return static_cast<bool>(Family::deleteAll(cam)); },
      [this](const ExchangeOutcome &outcome, bool deleted) {
        if (outcome.kind != ExchangeOutcome::done || !deleted) return;
        model->clearAll();
        // The timer belongs to the window: closing it within the delay cancels the reload.
        QTimer::singleShot(reloadDelay, this, [this] { reload(); });
      });
}

template <typename Family>
void PicListWindow<Family>::takePicture() {
  run(QCoreApplication::translate("PicListWindow", "拍照中…"), Asked::byOperator,
      [](CameraSp &cam, const CameraWork::Control &) { return static_cast<bool>(Family::capture(cam)); },
      [this](const ExchangeOutcome &, bool taken) {
        QMessageBox *box = inform(QCoreApplication::translate("PicListWindow", "拍照"),
                                  taken ? QCoreApplication::translate("PicListWindow", "拍照成功")
                                        : QCoreApplication::translate("PicListWindow", "拍照失败"),
                                  QMessageBox::Ok);
        connect(box, &QMessageBox::finished, this,
                [this] { QTimer::singleShot(reloadDelay, this, [this] { reload(); }); });
      });
}

template <typename Family>
void PicListWindow<Family>::showContextMenu(const QPoint &pos) {
  qDebug() << "pos:" << pos;
  const QModelIndexList selected = ui->listview->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  // Bound to the line, not to its number: should the list be read again while
  // the menu is open, the entries do nothing rather than act on another picture.
  const QPersistentModelIndex line(model->index(selected.first().row(), 0));

  auto *menu = new QMenu(this);
  connect(menu->addAction(QCoreApplication::translate("PicListWindow", "删除")), &QAction::triggered, this, [this, line] { askToDelete(line); });
  connect(menu->addAction(QCoreApplication::translate("PicListWindow", "查看")), &QAction::triggered, this, [this, line] {
    if (line.isValid()) viewPic(line.row());
  });
  connect(menu, &QMenu::aboutToHide, this, [this, menu] {
    ui->listview->selectionModel()->clear();
    menu->deleteLater();
  });
  menu->popup(QCursor::pos());
}

template <typename Family>
void PicListWindow<Family>::askToDelete(const QPersistentModelIndex &line) {
  if (!line.isValid() || work->running()) return;
  askFirst(QCoreApplication::translate("PicListWindow", "确定删除图片 %1？").arg(model->picId(line.row())), [this, line] {
    if (line.isValid()) deletePic(line.row());
  });
}

template <typename Family>
void PicListWindow<Family>::deletePic(int row) {
  if (work->running()) return;
  const QPersistentModelIndex line(model->index(row, 0));
  run(QCoreApplication::translate("PicListWindow", "删除中…"), Asked::byOperator,
      [deletion = Family::deletion(*model, row)](CameraSp &cam, const CameraWork::Control &) { return deletion(cam); },
      [this, line](const ExchangeOutcome &outcome, bool deleted) {
        // A line that went meanwhile (the list read again) is not removed twice.
        if (outcome.kind == ExchangeOutcome::done && deleted && line.isValid()) model->removePic(line.row());
      });
}

template <typename Family>
void PicListWindow<Family>::viewPic(int row) {
  if (!model || row < 0 || row >= model->rowCount() || work->running()) return;
  const int id = model->picId(row);
  const uint32_t size = model->picSize(row);
  // Bytes of another digest than the line's are no picture ("图片校验失败").
  const std::optional<camera::Md5Digest> digest = model->picDigest(row);
  qDebug() << "get picture:" << row << "  size:" << size;
  QProgressBar *bar = ui->pb_fetch;
  run(QCoreApplication::translate("PicListWindow", "获取图片 %1…").arg(id), Asked::byOperator,
      [id, size, digest, bar](CameraSp &cam, const CameraWork::Control &control) {
        const FetchProgress progress(cam, control, bar);
        ReceivedPicture received;
        received.receive(cam, uint32_t(id),
                         [&](camera::PictureWrite write) { return Family::fetch(cam, id, size, digest, write); });
        return received;
      },
      [this, id](const ExchangeOutcome &, const ReceivedPicture &received) {
        qDebug() << "get picture end";
        const camera::Result<std::vector<uint8_t>> &picture = received.picture;
        // A failed fetch shows no picture, and no older one of the same id.
        if (!picture) {
          ui->label_status->setText(QString::fromStdString(camera::operatorText(camera::TextId::fetchPicture, picture)));
          return;
        }
        if (!received.written) ui->label_status->setText(QString::fromStdString(received.writeFailureText()));
        auto *viewer = new ImgDialog(this);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        qDebug() << id;
        viewer->setPicture(QString::fromStdString(received.file),
                           QByteArray(reinterpret_cast<const char *>(picture->data()),
                                      static_cast<qsizetype>(picture->size())));
        viewer->show();
      });
}

template <typename Family>
QMessageBox *PicListWindow<Family>::inform(const QString &title, const QString &text,
                                           QMessageBox::StandardButton button) {
  auto *box = new QMessageBox(QMessageBox::Information, title, text, button, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  // The box deletes itself once closed: callers may connect to it straight away but must not keep
  // the pointer.
  return box;
}

template <typename Family>
void PicListWindow<Family>::askFirst(const QString &question, std::function<void()> confirmed) {
  auto *box = new QMessageBox(QMessageBox::Question, QString(), question, QMessageBox::Yes | QMessageBox::No, this);
  // Deleting is what the operator asks for, never what Return does.
  box->setDefaultButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [confirmed = std::move(confirmed)](int answer) {
    if (answer == QMessageBox::Yes) confirmed();
  });
  box->open();
}

// The template's member bodies are defined here only, and the header declares both instantiations
// extern; without these two lines the window classes would not link. A new family needs its own
// line in both places.
template class PicListWindow<OriginFamily>;
template class PicListWindow<V1Family>;

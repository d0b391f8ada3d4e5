#include "pictures/piclistwindow.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QTimer>

#include "app/camerahost.h"
#include "camera/picturefile.h"
#include "pictures/imgdialog.h"
#include "pictures/piclistmodel.h"
#include "pictures/piclistmodeldelegate.h"
#include "pictures/piclistv1model.h"
#include "pictures/piclistv1modeldelegate.h"
#include "ui_piclist.h"
#include "ui_piclistv1.h"

namespace {

// After deleting all pictures, and after the take box is closed, the list is
// read again this much later.
constexpr int kReloadDelayMs = 1000;

}  // namespace

template <typename Family>
PicListWindow<Family>::PicListWindow(QWidget *parent, CameraSp *camera)
    : QWidget(parent), ui(new typename Family::Form), camera(camera) {
  ui->setupUi(this);
  if (Family::title) setWindowTitle(QString::fromUtf8(Family::title));
  if (!camera) return;

  model = new typename Family::Model(this);
  ui->listview->setItemDelegate(new typename Family::Delegate(this));
  ui->listview->setModel(model);
  const PicListButtons buttons = Family::buttons(*ui);
  connect(buttons.deleteAll, &QPushButton::clicked, this, [this] { deleteAll(); });
  connect(buttons.take, &QPushButton::clicked, this, [this] { takePicture(); });
  connect(buttons.refresh, &QPushButton::clicked, this, [this] { listPictures(true); });
  connect(ui->listview, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { showContextMenu(pos); });
  listPictures(false);
}

template <typename Family>
PicListWindow<Family>::~PicListWindow() {
  delete ui;
}

template <typename Family>
void PicListWindow<Family>::showPicInfos(const typename Family::Records &records) {
  if (!model) return;
  for (const auto &record : records) model->appendPic(Family::textsOf(*record));
}

template <typename Family>
void PicListWindow<Family>::listPictures(bool replacing) {
  typename Family::Records records;
  if (exchange([&records](CameraSp &cam) { records = Family::list(cam); }) == ExchangeOutcome::busy) return;
  if (replacing) model->clearAll();
  showPicInfos(records);
}

template <typename Family>
void PicListWindow<Family>::deleteAll() {
  bool deleted = false;
  if (exchange([&deleted](CameraSp &cam) { deleted = Family::deleteAll(cam); }) != ExchangeOutcome::done ||
      !deleted)
    return;
  model->clearAll();
  // The timer belongs to the window: closing it within the delay cancels the reload.
  QTimer::singleShot(kReloadDelayMs, this, [this] {
    if (isVisible()) listPictures(false);
  });
}

template <typename Family>
void PicListWindow<Family>::takePicture() {
  bool taken = false;
  const ExchangeOutcome::Kind kind = exchange([&taken](CameraSp &cam) { taken = Family::capture(cam); });
  // Refused or lost: the operator has been told already.
  if (kind == ExchangeOutcome::busy || kind == ExchangeOutcome::linkLost) return;
  QMessageBox *box = inform(QStringLiteral("拍照"), taken ? QStringLiteral("拍照成功") : QStringLiteral("拍照失败"),
                            QMessageBox::Yes);
  connect(box, &QMessageBox::finished, this, [this] {
    QTimer::singleShot(kReloadDelayMs, this, [this] {
      if (isVisible()) Family::buttons(*ui).refresh->click();
    });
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
  connect(menu->addAction(QStringLiteral("删除")), &QAction::triggered, this, [this, line] {
    if (line.isValid()) deletePic(line.row());
  });
  connect(menu->addAction(QStringLiteral("查看")), &QAction::triggered, this, [this, line] {
    if (line.isValid()) viewPic(line.row());
  });
  connect(menu, &QMenu::aboutToHide, this, [this, menu] {
    ui->listview->selectionModel()->clear();
    menu->deleteLater();
  });
  menu->popup(QCursor::pos());
}

template <typename Family>
void PicListWindow<Family>::deletePic(int row) {
  bool deleted = false;
  if (exchange([&](CameraSp &cam) { deleted = Family::deletePic(cam, *model, row); }) == ExchangeOutcome::done &&
      deleted)
    model->removePic(row);
}

template <typename Family>
void PicListWindow<Family>::viewPic(int row) {
  if (!model || row < 0 || row >= model->rowCount()) return;
  const int id = model->picId(row);
  const uint32_t size = model->picSize(row);
  // A failed fetch must not show an older picture of the same id.
  QFile::remove(QString::fromStdString(camera::pictureFileName(uint32_t(id))));
  qDebug() << "get picture:" << row << "  size:" << size;
  const ExchangeOutcome::Kind kind = exchange([id, size](CameraSp &cam) { Family::fetch(cam, id, size); });
  if (kind == ExchangeOutcome::busy || kind == ExchangeOutcome::linkLost) return;
  qDebug() << "get picture end";

  auto *viewer = new ImgDialog(this);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  qDebug() << id;
  viewer->setImage(QString::number(id));
  viewer->show();
}

template <typename Family>
ExchangeOutcome::Kind PicListWindow<Family>::exchange(const std::function<void(CameraSp &)> &steps) {
  CameraSp &cam = *camera;
  const ExchangeOutcome outcome = runInterfaceExchange(cam, [&] { steps(cam); });
  switch (outcome.kind) {
    case ExchangeOutcome::done:
      break;
    case ExchangeOutcome::busy:
      inform(QString(), QStringLiteral("摄像头忙，请稍后再试"), QMessageBox::Ok);
      break;
    case ExchangeOutcome::linkLost:
      CameraHost::reportLinkLost(this, QString::fromStdString(outcome.error));
      break;
    case ExchangeOutcome::failed:
      qDebug().noquote() << "exchange failed:" << QString::fromStdString(outcome.error);
      break;
  }
  return outcome.kind;
}

template <typename Family>
QMessageBox *PicListWindow<Family>::inform(const QString &title, const QString &text,
                                           QMessageBox::StandardButton button) {
  auto *box = new QMessageBox(QMessageBox::Information, title, text, button, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return box;
}

template class PicListWindow<OriginFamily>;
template class PicListWindow<V1Family>;

/*
 * Stores the picture list as rows of texts and serves them to Qt views: views read through data,
 * while appendPic, removePic and clearAll change the rows. The typed getters parse those same
 * texts, so what is shown and what is acted on share one source. Each change sits between the
 * model's begin and end calls, which attached views need to stay in step with the rows.
 */
#include "pictures/picrowsmodel.h"

#include <QDebug>
#include <utility>

PicRowsModel::PicRowsModel(int columns, int sizeColumn, QString toolTipPrefix, bool logsBadIndex, QObject *parent)
    : QAbstractListModel(parent),
      columns(columns),
      sizeColumn(sizeColumn),
      toolTipPrefix(std::move(toolTipPrefix)),
      logsBadIndex(logsBadIndex) {}

int PicRowsModel::rowCount(const QModelIndex &parent) const {
  // The list is flat: a valid parent is itself a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int PicRowsModel::columnCount(const QModelIndex &) const { return columns; }

QVariant PicRowsModel::data(const QModelIndex &index, int role) const {
  // A default QModelIndex has no model and row -1, so it ends here and never reaches the list
  // access below.
  if (!index.model() || index.row() < 0 || index.row() >= rows.size() || index.column() < 0 ||
      index.column() >= columns) {
    if (logsBadIndex) qDebug() << "invilidddd";
    return {};
  }
  const QString &text = rows[index.row()][index.column()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return text;
    case Qt::ToolTipRole:
      return toolTipPrefix + text;
    default:
      return {};
  }
}

bool PicRowsModel::appendPic(const QStringList &texts) {
  if (texts.size() != columns) return false;
  const int row = static_cast<int>(rows.size());
  beginInsertRows(QModelIndex(), row, row);
  rows.append(texts);
  endInsertRows();
  return true;
}

void PicRowsModel::clearAll() {
  beginResetModel();
  rows.clear();
  endResetModel();
}

void PicRowsModel::removePic(int row) {
  if (row < 0 || row >= rows.size()) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows.removeAt(row);
  endRemoveRows();
}

QString PicRowsModel::cell(int row, int column) const {
  if (row < 0 || row >= rows.size() || column < 0 || column >= columns) return {};
  return rows[row][column];
}

int PicRowsModel::picId(int row) const {
  // Checked here because an empty text would parse as 0, which could pass for a real id.
  if (row < 0 || row >= rows.size()) return -1;
  return cell(row, 0).toInt();
}

uint32_t PicRowsModel::picSize(int row) const {
  if (row < 0 || row >= rows.size()) return 0xFFFFFFFF;
  return cell(row, sizeColumn).toUInt();
}

std::optional<camera::Md5Digest> PicRowsModel::picDigest(int row) const {
  if (row < 0 || row >= rows.size()) return std::nullopt;
  return camera::digestFromHex(cell(row, columns - 1).toStdString());
}

// The rows of a picture list window as the camera listed them: one row per
// stored picture, each a fixed number of texts in column order. The model
// keeps no binary record: what the actions need (id, size, digest) is parsed
// back from the texts; the digest is the last column of both. The two picture families differ only in the number of
// columns, the column of the size, the tool-tip prefix and whether a bad
// index is logged; their models derive from this one.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "camera/md5.h"

class PicRowsModel : public QAbstractListModel {
 public:
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  // Display and edit roles: the cell's text; tool-tip role: the prefix and
  // the cell's text; anything else, or an index outside the rows: empty.
  QVariant data(const QModelIndex &index, int role) const override;

  // Appends a row of exactly columnCount() texts; a row of another width is
  // refused (false), so that every cell the view asks for exists.
  bool appendPic(const QStringList &texts);
  void clearAll();
  // Rows out of range are ignored.
  void removePic(int row);

  // Column 0 as a decimal integer; -1 for a row out of range.
  int picId(int row) const;
  // The size column as an unsigned decimal; 0xFFFFFFFF for a row out of range.
  uint32_t picSize(int row) const;
  // The digest of the last column; nothing for a row out of range.
  std::optional<camera::Md5Digest> picDigest(int row) const;

 protected:
  PicRowsModel(int columns, int sizeColumn, QString toolTipPrefix, bool logsBadIndex, QObject *parent);
  // The text of a cell; empty when the row or column is out of range.
  QString cell(int row, int column) const;

 private:
  const int columns;
  const int sizeColumn;
  const QString toolTipPrefix;
  const bool logsBadIndex;
  QList<QStringList> rows;
};

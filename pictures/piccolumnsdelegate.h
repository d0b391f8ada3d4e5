// Paints one line of a picture list as columns side by side, laid out anew
// from the row's width on every paint so that the columns keep their
// proportions when the window is resized. The families differ only in the
// column widths, given as fractions of the row's width (the last column takes
// the rest), and in which column holds the creation time. That column's text
// is the camera's number; it is painted as a date and time in the form its
// cell has room for, and the cell's tooltip gives the full date and time with
// the number (creationtime.h).
#pragma once

#include <QRect>
#include <QStyledItemDelegate>
#include <cstdint>
#include <optional>
#include <vector>

class PicColumnsDelegate : public QStyledItemDelegate {
 public:
  static constexpr int kRowHeight = 24;
  // Space kept clear on both sides of each column.
  static constexpr int kInset = 2;

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  // The row's width by kRowHeight.
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  // Over the creation time's cell, its full date and time and the number;
  // elsewhere the line's tooltip, as the view gives it.
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

  // The cells of a line painted into row, one per column: column k spans the
  // integer part of width x fraction k (the last column the rest), less
  // kInset pixels on each side.
  std::vector<QRect> cellRects(const QRect &row) const;

 protected:
  PicColumnsDelegate(std::vector<double> leadingFractions, int timeColumn, QObject *parent);

 private:
  // The creation time of the line of index; nothing when its text is no
  // unsigned 32-bit decimal (then it is painted as it is).
  std::optional<uint32_t> creationSeconds(const QModelIndex &index) const;

  const std::vector<double> leadingFractions;
  const int timeColumn;
};

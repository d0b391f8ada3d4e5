// Paints one line of a picture list as columns side by side, laid out anew
// from the row's width on every paint so that the columns keep their
// proportions when the window is resized. The families differ only in the
// column widths, given as fractions of the row's width; the last column takes
// the rest.
#pragma once

#include <QRect>
#include <QStyledItemDelegate>
#include <vector>

class PicColumnsDelegate : public QStyledItemDelegate {
 public:
  static constexpr int kRowHeight = 24;
  // Space kept clear on both sides of each column.
  static constexpr int kInset = 2;

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  // The row's width by kRowHeight.
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  // The cells of a line painted into row, one per column: column k spans the
  // integer part of width x fraction k (the last column the rest), less
  // kInset pixels on each side.
  std::vector<QRect> cellRects(const QRect &row) const;

 protected:
  PicColumnsDelegate(std::vector<double> leadingFractions, QObject *parent);

 private:
  const std::vector<double> leadingFractions;
};

/*
 * Paints a list row by cutting its width into cells and drawing the display text of column k of
 * that model row in cell k. The fractions given at construction fix the number of cells: one more
 * than there are fractions.
 */
#include "pictures/piccolumnsdelegate.h"

#include <QPainter>
#include <utility>

PicColumnsDelegate::PicColumnsDelegate(std::vector<double> leadingFractions, QObject *parent)
    : QStyledItemDelegate(parent), leadingFractions(std::move(leadingFractions)) {}

std::vector<QRect> PicColumnsDelegate::cellRects(const QRect &row) const {
  const int w = row.width();
  std::vector<QRect> cells;
  int x = 0;
  for (double fraction : leadingFractions) {
    // Each width is cut to whole pixels: a row 605 wide with fractions 0.1 four times and 0.2 has
    // columns starting at 0, 60, 120, 180, 240 and 361, and the last gets the remaining 244.
    const int next = x + static_cast<int>(w * fraction);
    // adjusted shifts the right edge relative to the row's own, hence the negative next - w.
    cells.push_back(row.adjusted(x + kInset, 0, next - w - kInset, 0));
    x = next;
  }
  cells.push_back(row.adjusted(x + kInset, 0, -kInset, 0));
  return cells;
}

void PicColumnsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
  painter->save();
  if (option.state & QStyle::State_Selected)
    painter->fillRect(option.rect, option.palette.brush(option.palette.currentColorGroup(), QPalette::Highlight));
  const std::vector<QRect> cells = cellRects(option.rect);
  for (size_t column = 0; column < cells.size(); ++column) {
    const QString text = index.sibling(index.row(), static_cast<int>(column)).data(Qt::DisplayRole).toString();
    // Without Qt::TextDontClip the text stays inside its cell.
    painter->drawText(cells[column], Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  painter->restore();
}

QSize PicColumnsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
  return QSize(option.rect.width(), kRowHeight);
}

#include "pictures/piccolumnsdelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <utility>

#include "pictures/creationtime.h"

PicColumnsDelegate::PicColumnsDelegate(std::vector<double> leadingFractions, int timeColumn, QObject *parent)
    : QStyledItemDelegate(parent), leadingFractions(std::move(leadingFractions)), timeColumn(timeColumn) {}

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
    QString text = index.sibling(index.row(), static_cast<int>(column)).data(Qt::DisplayRole).toString();
    if (int(column) == timeColumn)
      if (const std::optional<uint32_t> seconds = creationSeconds(index))
        text = creationTimeText(*seconds, painter->fontMetrics(), cells[column].width());
    // Without Qt::TextDontClip the text stays inside its cell.
    painter->drawText(cells[column], Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  painter->restore();
}

QSize PicColumnsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
  return QSize(option.rect.width(), kRowHeight);
}

bool PicColumnsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) {
  if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
    const QRect cell = cellRects(option.rect)[size_t(timeColumn)];
    const std::optional<uint32_t> seconds = creationSeconds(index);
    if (seconds && cell.contains(event->pos())) {
      QToolTip::showText(event->globalPos(), creationTimeDetail(*seconds), view->viewport(), cell);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

std::optional<uint32_t> PicColumnsDelegate::creationSeconds(const QModelIndex &index) const {
  bool ok = false;
  const uint seconds = index.sibling(index.row(), timeColumn).data(Qt::DisplayRole).toString().toUInt(&ok);
  if (!ok) return std::nullopt;
  return uint32_t(seconds);
}

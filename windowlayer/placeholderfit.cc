/*
 * Asks the edit's own style for the full width around the placeholder, so the minimum follows the
 * style in use.
 */
#include "windowlayer/placeholderfit.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

void fitPlaceholder(QLineEdit *edit) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  const QMargins margins = edit->textMargins();
  // The text's own width, the edit's margins, its frame and the cursor's room.
  const QSize text(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + margins.left() +
                       margins.right() + 2 * option.lineWidth + 8,
                   edit->sizeHint().height());
  // Computed once from the present text, font and margins: after a change to them, call this
  // again.
  edit->setMinimumWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width());
}

// A line edit wide enough for its placeholder text: a hint the operator
// cannot read to its end tells nothing.
#pragma once

class QLineEdit;

// Sets edit's minimum width to what its placeholder text needs in its font.
void fitPlaceholder(QLineEdit *edit);

/*
 * Gives six leading widths of a tenth each, leaving 0.4.
 */
#include "pictures/piclistv1modeldelegate.h"

PicListV1ModelDelegate::PicListV1ModelDelegate(QObject *parent)
    : PicColumnsDelegate({0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, parent) {}

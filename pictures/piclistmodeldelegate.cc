/*
 * Gives five leading widths, 0.6 of the row together, leaving 0.4.
 */
#include "pictures/piclistmodeldelegate.h"

PicListModelDelegate::PicListModelDelegate(QObject *parent)
    : PicColumnsDelegate({0.1, 0.1, 0.1, 0.1, 0.2}, parent) {}

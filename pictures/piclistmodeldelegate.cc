#include "pictures/piclistmodeldelegate.h"

#include "pictures/piclistmodel.h"

PicListModelDelegate::PicListModelDelegate(QObject *parent)
    : PicColumnsDelegate({0.1, 0.1, 0.1, 0.1, 0.2}, PicListModel::kTimeColumn, parent) {}

#include "pictures/piclistv1modeldelegate.h"

#include "pictures/piclistv1model.h"

PicListV1ModelDelegate::PicListV1ModelDelegate(QObject *parent)
    : PicColumnsDelegate({0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, PicListV1Model::kTimeColumn, parent) {}

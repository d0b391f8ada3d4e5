#include "pictures/piclistmodel.h"

namespace {

// Counted from 0, so the fifth column.
constexpr int kSizeColumn = 4;

}  // namespace

PicListModel::PicListModel(QObject *parent)
    : PicRowsModel(kColumns, kSizeColumn, tr("项目:"), true, parent) {}

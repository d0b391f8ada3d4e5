/*
 * Builds the origin family's window; its behaviour is in the shared template.
 */
#include "pictures/piclist.h"

PicList::PicList(QWidget *parent, CameraSp *camera) : PicListWindow<OriginFamily>(parent, camera) {}

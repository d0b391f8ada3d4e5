/*
 * Builds the V1 family's window; its behaviour is in the shared template.
 */
#include "pictures/piclistv1.h"

PicListV1::PicListV1(QWidget *parent, CameraSp *camera) : PicListWindow<V1Family>(parent, camera) {}

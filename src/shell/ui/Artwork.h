#pragma once

#include <QPixmap>

namespace corvex {

// The picture of the splash window and the About box, drawn at run time.
QPixmap corvexPicture();

// The version of the build ("0.1"): the caption's version label and the About box show it, for
// corvex and semlist alike (they are built and shipped together).
QString versionLabel();

}  // namespace corvex

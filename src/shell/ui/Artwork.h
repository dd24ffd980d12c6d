#pragma once

#include <QPixmap>

namespace corvex {

// The picture of the splash window and the About box, drawn at run time.
QPixmap corvexPicture();

}  // namespace corvex

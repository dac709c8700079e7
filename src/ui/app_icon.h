// The program's icon: a clock over a backup drive on a blue tile. The desktop gets the same
// drawing as share/icons/quillmere.svg; the window paints it here, so that no image
// plug-in is needed.
#pragma once

#include <QIcon>

namespace tessivar::ui {

QIcon AppIcon();

}  // namespace tessivar::ui

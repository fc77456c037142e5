#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace Rendering {

/// True where OpenGL could only be drawn by the CPU: on Linux no GPU device node at all (no
/// /dev/dri/card* or render* for Mesa's drivers, no /dev/nvidia0), or Mesa told to draw in
/// software (LIBGL_ALWAYS_SOFTWARE). Qt Quick's OpenGL path then has the CPU draw the whole
/// window for every frame, where its software renderer draws only what changed: a moving line of
/// text costs a small strip instead of the window. A renderer the user chose (QT_QUICK_BACKEND,
/// QSG_RHI_BACKEND) always stands. `devices` is the device folder (tests use their own).
bool softwareOnly(const QProcessEnvironment &env, const QString &devices = QStringLiteral("/dev"));

/// Before the first window exists: where softwareOnly(), windows are drawn by Qt Quick's software
/// renderer. Returns whether it chose so.
bool chooseForThisMachine();

} // namespace Rendering

#pragma once

#include "ui/StaticWidget.h"
#include "platform/UiServices.h"

#include <QVariantMap>

/// The standard dialog: the `diyHead` badge, the `titleAndBody` column and the `yesNoButton` area.
/// Callers build a DialogSpec with these and await DialogService::open, which completes with
/// "yes" or "no" (or "" when dismissed).
namespace StaticDialog {

inline constexpr const char *yesKey = "yes";
inline constexpr const char *noKey = "no";

/// A badge with the icon (Material name; default the bell) in the style's gradient.
void diyHead(DialogSpec &spec, const QString &icon = QStringLiteral("notifications"),
             const QString &style = QStringLiteral("ORANGE"));
void titleAndBody(DialogSpec &spec, const QString &title, const QString &body, double bodyFontSize = 14.0,
                  const QString &longPressCopyContent = {});
/// One main button, and a second outlined one only when `textNo` is given.
void yesNoButton(DialogSpec &spec, const QString &yesText, const QString &textNo = {},
                 const QString &yesBtnGradientStyle = {});
/// The standard dialog with the bell badge and the given title and body, without buttons.
DialogSpec standard(const QString &title, const QString &body);

/// "GREEN" badges are green; every other style is orange.
GradientStyle headGradient(const QString &style);

/// The most characters of a title and a body the overlay lays out; a longer text is cut with "…"
/// (the body shows 30 lines at most anyway; the copy content stays whole).
inline constexpr qsizetype titleMaxChars = 100;
inline constexpr qsizetype bodyMaxChars = 1000;

/// `text` as a dialog shows it: a tilde ("~" or "～") is kept on the line of the word before it,
/// so a wrapped text never starts a line with it alone.
QString keepTogether(const QString &text);

/// A `DialogSpec` as the overlay reads it, its title and body cut to the limits above.
QVariantMap toMap(const DialogSpec &spec);

} // namespace StaticDialog

#pragma once

#include <QString>
#include <QUrl>

/// Resolves the image names the pages use ("assets/images/lead1.png") to the pictures shipped with
/// the program. Our own pictures are SVG resources; country flags come from the system's
/// iso-flags-svg collection, looked up by a checked country code.
namespace Assets {

/// Where the system keeps the 4:3 country flags.
QString flagsDir();
/// The resource for an image name, or an empty URL when nothing of that name ships.
QUrl url(const QString &name);
/// The same picture as a path that file-based readers take (QIcon, QImage): ":/..." for our own
/// resources, a file path for a system picture, empty when nothing of that name ships.
QString localPath(const QString &name);
/// The flag of a code such as "jp" or "HK"; the generic flag when the code is unknown, and an empty
/// URL when the code is not a plain code (letters, digits, '_' and '-' only) or no flags are installed.
QUrl flagUrl(const QString &code);

} // namespace Assets

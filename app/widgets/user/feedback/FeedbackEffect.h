#pragma once

#include "FeedbackState.h"
#include "framework/Effect.h"

#include <QByteArray>
#include <QSize>
#include <optional>

Effect<FeedbackState> buildFeedbackEffect();

/// The rules of the form and of a screenshot.
namespace FeedbackRules {
inline constexpr int maxContentLength = 300;
/// Larger files are refused before they are read: the service takes at most 4 MiB, and a
/// picture is scaled down anyway.
inline constexpr qint64 maxImageFileBytes = 20 * 1024 * 1024;
inline constexpr int maxImageSide = 1000;
inline constexpr int jpegQuality = 79;
/// The first failing check's message, in order: type, description length, e-mail; empty when
/// the form may be sent.
QString check(const FeedbackState &s);
/// The size a screenshot is sent at: the longer side at most 1000, the shorter scaled and truncated.
QSize scaledSize(QSize original);
/// The file as the JPEG that is uploaded; none when it is not a picture or too large.
std::optional<QByteArray> jpegOf(const QString &file);
/// What identifies a picked file within a visit: its path, size and modification time.
QString imageKey(const QString &file);
} // namespace FeedbackRules

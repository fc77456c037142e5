#pragma once

#include "GuideState.h"
#include "common/Kplatform.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

/// One page of the guide.
struct GuidePageInfo {
    QString title;
    QString subtitle;
    QString image;
};

/// The guide's content and rules: its three pages, where a tap in the indicator area leads, when
/// the button shows, and the indicator's colours.
namespace GuideLogic {

inline constexpr int tapAnimationMs = 200;

const QList<GuidePageInfo> &pages();
/// The page a tap at `tapX` leads to, given the indicator row's middle: right of it the next page,
/// otherwise the previous one; none past the first or the last page.
std::optional<int> tapTarget(double tapX, double rowMiddleX, int currentPage);
/// On the last page; always on desktop and on Android in landscape.
bool buttonVisible(int currentPage, Kplatform::Os os = Kplatform::current(), bool landscape = false);
/// The current page's dot is 0xFFFFC440; the others white 38% (dark) or black 12% (light).
QColor dotColor(bool current, bool dark);

} // namespace GuideLogic

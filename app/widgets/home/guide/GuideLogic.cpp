/*
 * Holds the guide's fixed three pages and the pure rules the store derives from them.
 */
#include "GuideLogic.h"

namespace GuideLogic {

const QList<GuidePageInfo> &pages() {
    // The function-local static is built on the first call, and each later call returns the same
    // list.
    static const QList<GuidePageInfo> list{
        {"突破封锁", "获取信息不受限", "assets/images/lead1.png"},
        {"加密访问", "安全私密无日志", "assets/images/lead2.png"},
        {"专线加速", "稳定流畅低延迟", "assets/images/lead3.png"},
    };
    return list;
}

std::optional<int> tapTarget(double tapX, double rowMiddleX, int currentPage) {
    // A tap exactly on the middle goes back; e.g. on page 0 that gives -1 and no target, and right
    // of the middle on page 2 gives 3, also none.
    const int target = tapX > rowMiddleX ? currentPage + 1 : currentPage - 1;
    if (target < 0 || target >= pages().size())
        return std::nullopt;
    return target;
}

bool buttonVisible(int currentPage, Kplatform::Os os, bool landscape) {
    // The last page is size minus one, so with three pages the button shows on page 2.
    return currentPage == pages().size() - 1 || Kplatform::isDesktopApp(os) ||
           (Kplatform::isAndroid(os) && landscape);
}

QColor dotColor(bool current, bool dark) {
    if (current)
        return QColor::fromRgba(0xFFFFC440);
    return dark ? QColor::fromRgbF(1, 1, 1, 0.38f) : QColor::fromRgbF(0, 0, 0, 0.12f);
}

} // namespace GuideLogic

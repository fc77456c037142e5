/*
 * Maps each refresh status to its header text and icon. The two public variants differ only in the
 * idle text: the server time, or a fixed pull hint.
 */
#include "ui/RefreshLoadingCss.h"

namespace RefreshLoadingCss {

namespace {

RefreshHeaderLook look(RefreshStatus status, const QString &idleText) {
    switch (status) {
    case RefreshStatus::idle:
        return {idleText, "arrow_downward", false};
    case RefreshStatus::armed:
        return {"释放更新", "refresh", false};
    case RefreshStatus::refreshing:
        // While refreshing the progress ring shows in place of an icon, so the icon is empty.
        return {"更新中…", {}, true};
    case RefreshStatus::completed:
        return {"完成更新", "check", false};
    case RefreshStatus::failed:
        return {"更新失败", "error_outline", false};
    }
    // Reached only for a value outside the enum's named ones, which falls back to the idle look.
    return {idleText, "arrow_downward", false};
}

} // namespace

RefreshHeaderLook withServerTime(RefreshStatus status, const QString &serverTime) {
    return look(status, "上次更新: " + serverTime);
}

RefreshHeaderLook pagedList(RefreshStatus status) {
    return look(status, "下拉刷新");
}

} // namespace RefreshLoadingCss

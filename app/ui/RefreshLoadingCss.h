#pragma once

#include <QString>

/// Where a pull-to-refresh header is: idle, pulled far enough to release, refreshing, done, failed.
enum class RefreshStatus { idle, armed, refreshing, completed, failed };

/// What the header shows in one status: its text and the icon before it (or the progress ring).
struct RefreshHeaderLook {
    QString text;
    QString icon; // Material icon name; empty when the ring shows
    bool ring = false;
    bool operator==(const RefreshHeaderLook &) const = default;
};

/// The pull-to-refresh header of the pages that refresh the global data, and of the paged lists.
namespace RefreshLoadingCss {

inline constexpr int headerHeight = 60;
inline constexpr int completedStayMs = 600;

/// The header of the pages that refresh the global data: idle shows when the data is from.
RefreshHeaderLook withServerTime(RefreshStatus status, const QString &serverTime);
/// The header of the paged lists (messages, bills).
RefreshHeaderLook pagedList(RefreshStatus status);

} // namespace RefreshLoadingCss

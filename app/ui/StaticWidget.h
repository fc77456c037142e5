#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QVariant>

/// Fill, border and label of a main action button in one gradient style.
struct GradientStyle {
    QColor from;
    QColor to;
    QColor border; // transparent: no border
    double borderWidth = 0;
    QColor label;
    bool operator==(const GradientStyle &) const = default;
};

/// Colours of an information box.
struct InfoBoxStyle {
    QColor fill;
    QColor border;
    QColor text;
    bool operator==(const InfoBoxStyle &) const = default;
};

/// How a main action button draws and reacts.
struct ActionButtonLook {
    double opacity = 1;
    bool pressable = true;
    bool spinner = false;
    bool operator==(const ActionButtonLook &) const = default;
};

/// The flag or logo of a node or group record.
struct FlagIcon {
    enum class Kind { none, network, local };
    Kind kind = Kind::none;
    QString name; // the image name the record asks for ("assets/images/flags/jp.png") or its address
    QUrl url;     // what to draw; empty when nothing can be drawn
};

/// Load status of a paged list, as its footer shows it.
enum class ListLoadStatus { idle, canLoading, loading, failed, noMore };

/// What a paged list's footer shows.
struct ListFooterLook {
    QString text;
    bool spinner = false;
    bool operator==(const ListFooterLook &) const = default;
};

/// Decisions behind the shared screen elements; the QML pieces of the kit draw from them.
namespace StaticWidget {

inline constexpr const char *reloadLabel = "暂无数据";

/// "ORANGE" (default, also for any unknown style), "GREEN", "WHITE_OUTLINE", "WHITE_FLAT".
GradientStyle gradientStyle(const QString &style);
/// "GRAY", or "ORANGE" for anything else.
InfoBoxStyle informationBoxStyle(const QString &style);
/// An absent or empty text draws no box.
bool showInformationTextBox(const QString &text);
/// Without an action the button is dimmed and inert; loading shows a spinner, stays at full
/// opacity and ignores presses.
ActionButtonLook gradientActionButton(bool hasAction, bool isLoading);
ListFooterLook refreshListFoot(ListLoadStatus status);
/// The tag's text and border colour: its hashed colour at 65%.
QColor autoColorTextTag(const QString &text);
/// The tag's colour as drawn on `background`: the 65% colour, made legible (4.5:1) in its hue.
QColor autoColorTextTagOn(const QString &text, const QColor &background);
/// Nothing without a record or its "image_url"; a network image for an address of at least 10
/// characters beginning with "http"; otherwise the local flag named by the value.
FlagIcon getNodeFlagIcon(const QVariant &record);

} // namespace StaticWidget
